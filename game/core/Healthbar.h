#pragma once
// The small health bar above a monster.

#include "game/core/KPBehaviour.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Slider.h"

namespace Tarvio {

class Healthbar : public KPBehaviour {
  TARVIO_COMPONENT(Healthbar)
 public:
  Engine::Ref<Engine::Slider> sliderHealth;
  Engine::Ref<Engine::GameObject> Level;

  /// Maximum and value = healthMax.
  void Init(int healthMax);
  void Init(float healthNormalized, int healthMax);
  /// Tweens the slider to `health` over 0.15 s.
  void UpdateSlider(int health);
  void UpdateSlider(float healthMaxNormalized, int health);

  void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Tarvio
