/*
 * Applies the scene's list of ignored layer pairs to the world's physics once, at creation; later
 * edits to the list have no effect.
 */
#include "game/core/PhysicsLayers.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"

namespace Tarvio {

void PhysicsLayers::Pair::VisitFields(Engine::FieldVisitor& v) {
  v("a", a);
  v("b", b);
}

void PhysicsLayers::VisitFields(Engine::FieldVisitor& v) {
  v("ignore", ignore);
}

void PhysicsLayers::OnCreate() {
  Engine::Physics& physics = Engine::Physics::Of(gameObject().world());
  for (const Pair& p : ignore) {
    // Both layers must lie in 0..kLayerCount - 1; a bad pair is logged and skipped so the
    // remaining ones still apply.
    if (p.a < 0 || p.a >= Engine::Physics::kLayerCount || p.b < 0 ||
        p.b >= Engine::Physics::kLayerCount) {
      Engine::Log::Error("PhysicsLayers: layer pair " + std::to_string(p.a) + ", " +
                         std::to_string(p.b) + " is outside 0.." +
                         std::to_string(Engine::Physics::kLayerCount - 1) + "; skipped");
      continue;
    }
    physics.IgnoreLayerCollision(p.a, p.b, true);
  }
}

}  // namespace Tarvio
