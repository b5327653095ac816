/*
 * Drives the ads service through a fake SDK and checks what reaches the player's callbacks, the
 * saved counters, the music, the game clock and the reporting. A test boots the hub, attaches a
 * recorder, then fires SDK events by hand through ads_, so it decides exactly when an ad appears,
 * pays or closes. Order matters: edits to the configuration asset go before the boot, and settings
 * that affect the first countdown go between the boot and the ready event. An interstitial needs a
 * loaded ad, a countdown that has run out and an earlier offer in the same run, which OpenTheWay()
 * arranges.
 */
#include "kit/ads/AdsManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "kit/sound/SoundManager.h"
#include "platform/ui/Image.h"

namespace Tarvio::Thornbell {
namespace {

using Engine::AdFormat;
using Engine::ConsentFlowUserGeography;
using Engine::LogCapture;
using Override = AdsManager::BooleanOverride;
using testing::KitTest;

// These ids must match the configuration asset the test boots from: one test finds them there as
// text, and the fake SDK is addressed by them everywhere else.
constexpr const char* kInter = "sim-interstitial-android";
constexpr const char* kRewarded = "sim-rewarded-android";
constexpr const char* kBanner = "sim-banner-android";

/// Records what the ads service reports to the session analytics and attribution.
struct RecordingReporting : AdsReporting {
  // Calls are kept as text in order of arrival, so one vector comparison checks kind, order and
  // absence of extras; paid keeps the full impressions for checks on single fields.
  std::vector<std::string> lines;
  std::vector<AdImpression> paid;
  void Shown(AdFormat f) override {
    lines.push_back(std::string("shown ") + Engine::AdFormatLabel(f));
  }
  void Clicked(AdFormat f) override {
    lines.push_back(std::string("clicked ") + Engine::AdFormatLabel(f));
  }
  void Paid(AdFormat f, const AdImpression& i) override {
    lines.push_back(std::string("paid ") + Engine::AdFormatLabel(f));
    paid.push_back(i);
  }
  void SdkReady() override { lines.push_back("sdk ready"); }
};

// The hub owns the ads service, so mgr_ is only a borrowed pointer and has to be fetched again
// after each boot or relaunch. The recorder belongs to the fixture and outlives the launches
// within a test.
class AdsManagerTest : public KitTest {
 protected:
  /// Boots the hub (one launch) and, unless told otherwise, lets the SDK report itself ready.
  AdsManager* Start(bool ready = true) {
    KPManager* hub = Boot();
    mgr_ = hub->adsManager();
    EXPECT_NE(mgr_, nullptr);
    // Attached before Ready(), because the ready event is itself reported; a later recorder would
    // miss "sdk ready".
    mgr_->reporting(&reported_);
    if (ready) Ready();
    return mgr_;
  }
  void Ready() {
    // Forgets the start-up calls, so later counts cover only what the ready event and the test
    // itself caused.
    ads_.ClearCalls();
    // The country ends up in the key of the revenue carry-over ("...FR"), and the geography
    // outside the GDPR decides what the privacy button opens.
    ads_.FireSdkInitialized({"FR", ConsentFlowUserGeography::Other});
  }
  /// The next app launch on the same store, the SDK ready again.
  AdsManager* NextLaunch() {
    // The old run ends before the new one boots, so the new service can only know what was written
    // to the store.
    world().SendApplicationQuit();
    mgr_ = KitTest::Relaunch()->adsManager();
    // The same recorder is attached again without being emptied, so its records add up across
    // launches.
    mgr_->reporting(&reported_);
    Ready();
    return mgr_;
  }
  /// Rewrites one setting of this test's copy of the configuration asset (before Boot).
  void EditConfig(const std::string& from, const std::string& to) {
    std::ifstream in(assets() / "KPConfigData.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string json = text.str();
    // A plain text search: spacing must match the asset exactly, and only the first occurrence is
    // replaced.
    size_t at = json.find(from);
    // A fatal assertion in a helper leaves only the helper. The test is marked failed but goes on
    // with the asset unchanged.
    ASSERT_NE(at, std::string::npos) << from;
    json.replace(at, from.size(), to);
    // The reader lets go of the file before the same path is written.
    in.close();
    testing::WriteFile(assets() / "KPConfigData.json", json);
  }
  /// Real and game time pass (the headless frame is 1/60 s).
  void Seconds(float s) { world().RunFrames(static_cast<int>(std::lround(s * 60))); }
  /// Runs the countdown out and spends the run's first offer, so the next one can show.
  void OpenTheWay() {
    // This offer is refused whatever the countdown says, and that refusal is what clears the way
    // for the next one. The empty callback is allowed.
    mgr_->ShowInterstitial({});
    // Waits for whatever is left, not a fixed time: 20 s left gives 20.1 s or 1206 frames, 200 s
    // left gives 12006. The extra 6 frames absorb rounding in the summed frame times.
    Seconds(mgr_->delayInterstitial() + 0.1f);
    ads_.SetInterstitialReady(kInter, true);
  }
  void ShowInterstitialAd() {
    int done = 0;
    // The callback holds a reference to a local, so the ad must be played to its end before this
    // helper returns.
    ASSERT_TRUE(mgr_->ShowInterstitial([&] { ++done; }));
    ads_.PlayFullscreen(AdFormat::Interstitial, kInter);
    ASSERT_EQ(done, 1);
  }
  // With earn false the ad closes without a reward, which lets a test separate the effects of the
  // close from those of the reward.
  void ShowRewardedAd(bool earn = true) {
    ads_.SetRewardedAdReady(kRewarded, true);
    ASSERT_TRUE(mgr_->ShowRewarded({}));
    ads_.PlayFullscreen(AdFormat::Rewarded, kRewarded, earn);
  }

  AdsManager* mgr_ = nullptr;
  RecordingReporting reported_;
};

// Callers hang the next game step on these callbacks, so a format that is off must still answer,
// and at once: the action runs, and a rewarded request hears false.
TEST_F(AdsManagerTest, WithoutAdUnitsEveryFormatIsOffAndCallersGoOnAtOnce) {
  // The quotes are part of the search text, so the whole JSON value is swapped and not a piece of
  // a longer one.
  for (const char* unit : {kInter, kRewarded, kBanner})
    EditConfig(std::string("\"") + unit + "\"", "\"\"");

  LogCapture log;
  AdsManager* ads = Boot()->adsManager();
  ASSERT_NE(ads, nullptr);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "[Thornbell][CONFIG][Ads] not init"));
  EXPECT_EQ(ads_.CallsNamed("InitializeSdk"), 0);
  int done = 0;
  EXPECT_FALSE(ads->ShowInterstitial([&] { ++done; }));
  // Asked twice because the first offer of a run is refused anyway; the second refusal can only
  // come from the format being off.
  EXPECT_FALSE(ads->ShowInterstitial([&] { ++done; }));
  std::vector<bool> answers;
  EXPECT_FALSE(ads->ShowRewarded([&](bool e) { answers.push_back(e); }));
  EXPECT_EQ(done, 2);
  EXPECT_EQ(answers, std::vector<bool>{false});
  // Cleared so that the count covers HideBanner() alone, which must warn once instead of touching
  // a banner that was never made.
  log.Clear();
  ads->HideBanner(false);
  EXPECT_EQ(log.Count("[Thornbell][CONFIG][Ads] not init"), 1);
}

// The boot only configures the SDK and asks it to start; loads, the banner and the countdown all
// wait for the ready event.
TEST_F(AdsManagerTest, StartsTheSdkThenEveryFormatOnceItIsReady) {
  AdsManager* ads = Start(false);
  EXPECT_FALSE(ads->iBanner->gameObject().activeSelf());
  EXPECT_FALSE(ads->iInterstitial->gameObject().activeSelf());
  EXPECT_EQ(ads_.userId(), config().deviceKey());
  EXPECT_EQ(ads_.verboseLogging(), false);
  EXPECT_EQ(ads_.extraParameter("disable_all_logs"), "true");
  EXPECT_EQ(ads_.CallsNamed("InitializeSdk"), 1);
  // Joined with "or", so a single format enabled too early fails the check.
  EXPECT_FALSE(ads->isEnableInterstitial() || ads->isEnableRewarded() || ads->isEnableBanner());

  Ready();
  EXPECT_EQ(reported_.lines, std::vector<std::string>{"sdk ready"});
  EXPECT_TRUE(ads->isEnableInterstitial() && ads->isEnableRewarded() && ads->isEnableBanner());
  // Ready() cleared the call list just before the event, so these single loads were caused by the
  // event itself.
  EXPECT_EQ(ads_.CallsNamed("LoadInterstitial"), 1);
  EXPECT_EQ(ads_.CallsNamed("LoadRewardedAd"), 1);
  const auto* banner = ads_.banner(kBanner);
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->position, Engine::BannerPosition::BottomCenter);
  EXPECT_FALSE(banner->adaptive);
  EXPECT_EQ(banner->placement, "MY_BANNER_PLACEMENT");
  EXPECT_TRUE(banner->shown);
  EXPECT_TRUE(ads->iBanner->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(ads->delayInterstitial(), 20.0f) << "the countdown starts when the SDK is ready";

  // Hiding takes away two things that must stay in step: the SDK's banner view and the game's own
  // strip object.
  ads->HideBanner(true);
  EXPECT_FALSE(ads_.banner(kBanner)->shown);
  EXPECT_FALSE(ads->iBanner->gameObject().activeSelf());
}

TEST_F(AdsManagerTest, TheFirstOfferOfARunIsSkippedThenTheCountdownPaces) {
  AdsManager* ads = Start();
  // Runs past the 20 s interval, leaving the first-offer rule as the only possible reason for a
  // refusal.
  Seconds(20.1f);
  ads_.SetInterstitialReady(kInter, true);
  std::vector<int> order;
  EXPECT_FALSE(ads->ShowInterstitial([&] { order.push_back(1); }))
      << "ready and the countdown at 0, and still the first offer shows nothing";
  EXPECT_EQ(order, std::vector<int>{1});
  EXPECT_EQ(ads_.CallsNamed("ShowInterstitial"), 0);

  // Nothing changed since the refused offer and this one shows, so a refusal neither uses up the
  // loaded ad nor restarts the countdown.
  EXPECT_TRUE(ads->ShowInterstitial([&] { order.push_back(2); }));
  EXPECT_EQ(ads_.CallsNamed("ShowInterstitial"), 1);
  EXPECT_FALSE(ads->iInterstitial->gameObject().activeSelf()) << "delay -1: no cover";
  EXPECT_EQ(order, std::vector<int>{1}) << "the action waits for the ad to close";
  ads_.PlayFullscreen(AdFormat::Interstitial, kInter);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_FLOAT_EQ(ads->delayInterstitial(), 20.0f);
  EXPECT_EQ(KPDataManager::GetInterstitialsNb(), 1);

  // A loaded ad is put back so that the refusal at 10 s comes from the countdown and not from an
  // empty slot.
  ads_.SetInterstitialReady(kInter, true);
  Seconds(10);
  EXPECT_FALSE(ads->ShowInterstitial([&] { order.push_back(3); })) << "10 s into the countdown";
  EXPECT_TRUE(ads->IsInterstitialAdReady(true)) << "ignoreDelay bypasses the countdown";
  // 10 + 10.1 s passes the interval only if the refused offer in between left the countdown
  // running.
  Seconds(10.1f);
  EXPECT_TRUE(ads->IsInterstitialAdReady(false));
}

TEST_F(AdsManagerTest, TheCountdownRunsOnRealTimeWhileTheGameClockStands) {
  AdsManager* ads = Start();
  // With the scale at 0 a countdown on game time would stay at 20; on real time 300 frames bring
  // it to 15.
  world().time().timeScale = 0;
  Seconds(5);
  EXPECT_NEAR(ads->delayInterstitial(), 15.0f, 0.05f);
}

// On the first launch a longer delay, here 300 s, applies until one interstitial has been shown.
// The boot stops short of ready because the ready event picks the delay, so the settings have to
// be in place by then.
TEST_F(AdsManagerTest, TheFirstLaunchDelayHoldsUntilTheFirstInterstitial) {
  Start(false);
  config().useCustomFirstInterDelay = true;
  config().rewardedResetDelay = true;
  Ready();
  EXPECT_TRUE(mgr_->ShouldUseFirstInterDelay());
  EXPECT_FLOAT_EQ(mgr_->delayInterstitial(), 300.0f);
  Seconds(100);
  // The rewarded reset is switched on, so without the first-launch exception this close would put
  // the countdown back to 20 instead of leaving it at 200.
  ShowRewardedAd();
  EXPECT_NEAR(mgr_->delayInterstitial(), 200.0f, 0.05f)
      << "rewarded closes do not restart the first-launch countdown";
  OpenTheWay();
  ShowInterstitialAd();
  EXPECT_FLOAT_EQ(mgr_->delayInterstitial(), 20.0f) << "after the first one, the regular interval";
  EXPECT_FALSE(mgr_->ShouldUseFirstInterDelay());
}

// The long delay needs both conditions, first launch and no interstitial shown. Here the count is
// still 0 but the launch is the second, so the regular 20 s apply.
TEST_F(AdsManagerTest, ALaterLaunchUsesTheRegularIntervalEvenWithNoInterstitialYet) {
  Start();
  mgr_ = KitTest::Relaunch()->adsManager();
  // Set on the relaunched hub's configuration and before Ready(), which starts the countdown.
  config().useCustomFirstInterDelay = true;
  Ready();
  EXPECT_EQ(KPDataManager::GetInterstitialsNb(), 0);
  EXPECT_FALSE(mgr_->ShouldUseFirstInterDelay());
  EXPECT_FLOAT_EQ(mgr_->delayInterstitial(), 20.0f);
}

// An override of True or False beats the configured value, and NoOverride leaves the decision to
// the configuration. After 15 of 20 s, a rewarded close gives 20 if it restarts the countdown and
// leaves 5 if it does not.
TEST_F(AdsManagerTest, TheRewardedResetRuleAndItsOverride) {
  struct Case {
    bool configured;
    Override override;
    bool restarts;
  };
  for (const Case& c :
       {Case{true, Override::NoOverride, true}, Case{true, Override::False, false},
        Case{false, Override::NoOverride, false}, Case{false, Override::True, true}}) {
    // Each case boots again, so the countdown starts from a full 20 s and no override is left from
    // the case before.
    Start();
    config().rewardedResetDelay = c.configured;
    mgr_->rewardedResetDelayOverride = c.override;
    Seconds(15);
    // Closed without a reward: the restart hangs on the close, not on whether the player earned
    // anything.
    ShowRewardedAd(false);
    EXPECT_NEAR(mgr_->delayInterstitial(), c.restarts ? 20.0f : 5.0f, 0.05f)
        << "configured " << c.configured << " override " << static_cast<int>(c.override);
  }
}

TEST_F(AdsManagerTest, AnIntervalOverrideTakesEffectAtTheNextRestart) {
  AdsManager* ads = Start();
  OpenTheWay();
  // The override changes the length used by the next restart, not the countdown already running.
  // GetInterstitialDelay() gives that next length, delayInterstitial() the time left now.
  ads->delayInterstitialOverride = 5;
  EXPECT_LE(ads->delayInterstitial(), 0.0f) << "not at once";
  EXPECT_FLOAT_EQ(ads->GetInterstitialDelay(), 5.0f);
  ShowInterstitialAd();
  EXPECT_FLOAT_EQ(ads->delayInterstitial(), 5.0f);
}

// The return value says whether an ad was started, the callback whether the reward was earned.
// When nothing can be shown the callback still runs, with false, before the call returns.
TEST_F(AdsManagerTest, RewardedAdsTellWhetherTheRewardWasEarned) {
  AdsManager* ads = Start();
  SoundManager* sound = KPManager::instance()->soundManager();
  sound->PlayMusic("Theme");
  std::vector<bool> answers;
  EXPECT_FALSE(ads->ShowRewarded([&](bool e) { answers.push_back(e); })) << "none loaded";
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_EQ(ads_.CallsNamed("ShowRewardedAd"), 0);
  EXPECT_FALSE(sound->GetMusicAudiosource()->isPaused()) << "nothing shown, no pause";

  for (bool earn : {false, true}) {
    ads_.SetRewardedAdReady(kRewarded, true);
    EXPECT_TRUE(ads->IsRewardedAdReady());
    ASSERT_TRUE(ads->ShowRewarded([&](bool e) { answers.push_back(e); }));
    // The music already pauses on the request, before the SDK reports the ad as displayed.
    EXPECT_TRUE(sound->GetMusicAudiosource()->isPaused());
    ads_.PlayFullscreen(AdFormat::Rewarded, kRewarded, earn);
    EXPECT_FALSE(sound->GetMusicAudiosource()->isPaused());
  }
  EXPECT_EQ(answers, (std::vector<bool>{false, false, true}));
  // Both ads count, though only the second was earned: the counter follows ads watched, not
  // rewards given.
  EXPECT_EQ(KPDataManager::GetRewardedsNb(), 2);
  EXPECT_EQ(ads_.CallsNamed("LoadRewardedAd"), 3) << "the first load, then one after each close";
  EXPECT_EQ(reported_.lines,
            (std::vector<std::string>{"sdk ready", "shown REWARDED", "paid REWARDED",
                                      "shown REWARDED", "paid REWARDED"}));
}

// One ad is on screen while two more requests arrive. Each is refused and answered at once, and
// neither may overwrite the callback kept for the visible ad, or its player would lose the reward.
TEST_F(AdsManagerTest, ARequestThatShowsNothingKeepsTheCallbackOfTheAdOnScreen) {
  AdsManager* ads = Start();
  std::vector<std::string> heard;
  ads_.SetRewardedAdReady(kRewarded, true);
  ASSERT_TRUE(ads->ShowRewarded([&](bool e) { heard.push_back(e ? "first earned" : "first"); }));
  // Fired by hand instead of through PlayFullscreen(), which would also close the ad and leave no
  // moment in between.
  ads_.rewardedEvents().onDisplayed.Invoke(kRewarded, ads_.MakeInfo(AdFormat::Rewarded, kRewarded));
  ads_.SetRewardedAdReady(kRewarded, true);  // the SDK already holds the next one
  EXPECT_FALSE(ads->ShowRewarded([&](bool e) { heard.push_back(e ? "second earned" : "second"); }));
  EXPECT_FALSE(ads->ShowInterstitial([&] { heard.push_back("inter"); }));
  auto info = ads_.MakeInfo(AdFormat::Rewarded, kRewarded);
  // The reward comes before the close, so the kept callback can answer "earned" when the ad is
  // hidden.
  ads_.rewardedEvents().onReceivedReward.Invoke(kRewarded, Engine::AdReward{}, info);
  ads_.rewardedEvents().onHidden.Invoke(kRewarded, info);
  EXPECT_EQ(heard, (std::vector<std::string>{"second", "inter", "first earned"}));
}

// ShowInterstitial() and ShowRewarded() have already returned true when the SDK reports the
// failure, so the failure handler must do what a close would do for the caller: run the callback,
// resume the music and load the next ad.
TEST_F(AdsManagerTest, ADisplayFailureRunsTheKeptCallbackAndResumesTheMusic) {
  AdsManager* ads = Start();
  SoundManager* sound = KPManager::instance()->soundManager();
  sound->PlayMusic("Theme");
  OpenTheWay();
  int started = 0;
  ASSERT_TRUE(ads->ShowInterstitial([&] { ++started; }));
  ads_.FireDisplayFailed(AdFormat::Interstitial, kInter, {-23, "already showing"});
  EXPECT_EQ(started, 1) << "the Play button's action still starts the level";
  EXPECT_FALSE(sound->GetMusicAudiosource()->isPaused());
  EXPECT_EQ(ads_.calls().back(), std::string("LoadInterstitial(") + kInter + ")");

  std::vector<bool> answers;
  ads_.SetRewardedAdReady(kRewarded, true);
  ASSERT_TRUE(ads->ShowRewarded([&](bool e) { answers.push_back(e); }));
  ads_.FireDisplayFailed(AdFormat::Rewarded, kRewarded, {-24, "not ready"});
  // A rewarded ad that never appeared answers false, so nothing is granted for it.
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_FALSE(sound->GetMusicAudiosource()->isPaused());
  ads_.SetInterstitialReady(kInter, true);
  // No time has passed since the failures, so neither of them restarted the countdown or left the
  // service believing an ad is still open.
  EXPECT_TRUE(ads->ShowInterstitial({})) << "the next offer is handled as usual";
}

TEST_F(AdsManagerTest, TheGameClockStopsDuringAnAdAndComesBackAsItWas) {
  AdsManager* ads = Start();
  world().time().timeScale = 0.5f;
  ads_.SetRewardedAdReady(kRewarded, true);
  ASSERT_TRUE(ads->ShowRewarded({}));
  auto info = ads_.MakeInfo(AdFormat::Rewarded, kRewarded);
  ads_.rewardedEvents().onDisplayed.Invoke(kRewarded, info);
  EXPECT_EQ(world().time().timeScale, 0.0f);
  EXPECT_TRUE(ads->IsInterstitialOrRewardedVisible());
  // The clock already stands at 0 here. Remembering it again would restore 0 on close and leave
  // the game frozen.
  ads_.rewardedEvents().onDisplayed.Invoke(kRewarded, info);  // a second displayed event
  ads_.rewardedEvents().onHidden.Invoke(kRewarded, info);
  EXPECT_EQ(world().time().timeScale, 0.5f) << "the clock from before the first displayed event";
  EXPECT_FALSE(ads->IsInterstitialOrRewardedVisible());

  world().time().timeScale = 0;  // another service stopped the clock meanwhile
  // The ad starts with the clock at 0, so the last running scale, 0.5 from the ad before, is what
  // comes back.
  ShowRewardedAd();
  EXPECT_EQ(world().time().timeScale, 0.5f) << "a stopped clock is never the one restored";

}

TEST_F(AdsManagerTest, WithPauseGameDuringAdOffTheClockRunsOn) {
  EditConfig("\"PauseGameDuringAd\": true", "\"PauseGameDuringAd\": false");
  Start();
  world().time().timeScale = 0.8f;
  ads_.SetRewardedAdReady(kRewarded, true);
  ASSERT_TRUE(mgr_->ShowRewarded({}));
  auto info = ads_.MakeInfo(AdFormat::Rewarded, kRewarded);
  ads_.rewardedEvents().onDisplayed.Invoke(kRewarded, info);
  EXPECT_EQ(world().time().timeScale, 0.8f);
  // Changed while the ad is open: a service that restored a remembered clock would put 0.8 back
  // here.
  world().time().timeScale = 0.3f;
  ads_.rewardedEvents().onHidden.Invoke(kRewarded, info);
  EXPECT_EQ(world().time().timeScale, 0.3f);
}

// Amounts too small to report are summed per format, network and country, and the sum is sent once
// it is large enough. The key "BANNERQuillnetFR" shows the three parts joined. Session records do
// not wait: each impression is passed on as it comes.
TEST_F(AdsManagerTest, SmallRevenuesAreCarriedOverAcrossRunsUntilTheyReachTheThreshold) {
  Start();
  auto pay = [&](double revenue, const char* network = "Quillnet") {
    ads_.bannerEvents().onRevenuePaid.Invoke(
        kBanner, ads_.MakeInfo(AdFormat::Banner, kBanner, revenue, network));
  };
  // Collects the value of each ad_impression event; std::get throws if the value was not sent as a
  // double, so the type is checked too.
  auto impressions = [&] {
    std::vector<double> values;
    for (const auto& e : analytics_.events())
      if (e.name == "ad_impression")
        for (const auto& p : e.parameters)
          if (p.name == "value") values.push_back(std::get<double>(p.value));
    return values;
  };
  // 0.00004 twice makes 0.00008, still below the threshold, so analytics hears nothing.
  pay(0.00004);
  pay(0.00004);
  EXPECT_TRUE(impressions().empty());
  NextLaunch();
  EXPECT_NEAR(mgr_->tooSmallRevenues().at("BANNERQuillnetFR"), 0.00008, 1e-12)
      << "the carry-over is saved across runs";
  // The saved 0.00008 plus 0.00004 gives 0.00012, which crosses the threshold and goes out as one
  // event carrying the sum.
  pay(0.00004);
  ASSERT_EQ(impressions().size(), 1u);
  EXPECT_NEAR(impressions()[0], 0.00012, 1e-12);
  // The entry is removed, not set to zero, and the saved table follows, so a later launch cannot
  // send the same money again.
  EXPECT_EQ(mgr_->tooSmallRevenues().count("BANNERQuillnetFR"), 0u);
  EXPECT_TRUE(KPDataManager::GetKestrelRevenue().empty());

  // The order of the parameters is checked first, since the two reads by index below depend on it.
  const auto& event = analytics_.events().back();
  std::vector<std::string> names;
  for (const auto& p : event.parameters) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name",
                                             "ad_format", "value", "currency"}));
  EXPECT_EQ(std::get<std::string>(event.parameters[1].value), "Quillnet");
  EXPECT_EQ(std::get<std::string>(event.parameters[5].value), "USD");

  pay(0.002, "Larkspur");
  EXPECT_EQ(impressions().size(), 2u) << "at or above the threshold: reported at once";
  EXPECT_NEAR(impressions()[1], 0.002, 1e-12);
  // Three small payments and one large one, two of them from before the relaunch, since the
  // recorder is kept across launches.
  ASSERT_EQ(reported_.paid.size(), 4u) << "every impression is a session record";
  const AdImpression& last = reported_.paid.back();
  EXPECT_FLOAT_EQ(last.revenue, 0.002f);
  EXPECT_EQ(last.country_code, "FR");
  EXPECT_EQ(last.network_name, "Larkspur");
  EXPECT_EQ(last.ad_unit_id, kBanner);
  EXPECT_EQ(last.placement, "MY_BANNER_PLACEMENT");
  EXPECT_FALSE(last.currency.has_value());
}

