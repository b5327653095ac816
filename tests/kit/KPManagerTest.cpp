/*
 * Follows the hub from boot to shutdown: how it is built from its template, registers its
 * services, counts launches, and pairs level starts with finishes. The hub exists before its
 * services are created, so each can reach it from its own creation step, and it then keeps one
 * slot per service type. The launch is counted on the first frame, which is why some tests boot
 * with 0 frames and step the world themselves. A test that alters the template asset does so
 * before booting, since the boot reads it.
 */
#include "kit/core/KPManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "kit/core/AResourcesManager.h"
#include "kit/sound/SoundManager.h"
#include "kit/vibration/VibrationManager.h"
#include "platform/core/ComponentRegistry.h"

namespace Tarvio::Thornbell {
namespace {

using Engine::LogCapture;
using testing::KitTest;
using Names = std::vector<std::string>;

class KPManagerTest : public KitTest {};

// Records, from inside its own creation step, whether the hub was already there.
class HubProbe : public BaseManager {
  TARVIO_COMPONENT(HubProbe)
 public:
  // Static because the template creates the probes during the boot, before a test could hand
  // anything to an instance. It points at a local of the test and is null otherwise, so other
  // tests record nothing.
  static inline std::vector<bool>* seen = nullptr;
  // Shared by all tests in the process, so a test that counts sets it to 0 first.
  static inline int releasedWhileRunning = 0;
  void OnCreate() override {
    if (seen) seen->push_back(kpManager() != nullptr);
  }
  void OnDestroyNotQuitting() override { ++releasedWhileRunning; }
};

TEST_F(KPManagerTest, StartUpRegistersTheHubThenItsServicesAndCountsTheLaunch) {
  // Starts listening before the boot, or the start-up message and any early error would go unseen.
  LogCapture log;
  KPManager* hub = Boot(0);
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(KPManager::instance(), hub);
  EXPECT_EQ(BaseManager::kpManager(), hub);
  EXPECT_NE(hub->dataManager(), nullptr);
  EXPECT_NE(hub->soundManager(), nullptr);
  EXPECT_NE(hub->vibrationManager(), nullptr);
  EXPECT_EQ(hub->service<HubProbe>(), nullptr) << "a service that never registered stays empty";
  ASSERT_NE(hub->kpConfig(), nullptr);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "[Thornbell] KPManager : Initialize !"));
  for (const auto& line : log.lines()) EXPECT_NE(line.level, Engine::LogLevel::Error) << line.text;

  EXPECT_EQ(hub->GetPlayerLaunchCount(), 0) << "counted on the first frame, not at creation";
  // The launch is counted in the hub's start step, which runs with the first frame, and later
  // frames do not run it again.
  world().RunFrames(1);
  EXPECT_EQ(hub->GetPlayerLaunchCount(), 1);
  EXPECT_TRUE(hub->IsFirstTimeAppLaunched());
  world().RunFrames(5);
  EXPECT_EQ(hub->GetPlayerLaunchCount(), 1) << "once per launch";

  EXPECT_EQ(Relaunch()->GetPlayerLaunchCount(), 2);
  EXPECT_FALSE(KPManager::instance()->IsFirstTimeAppLaunched());
}

// A service may use the hub in its own creation step, so the hub must be known by then, wherever
// the service sits on the template.
TEST_F(KPManagerTest, ServicesOnTheHubsTemplateFindTheHubWhenCreated) {
  // The shipped template with one more service added at the end of the hub's children.
  Engine::ComponentRegistry::Register<HubProbe>();
  // The template names components by type, so the probe has to be known to the registry before the
  // boot builds it.
  Engine::Json hubJson = Engine::Json::parse(std::ifstream(assets() / "KPManager.json"));
  hubJson["children"].push_back({{"name", "Probe"}, {"components", {{{"type", "HubProbe"}}}}});
  // The second probe sits on the hub's own object, the first on a child. That covers both places
  // and gives the two entries expected below.
  hubJson["components"].push_back({{"type", "HubProbe"}});
  testing::WriteFile(assets() / "KPManager.json", hubJson.dump());
  std::vector<bool> seen;
  HubProbe::seen = &seen;
  Boot(0);
  HubProbe::seen = nullptr;
  EXPECT_EQ(seen, (std::vector<bool>{true, true}));
}

