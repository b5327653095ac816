#pragma once
// What the level just played has won, on the result screens: the Gold and XP counting up from
// 0 to what was collected (coins still being pulled in raise the figure as they arrive).

#include "game/core/KPBehaviour.h"
#include "platform/ui/Text.h"

namespace Tarvio {

class LevelGains : public KPBehaviour {
  TARVIO_COMPONENT(LevelGains)
 public:
  Engine::Ref<Engine::TextBase> textGold;
  Engine::Ref<Engine::TextBase> textXp;
  /// Seconds the count takes to reach the figure shown when the screen opens.
  float countSeconds = 0.8f;

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnUpdate() override;

  int shownGold() const { return static_cast<int>(gold_); }
  int shownXp() const { return static_cast<int>(xp_); }

 private:
  void Write();
  double gold_ = 0;
  double xp_ = 0;
};

}  // namespace Tarvio