// A NaN passes a plain "less than zero" test, and once added to a carry-over it would turn the sum
// into NaN for good. Refused amounts therefore have to stop before the table, the store, the
// session records and analytics.
TEST_F(AdsManagerTest, RevenuesThatAreNotAFiniteAmountAreRefused) {
  Start();
  LogCapture log;
  for (double bad : {-0.001, std::nan(""), std::numeric_limits<double>::infinity()})
    ads_.rewardedEvents().onRevenuePaid.Invoke(kRewarded,
                                               ads_.MakeInfo(AdFormat::Rewarded, kRewarded, bad));
  int refused = 0;
  // The comparison adds 1 for a matching line and 0 otherwise.
  for (const auto& line : log.lines())
    refused += line.text.find("Refused the revenue") != std::string::npos;
  EXPECT_EQ(refused, 3);
  EXPECT_TRUE(log.ContainsFragment("[Thornbell - Ads] Refused the revenue -0.001"));
  EXPECT_TRUE(mgr_->tooSmallRevenues().empty());
  EXPECT_TRUE(KPDataManager::GetKestrelRevenue().empty());
  EXPECT_TRUE(reported_.paid.empty());
  EXPECT_TRUE(analytics_.events().empty());
}

// The exception comes from game code inside the SDK's close event. It is caught and logged there,
// so the rest of the close still happens: the countdown goes from run out to a full 20 s.
TEST_F(AdsManagerTest, ACallbackThatThrowsIsLoggedAndTheCountdownStillRestarts) {
  AdsManager* ads = Start();
  OpenTheWay();
  LogCapture log;
  ASSERT_TRUE(ads->ShowInterstitial([] { throw std::runtime_error("boom"); }));
  ads_.PlayFullscreen(AdFormat::Interstitial, kInter);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                           "[Thornbell - Ads] Error during interstitial end callback: boom"));
  EXPECT_FLOAT_EQ(ads->delayInterstitial(), 20.0f);
}

