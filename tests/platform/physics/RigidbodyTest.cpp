/*
 * Tests how rigid bodies respond to forces, gravity, frozen axes, direct moves and bad values.
 * Each test sets up a body, applies its input and then runs fixed steps of 0.02 s, because forces
 * and moves take effect in the step that follows. Results are compared with values worked out by
 * hand where the motion is simple, and with loose bounds where contacts decide it.
 */
#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "tests/platform/physics/PhysicsTestSupport.h"

namespace Tarvio::Engine::testing {
namespace {

// A box without a body, so it stands still. It is 1 thick, and its centre is placed half of that
// below topY.
GameObject* Ground(World& world, float topY) {
  GameObject* g = world.CreateObject("Ground");
  g->transform().position({0, topY - 0.5f, 0});
  g->AddComponent<BoxCollider>()->size({40, 1, 40});
  return g;
}

// The player's push-back: −60 × forward as a force for one step, on a body whose mass, drag and
// locks decide how far it goes. Two separate worlds must agree to the bit.
TEST(RigidbodyPush, OneStepOfForceMovesTheSameWayEveryRun) {
  // Each call builds its own world, so nothing carries over between runs. The result holds the
  // position and velocity after the pushed step, then the position ten steps later.
  auto run = [] {
    World world;
    GameObject* go = world.CreateObject("Player");
    go->transform().rotation(Quat::Euler(0, 30, 0));
    go->AddComponent<SphereCollider>();
    auto* rb = go->AddComponent<Rigidbody>();
    rb->useGravity(false);
    rb->constraints(kFreezeRotation | kFreezePositionY);
    world.RunFrames(1, 0.02);
    rb->AddForce(go->transform().forward() * -60.0f);
    world.RunFrames(1, 0.02);
    std::vector<Vec3> path{go->transform().position(), rb->velocity()};
    world.RunFrames(10, 0.02);
    path.push_back(go->transform().position());
    return path;
  };
  std::vector<Vec3> first = run();
  // Compared without a tolerance, unlike the checks below, because the run must repeat exactly.
  EXPECT_EQ(first, run());
  Vec3 forward = Quat::Euler(0, 30, 0) * Vec3::Forward();
  // 60 N on 1 kg for 0.02 s is 1.2 m/s backwards; semi-implicit Euler moves 0.024 m that step.
  EXPECT_NEAR(Vec3::Dot(first[1], forward), -1.2f, 1e-4f);
  EXPECT_NEAR(Vec3::Dot(first[0], forward), -0.024f, 1e-5f);
  // Eleven steps at a constant 1.2 m/s cover 0.264 m. A force that stayed on would add speed each
  // step and reach 0.024 * 66 = 1.584 m.
  EXPECT_NEAR(Vec3::Dot(first[2], forward), -0.024f * 11, 1e-4f) << "no force after that step";
  // With a unit forward, the length of the cross product is the distance from the line of the
  // push, so this rules out sideways drift.
  EXPECT_NEAR(Vec3::Cross(first[2], forward).Magnitude(), 0.0f, 1e-5f);
}

struct ForceCase {
  ForceMode mode;
  float drag;
  float expected;  // speed along x after one step, 10 units of the mode on a 2 kg body
};

TEST_F(PhysicsTest, ForceModesScaleByMassAndTimeAsNamedAndDragSlows) {
  // The speeds come to 0.1, 0.2, 5 and 10; only Force and Impulse divide by the mass. Drag divides
  // by 1 + drag * dt, giving 9.8039, and the tolerance is tight enough to tell this from 10 * (1 -
  // 0.02) = 9.8.
  const ForceCase cases[] = {
      {ForceMode::Force, 0, 10.0f / 2 * 0.02f},
      {ForceMode::Acceleration, 0, 10.0f * 0.02f},
      {ForceMode::Impulse, 0, 10.0f / 2},
      {ForceMode::VelocityChange, 0, 10.0f},
      {ForceMode::VelocityChange, 1.0f, 10.0f / (1 + 1.0f * 0.02f)},
  };
  for (const ForceCase& c : cases) {
    Rigidbody* rb = Body("Box", {0, 0, 0}, 0.5f, false);
    rb->mass(2);
    rb->drag(c.drag);
    rb->useGravity(false);
    rb->AddForce({10, 0, 0}, c.mode);
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f)
        << static_cast<int>(c.mode) << " drag " << c.drag;
    EXPECT_EQ(rb->velocity().y, 0.0f);
    // The next case puts its body at the same spot, so this one has to be gone or the two would
    // collide.
    world.DestroyImmediate(&rb->gameObject());
  }
}

TEST_F(PhysicsTest, StaticGroundStopsAFallingBody) {
  Ground(world, 0);
  Rigidbody* ball = Body("Ball", {0, 3, 0}, 0.5f, false);
  Rigidbody* floating = Body("Floating", {5, 3, 0}, 0.5f, false);
  floating->useGravity(false);
  // Three seconds, enough to fall 2.5 units and come to rest with the centre one radius above the
  // ground.
  Steps(150);
  EXPECT_NEAR(ball->position().y, 0.5f, 0.05f);
  EXPECT_LT(ball->velocity().Magnitude(), 0.1f);
  EXPECT_EQ(floating->position(), (Vec3{5, 3, 0}));

  // Layers that do not meet let it through.
  ball->gameObject().GetComponent<Collider>()->layer(2);
  physics.IgnoreLayerCollision(0, 2);
  Steps(30);
  // Below -1 the centre has passed the whole thickness of the ground box.
  EXPECT_LT(ball->position().y, -1.0f);
}

TEST_F(PhysicsTest, FrozenAxesNeitherMoveNorTurn) {
  // Far enough down that no body reaches it in ten steps, so contacts do not disturb the result.
  Ground(world, -10);
  struct Case {
    int constraints;
    bool xMoves, yMoves, turns;
  };
  const Case cases[] = {
      {kFreezePositionY | kFreezeRotation, true, false, false},
      {kFreezePositionX, false, true, true},
      {kFreezeAll, false, false, false},
  };
  for (const Case& c : cases) {
    Rigidbody* rb = Body("Box", {0, 0, 0}, 0.5f, false);
    rb->constraints(c.constraints);
    rb->AddForce({3, 2, 0}, ForceMode::VelocityChange);
    rb->AddTorque({0, 5, 1}, ForceMode::VelocityChange);
    Steps(10);
    Vec3 p = rb->position();
    // Compared with exactly zero: a frozen axis may not creep at all, and a frozen y must hold
    // against gravity too.
    EXPECT_EQ(p.x != 0, c.xMoves) << c.constraints;
    EXPECT_EQ(p.y != 0, c.yMoves) << c.constraints;
    EXPECT_EQ(Quat::Angle(rb->rotation(), Quat::Identity()) > 1.0f, c.turns) << c.constraints;
    world.DestroyImmediate(&rb->gameObject());
  }
}

TEST_F(PhysicsTest, TransformsMoveBodiesAndKinematicMovesPushDynamicOnes) {
  Rigidbody* ball = Body("Ball", {0, 5, 0}, 0.5f, false);
  Steps(10);
  EXPECT_LT(ball->position().y, 5.0f);
  ball->transform().position({0, 20, 0});
  Steps(1);
  EXPECT_GT(ball->position().y, 19.0f) << "moving the transform teleports the body";

  // A kinematic paddle sweeping through a resting ball knocks it along.
  ball->useGravity(false);
  ball->velocity({0, 0, 0});
  ball->transform().position({2, 0, 0});
  GameObject* paddle = world.CreateObject("Paddle");
  paddle->AddComponent<BoxCollider>();
  auto* rb = paddle->AddComponent<Rigidbody>();
  rb->isKinematic(true);
  for (int i = 1; i <= 20; ++i) {
    // The target is set anew before each step; 0.1 per 0.02 s sweeps the paddle at 5 m/s from the
    // origin to x = 2, where the ball rests.
    rb->MovePosition({0.1f * i, 0, 0});
    rb->MoveRotation(Quat::Euler(0, 2.0f * i, 0));
    Steps(1);
  }
  EXPECT_NEAR(paddle->transform().position().x, 2.0f, 1e-5f);
  EXPECT_NEAR(Quat::Angle(paddle->transform().rotation(), Quat::Euler(0, 40, 0)), 0.0f, 0.01f);
  EXPECT_GT(ball->position().x, 2.5f);
  // Speed as well as distance: the ball must be knocked along, not merely shifted out of the
  // overlap.
  EXPECT_GT(ball->velocity().x, 1.0f);
}

TEST_F(PhysicsTest, BadBodyValuesAreRefusedWithAClearError) {
  LogCapture logs;
  Rigidbody* rb = Body("Crate", {0, 0, 0}, 0.5f, false);
  rb->mass(0);
  // A refused value leaves the earlier mass in place, here the default of 1.
  EXPECT_EQ(rb->mass(), 1.0f);
  EXPECT_TRUE(logs.Contains(LogLevel::Error,
                            "Rigidbody on 'Crate': mass 0.000000 must be above zero; it stays "
                            "1.000000"));
  // A kinematic body ignores the impulse, the set velocity and gravity, so after two steps it has
  // neither speed nor moved.
  rb->isKinematic(true);
  rb->AddForce({5, 0, 0}, ForceMode::Impulse);
  rb->velocity({1, 0, 0});
  Steps(2);
  EXPECT_EQ(rb->velocity(), Vec3{});
  EXPECT_EQ(rb->position(), Vec3{});
}

}  // namespace
}  // namespace Tarvio::Engine::testing
