// Clocks, fixed steps and the bit-exact repeatability of a seeded run.

#include "platform/core/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "platform/core/World.h"
#include "tests/platform/core/CoreTestSupport.h"

namespace Tarvio::Engine::testing {
namespace {

// Samples the clocks from inside the callbacks.
class ClockProbe final : public Component {
  TARVIO_COMPONENT(ClockProbe)
 public:
  int fixedSteps = 0;
  float fixedDelta = -1, fixedDeltaField = -1, updateDelta = -1;
  double maxFixedLag = 0;  // how far the fixed clock trailed game time, seen from a fixed step
  double lastFrameTime = 0;

  void OnFixedUpdate() override {
    ++fixedSteps;
    fixedDelta = Time::deltaTime();
    fixedDeltaField = world().time().deltaTime;
    maxFixedLag = std::max(maxFixedLag, lastFrameTime - Time::timeAsDouble());
  }
  void OnUpdate() override {
    updateDelta = Time::deltaTime();
    lastFrameTime = Time::timeAsDouble();
  }
};

TEST(TimeTest, FixedStepsFollowGameTimeWithACatchUpCap) {
  struct Case {
    double frameSeconds;
    int frames;
    float timeScale;
    int steps;
    double gameTime;
  } cases[] = {
      {0.02, 10, 1, 10, 0.2},      {1.0 / 60, 60, 1, 50, 1.0}, {0.05, 10, 1, 25, 0.5},
      {0.01, 10, 1, 5, 0.1},       {0.02, 10, 0, 0, 0.0},      {0.02, 10, 0.5f, 5, 0.1},
      {0.25, 4, 1, 32, 1.0},  // 12.5 steps owed per frame, 8 allowed
      {1.0, 3, 1, 24, 1.0},   // a frame counts at most a third of a second
      {1.0 / 30, 30, 2, 100, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.frames << " frames of " << c.frameSeconds << " s at x" << c.timeScale);
    World w;
    w.time().timeScale = c.timeScale;
    auto* probe = w.CreateObject("probe")->AddComponent<ClockProbe>();
    w.Step(0);  // the start pass, so every counted frame updates
    w.RunFrames(c.frames, c.frameSeconds);
    const TimeState& t = w.time();
    EXPECT_EQ(probe->fixedSteps, c.steps);
    EXPECT_NEAR(t.time, c.gameTime, 1e-6);  // the frame cap is a float third of a second
    EXPECT_NEAR(t.unscaledTime, c.frameSeconds * c.frames, 1e-9);
    EXPECT_FLOAT_EQ(t.unscaledDeltaTime, static_cast<float>(c.frameSeconds));
    EXPECT_FLOAT_EQ(probe->updateDelta,
                    static_cast<float>(std::min(c.frameSeconds, 1.0 / 3) * c.timeScale));
    EXPECT_EQ(t.frameCount, c.frames + 1);
    if (c.steps > 0) {
      EXPECT_FLOAT_EQ(probe->fixedDelta, 0.02f);  // deltaTime inside a fixed step is the step
      EXPECT_FLOAT_EQ(probe->fixedDeltaField, 0.02f);
    }
    // Even after dropped backlog the fixed clock stays within a step of game time.
    EXPECT_LE(probe->maxFixedLag, 0.02 + 1e-9);
    EXPECT_LE(t.time - t.fixedTime, 0.02 + 1e-9);
  }
}

TEST(TimeTest, StaticClocksReadTheCurrentWorld) {
  World w;
  w.RunFrames(3, 0.1);
  Time::timeScale(-2);  // clamped: time never runs backwards
  EXPECT_EQ(w.time().timeScale, 0.0f);
  w.Step(0.1);
  EXPECT_FLOAT_EQ(Time::time(), 0.3f);
  EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.4f);
  EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 0.4f);
  EXPECT_EQ(Time::deltaTime(), 0.0f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
  EXPECT_EQ(Time::fixedDeltaTime(), 0.02f);
  EXPECT_EQ(Time::frameCount(), 4);
  w.Step(-1);  // a clock that went backwards counts as no time
  EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.4f);
}

// Wanders with random velocities driven by both clocks and spawns copies now and then.
class Wanderer final : public Component {
  TARVIO_COMPONENT(Wanderer)
 public:
  Vec3 velocity;
  float spin = 0;
  void VisitFields(FieldVisitor& v) override {
    v("velocity", velocity);
    v("spin", spin);
  }
  void OnStart() override {
    Random& rng = world().random();
    velocity = rng.insideUnitSphere() * rng.Range(1.0f, 5.0f);
    spin = rng.Range(-90.0f, 90.0f);
  }
  void OnFixedUpdate() override { velocity += Vec3{0, -0.5f, 0} * Time::deltaTime(); }
  void OnUpdate() override {
    Random& rng = world().random();
    transform().Translate(velocity * Time::deltaTime(), Space::World);
    transform().Rotate({0, spin * Time::deltaTime(), 0});
    if (rng.value() < 0.02f) velocity = Quat::AngleAxis(rng.Range(0, 360), Vec3::Up()) * velocity;
    if (rng.Range(0, 400) == 0 && world().objectCount() < 64)
      world().Instantiate(gameObject(), transform().position() + rng.onUnitSphere(),
                          rng.rotationUniform());
  }
};

uint64_t RunAndHash(uint64_t seed) {
  World w(WorldConfig{seed});
  GameObject* tpl = w.CreateTemplate("wanderer");
  tpl->AddComponent<Wanderer>();
  for (int i = 0; i < 16; ++i)
    w.Instantiate(*tpl, w.random().insideUnitSphere() * 10.0f, w.random().rotationUniform());
  // Uneven frame times, as a real device produces, plus a hitch that drops fixed-step backlog.
  for (int frame = 0; frame < 300; ++frame)
    w.Step(frame == 150 ? 0.3 : 1.0 / 60 + w.random().Range(-0.004f, 0.004f));
  uint64_t h = 1469598103934665603ull;
  for (Wanderer* c : w.FindObjectsOfType<Wanderer>()) {
    Vec3 p = c->transform().position();
    Quat q = c->transform().rotation();
    for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, c->velocity.x, c->velocity.y, c->velocity.z})
      HashFloat(h, f);
  }
  HashFloat(h, static_cast<float>(w.objectCount()));
  return h;
}

TEST(TimeTest, ASeededRunRepeatsToTheLastBit) {
  uint64_t first = RunAndHash(2024);
  EXPECT_EQ(RunAndHash(2024), first);
  EXPECT_NE(RunAndHash(2025), first);
}

}  // namespace
}  // namespace Tarvio::Engine::testing
