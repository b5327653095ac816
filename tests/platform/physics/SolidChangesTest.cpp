#include <functional>
#include <string>

#include "tests/platform/physics/PhysicsTestSupport.h"

namespace Tarvio::Engine::testing {
namespace {

// A ball comes to rest on a support, then one thing about the support changes. Solids are only
// taken afresh when something changed, so each change must still reach the simulation, also when
// a query's SyncTransforms read the collider in between.
TEST_F(PhysicsTest, EveryChangeToASupportReachesTheSimulation) {
  struct Support {
    GameObject* stretch;  // parent with scale (4, 1, 1) when stretched
    GameObject* base;     // the body's object when kinematic
    GameObject* top;      // carries the box, centred (0, -0.5) below the base, or x = 1 stretched
    BoxCollider* box;
    Rigidbody* ball;
  };
  struct Case {
    std::string name;
    bool kinematic;
    bool stretched;
    std::function<void(Support&, Physics&)> change;
    float restY;  // where the ball ends; below -5 means it fell
  };
  const Case cases[] = {
      {"static box flattens", false, false,
       [](Support& s, Physics&) {
         s.box->size({2, 0.01f, 2});
       },
       0.005f},
      {"static box's parent moves down", false, false,
       [](Support& s, Physics&) {
         s.base->transform().position({0, -3, 0});
       },
       -2.5f},
      {"body's box flattens", true, false,
       [](Support& s, Physics&) {
         s.box->size({2, 0.01f, 2});
       },
       0.005f},
      {"body's box moves down under it", true, false,
       [](Support& s, Physics&) {
         s.top->transform().localPosition({0, -3.5f, 0});
       },
       -2.5f},
      {"body's box becomes a trigger", true, false,
       [](Support& s, Physics&) { s.box->isTrigger(true); }, -10},
      {"body's box is disabled", true, false, [](Support& s, Physics&) { s.box->enabled(false); },
       -10},
      {"static box is disabled", false, false, [](Support& s, Physics&) { s.box->enabled(false); },
       -10},
      // One part goes and another comes in the same step: the body's shape is the new one.
      {"body's box gives way to a thin one", true, false,
       [](Support& s, Physics&) {
         s.box->enabled(false);
         auto* thin = s.top->AddComponent<BoxCollider>();
         thin->size({2, 0.01f, 2});
         thin->layer(2);
       },
       0.005f},
      {"body's layers stop meeting", true, false,
       [](Support&, Physics& p) { p.IgnoreLayerCollision(0, 2); }, -10},
      // The stretch then lies along z: the box, 2 long, sits 1 out from the body along z.
      {"body turns under an uneven scale", true, true,
       [](Support& s, Physics&) {
         s.base->transform().localRotation(Quat::Euler(0, 90, 0));
         Vec3 c = s.box->ComputeWorldShape().center;
         s.ball->transform().position({c.x, 1, c.z});
         s.ball->velocity({0, 0, 0});
       },
       0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Support s;
    s.stretch = world.CreateObject("Stretch");
    if (c.stretched) s.stretch->transform().localScale({4, 1, 1});
    s.base = world.CreateObject("Base", &s.stretch->transform());
    if (c.kinematic) s.base->AddComponent<Rigidbody>()->isKinematic(true);
    s.top = world.CreateObject("Top", &s.base->transform());
    s.top->transform().localPosition({c.stretched ? 1.0f : 0.0f, -0.5f, 0});
    s.box = s.top->AddComponent<BoxCollider>();
    s.box->size({c.stretched ? 0.5f : 2.0f, 1, 2});
    s.box->layer(2);
    float x = c.stretched ? 4.0f : 0.0f;
    Rigidbody* ball = s.ball = Body("Ball", {x, 1, 0}, 0.5f, false);
    Steps(60);
    ASSERT_NEAR(ball->position().y, 0.5f, 0.05f);

    c.change(s, physics);
    physics.SyncTransforms();
    Steps(90);
    if (c.restY < -5)
      EXPECT_LT(ball->position().y, -5.0f);
    else
      EXPECT_NEAR(ball->position().y, c.restY, 0.05f);

    world.DestroyImmediate(&ball->gameObject());
    world.DestroyImmediate(s.stretch);
    physics.IgnoreLayerCollision(0, 2, false);
  }
}

}  // namespace
}  // namespace Tarvio::Engine::testing
