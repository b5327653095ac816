#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/camera/Camera.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/World.h"

namespace Tarvio::Engine {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class VirtualCameraTest : public ::testing::Test {
 protected:
  VirtualCameraTest() {
    GameObject* go = world.CreateObject("Main Camera");
    camera = go->AddComponent<Camera>();
    brain = go->AddComponent<CameraBrain>();
  }

  VirtualCamera* AddVcam(const char* name, int priority, Vec3 position = {}, Vec3 euler = {}) {
    GameObject* go = world.CreateObject(name);
    go->transform().SetPositionAndRotation(position, Quat::Euler(euler));
    auto* v = go->AddComponent<VirtualCamera>();
    v->priority(priority);
    return v;
  }

  World world;
  Camera* camera;
  CameraBrain* brain;
};

TEST_F(VirtualCameraTest, LiveCameraIsHighestPriorityThenLastRaised) {
  auto* player = AddVcam("vcam", 10);
  auto* home = AddVcam("vcamHome", 1);
  auto* boss = AddVcam("vcamBoss", 1);
  auto* evolve = AddVcam("vcamEvolve", 1);
  auto live = [&] { return VirtualCameras::Of(world).Live(); };
  EXPECT_EQ(live(), player);

  // The boss zone: vcam 1, vcamBoss 10.
  player->priority(1);
  boss->priority(10);
  EXPECT_EQ(live(), boss);
  // Back home after the boss level: vcamBoss stays at 10, vcamHome is raised to 10 after it.
  evolve->priority(1);
  player->priority(1);
  home->priority(10);
  EXPECT_EQ(live(), home);
  EXPECT_TRUE(home->IsLive());
  EXPECT_FALSE(boss->IsLive());
  // Setting the same value again raises it too.
  boss->priority(10);
  EXPECT_EQ(live(), boss);

  // A disabled camera drops out; enabling it again raises it among its equals.
  boss->enabled(false);
  EXPECT_EQ(live(), home);
  boss->enabled(true);
  EXPECT_EQ(live(), boss);
  boss->gameObject().SetActive(false);
  EXPECT_EQ(live(), home);
  world.DestroyImmediate(&home->gameObject());
  EXPECT_EQ(live(), player);  // all at 1: player was set after evolve
  player->enabled(false);
  EXPECT_EQ(live(), evolve);
  evolve->enabled(false);
  EXPECT_EQ(live(), nullptr);
  world.RunFrames(2, kFrame);  // nothing live: the brain leaves the camera alone
  EXPECT_EQ(brain->activeVirtualCamera(), nullptr);
}

TEST_F(VirtualCameraTest, BrainCutsToTheFirstCameraThenBlendsMonotonicallyToTheNext) {
  auto* home = AddVcam("home", 10, {0, 5, -10}, {20, 0, 0});
  home->fieldOfView(40);
  world.RunFrames(1, kFrame);
  EXPECT_EQ(camera->transform().position(), home->transform().position());
  EXPECT_FLOAT_EQ(camera->fieldOfView(), 40);
  EXPECT_FALSE(brain->IsBlending());

  brain->defaultBlend(0.5f);
  auto* play = AddVcam("play", 20, {8, 12, -4}, {60, -30, 0});
  play->fieldOfView(70);
  Vec3 target = play->transform().position();
  Quat targetRot = play->transform().rotation();
  float lastDist = Vec3::Distance(camera->transform().position(), target);
  float lastAngle = Quat::Angle(camera->transform().rotation(), targetRot);
  float lastFov = camera->fieldOfView();
  int frames = 0;
  while (true) {
    world.RunFrames(1, kFrame);
    ++frames;
    float dist = Vec3::Distance(camera->transform().position(), target);
    float angle = Quat::Angle(camera->transform().rotation(), targetRot);
    EXPECT_LE(dist, lastDist + 1e-4f) << "frame " << frames;
    EXPECT_LE(angle, lastAngle + 1e-2f) << "frame " << frames;
    EXPECT_GE(camera->fieldOfView(), lastFov - 1e-4f) << "frame " << frames;
    lastDist = dist;
    lastAngle = angle;
    lastFov = camera->fieldOfView();
    if (!brain->IsBlending() || frames > 100) break;
    EXPECT_GT(dist, 0.0f);
  }
  EXPECT_EQ(frames, 30);  // 0.5 s at 60 frames a second
  EXPECT_EQ(camera->transform().position(), target);
  EXPECT_LT(Quat::Angle(camera->transform().rotation(), targetRot), 1e-2f);
  EXPECT_FLOAT_EQ(camera->fieldOfView(), 70);
  EXPECT_EQ(brain->activeVirtualCamera(), play);
}

TEST_F(VirtualCameraTest, BlendFollowsTheClockAndRestartsFromWhereItIs) {
  auto* a = AddVcam("a", 10, {0, 0, 0});
  world.RunFrames(1, kFrame);
  auto* b = AddVcam("b", 10, {10, 0, 0});
  b->blendInTime(1.0f);  // its own blend time wins over the brain's
  world.RunFrames(30, kFrame);
  float halfway = camera->transform().position().x;
  EXPECT_NEAR(halfway, 5.0f, 0.05f);  // an ease in and out is at half at half time

  world.time().timeScale = 0;
  world.RunFrames(30, kFrame);
  EXPECT_EQ(camera->transform().position().x, halfway);
  world.time().timeScale = 1;

  // Interrupted: back towards a from the pose reached, with no jump.
  a->priority(10);
  world.RunFrames(1, kFrame);
  float x = camera->transform().position().x;
  EXPECT_LE(x, halfway);
  EXPECT_GT(x, halfway - 0.1f);
  world.RunFrames(40, kFrame);
  EXPECT_EQ(camera->transform().position().x, 0.0f);

  // A blend time of 0 cuts.
  brain->defaultBlend(0);
  b->blendInTime(-1);
  b->priority(10);
  world.RunFrames(1, kFrame);
  EXPECT_EQ(camera->transform().position().x, 10.0f);
}

TEST_F(VirtualCameraTest, DampingLagsPerAxisThenSettles) {
  GameObject* target = world.CreateObject("Player");
  auto* v = AddVcam("vcam", 10);
  v->follow(&target->transform());
  v->followOffset({0, 10, -8});
  v->damping({0, 1, 0.5f});
  world.RunFrames(1, kFrame);
  // The first update places the camera on its target without lag.
  EXPECT_EQ(v->transform().position(), Vec3(0, 10, -8));

  target->transform().position({4, 2, 6});
  Vec3 desired{4, 12, -2};
  world.RunFrames(1, kFrame);
  Vec3 p = v->transform().position();
  EXPECT_EQ(p.x, desired.x);  // no damping on x
  EXPECT_GT(p.y, 10.0f);
  EXPECT_LT(p.y, desired.y - 1.5f);
  EXPECT_LT(p.z, desired.z);
  EXPECT_GT(p.z - (-8.0f), p.y - 10.0f);  // the shorter damping closes more of its gap

  // A damping time closes 99 % of the gap.
  world.RunFrames(59, kFrame);
  EXPECT_NEAR(v->transform().position().y, 12 - 2 * 0.01f, 2e-3f);
  world.RunFrames(240, kFrame);
  Vec3 settled = v->transform().position();
  EXPECT_NEAR(settled.y, desired.y, 1e-4f);
  EXPECT_NEAR(settled.z, desired.z, 1e-4f);
  EXPECT_NEAR(camera->transform().position().y, desired.y, 1e-4f);

  // Damping 0 on every axis: the camera jumps with the target, as on the home screen.
  v->damping({0, 0, 0});
  target->transform().position({-30, 0, 50});
  world.RunFrames(1, kFrame);
  EXPECT_EQ(v->transform().position(), Vec3(-30, 10, 42));
}

TEST_F(VirtualCameraTest, LookAtTurnsTowardsTheTargetAndHoldsWhenItIsGone) {
  GameObject* boss = world.CreateObject("Boss");
  boss->transform().position({0, 0, 20});
  auto* v = AddVcam("vcamBoss", 10, {0, 10, 0});
  v->lookAt(&boss->transform());
  world.RunFrames(1, kFrame);
  Vec3 fwd = camera->transform().forward();
  Vec3 want = (Vec3{0, 0, 20} - Vec3{0, 10, 0}).Normalized();
  EXPECT_NEAR(Vec3::Dot(fwd, want), 1.0f, 1e-5f);
  Quat before = camera->transform().rotation();
  world.DestroyImmediate(boss);
  world.RunFrames(3, kFrame);
  EXPECT_LT(Quat::Angle(camera->transform().rotation(), before), 1e-3f);
}

// Pose of a shaken camera over `frames` frames, in a fresh world of the given seed.
std::vector<CameraPose> ShakeRun(uint64_t worldSeed, int noiseSeed, float gain, int frames) {
  World w(WorldConfig{worldSeed});
  GameObject* camObj = w.CreateObject("Main Camera");
  camObj->AddComponent<Camera>();
  camObj->AddComponent<CameraBrain>();
  auto* v = w.CreateObject("vcam")->AddComponent<VirtualCamera>();
  v->transform().SetPositionAndRotation({1, 2, 3}, Quat::Euler(30, 40, 0));
  if (noiseSeed) v->noiseSeed(noiseSeed);
  v->amplitudeGain(gain);
  std::vector<CameraPose> out;
  for (int i = 0; i < frames; ++i) {
    w.RunFrames(1, kFrame);
    out.push_back({camObj->transform().position(), camObj->transform().rotation(), 0});
  }
  return out;
}

TEST_F(VirtualCameraTest, NoiseIsStillAtGainZeroAndRepeatsForASeed) {
  Vec3 home{1, 2, 3};
  Quat homeRot = Quat::Euler(30, 40, 0);
  for (const CameraPose& p : ShakeRun(5, 0, 0.0f, 60)) {
    EXPECT_EQ(p.position, home);
    EXPECT_LT(Quat::Angle(p.rotation, homeRot), 1e-3f);
  }

  std::vector<CameraPose> shaken = ShakeRun(5, 0, 2.5f, 60);
  float maxOffset = 0, maxAngle = 0;
  for (const CameraPose& p : shaken) {
    maxOffset = std::max(maxOffset, Vec3::Distance(p.position, home));
    maxAngle = std::max(maxAngle, Quat::Angle(p.rotation, homeRot));
  }
  // It moves, within the amplitudes scaled by the gain (0.05 units, 0.6 degrees per axis).
  EXPECT_GT(maxOffset, 0.01f);
  EXPECT_LE(maxOffset, 2.5f * 0.05f * std::sqrt(3.0f) + 1e-4f);
  EXPECT_GT(maxAngle, 0.1f);
  EXPECT_LE(maxAngle, 2.5f * 1.0f);

  auto same = [](const std::vector<CameraPose>& a, const std::vector<CameraPose>& b) {
    for (size_t i = 0; i < a.size(); ++i)
      if (!(a[i].position == b[i].position) || !(a[i].rotation == b[i].rotation)) return false;
    return true;
  };
  EXPECT_TRUE(same(shaken, ShakeRun(5, 0, 2.5f, 60)));   // the world's seed repeats
  EXPECT_FALSE(same(shaken, ShakeRun(6, 0, 2.5f, 60)));  // another world seed differs
  EXPECT_TRUE(same(ShakeRun(5, 77, 2.5f, 60), ShakeRun(9, 77, 2.5f, 60)));  // a fixed seed wins
}

TEST_F(VirtualCameraTest, CameraFieldsComeFromDataAndSurviveCopies) {
  GameObject* tmpl = world.CreateTemplate("Rig");
  GameObject* target = world.CreateObject("Target", &tmpl->transform());
  auto* v = tmpl->AddComponent<VirtualCamera>();
  v->follow(&target->transform());
  v->damping({0.5f, 0.25f, 1});
  v->priority(3);
  GameObject* copy = world.Instantiate(*tmpl);
  auto* cv = copy->GetComponent<VirtualCamera>();
  ASSERT_NE(cv, nullptr);
  EXPECT_EQ(cv->priority(), 3);
  EXPECT_EQ(cv->damping(), Vec3(0.5f, 0.25f, 1));
  ASSERT_NE(cv->follow(), nullptr);
  EXPECT_EQ(&cv->follow()->gameObject(), copy->FindDescendant("Target"));
  EXPECT_NE(cv->noiseSeed(), 0);
}

}  // namespace
}  // namespace Tarvio::Engine
