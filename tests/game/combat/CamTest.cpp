// The camera rig on a small code-built world: which virtual camera is live in each phase, the
// follow damping off at home and back in play, and the shake timer on game time.

#include <gtest/gtest.h>

#include "game/combat/MonsterBoss.h"
#include "tests/game/core/MapTestWorld.h"

namespace Tarvio::testing {
namespace {

using States = Game::States;

// Drives the camera rig through the game states on a small built world and checks which virtual
// camera wins, how strongly the play camera damps its follow, and how long a shake lasts. Start
// registers a map, builds the core and runs one frame, which leaves the game at Home. Live asks
// the camera system itself what is showing, so the phase checks cover priorities and ties, not
// just the rig's own fields.
class CamTest : public LevelWorldTest {
 protected:
  void Start() {
    RegisterMap(0);
    BuildCore(1);
    Frames(1);
  }
  Engine::VirtualCamera* Live() { return Engine::VirtualCameras::Of(*world).Live(); }
  std::string LiveName() { return Live() ? Live()->gameObject().name() : "(none)"; }
};

TEST_F(CamTest, EachPhaseShowsItsCameraAndHomeWinsOverTheBossCamera) {
  GameObject* map0 = RegisterMap(0);
  // The boss goes under the registered map before BuildCore, because the live map is a copy: the
  // boss the camera looks at has to be found again through LiveMap.
  GameObject* boss = world->CreateObject("Boss", &map0->transform());
  boss->AddComponent<MonsterBoss>();
  BuildCore(1);
  Frames(1);
  EXPECT_EQ(LiveName(), "vcamHome");

  game->state(States::Playing);
  EXPECT_EQ(LiveName(), "vcam");

  cam->SwitchCamBoss();
  EXPECT_EQ(LiveName(), "vcamBoss");
  MonsterBoss* liveBoss = LiveMap()->gameObject().GetComponentInChildren<MonsterBoss>();
  ASSERT_NE(liveBoss, nullptr);
  EXPECT_EQ(cam->vcamBoss->lookAt(), &liveBoss->transform()) << "the copy, not the template";

  game->Win();
  EXPECT_EQ(LiveName(), "vcamBoss") << "the result screens keep the level's camera";
  game->state(States::Home);
  // Both cameras stand at priority 10 here, so this pins the tie: going Home must not leave the
  // boss camera live.
  EXPECT_EQ(cam->vcamBoss->priority(), 10);
  EXPECT_EQ(cam->vcamHome->priority(), 10);
  EXPECT_EQ(LiveName(), "vcamHome");

  cam->SwitchCamEvolve();
  EXPECT_EQ(LiveName(), "vcamEvolve");
  cam->SwitchCamHome();
  EXPECT_EQ(LiveName(), "vcamHome");
}

TEST_F(CamTest, FollowDampingIsOffAtHomeAndBackInPlay) {
  Start();
  EXPECT_EQ(cam->_framing.Get(), cam->vcam.Get());
  // baseDamping keeps the play values while the live damping is zero, so entering play has
  // something to restore.
  EXPECT_EQ(cam->baseDamping, (Vec3{0.5f, 0.25f, 0.75f}));
  EXPECT_EQ(cam->vcam->damping(), (Vec3{0, 0, 0}));
  game->state(States::Playing);
  EXPECT_EQ(cam->vcam->damping(), (Vec3{0.5f, 0.25f, 0.75f}));
  game->Lose();
  EXPECT_EQ(cam->vcam->damping(), (Vec3{0.5f, 0.25f, 0.75f}));
  game->state(States::Home);
  EXPECT_EQ(cam->vcam->damping(), (Vec3{0, 0, 0}));
}

TEST_F(CamTest, AShakeRunsOnGameTimeAndASecondOneRestartsIt) {
  Start();
  game->state(States::Playing);
  cam->CamShake(2.5f, 0.25f);
  EXPECT_EQ(cam->vcamNoise.Get(), cam->vcam.Get());
  EXPECT_FLOAT_EQ(cam->vcam->amplitudeGain(), 2.5f);
  Frames(6);  // 0.1 s
  cam->CamShake(1.5f, 0.25f);
  Frames(12);  // 0.3 s after the first: only the restart keeps it going
  EXPECT_FLOAT_EQ(cam->vcam->amplitudeGain(), 1.5f);
  // These frames end 16 frames, about 0.267 s, after the restart, just past its 0.25 s.
  Frames(4);
  EXPECT_FLOAT_EQ(cam->vcam->amplitudeGain(), 0.0f) << "stops abruptly";

  cam->CamShake(2.5f, 0.25f);
  world->time().timeScale = 0;
  Frames(120);
  EXPECT_FLOAT_EQ(cam->vcam->amplitudeGain(), 2.5f) << "the stopped clock holds the shake";
  world->time().timeScale = 1;
  Frames(16);
  EXPECT_FLOAT_EQ(cam->vcam->amplitudeGain(), 0.0f);
}

TEST_F(CamTest, ARigWithoutCamerasReportsAndKeepsGoing) {
  BuildCore(1);
  // Cleared after BuildCore, so the calls below meet null cameras.
  cam->vcam = nullptr;
  cam->vcamBoss = nullptr;
  cam->_framing = nullptr;
  logs.Clear();
  cam->SwitchCamBoss();
  cam->CamShake(2.5f, 0.25f);
  cam->SetDamping({1, 1, 1});
  Frames(30);
  EXPECT_TRUE(logs.Contains(Engine::LogLevel::Error,
                            "Cam.vcam is missing: the camera shake skipped"));
}

}  // namespace
}  // namespace Tarvio::testing
