// The fakes are what the kit's tests drive; these show each can be scripted end to end.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/sdk/SdkServices.h"
#include "platform/sdk/ads/AdMediationSimulator.h"
#include "tests/support/FakeAdMediationSdk.h"
#include "platform/sdk/analytics/AnalyticsSimulator.h"
#include "tests/support/FakeAnalyticsSdk.h"
#include "tests/support/FakeAttributionSdk.h"
#include "tests/support/FakeSocialSdk.h"

namespace Tarvio::Engine {
namespace {

using Strings = std::vector<std::string>;

// One handler per event writes to a shared log, so the final comparison covers the order of events
// as well as which ones fired.
TEST(FakeSdkTest, AdMediationRecordsCallsAndPlaysScriptedImpressions) {
  FakeAdMediationSdk ads;
  Strings log;
  // Declared after ads and log, so the subscriptions are destroyed before the log their handlers
  // capture by reference and the fake they were taken from.
  std::vector<Subscription> subs;
  subs.push_back(ads.onSdkInitialized().Subscribe(
      [&](const AdSdkConfiguration& c) { log.push_back("init " + c.countryCode); }));
  RewardedAdEvents& r = ads.rewardedEvents();
  subs.push_back(r.onDisplayed.Subscribe(
      [&](const std::string& u, const AdInfo&) { log.push_back("displayed " + u); }));
  subs.push_back(r.onRevenuePaid.Subscribe([&](const std::string&, const AdInfo& i) {
    // to_string prints six decimals, so 0.004 becomes "0.004000" and the first six characters
    // leave "0.0040".
    log.push_back("revenue " + i.networkName + " " + std::to_string(i.revenue).substr(0, 6));
  }));
  subs.push_back(r.onReceivedReward.Subscribe(
      [&](const std::string&, const AdReward&, const AdInfo&) { log.push_back("reward"); }));
  subs.push_back(
      r.onHidden.Subscribe([&](const std::string&, const AdInfo&) { log.push_back("hidden"); }));

  ads.SetUserId("device");
  ads.SetExtraParameter("disable_all_logs", "true");
  ads.InitializeSdk();
  // InitializeSdk only records the request; the fake stays uninitialised until the test fires the
  // answer itself.
  EXPECT_FALSE(ads.IsInitialized());
  ads.FireSdkInitialized({"FR", ConsentFlowUserGeography::Gdpr});
  ads.LoadRewardedAd("rew");
  ads.FireLoaded(AdFormat::Rewarded, "rew",
                 FakeAdMediationSdk::MakeInfo(AdFormat::Rewarded, "rew"));
  EXPECT_TRUE(ads.IsRewardedAdReady("rew"));
  ads.ShowRewardedAd("rew");
  // Showing uses up the loaded ad at once, before any of the impression's events have been played.
  EXPECT_FALSE(ads.IsRewardedAdReady("rew"));
  ads.PlayFullscreen(AdFormat::Rewarded, "rew", true, 0.004, "NetA");
  // Without the reward flag, the playback goes from revenue straight to hidden. The revenue and
  // network left out here take the defaults seen in the log, 0.0010 and FakeNetwork. No new load
  // or show is needed to play it.
  ads.PlayFullscreen(AdFormat::Rewarded, "rew", false);

  // The readiness queries and the test's own Fire and Play calls are absent from this list. The
  // extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(ads.calls(),
            (Strings{"SetUserId(device)", "SetExtraParameter(disable_all_logs,true)",
                     "InitializeSdk()", "LoadRewardedAd(rew)", "ShowRewardedAd(rew)"}));
  EXPECT_EQ(ads.extraParameter("disable_all_logs"), "true");
  // A key that was never set gives a result that tests false, which tells it apart from a stored
  // value.
  EXPECT_FALSE(ads.extraParameter("other"));
  EXPECT_EQ(log, (Strings{"init FR", "displayed rew", "revenue NetA 0.0040", "reward", "hidden",
                          "displayed rew", "revenue FakeNetwork 0.0010", "hidden"}));
}

TEST(FakeSdkTest, AdMediationKeepsBannerStateAndConsentCompletions) {
  FakeAdMediationSdk ads;
  ads.CreateBanner("ban", BannerPosition::BottomCenter, false);
  ads.SetBannerPlacement("ban", "MY_BANNER_PLACEMENT");
  ads.ShowBanner("ban");
  const FakeAdMediationSdk::Banner* banner = ads.banner("ban");
  // ASSERT rather than EXPECT, because the next lines dereference the pointer and an unknown id
  // gives null.
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(banner->shown);
  EXPECT_EQ(banner->placement, "MY_BANNER_PLACEMENT");
  ads.HideBanner("ban");
  EXPECT_FALSE(ads.banner("ban")->shown);
  EXPECT_EQ(ads.banner("other"), nullptr);

  std::vector<std::optional<AdError>> results;
  ads.ShowCmpForExistingUser([&](const std::optional<AdError>& e) { results.push_back(e); });
  EXPECT_TRUE(results.empty());
  // The return value counts the callbacks answered. The first completion uses up the waiting one,
  // so the second finds none and returns 0.
  EXPECT_EQ(ads.CompleteConsentFlow(AdError{AdErrorCode::kConsentFlowFailed, "x"}), 1);
  EXPECT_EQ(ads.CompleteConsentFlow(std::nullopt), 0);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]->code, AdErrorCode::kConsentFlowFailed);
  EXPECT_EQ(ads.CallsNamed("ShowBanner"), 1);
  // Names are matched whole: "Show" counts neither ShowBanner nor ShowCmpForExistingUser, though
  // both were called.
  EXPECT_EQ(ads.CallsNamed("Show"), 0);
}