// A slot belongs to a service type and holds a handle: registering again replaces the content, and
// a destroyed service reads as null.
TEST_F(KPManagerTest, AServiceSlotHoldsTheLatestRegistrationAndReadsNullOnceItIsGone) {
  KPManager* hub = Boot();
  ASSERT_NE(hub, nullptr);
  SoundManager* shipped = hub->soundManager();
  ASSERT_NE(shipped, nullptr);
  auto* first = world().CreateObject("First")->AddComponent<HubProbe>();
  auto* second = world().CreateObject("Second")->AddComponent<HubProbe>();
  hub->RegisterService(first);
  EXPECT_EQ(hub->service<HubProbe>(), first);
  hub->RegisterService(second);  // replaces, in the same slot
  EXPECT_EQ(hub->service<HubProbe>(), second);
  // The first probe is still alive, yet the slot reads null: the hub does not fall back to an
  // earlier registration.
  world().DestroyImmediate(&second->gameObject());
  EXPECT_EQ(hub->service<HubProbe>(), nullptr) << "a handle, not a dangling pointer";
  EXPECT_EQ(hub->soundManager(), shipped) << "other slots are untouched";
}

// Services clean up only when they are destroyed during play. Once the quit has been sent,
// teardown skips that hook.
TEST_F(KPManagerTest, OnlyADestructionWhileRunningReleasesAService) {
  Boot();
  HubProbe::releasedWhileRunning = 0;
  world().DestroyImmediate(world().CreateObject("A")->AddComponent<HubProbe>());
  EXPECT_EQ(HubProbe::releasedWhileRunning, 1);
  world().CreateObject("B")->AddComponent<HubProbe>();
  world().RunFrames(1);
  // Must come before NewWorld(); without it, destroying the old world would count as a release
  // during play and give 2.
  world().SendApplicationQuit();
  NewWorld();  // the old world and its services go away after the quit
  EXPECT_EQ(HubProbe::releasedWhileRunning, 1);
}

// A second copy of the template brings its own hub and services. Both have to disappear without
// registering, or the first hub would be left with slots pointing at services about to be
// destroyed.
TEST_F(KPManagerTest, ASecondHubDestroysItselfAndLeavesTheFirstAlone) {
  KPManager* hub = Boot();
  SoundManager* sound = hub->soundManager();
  Engine::GameObject* hubTemplate = Engine::Resources::Of(world()).LoadTemplate("KPManager");
  ASSERT_NE(hubTemplate, nullptr);
  LogCapture log;
  world().Instantiate(*hubTemplate);
  // Gives the second hub time to go and, had it started, to count another launch; the count of 1
  // below rules that out.
  world().RunFrames(2);
  EXPECT_TRUE(
      log.Contains(Engine::LogLevel::Warning, "A singleton can only be instantiated once!"));
  EXPECT_EQ(KPManager::instance(), hub);
  EXPECT_EQ(hub->soundManager(), sound) << "the second hub's services must not take over";
  EXPECT_EQ(world().FindObjectsOfType<KPManager>().size(), 1u);
  EXPECT_EQ(world().FindObjectsOfType<SoundManager>().size(), 1u);
  EXPECT_EQ(hub->GetPlayerLaunchCount(), 1);
  // The bootstrapper returns the running hub instead of building another.
  EXPECT_EQ(KPBootstrapper::ExecuteKPManager(world()), hub) << "bootstrapping again is a no-op";
}

// The event belongs to the 20th launch alone. Boot() adds one to the stored count, so 19 gives
// launch 20 and sends, while 18 and 20 give launches 19 and 21 and send nothing.
TEST_F(KPManagerTest, TheTwentiethLaunchSendsItsEventOnceWhenAttributionStarts) {
  struct Case {
    int launchesBefore;
    bool sends;
  };
  for (Case c : {Case{18, false}, Case{19, true}, Case{20, false}}) {
    store().SetInt("KP_PLAYER_LAUNCH_COUNT1", c.launchesBefore);
    KPManager* hub = Boot();
    ASSERT_EQ(hub->GetPlayerLaunchCount(), c.launchesBefore + 1);
    // Back to a fake that has not started, so the list holds only what is sent after
    // ReadyAttribution().
    attribution_ = {};
    EXPECT_TRUE(attribution_.sentEvents().empty());
    ReadyAttribution();
    // A few more frames, so that an event sent again on each frame would appear more than once.
    world().RunFrames(3);
    EXPECT_EQ(attribution_.sentEvents(), c.sends ? Names{"20_game_launch"} : Names{})
        << "launch " << c.launchesBefore + 1;
  }
}

