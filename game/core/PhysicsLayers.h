#pragma once
// Which physics layers meet, set once for the scene from its data. Filtering by layer before any
// pair exists is what keeps a crowd cheap: an enemy's aggro sphere only ever looks at the player,
// never at the other enemies bunched around it.
//
// The layers the game's content uses:
//   0 default (ground, walls, props and their triggers)   8 the player       9 enemies, the boss
//  10 enemies' aggro spheres   11 spells   12 pickups   13 the player's attraction sphere

#include <vector>

#include "platform/core/Component.h"

namespace Tarvio {

class PhysicsLayers : public Engine::Component {
  TARVIO_COMPONENT(PhysicsLayers)
 public:
  struct Pair {
    int a = 0;
    int b = 0;
    void VisitFields(Engine::FieldVisitor& v);
  };

  /// The layer of the enemies' aggro spheres: sensors that nothing but the player meets.
  static constexpr int kAggroSpheres = 10;

  /// Layer pairs that never meet (neither solid contact nor triggers).
  std::vector<Pair> ignore;

  void VisitFields(Engine::FieldVisitor& v) override;
  /// Applies the matrix to the world's physics.
  void OnCreate() override;
};

}  // namespace Tarvio
