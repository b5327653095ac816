/*
 * Starts the attribution, social and analytics SDKs as fakes that note the calls they get and
 * answer when the test tells them to. What attribution answers is followed into the posted
 * session, and level milestones must stay waiting while attribution is off or its key is refused.
 * Settings and SDKs have to be in place before the hub is made, since it works with what it finds
 * then.
 */
#include <gtest/gtest.h>

#include "kit/attribution/MmpManager.h"
#include "kit/attribution/PathmarkManager.h"
#include "kit/attribution/SocialManager.h"
#include "tests/support/FakeSocialSdk.h"
#include "tests/kit/analytics/AnalyticsSupport.h"

namespace Tarvio::Thornbell::testing {
namespace {

using Names = std::vector<std::string>;

TEST_F(AnalyticsTest, AttributionStartsInOrderAndItsDeepLinkReachesTheSessions) {
  SessionServer server;
  KPManager* hub = Launch(server.Base());
  MmpManager& mmp = *hub->mmpManager();
  EXPECT_FALSE(mmp.pathmarkManager()->gameObject().activeSelf()) << "inactive until started";
  int raised = 0;
  // Subscribed before Init, because the event is raised during that call.
  auto sub = mmp.OnMmpsInit().Subscribe([&] { ++raised; });
  mmp.Init();
  mmp.Init();  // once per run
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(mmp.IsInit());
  EXPECT_TRUE(mmp.pathmarkManager()->gameObject().activeSelf());
  // Comparing the whole list checks the order, with the user identifier set before connecting, and
  // also that the second Init added no calls.
  EXPECT_EQ(attribution_.calls(),
            (Names{"Initialize(" + config().attributionApiKey + ")",
                   "SetCustomerUserId(" + config().deviceKey() + ")", "Connect()",
                   "RequestDeferredDeeplink()"}))
      << "no mediation SDK installed: no revenue subscription";

  struct Case {
    const char* clicked;
    bool flag;
  };
  // The text counts as true in any mix of capitals, and "yes" does not. The case in the middle
  // shows that a later answer can turn the flag off again.
  for (Case c : {Case{"TRUE", true}, Case{"yes", false}, Case{"tRuE", true}}) {
    // Each round makes its own request, whose callback passes the answer on to the manager under
    // test.
    attribution_.RequestDeferredDeeplink([&](const Engine::AttributionData& d) {
      mmp.pathmarkManager()->DeferredDeeplinkCallback(d);
    });
    attribution_.AnswerDeferredDeeplink(
        {{"ad_network", "net"}, {"clicked_pathmark_link", c.clicked}, {"is_first_session", "True"}});
    EXPECT_EQ(mmp.pathmarkManager()->pathmarkData()->clicked_pathmark_link, c.flag) << c.clicked;
  }
  world().SendApplicationPause(true);
  ASSERT_TRUE(PostsSettle());
  const auto p = Sessions(server).at(0)["session"]["pathmark"];
  EXPECT_EQ(p["is_init"], true);
  EXPECT_EQ(p["ad_network"], "net");
  EXPECT_EQ(p["is_first_session"], true);
  EXPECT_TRUE(p["campaign_id"].is_null()) << "absent keys leave the field as it was";

  // Coming back runs Init again, which does nothing once the SDK is there.
  const size_t calls = attribution_.calls().size();
  world().SendApplicationPause(false);
  EXPECT_EQ(attribution_.calls().size(), calls);
  mmp.SetConsent(false);
  EXPECT_TRUE(attribution_.optedOut());
}

TEST_F(AnalyticsTest, WithAttributionOffTheEventIsRaisedAndNothingIsSent) {
  // Done before Boot, as the configuration is read when the hub is created.
  EditConfig("\"attributionEnabled\": true", "\"attributionEnabled\": false");
  // With 19 launches stored, the boot below makes the twentieth.
  store().SetInt("KP_PLAYER_LAUNCH_COUNT1", 19);
  KPManager* hub = Boot();
  int raised = 0;
  auto sub = hub->mmpManager()->OnMmpsInit().Subscribe([&] { ++raised; });
  // Reaches a milestone before Init, so it has to wait in the store.
  KPDataManager::IncrementLevelPlayed(3, true);
  hub->mmpManager()->Init();
  // Raised even with no service to start, so listeners that wait for it are not held up.
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(hub->mmpManager()->serviceCount(), 0u);
  EXPECT_TRUE(attribution_.calls().empty()) << "20th launch and milestone alike";
  EXPECT_EQ(KPDataManager::GetPendingMmpEvents(), Names{"3_level_reached"})
      << "kept for a run with attribution";
  EXPECT_EQ(hub->analyticsManager()->GetSession().mmp, "");
}

TEST_F(AnalyticsTest, ARefusedApiKeyKeepsMilestonesWaiting) {
  attribution_.SetRefuseApiKey(true);
  Engine::LogCapture log;
  KPManager* hub = Boot();
  hub->mmpManager()->Init();
  KPDataManager::IncrementLevelPlayed(3, true);
  EXPECT_TRUE(attribution_.sentEvents().empty());
  // Not marked as sent, so the milestone can still go out later.
  EXPECT_FALSE(KPDataManager::IsMmpEventSent("3_level_reached"));
  // Whatever the refusal logs, the key itself must not appear in any line.
  for (const auto& line : log.lines())
    EXPECT_EQ(line.text.find(config().attributionApiKey), std::string::npos) << line.text;
}

TEST_F(AnalyticsTest, TheSocialAndAnalyticsSdksStart) {
  struct Case {
    const char* appId;
    bool initOk;
    int activations;
    const char* log;
  };
  // The empty identifier comes last because its edit of this test's configuration file is not
  // undone between cases.
  for (Case c : {Case{"tarvio-desktop", true, 1, nullptr},
                 Case{"tarvio-desktop", false, 0, "[Murmur] Failed to Initialize the SDK"},
                 Case{"", true, 0, "[Thornbell][CONFIG][Murmur] not init"}}) {
    SCOPED_TRACE(c.appId);
    Engine::FakeSocialSdk social;
    Engine::FakeAnalyticsSdk analytics;
    Engine::LogCapture log;
    if (c.appId[0] == 0) EditConfig("\"socialAppId\": \"tarvio-desktop\"", "\"socialAppId\": \"\"");
    NewWorld();
    // The fakes go in between making the world and making the hub, which is why Launch is not used
    // here.
    KPManager::InstallSdks({&analytics, &attribution_, &social});
    KPBootstrapper::ExecuteKPManager(world());
    world().RunFrames(1);
    if (c.appId[0] == 0) {
      EXPECT_EQ(social.initializeCalls(), 0);
      EXPECT_FALSE(KPManager::instance()->socialManager()->isEnable());
    } else {
      EXPECT_EQ(social.initializeCalls(), 1);
      // The fake holds its answer until this call, and only a successful one leads to an
      // activation.
      social.CompleteInitialization(c.initOk);
      EXPECT_EQ(social.activations(), c.activations);
      // Hiding the game stops game time and showing it resumes it, even when initialization
      // failed.
      social.SetGameShown(false);
      EXPECT_EQ(world().time().timeScale, 0.0f);
      social.SetGameShown(true);
      EXPECT_EQ(world().time().timeScale, 1.0f);
    }
    if (c.log) {
      EXPECT_TRUE(log.ContainsFragment(c.log));
    }
    // The analytics SDK: collection on once its check is done, whatever it found.
    EXPECT_EQ(analytics.dependencyChecksRequested(), 1);
    analytics.CompleteDependencyCheck(Engine::AnalyticsDependencyStatus::Unavailable);
    // The optional separates "switched on" from "never set".
    EXPECT_EQ(analytics.collectionEnabled(), std::optional<bool>(true));
  }
}

}  // namespace
}  // namespace Tarvio::Thornbell::testing
