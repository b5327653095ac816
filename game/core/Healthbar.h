#pragma once
// The small health bar above a monster.

#include "game/core/Game.h"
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
  /// The bar shows only in play: the menus' screens have nothing of the world over them.
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Show(bool show);
  Engine::Subscription stateSubscription_;
};

}  // namespace Tarvio
