// The props' motion and orientation effects: texture scroll, spins, the drifting follow, facing
// the rig's camera, and the world-space canvas camera.

#include <gtest/gtest.h>

#include "game/core/VisualBehaviours.h"
#include "platform/ui/Canvas.h"
#include "tests/game/core/MapTestWorld.h"

namespace Tarvio::testing {
namespace {

using Engine::Quat;
using States = Game::States;

// Puts each effect on a bare prop, runs a counted number of frames and compares the resulting
// offset, position or rotation with the value worked out by hand. Frames last 1/60 s, so
// Frames(60) is one second and speeds per second can be read off directly. Tests that need the
// camera rig call Start first, which registers a map and builds the core objects; the others use
// only the world.
class VisualBehavioursTest : public LevelWorldTest {
 protected:
  void Start() {
    RegisterMap(0, 1);
    BuildCore(1);
    Frames(1);
  }
  GameObject* Prop(const std::string& name) { return world->CreateObject(name); }
  // Gives the angle in degrees between two rotations. A quaternion and its negative are the same
  // rotation, hence the absolute value of the dot product. Rounding can push that product just
  // above 1, where acos gives NaN, hence the min. The dot is the cosine of half the angle, so the
  // result is doubled.
  static float AngleBetween(const Quat& a, const Quat& b) {
    float d = std::fabs(Quat::Dot(a.Normalized(), b.Normalized()));
    return 2.0f * std::acos(std::min(1.0f, d)) * 57.29578f;
  }
};

TEST_F(VisualBehavioursTest, TheTextureScrollsAlongVWithTheClock) {
  GameObject* go = Prop("Water");
  auto* rend = go->AddComponent<Engine::MeshRenderer>();
  auto* mover = go->AddComponent<MaterialMover>();
  EXPECT_EQ(mover->rend.Get(), rend);
  // 240 frames are 4 s, and an offset of 2 means the texture moves by 0.5 a second.
  Frames(240);
  Engine::Vec2 offset;
  ASSERT_TRUE(rend->material()->GetTextureOffset("_MainTex", offset));
  EXPECT_FLOAT_EQ(offset.x, 0.0f);
  EXPECT_NEAR(offset.y, 2.0f, 1e-4f);

  Prop("Bare")->AddComponent<MaterialMover>();  // no renderer: nothing to scroll, no fault
  Frames(2);
}

TEST_F(VisualBehavioursTest, SpinsTurnInLocalSpaceByTheirSpeedAndAStoppedWheelStaysPut) {
  GameObject* parent = Prop("Tilted");
  // The parent is tilted by 90 degrees about Z, so the world's Y axis is the child's local X. A
  // spin about the world axis would show up as a turn about X and fail the local check.
  parent->transform().rotation(Quat::Euler({0, 0, 90}));
  GameObject* rot = world->CreateObject("Rotator", &parent->transform());
  rot->AddComponent<Rotator>()->speed = 90;
  auto* spin = Prop("CameraRotation")->AddComponent<CameraRotation>();
  auto* wheelOff = Prop("WheelOff")->AddComponent<WheelController>();
  wheelOff->rotateDirection = {1, 0, 0};
  // A high speed makes any turn obvious; isRotating is left at its default, and the wheel must not
  // move at all.
  wheelOff->rotateSpeed = 500;
  auto* wheelOn = Prop("WheelOn")->AddComponent<WheelController>();
  wheelOn->rotateDirection = {1, 0, 0};
  wheelOn->rotateSpeed = 45;
  wheelOn->isRotating = true;
  Frames(60);

  EXPECT_NEAR(AngleBetween(rot->transform().localRotation(), Quat::Euler({0, 90, 0})), 0, 0.5f);
  // The speed is not set here, so this pins the default at 5 degrees a second.
  EXPECT_NEAR(AngleBetween(spin->transform().localRotation(), Quat::Euler({0, 5, 0})), 0, 0.1f);
  EXPECT_EQ(wheelOff->transform().localRotation(), Quat());
  EXPECT_NEAR(AngleBetween(wheelOn->transform().localRotation(), Quat::Euler({45, 0, 0})), 0, 0.5f);
}

TEST_F(VisualBehavioursTest, FloatingFollowsHalfWayATargetThatDrifts) {
  auto* f = Prop("Float")->AddComponent<Floating>();
  f->transform().position({1, 2, 3});
  // The target moves up by one unit a second, which is dt per frame.
  f->PositionDirection = {0, 1, 0};
  const float dt = 1.0f / 60.0f;
  Frames(1);  // the target starts where the object stands and moves at once
  EXPECT_NEAR(f->positionTemp.y, 2.0f + dt, 1e-5f);
  // The target moves first and the object then covers half of the gap: the target is at 2 + dt and
  // the object at 2 + dt / 2.
  EXPECT_NEAR(f->transform().position().y, 2.0f + dt / 2, 1e-5f);
  Frames(59);
  // The gap to a target gaining dt per frame halves each frame: dt (1 - 2^-n) behind it.
  float target = 2.0f + 60 * dt;
  EXPECT_NEAR(f->positionTemp.y, target, 1e-3f);
  EXPECT_NEAR(f->transform().position().y, target - dt, 1e-3f);
  EXPECT_FLOAT_EQ(f->transform().position().x, 1.0f);

  auto* g = Prop("Accelerating")->AddComponent<Floating>();
  // PositionMult adds to PositionDirection over time, so the drift speed reaches 2 after one
  // second.
  g->PositionMult = {0, 0, 2};
  Frames(60);
  EXPECT_NEAR(g->PositionDirection.z, 2.0f, 0.05f);
  // Stepping in frames lands about 1/60 away from the exact 1, which the tolerance of 0.05 covers.
  EXPECT_NEAR(g->positionTemp.z, 1.0f, 0.05f) << "half of 2 t^2 after 1 s";
}

TEST_F(VisualBehavioursTest, BillboardsAndLookersFaceTheWayTheRigCameraLooks) {
  Start();
  Engine::Transform& lens = cam->kpCamera->transform();
  lens.rotation(Quat::Euler({20, 135, 0}));
  GameObject* fxGo = Prop("Billboard");
  Quat authored = Quat::Euler({30, 0, 0});
  // The tilt is set before the component is added, because the billboard keeps the rotation it
  // finds as originalRotation.
  fxGo->transform().rotation(authored);
  auto* billboard = fxGo->AddComponent<BillboardFX>();
  auto* looker = Prop("Looker")->AddComponent<LookCamera>();
  Frames(2);
  EXPECT_NEAR(AngleBetween(billboard->originalRotation, authored), 0, 0.01f);
  EXPECT_NEAR(AngleBetween(fxGo->transform().rotation(), lens.rotation() * authored), 0, 0.1f);
  EXPECT_NEAR(AngleBetween(looker->transform().rotation(), lens.rotation()), 0, 0.1f);

  // A second direction shows that the facing is built again from the kept rotation. Multiplying
  // onto the current one would pile up the first turn as well.
  lens.rotation(Quat::Euler({0, -40, 0}));
  Frames(1);
  EXPECT_NEAR(AngleBetween(fxGo->transform().rotation(), lens.rotation() * authored), 0, 0.1f);
  EXPECT_NEAR(AngleBetween(looker->transform().rotation(), lens.rotation()), 0, 0.1f);

  // On an enemy that turns under a still camera the facing asked is the same as last frame's:
  // it must still land in the world, and follow the camera when that turns again.
  GameObject* enemy = Prop("Enemy");
  // Passing false keeps the local rotation and not the world one, so from here the enemy's turns
  // carry the looker along.
  looker->transform().SetParent(&enemy->transform(), false);
  Frames(1);
  for (float yaw : {70.0f, -120.0f}) {
    enemy->transform().rotation(Quat::Euler({0, yaw, 0}));
    Frames(1);
    EXPECT_NEAR(AngleBetween(looker->transform().rotation(), lens.rotation()), 0, 0.1f) << yaw;
  }
  lens.rotation(Quat::Euler({10, 60, 0}));
  Frames(1);
  EXPECT_NEAR(AngleBetween(looker->transform().rotation(), lens.rotation()), 0, 0.1f);
}

TEST_F(VisualBehavioursTest, AWorldCanvasGetsTheUiCameraWhenItHasNoneAndAgainInPlay) {
  Start();
  Engine::Camera* ui = cam->cameraWorldUI.Get();
  // The canvas is built inactive so that its mode and preset camera are in place before
  // GetWorldSpaceCamera first runs. Activated earlier, it would find no camera and the preset case
  // could not be told from the bare one.
  auto canvasWith = [this](Engine::Camera* preset) {
    GameObject* go = Prop("Canvas");
    go->SetActive(false);
    auto* c = go->AddComponent<Engine::Canvas>();
    c->renderMode(Engine::RenderMode::WorldSpace);
    c->worldCamera(preset);
    go->AddComponent<GetWorldSpaceCamera>();
    go->SetActive(true);
    return c;
  };
  Engine::Canvas* bare = canvasWith(nullptr);
  Engine::Canvas* preset = canvasWith(cam->kpCamera.Get());
  EXPECT_EQ(bare->worldCamera(), ui);
  EXPECT_EQ(preset->worldCamera(), cam->kpCamera.Get()) << "kept at creation";
  // Entering Playing assigns the UI camera without asking whether one is set, unlike the check at
  // creation.
  game->state(States::Playing);
  EXPECT_EQ(preset->worldCamera(), ui) << "replaced when play starts";
}

}  // namespace
}  // namespace Tarvio::testing
