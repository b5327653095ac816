#pragma once
// Shared pieces of the physics tests: a component that logs the trigger contacts it hears, and a
// fixture with helpers that build colliders and bodies in one line.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace Tarvio::Engine::testing {

class ContactProbe : public Component {
  TARVIO_COMPONENT(ContactProbe)
 public:
  /// Every probe of the running test writes "Object.Enter(Other)" / "Object.Exit(Other)" here.
  static inline std::vector<std::string>* log = nullptr;
  static inline int enters = 0;
  static inline int exits = 0;
  /// Runs after the contact was logged.
  std::function<void(ContactProbe&, Collider& other, bool enter)> hook;

  void OnTriggerEnter(Collider& other) override { Note(other, true); }
  void OnTriggerExit(Collider& other) override { Note(other, false); }

 private:
  void Note(Collider& other, bool enter) {
    ++(enter ? enters : exits);
    if (log)
      log->push_back(gameObject().name() + (enter ? ".Enter(" : ".Exit(") +
                     other.gameObject().name() + ")");
    if (auto h = hook) h(*this, other, enter);
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() {
    ContactProbe::log = &log;
    ContactProbe::enters = ContactProbe::exits = 0;
  }
  ~PhysicsTest() override {
    for (ContactProbe* p : world.FindObjectsOfType<ContactProbe>(true)) p->hook = nullptr;
    ContactProbe::log = nullptr;
  }

  /// An object at `position` with a sphere collider and a contact probe.
  GameObject* Sphere(const std::string& name, Vec3 position, float radius, bool trigger,
                     Transform* parent = nullptr) {
    GameObject* go = world.CreateObject(name, parent);
    go->transform().position(position);
    auto* c = go->AddComponent<SphereCollider>();
    c->radius(radius);
    c->isTrigger(trigger);
    go->AddComponent<ContactProbe>();
    return go;
  }
  /// A sphere with a rigid body.
  Rigidbody* Body(const std::string& name, Vec3 position, float radius, bool kinematic) {
    GameObject* go = Sphere(name, position, radius, false);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->isKinematic(kinematic);
    return rb;
  }
  /// One fixed step per frame.
  void Steps(int n) { world.RunFrames(n, 0.02); }
  std::vector<std::string> Take() {
    auto out = std::move(log);
    log.clear();
    return out;
  }

  std::vector<std::string> log;
  World world{WorldConfig{3}};
  Physics& physics = Physics::Of(world);
};

}  // namespace Tarvio::Engine::testing