TEST(FakeSdkTest, AnalyticsAttributionAndSocialAnswerWhenTheTestSays) {
  FakeAnalyticsSdk analytics;
  int continuations = 0;
  // The continuation calls back into the fake while the check is being completed, so completing
  // has to tolerate that re-entry.
  analytics.CheckAndFixDependencies([&](AnalyticsDependencyStatus s) {
    ++continuations;
    analytics.SetAnalyticsCollectionEnabled(s == AnalyticsDependencyStatus::Available);
  });
  EXPECT_FALSE(analytics.collectionEnabled());
  EXPECT_EQ(analytics.CompleteDependencyCheck(AnalyticsDependencyStatus::Available), 1);
  // The continuation was dropped after its first answer, so a repeated answer reaches nobody and
  // the count below stays at 1.
  EXPECT_EQ(analytics.CompleteDependencyCheck(AnalyticsDependencyStatus::Available), 0);
  EXPECT_EQ(continuations, 1);
  EXPECT_EQ(analytics.collectionEnabled(), true);
  analytics.LogEvent("kp_level_finished");
  analytics.LogEvent("ad_impression", {{"value", 0.5}, {"currency", "USD"}});
  EXPECT_EQ(analytics.EventNames(), (Strings{"kp_level_finished", "ad_impression"}));
  ASSERT_NE(analytics.FindEvent("ad_impression"), nullptr);
  // Parameters keep the order they were passed in: index 0 is value, index 1 is currency.
  EXPECT_EQ(analytics.FindEvent("ad_impression")->parameters[1],
            AnalyticsParameter("currency", "USD"));
  // The event remembers whether it was logged with a parameter list, so the two forms of LogEvent
  // can be told apart.
  EXPECT_FALSE(analytics.FindEvent("kp_level_finished")->withParameters);

  FakeAttributionSdk mmp;
  // A refused Initialize returns false but is still recorded, which is why the call list below
  // holds Initialize(KEY) twice.
  mmp.SetRefuseApiKey(true);
  EXPECT_FALSE(mmp.Initialize("KEY"));
  mmp.SetRefuseApiKey(false);
  EXPECT_TRUE(mmp.Initialize("KEY"));
  std::optional<AttributionData> answer;
  mmp.RequestDeferredDeeplink([&](const AttributionData& d) { answer = d; });
  EXPECT_FALSE(answer);
  EXPECT_EQ(mmp.AnswerDeferredDeeplink({{"is_first_session", "TRUE"}}), 1);
  EXPECT_EQ(answer->at("is_first_session"), "TRUE");
  mmp.OptOut();
  // Opting out sets a flag and does not filter: an event sent afterwards is still recorded as
  // sent.
  mmp.SendEvent("20_game_launch");
  EXPECT_TRUE(mmp.optedOut());
  EXPECT_EQ(mmp.sentEvents(), Strings{"20_game_launch"});
  EXPECT_EQ(mmp.calls(), (Strings{"Initialize(KEY)", "Initialize(KEY)", "RequestDeferredDeeplink()",
                                  "OptOut()", "SendEvent(20_game_launch)"}));

  FakeSocialSdk social;
  std::vector<bool> shown;
  bool initialisedInCallback = false;
  // The completion callback reads IsInitialized from inside itself, so the fake must update its
  // state before it calls back.
  social.Initialize([&] { initialisedInCallback = social.IsInitialized(); },
                    [&](bool s) { shown.push_back(s); });
  social.CompleteInitialization(true);
  social.SetGameShown(false);
  social.SetGameShown(true);
  social.ActivateApp();
  EXPECT_TRUE(initialisedInCallback);
  EXPECT_EQ(shown, (std::vector<bool>{false, true}));
  EXPECT_EQ(social.activations(), 1);
}

TEST(FakeSdkTest, ServicesOwnTheInstalledAdaptersAndUpdateThemEachFrame) {
  World world;
  SdkServices& sdks = SdkServices::Of(world);
  EXPECT_EQ(sdks.ads(), nullptr);
  auto& analytics = sdks.Install<FakeAnalyticsSdk>();
  EXPECT_EQ(SdkServices::Of(world).analytics(), &analytics);
  EXPECT_EQ(sdks.Get<FakeAnalyticsSdk>(), &analytics);
  // Lookup goes by the adapter's type: an installed analytics fake is not returned when the
  // analytics simulator is asked for.
  EXPECT_EQ(sdks.Get<AnalyticsSimulator>(), nullptr);

  // Progressed through the frame loop: the simulators' delays elapse on real frames.
  sdks.InstallSimulators({.dataFolder = std::filesystem::temp_directory_path()});
  ASSERT_NE(sdks.Get<AdMediationSimulator>(), nullptr);
  int initialised = 0;
  // Subscribed before InitializeSdk, so the event cannot be missed however soon it comes.
  Subscription s =
      sdks.ads()->onSdkInitialized().Subscribe([&](const AdSdkConfiguration&) { ++initialised; });
  sdks.ads()->InitializeSdk();
  // With game time stopped, the simulator can only initialise if its delay counts unscaled time.
  world.time().timeScale = 0;
  world.RunFrames(120);
  EXPECT_EQ(initialised, 1);
}

}  // namespace
}  // namespace Tarvio::Engine