TEST_F(AdsManagerTest, TheBannerStripFollowsTheTransparencyRule) {
  struct Case {
    bool transparent;
    Override override;
    float alpha;
  };
  // The opaque pass goes first because the edit for the second pass looks for the value "false" in
  // the asset.
  for (bool transparent : {false, true}) {
    if (transparent)
      EditConfig("\"TransparentBannerBackground\": false", "\"TransparentBannerBackground\": true");
    AdsManager* ads = Start();
    EXPECT_EQ(ads->iBanner->color().a, transparent ? 0.0f : 1.0f) << "at start, the configuration";
    // NoOverride falls back to the configuration, so its result differs between the two passes,
    // while True always gives 0 and False always gives 1.
    for (const Case& c : {Case{false, Override::True, 0}, Case{false, Override::NoOverride, 1},
                          Case{false, Override::False, 1}, Case{true, Override::False, 1},
                          Case{true, Override::NoOverride, 0}, Case{true, Override::True, 0}}) {
      if (c.transparent != transparent) continue;
      // Setting the override recolours the strip at once. All four channels change together:
      // opaque white or fully clear black.
      ads->bannerTransparencyOverride(c.override);
      Engine::Color color = ads->iBanner->color();
      EXPECT_EQ(color, Engine::Color(c.alpha, c.alpha, c.alpha, c.alpha))
          << "transparent " << transparent << " override " << static_cast<int>(c.override);
    }
  }
}

TEST_F(AdsManagerTest, PrivacyOpensThePolicyOrTheConsentFlow) {
  AdsManager* ads = Start();
  LogCapture log;
  ads->DisplayGDPR();
  EXPECT_TRUE(log.Contains("OpenURL https://www.tarvio.com/privacy")) << "outside the GDPR region";
  // A second ready event moves the player into the GDPR region, so the same button now starts the
  // consent flow instead of opening the page.
  ads_.FireSdkInitialized({"DE", ConsentFlowUserGeography::Gdpr});
  log.Clear();
  ads->DisplayGDPR();
  EXPECT_EQ(ads_.pendingConsentFlows(), 1);
  // No error means the player has been through the flow, so no page follows. With an error, as
  // below, the policy page opens as the fallback.
  ads_.CompleteConsentFlow(std::nullopt);
  EXPECT_FALSE(log.ContainsFragment("OpenURL"));
  ads->DisplayGDPR();
  ads_.CompleteConsentFlow(Engine::AdError{-6000, "failed"});
  EXPECT_TRUE(log.Contains("OpenURL https://www.tarvio.com/privacy"));
}

}  // namespace
}  // namespace Tarvio::Thornbell
