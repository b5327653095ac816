#pragma once
// A button that grants a monster's egg for one rewarded ad; hidden once the monster is owned.

#include "game/core/KPBehaviour.h"
#include "platform/ui/Button.h"

namespace Tarvio {

class Monster;

class EggRewarded : public KPBehaviour {
  TARVIO_COMPONENT(EggRewarded)
 public:
  /// The collection template it grants.
  Engine::Ref<Monster> monster;
  /// Its own button, taken when created.
  Engine::Ref<Engine::Button> bRewarded;

  /// What a click does: a rewarded ad, then the egg when it was earned.
  void OnClick();

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
};

}  // namespace Tarvio
