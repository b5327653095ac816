// The component base: delayed callbacks, screen scale, and telling a quit from a destruction.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/KPBehaviour.h"
#include "platform/camera/Camera.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace Tarvio::testing {
namespace {

// Each destruction that counts as not quitting leaves the owner's name in a list lent by the test,
// so the check can tell which object reported it.
class Probe : public KPBehaviour {
  TARVIO_COMPONENT(Probe)
 public:
  // Null means nothing is recorded, so worlds torn down by the other tests pass silently. The list
  // is borrowed, so a test that sets it must clear it before its vector goes.
  static inline std::vector<std::string>* destroyed = nullptr;
  void OnDestroyNotQuitting() override {
    if (destroyed) destroyed->push_back(gameObject().name());
  }
};

TEST(KPBehaviourTest, CallbacksWaitInGameOrRealTimeAndDieWithTheirOwner) {
  Engine::World world;
  Probe* probe = world.CreateObject("p")->AddComponent<Probe>();
  std::vector<std::string> fired;
  probe->InvokeCallback(
      0.5f, [&] { fired.push_back("game"); }, false);
  probe->InvokeCallback(
      0.5f, [&] { fired.push_back("real"); }, true);
  // With the game clock stopped, the 60 frames below add one second of real time and none of game
  // time, so only the real-time callback gets past its 0.5 s.
  world.time().timeScale = 0;  // an ad is on screen
  world.RunFrames(60, 1.0 / 60.0);
  EXPECT_EQ(fired, std::vector<std::string>{"real"});
  world.time().timeScale = 1;
  // 40 frames are about 0.67 s of game time, enough for the 0.5 s wait that stood still until now.
  world.RunFrames(40, 1.0 / 60.0);
  EXPECT_EQ(fired, (std::vector<std::string>{"real", "game"}));

  probe->InvokeCallback(0.1f, [&] { fired.push_back("dropped"); });
  // Switching the owner off drops the pending callback: the 30 frames are 0.5 s, well past its 0.1
  // s.
  probe->gameObject().SetActive(false);
  world.RunFrames(30, 1.0 / 60.0);
  EXPECT_EQ(fired.size(), 2u);
}

TEST(KPBehaviourTest, TheKeyboardActionRunsOnlyOnConfirm) {
  Engine::World world;
  Probe* probe = world.CreateObject("p")->AddComponent<Probe>();
  std::vector<std::string> got;
  auto record = [&](const std::string& t) { got.push_back(t); };
  Engine::InputInjector in(world);

  probe->OpenKeyboard(record, "", Engine::TouchScreenKeyboardType::Default, false, false, true,
                      false, "Password", 4);
  ASSERT_NE(probe->keyboard(), nullptr);
  EXPECT_TRUE(probe->keyboard()->options().secure);
  in.Type("secret");
  world.RunFrames(1, 1.0 / 60.0);
  in.TapKey(Engine::Key::Return);
  world.RunFrames(3, 1.0 / 60.0);
  EXPECT_EQ(got, std::vector<std::string>{"secr"}) << "confirmed, cut to the limit";

  probe->OpenKeyboard(record, "abc");
  in.TapKey(Engine::Key::Escape);
  world.RunFrames(3, 1.0 / 60.0);
  EXPECT_EQ(got.size(), 1u) << "cancelled input calls nothing";

  probe->OpenKeyboard(record, "first");
  // Opened before a frame runs, so the Return below could confirm either; just "second" may
  // arrive.
  probe->OpenKeyboard(record, "second");
  in.TapKey(Engine::Key::Return);
  world.RunFrames(3, 1.0 / 60.0);
  EXPECT_EQ(got, (std::vector<std::string>{"secr", "second"})) << "only the last keyboard acts";
  EXPECT_EQ(probe->keyboard(), nullptr);
}

TEST(KPBehaviourTest, ScreenScaleIsAgainstTheReferenceLayout) {
  Engine::World world;
  Probe* probe = world.CreateObject("p")->AddComponent<Probe>();
  EXPECT_FLOAT_EQ(probe->ScreenScaleW(), 1.0f);
  EXPECT_FLOAT_EQ(probe->ScreenScaleH(), 1.0f);
  // Both ratios give a 1248 by 2688 reference: 624 / 1248 = 0.5 and 2016 / 2688 = 0.75.
  Engine::Camera::SetScreenSize(world, 624, 2016);
  EXPECT_FLOAT_EQ(probe->ScreenScaleW(), 0.5f);
  EXPECT_FLOAT_EQ(probe->ScreenScaleH(), 0.75f);
}

TEST(KPBehaviourTest, OnlyADestructionWhileRunningCallsOnDestroyNotQuitting) {
  std::vector<std::string> destroyed;
  Probe::destroyed = &destroyed;
  {
    // The inner scope ends the world while the list is still set, so a wrong report from "atQuit"
    // during teardown would be caught.
    Engine::World world;
    Engine::GameObject* early = world.CreateObject("early");
    early->AddComponent<Probe>();
    world.CreateObject("atQuit")->AddComponent<Probe>();
    world.RunFrames(1);
    world.DestroyImmediate(early);
    world.SendApplicationQuit();
  }
  Probe::destroyed = nullptr;
  EXPECT_EQ(destroyed, std::vector<std::string>{"early"});
}

}  // namespace
}  // namespace Tarvio::testing