// A start counts only when no level is open, a finish only when one is. Unpaired calls change
// neither the counters nor the events, so the game may call twice without harm to the statistics.
TEST_F(KPManagerTest, StartsAndFinishesPairUpOneToOne) {
  KPManager* hub = Boot();
  ReadyAttribution();
  hub->OnGameFinished(false);  // no level open
  EXPECT_EQ(KPDataManager::GetPlayerGameCount(), 0);
  EXPECT_TRUE(analytics_.events().empty());

  hub->OnGameStarted(3);
  hub->OnGameStarted(4);  // already open: ignored
  EXPECT_TRUE(hub->HasGameStarted());
  // The ignored start left level 3 open, so the win that follows is recorded for 3 and not for 4.
  EXPECT_EQ(hub->currentLevel(), 3);
  EXPECT_EQ(KPDataManager::GetPlayerGameCount(), 1);

  hub->OnGameFinished(true);
  EXPECT_FALSE(hub->HasGameStarted());
  EXPECT_EQ(attribution_.sentEvents(), Names{"3_level_reached"}) << "level 3 recorded as won";
  EXPECT_EQ(analytics_.EventNames(), (Names{"kp_3_level_reached", "kp_level_finished"}));

  hub->OnGameFinished(true, 12.5f);  // closed already
  // Still the two events of the first finish; the repeated one added nothing.
  EXPECT_EQ(analytics_.events().size(), 2u);

  hub->OnGameStarted(7);
  hub->OnGameFinished(false, 3.0f);
  // Games are counted at the start, so the lost level counts too.
  EXPECT_EQ(KPDataManager::GetPlayerGameCount(), 2);
  EXPECT_EQ(attribution_.sentEvents().size(), 1u) << "a lost level is no milestone";
}

TEST_F(KPManagerTest, LevelDataThatIsNotJsonIsReportedAndTheEndStillCounts) {
  KPManager* hub = Boot();
  hub->OnGameStarted(3);
  LogCapture log;
  // The byte 0xff never occurs in valid UTF-8, so the object can be built but not written out as
  // text. The failure is logged with the level number, and the level still closes and is counted
  // as finished.
  hub->OnGameFinished(true, Engine::Json{{"name", "bad \xff"}});
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                           "Could not generate Json from the data given at the end of level 3"));
  EXPECT_FALSE(hub->HasGameStarted());
  EXPECT_EQ(analytics_.EventNames().back(), "kp_level_finished");
}

TEST_F(KPManagerTest, AReleaseBuildSilencesTheOptionalLogs) {
  KPManager* hub = Boot();
  // A reference, not a copy: the log call further down reads the hub's own configuration, so the
  // policy has to act on that one.
  KPConfig& cfg = *hub->kpConfig();
  for (bool testBuild : {true, false}) {
    // Set again on each pass, because the policy overwrites these fields.
    cfg.activeLogs = KPLogCategories::TBResourceLoad | KPLogCategories::TBRequests;
    cfg.ABDebugLog = true;
    // The build kind is an argument, so one build can try both branches; the check after the loop
    // covers what this build really reports.
    KPManager::ApplyBuildLogPolicy(cfg, testBuild);
    EXPECT_EQ(cfg.activeLogs, testBuild
                                  ? KPLogCategories::TBResourceLoad | KPLogCategories::TBRequests
                                  : KPLogCategories::None);
    EXPECT_EQ(cfg.ABDebugLog, testBuild);
    LogCapture log;
    AResourcesManager::DebugLog("hello");
    EXPECT_EQ(log.Contains("[Thornbell - Ressource Loader] hello"), testBuild);
  }
  EXPECT_EQ(KPManager::IsTestBuild(), TARVIO_TEST_BUILD != 0);
}

TEST_F(KPManagerTest, AMissingHubTemplateIsReported) {
  std::filesystem::remove(assets() / "KPManager.json");
  LogCapture log;
  // Without its template the boot gives null and leaves no instance behind, and the log names the
  // template.
  EXPECT_EQ(Boot(), nullptr);
  EXPECT_TRUE(log.ContainsFragment("KPManager"));
  EXPECT_EQ(KPManager::instance(), nullptr);
}

}  // namespace
}  // namespace Tarvio::Thornbell
