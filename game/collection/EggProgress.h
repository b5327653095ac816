#pragma once
// The end-of-level egg panel: each following egg's progress towards hatching, counted up, and
// for a full egg a button back home where it can hatch.

#include <vector>

#include "game/core/KPBehaviour.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace Tarvio {

class EggProgress : public KPBehaviour {
  TARVIO_COMPONENT(EggProgress)
 public:
  // Parallel lists, one entry per follower position.
  std::vector<Engine::Ref<Engine::GameObject>> eggParent;
  std::vector<Engine::Ref<Engine::Image>> iconEgg;
  std::vector<Engine::Ref<Engine::Slider>> sliderXP;
  std::vector<Engine::Ref<Engine::TextBase>> tmpXP;
  std::vector<Engine::Ref<Engine::TextBase>> tmpXPAfterCounter;
  std::vector<Engine::Ref<Engine::Button>> evolve;

  static constexpr float kCountSeconds = 1.5f;

  /// Shows the evolve button of each full egg, in follower order, up to the first egg that is
  /// not full.
  void CheckFullEggs();

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnEnable() override;
};

}  // namespace Tarvio
