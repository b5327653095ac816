#pragma once
// The person playing: owns the controlled monster, moves it and takes its hits. For now it
// carries the scene wiring its later behaviour reads.

#include <vector>

#include "game/core/KPBehaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace Tarvio {

class Player : public KPBehaviour {
  TARVIO_COMPONENT(Player)
 public:
  /// Anchor points of the egg followers.
  std::vector<Engine::Ref<Engine::Transform>> positionEggTab{2};
  /// Parent of the controlled monster's model.
  Engine::Ref<Engine::Transform> parentOfModel;
  /// Objects hidden while the player is hidden.
  std::vector<Engine::Ref<Engine::GameObject>> hiddenObject;

  void VisitFields(Engine::FieldVisitor& v) override {
    v("positionEggTab", positionEggTab);
    v("parentOfModel", parentOfModel);
    v("hiddenObject", hiddenObject);
  }
};

}  // namespace Tarvio
