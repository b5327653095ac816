#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Fields.h"
#include "tests/platform/physics/PhysicsTestSupport.h"

namespace Tarvio::Engine::testing {
namespace {

// Writes one bool field the way loading or copying does: straight into the component.
class SetBoolField final : public FieldVisitor {
 public:
  SetBoolField(std::string_view name, bool value) : name_(name), value_(value) {}
  void Field(const char* name, void* ptr, const FieldOps&) override {
    if (name_ == name) *static_cast<bool*>(ptr) = value_;
  }

 private:
  std::string_view name_;
  bool value_;
};

// Steps hand a body's settings to the simulation only when one changed, so every way of changing
// one must still reach it.
TEST_F(PhysicsTest, EverySettingOfARegisteredBodyReachesTheNextStep) {
  struct Case {
    std::string name;
    bool kinematic;
    Vec3 velocity;
    std::function<void(Rigidbody&)> change;
    std::function<void(Rigidbody&, Vec3 before)> expect;  // after one more second
  };
  auto stays = [](Rigidbody& rb, Vec3 before) { EXPECT_NEAR(rb.position().y, before.y, 1e-4f); };
  auto falls = [](Rigidbody& rb, Vec3 before) { EXPECT_LT(rb.position().y, before.y - 3.0f); };
  const Case cases[] = {
      {"turns kinematic", false, {}, [](Rigidbody& rb) { rb.isKinematic(true); }, stays},
      {"turns dynamic", true, {}, [](Rigidbody& rb) { rb.isKinematic(false); }, falls},
      {"turns dynamic through its fields",
       true,
       {},
       [](Rigidbody& rb) {
         SetBoolField visitor("isKinematic", false);
         rb.VisitFields(visitor);
       },
       falls},
      {"stops using gravity",
       false,
       {},
       [](Rigidbody& rb) { rb.useGravity(false); },
       [](Rigidbody& rb, Vec3) { EXPECT_NEAR(rb.velocity().y, -9.81f * 0.2f, 0.05f); }},
      {"gains drag",
       false,
       {5, 0, 0},
       [](Rigidbody& rb) {
         rb.useGravity(false);
         rb.drag(20);
       },
       [](Rigidbody& rb, Vec3) { EXPECT_LT(rb.velocity().x, 0.1f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rigidbody* rb = Body("Body", {0, 50, 0}, 0.5f, c.kinematic);
    rb->velocity(c.velocity);
    Steps(10);
    Vec3 before = rb->position();
    c.change(*rb);
    Steps(50);
    c.expect(*rb, before);
    world.DestroyImmediate(&rb->gameObject());
  }
}

// A kinematic body that no dynamic one can reach is left out of the simulation; it must be back
// in it, where its transform has it, before anything dynamic touches it.
TEST_F(PhysicsTest, KinematicBodiesFarFromEveryDynamicOneStillMeetIt) {
  struct Case {
    std::string name;
    float wallX;                                                    // where the wall starts
    Vec3 velocity;                                                  // of the ball
    std::function<void(Rigidbody& wall, Physics&, int step)> each;  // before every step
    std::function<void(Rigidbody& ball)> expect;                    // after 200 steps
  };
  const Case cases[] = {
      {"moves onto the ball",
       60,
       {},
       [](Rigidbody& wall, Physics&, int step) {
         wall.MovePosition({std::max(60.0f - 0.4f * static_cast<float>(step + 1), -20.0f), 0, 0});
       },
       [](Rigidbody& ball) { EXPECT_LT(ball.position().x, -5.0f); }},
      {"is put against the ball",
       60,
       {},
       [](Rigidbody& wall, Physics&, int step) {
         if (step == 20) wall.position({0.9f, 0, 0});
       },
       [](Rigidbody& ball) { EXPECT_LT(ball.position().x, -0.05f); }},
      {"stands where the ball goes",
       40,
       {15, 0, 0},
       nullptr,
       [](Rigidbody& ball) { EXPECT_LT(ball.position().x, 40.0f); }},
      {"starts meeting the ball's layer",
       10,
       {5, 0, 0},
       [](Rigidbody&, Physics& p, int step) { p.IgnoreLayerCollision(0, 3, step < 10); },
       [](Rigidbody& ball) { EXPECT_LT(ball.position().x, 10.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rigidbody* ball = Body("Ball", {0, 0, 0}, 0.5f, false);
    ball->useGravity(false);
    ball->freezeRotation(true);
    ball->velocity(c.velocity);
    GameObject* wallObject = world.CreateObject("Wall");
    wallObject->transform().position({c.wallX, 0, 0});
    auto* box = wallObject->AddComponent<BoxCollider>();
    box->size({1, 4, 4});
    box->layer(3);
    auto* wall = wallObject->AddComponent<Rigidbody>();
    wall->isKinematic(true);
    for (int step = 0; step < 200; ++step) {
      if (c.each) c.each(*wall, physics, step);
      Steps(1);
    }
    c.expect(*ball);
    world.DestroyImmediate(&ball->gameObject());
    world.DestroyImmediate(wallObject);
    physics.IgnoreLayerCollision(0, 3, false);
  }
}

}  // namespace
}  // namespace Tarvio::Engine::testing
