/*
 * Drives a simulated ad mediation SDK frame by frame and checks which events it raises, in what
 * order and when. In a typical full-screen test a config fixes rates and delays, a recorder
 * subscribes to the events, Ready() brings a unit to the loaded state, and Advance() runs updates
 * up to the expected moment. The recorder turns callbacks into strings in one list, so a single
 * assertion covers order as well as content. It has to exist before the calls under test, or their
 * events are lost. Overlay state is read from the simulator itself, since it can change before the
 * matching event arrives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/sdk/SdkServices.h"
#include "platform/sdk/ads/AdMediationSimulator.h"

namespace Tarvio::Engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Writes every event of the SDK into one log ("rewarded.displayed(rew)"), so a test can check
// the order of everything in one place.
struct AdEventLog {
  // The handlers capture this, so the log must stay at one address while subscribed: don't copy or
  // move it. Declare it after the SDK it watches, so that it is destroyed first.
  explicit AdEventLog(AdMediationSdk& sdk) {
    subs.push_back(sdk.onSdkInitialized().Subscribe([this](const AdSdkConfiguration& c) {
      log.push_back("initialized(" + c.countryCode + ")");
      configuration = c;
    }));
    Watch("inter", sdk.interstitialEvents());
    Watch("rewarded", sdk.rewardedEvents());
    // Watch() handles what both full-screen formats share; the reward is subscribed here, for
    // rewarded ads alone.
    subs.push_back(sdk.rewardedEvents().onReceivedReward.Subscribe(
        [this](const std::string& u, const AdReward& r, const AdInfo&) {
          log.push_back("rewarded.reward(" + u + "," + r.label + ")");
        }));
    BannerAdEvents& b = sdk.bannerEvents();
    subs.push_back(b.onLoaded.Subscribe(Named("banner.loaded")));
    subs.push_back(b.onClicked.Subscribe(Named("banner.clicked")));
    subs.push_back(b.onRevenuePaid.Subscribe([this](const std::string& u, const AdInfo& i) {
      log.push_back("banner.revenue(" + u + ")");
      revenues.push_back(i);
    }));
    subs.push_back(b.onLoadFailed.Subscribe(Failed("banner.loadFailed")));
  }

  // The prefix tells the formats apart and the unit id follows in brackets: unit "rew" failing to
  // show with code -23 logs "rewarded.displayFailed(rew,-23)".
  void Watch(const std::string& prefix, FullscreenAdEvents& e) {
    subs.push_back(e.onLoaded.Subscribe(Named(prefix + ".loaded")));
    subs.push_back(e.onLoadFailed.Subscribe(Failed(prefix + ".loadFailed")));
    subs.push_back(e.onDisplayFailed.Subscribe(
        [this, prefix](const std::string& u, const AdError& err, const AdInfo&) {
          log.push_back(prefix + ".displayFailed(" + u + "," + std::to_string(err.code) + ")");
        }));
    subs.push_back(e.onDisplayed.Subscribe(Named(prefix + ".displayed")));
    subs.push_back(e.onHidden.Subscribe(Named(prefix + ".hidden")));
    subs.push_back(e.onClicked.Subscribe(Named(prefix + ".clicked")));
    subs.push_back(e.onRevenuePaid.Subscribe([this, prefix](const std::string& u, const AdInfo& i) {
      log.push_back(prefix + ".revenue(" + u + ")");
      revenues.push_back(i);
    }));
  }
  std::function<void(const std::string&, const AdInfo&)> Named(std::string what) {
    return
        [this, what](const std::string& u, const AdInfo&) { log.push_back(what + "(" + u + ")"); };
  }
  std::function<void(const std::string&, const AdError&)> Failed(std::string what) {
    return [this, what](const std::string& u, const AdError& err) {
      log.push_back(what + "(" + u + "," + std::to_string(err.code) + ")");
    };
  }

  std::vector<std::string> log;
  std::vector<AdInfo> revenues;
  AdSdkConfiguration configuration;
  // Last member, so it is destroyed first and the lists its handlers write to outlive the
  // subscriptions.
  std::vector<Subscription> subs;
};

using Log_ = std::vector<std::string>;

// Rounds to whole frames instead of truncating: 1.4 s becomes 84 updates, and a quotient just
// under 60 still gives 60.
void Advance(AdMediationSimulator& sdk, float seconds) {
  for (int frames = static_cast<int>(std::lround(seconds / kFrame)); frames > 0; --frames)
    sdk.Update(kFrame);
}

// Takes chance out: each load succeeds after exactly 1 s, as the minimum and maximum delay are
// equal. Country and headless mode keep the config's defaults, which several tests rely on.
AdSimulatorConfig Certain() {
  AdSimulatorConfig c;
  c.fillRate = 1;
  c.failureRate = 0;
  c.initDelaySeconds = 1;
  c.loadDelayMinSeconds = c.loadDelayMaxSeconds = 1;
  return c;
}

// Initialised, with the unit loaded, and the log cleared.
void Ready(AdMediationSimulator& sdk, AdEventLog& events, AdFormat format,
           const std::string& unit) {
  // The 1 s waits here match the delays in Certain(); a config with longer ones fails the
  // readiness check below.
  if (!sdk.IsInitialized()) {
    sdk.InitializeSdk();
    Advance(sdk, 1.0f);
  }
  if (format == AdFormat::Rewarded)
    sdk.LoadRewardedAd(unit);
  else
    sdk.LoadInterstitial(unit);
  Advance(sdk, 1.0f);
  // A failed ASSERT leaves only this helper: the calling test goes on, with the log not cleared.
  ASSERT_TRUE(format == AdFormat::Rewarded ? sdk.IsRewardedAdReady(unit)
                                           : sdk.IsInterstitialReady(unit));
  events.log.clear();
  events.revenues.clear();
}

// 84 updates reach 1.4 s and 12 more reach 1.6 s, so the event has to fall in between, around the
// 1.5 s set. The second InitializeSdk() must not add an event, which the last 5 s confirm.
TEST(AdMediationSimulatorTest, InitialisesOnceAfterItsDelayWithTheCountryCode) {
  AdSimulatorConfig config;
  config.initDelaySeconds = 1.5f;
  config.countryCode = "FR";
  AdMediationSimulator sdk(config);
  AdEventLog events(sdk);

  sdk.InitializeSdk();
  sdk.InitializeSdk();
  Advance(sdk, 1.4f);
  EXPECT_TRUE(events.log.empty());
  EXPECT_FALSE(sdk.IsInitialized());
  Advance(sdk, 0.2f);
  EXPECT_EQ(events.log, Log_{"initialized(FR)"});
  EXPECT_EQ(events.configuration.consentFlowUserGeography, ConsentFlowUserGeography::Gdpr);
  EXPECT_TRUE(sdk.IsInitialized());
  Advance(sdk, 5.0f);
  EXPECT_EQ(events.log.size(), 1u);
}

TEST(AdMediationSimulatorTest, ConsentGeographyFollowsTheCountry) {
  struct Case {
    const char* country;
    ConsentFlowUserGeography geography;
  } cases[] = {{"DE", ConsentFlowUserGeography::Gdpr},  {"GB", ConsentFlowUserGeography::Gdpr},
               {"NO", ConsentFlowUserGeography::Gdpr},  {"US", ConsentFlowUserGeography::Other},
               {"BR", ConsentFlowUserGeography::Other}, {"", ConsentFlowUserGeography::Unknown}};
  for (const Case& c : cases) {
    AdSimulatorConfig config;
    config.countryCode = c.country;
    // This simulator is never initialised, so configuration() has to answer before
    // InitializeSdk().
    EXPECT_EQ(AdMediationSimulator(config).configuration().consentFlowUserGeography, c.geography)
        << c.country;
  }
}

// With the init, load and consent delays at zero a result is due at once, yet it must wait for the
// next Update(). A caller can thus finish its own state change before a handler runs. In both
// updates here the results follow the order of the calls.
TEST(AdMediationSimulatorTest, NoCallbackRunsInsideTheCallThatCausedIt) {
  AdSimulatorConfig config = Certain();
  config.initDelaySeconds = config.loadDelayMinSeconds = config.loadDelayMaxSeconds = 0;
  config.consentFlowSeconds = 0;
  config.countryCode = "FR";
  AdMediationSimulator sdk(config);
  AdEventLog events(sdk);
  bool consentDone = false;

  sdk.LoadInterstitial("inter");  // before initialisation: fails, but later
  sdk.InitializeSdk();
  EXPECT_TRUE(events.log.empty());
  sdk.Update(kFrame);
  EXPECT_EQ(events.log, (Log_{"inter.loadFailed(inter,-5601)", "initialized(FR)"}));

  events.log.clear();
  sdk.LoadRewardedAd("rew");
  sdk.ShowInterstitial("inter");
  sdk.ShowCmpForExistingUser([&](const std::optional<AdError>&) { consentDone = true; });
  EXPECT_TRUE(events.log.empty());
  EXPECT_FALSE(consentDone);
  sdk.Update(kFrame);
  EXPECT_EQ(events.log, (Log_{"rewarded.loaded(rew)", "inter.displayFailed(inter,-24)"}));
  EXPECT_TRUE(consentDone);
}

// The case with both rates at 1 shows that a network failure takes precedence over fill. In the
// last case 400 loads at a failure rate of 0.1 give about 40 failures, and 0.9 of the other 360
// gives about 324 fills; the bounds leave room for chance on both sides.
TEST(AdMediationSimulatorTest, LoadsFillAndFailAtTheConfiguredRates) {
  struct Case {
    float fill, failure;
    int minLoaded, maxLoaded;  // of 400
    int minNetworkFailures, maxNetworkFailures;
  } cases[] = {
      {1.0f, 0.0f, 400, 400, 0, 0}, {0.0f, 0.0f, 0, 0, 0, 0},       {1.0f, 1.0f, 0, 0, 400, 400},
      {0.5f, 0.0f, 160, 240, 0, 0}, {0.9f, 0.1f, 290, 360, 20, 60},
  };
  for (const Case& c : cases) {
    AdSimulatorConfig config = Certain();
    config.fillRate = c.fill;
    config.failureRate = c.failure;
    AdMediationSimulator sdk(config);
    AdEventLog events(sdk);
    sdk.InitializeSdk();
    Advance(sdk, 1.0f);
    events.log.clear();
    // A unit that is already loading ignores another load, so each load needs a unit of its own.
    for (int i = 0; i < 400; ++i) sdk.LoadInterstitial("inter" + std::to_string(i));
    Advance(sdk, 1.0f);

    int loaded = 0, noFill = 0, network = 0;
    for (const auto& line : events.log) {
      loaded += line.starts_with("inter.loaded");
      // The comma matters: "inter.loaded(inter204)" ends with "204)" but is no failure.
      noFill += line.ends_with(",204)");
      network += line.ends_with(",-1009)");
    }
    SCOPED_TRACE(testing::Message() << "fill " << c.fill << " failure " << c.failure);
    // The sum catches a load whose result is lost, reported twice or of an unknown kind.
    EXPECT_EQ(loaded + noFill + network, 400);
    EXPECT_GE(loaded, c.minLoaded);
    EXPECT_LE(loaded, c.maxLoaded);
    EXPECT_GE(network, c.minNetworkFailures);
    EXPECT_LE(network, c.maxNetworkFailures);
  }
}

// Whole logs are compared, so outcomes and their order must both repeat. At a fill rate of 0.5, 40
// loads make it very unlikely that two seeds agree by chance.
TEST(AdMediationSimulatorTest, ASeedRepeatsItsRunAndAnotherSeedDoesNot) {
  auto outcomes = [](uint64_t seed) {
    AdSimulatorConfig config;
    config.seed = seed;
    config.fillRate = 0.5f;
    AdMediationSimulator sdk(config);
    AdEventLog events(sdk);
    sdk.InitializeSdk();
    Advance(sdk, 2.0f);
    for (int i = 0; i < 40; ++i) sdk.LoadInterstitial("u" + std::to_string(i));
    Advance(sdk, 3.0f);
    return events.log;
  };
  EXPECT_EQ(outcomes(7), outcomes(7));
  EXPECT_NE(outcomes(7), outcomes(8));
}

// The delay lies between 0.5 and 2 s, so 0.45 s is too early for any load and 2.05 s is late
// enough for all. One load is repeated while the first is pending and another when the ad is
// ready; the single log entry shows that both are ignored.
TEST(AdMediationSimulatorTest, ALoadTakesItsDelayAndABusyUnitIgnoresAnotherLoad) {
  AdSimulatorConfig config = Certain();
  config.loadDelayMinSeconds = 0.5f;
  config.loadDelayMaxSeconds = 2.0f;
  AdMediationSimulator sdk(config);
  AdEventLog events(sdk);
  sdk.InitializeSdk();
  Advance(sdk, 1.0f);
  events.log.clear();

  sdk.LoadInterstitial("inter");
  sdk.LoadInterstitial("inter");
  Advance(sdk, 0.45f);
  EXPECT_FALSE(sdk.IsInterstitialReady("inter"));
  Advance(sdk, 1.6f);
  EXPECT_TRUE(sdk.IsInterstitialReady("inter"));
  sdk.LoadInterstitial("inter");
  Advance(sdk, 3.0f);
  EXPECT_EQ(events.log, Log_{"inter.loaded(inter)"});
}

TEST(AdMediationSimulatorTest, ShowFailsWhenNothingCanBeShown) {
  // Error codes: not initialised, not loaded, another full-screen ad already up.
  {
    AdMediationSimulator sdk(Certain());
    AdEventLog events(sdk);
    sdk.ShowRewardedAd("rew");
    sdk.Update(kFrame);
    EXPECT_EQ(events.log, Log_{"rewarded.displayFailed(rew,-5601)"});
  }
  {
    AdMediationSimulator sdk(Certain());
    AdEventLog events(sdk);
    Ready(sdk, events, AdFormat::Rewarded, "rew");
    sdk.ShowInterstitial("inter");  // never loaded
    sdk.ShowRewardedAd("rew");
    sdk.ShowRewardedAd("rew");  // the first show took the ad
    sdk.Update(kFrame);
    // Both refusals are logged before the display, although the successful show was called before
    // the second refused one, so call order alone does not decide the order of events.
    EXPECT_EQ(events.log, (Log_{"inter.displayFailed(inter,-24)", "rewarded.displayFailed(rew,-23)",
                                "rewarded.displayed(rew)", "rewarded.revenue(rew)"}));
  }
}

// The ad appears with the first update, so after 14.9 s more it has been up for at most about
// 14.92 s and nothing new may happen; another 0.2 s passes the 15 s mark.
TEST(AdMediationSimulatorTest, RewardedWatchedToTheEndPaysTheRewardThenHides) {
  AdSimulatorConfig config = Certain();  // headless: closes itself after 15 s
  AdMediationSimulator sdk(config);
  AdEventLog events(sdk);
  Ready(sdk, events, AdFormat::Rewarded, "rew");

  sdk.ShowRewardedAd("rew");
  // Showing uses up the loaded ad at once, before any event is raised.
  EXPECT_FALSE(sdk.IsRewardedAdReady("rew"));
  sdk.Update(kFrame);
  EXPECT_EQ(events.log, (Log_{"rewarded.displayed(rew)", "rewarded.revenue(rew)"}));
  EXPECT_TRUE(sdk.overlay().fullscreenShowing);
  EXPECT_EQ(sdk.overlay().format, AdFormat::Rewarded);
  EXPECT_EQ(sdk.overlay().adUnitId, "rew");
  Advance(sdk, 14.9f);
  EXPECT_EQ(events.log.size(), 2u);
  Advance(sdk, 0.2f);
  EXPECT_EQ(events.log, (Log_{"rewarded.displayed(rew)", "rewarded.revenue(rew)",
                              "rewarded.reward(rew,coins)", "rewarded.hidden(rew)"}));
  EXPECT_FALSE(sdk.overlay().fullscreenShowing);

  ASSERT_EQ(events.revenues.size(), 1u);
  const AdInfo& info = events.revenues[0];
  EXPECT_GE(info.revenue, config.rewarded.revenueMin);
  EXPECT_LE(info.revenue, config.rewarded.revenueMax);
  EXPECT_EQ(info.adFormat, "REWARDED");
  EXPECT_EQ(info.adUnitIdentifier, "rew");
  EXPECT_FALSE(info.networkName.empty());
  EXPECT_FALSE(info.creativeIdentifier.empty());
}

// Closing is allowed before the reward is earned. After 5 of the 15 s, 10 s are left, with a
// tolerance of three frames.
TEST(AdMediationSimulatorTest, RewardedClosedBeforeTheCountdownEndsHidesWithoutReward) {
  AdSimulatorConfig config = Certain();
  config.headless = false;
  AdMediationSimulator sdk(config);
  AdEventLog events(sdk);
  Ready(sdk, events, AdFormat::Rewarded, "rew");

  sdk.ShowRewardedAd("rew");
  Advance(sdk, 5.0f);
  const AdOverlayState& o = sdk.overlay();
  EXPECT_TRUE(o.fullscreenShowing);
  EXPECT_TRUE(o.closeAllowed);
  EXPECT_NEAR(o.secondsLeft, 10.0f, 0.05f);
  EXPECT_TRUE(sdk.ClickClose());
  // The overlay goes down within the call, while the hidden event waits for an update.
  EXPECT_FALSE(sdk.overlay().fullscreenShowing);
  // This runs past the point where the countdown would have ended, so a late reward would show up
  // in the log.
  Advance(sdk, 20.0f);
  EXPECT_EQ(events.log,
            (Log_{"rewarded.displayed(rew)", "rewarded.revenue(rew)", "rewarded.hidden(rew)"}));
}

// 60 s is four times the countdown: the reward comes, but without headless mode nothing closes the
// ad. The time left must stop at exactly 0 and not go negative.
TEST(AdMediationSimulatorTest, WindowedAdWaitsForTheCloseButtonAfterPayingTheReward) {
  AdSimulatorConfig config = Certain();
  config.headless = false;
  AdMediationSimulator sdk(config);
  AdEventLog events(sdk);
  Ready(sdk, events, AdFormat::Rewarded, "rew");

  sdk.ShowRewardedAd("rew");
  Advance(sdk, 60.0f);
  EXPECT_TRUE(sdk.overlay().fullscreenShowing);
  EXPECT_TRUE(sdk.overlay().rewardEarned);
  EXPECT_EQ(sdk.overlay().secondsLeft, 0.0f);
  EXPECT_EQ(events.log.back(), "rewarded.reward(rew,coins)");
  // A click on the close button's rectangle closes it.
  const NormalizedRect& close = sdk.overlay().closeButton;
  EXPECT_TRUE(sdk.HandleClick(close.x + close.width / 2, close.y + close.height / 2));
  sdk.Update(kFrame);
  EXPECT_EQ(events.log.back(), "rewarded.hidden(rew)");
}

// The checks at 1 s and 2.1 s bracket the close delay. Before it ends ClickClose() returns false
// and leaves the ad up, while a click in the middle of the ad counts as an ad click.
TEST(AdMediationSimulatorTest, InterstitialCloseButtonWorksOnlyAfterItsDelay) {
  AdSimulatorConfig config = Certain();
  config.headless = false;
  AdMediationSimulator sdk(config);
  AdEventLog events(sdk);
  Ready(sdk, events, AdFormat::Interstitial, "inter");

  sdk.ShowInterstitial("inter");
  EXPECT_FALSE(sdk.ClickClose());  // not displayed yet
  Advance(sdk, 1.0f);
  EXPECT_FALSE(sdk.overlay().closeAllowed);
  EXPECT_FALSE(sdk.ClickClose());
  EXPECT_TRUE(sdk.HandleClick(0.5f, 0.5f));  // on the ad: a click, not a close
  Advance(sdk, 1.1f);
  EXPECT_TRUE(sdk.overlay().closeAllowed);
  EXPECT_TRUE(sdk.ClickClose());
  sdk.Update(kFrame);
  EXPECT_EQ(events.log, (Log_{"inter.displayed(inter)", "inter.revenue(inter)",
                              "inter.clicked(inter)", "inter.hidden(inter)"}));
  EXPECT_FALSE(sdk.IsInterstitialReady("inter"));
}

// Each round needs a fresh load, because a shown ad is used up. The load that ends the third round
// is never shown and must not pay.
TEST(AdMediationSimulatorTest, EveryImpressionPaysOnce) {
  AdMediationSimulator sdk(Certain());
  AdEventLog events(sdk);
  Ready(sdk, events, AdFormat::Interstitial, "inter");
  for (int i = 0; i < 3; ++i) {
    sdk.ShowInterstitial("inter");
    Advance(sdk, 6.0f);  // headless: closes after 5 s
    sdk.LoadInterstitial("inter");
    Advance(sdk, 1.1f);
  }
  EXPECT_EQ(std::count(events.log.begin(), events.log.end(), "inter.revenue(inter)"), 3);
  EXPECT_EQ(std::count(events.log.begin(), events.log.end(), "inter.hidden(inter)"), 3);
  for (const AdInfo& info : events.revenues) EXPECT_GT(info.revenue, 0.0);
}

// CreateBanner() also starts the load, as no load call is made. Revenue is tied to display, not to
// loading: nothing is paid until ShowBanner().
TEST(AdMediationSimulatorTest, BannerShowsAtTheBottomCentreAndRefreshesOnlyWhileShown) {
  AdSimulatorConfig config = Certain();
  config.bannerRefreshSeconds = 30;
  AdMediationSimulator sdk(config);
  AdEventLog events(sdk);
  sdk.InitializeSdk();
  Advance(sdk, 1.0f);

  sdk.CreateBanner("ban", BannerPosition::BottomCenter, false);
  sdk.SetBannerPlacement("ban", "MY_BANNER_PLACEMENT");
  Advance(sdk, 1.0f);
  EXPECT_EQ(events.log.back(), "banner.loaded(ban)");
  EXPECT_FALSE(sdk.overlay().bannerVisible);  // created hidden: no impression yet
  EXPECT_TRUE(events.revenues.empty());

  sdk.ShowBanner("ban");
  sdk.Update(kFrame);
  const AdOverlayState& o = sdk.overlay();
  EXPECT_TRUE(o.bannerVisible);
  // Overlay rectangles are fractions of the screen with y growing downwards, so bottom centre
  // means a middle at x 0.5 and a lower edge at y 1.
  EXPECT_NEAR(o.banner.x + o.banner.width / 2, 0.5f, 1e-6f);
  EXPECT_NEAR(o.banner.y + o.banner.height, 1.0f, 1e-6f);
  ASSERT_EQ(events.revenues.size(), 1u);
  EXPECT_EQ(events.revenues[0].placement, "MY_BANNER_PLACEMENT");
  EXPECT_LT(events.revenues[0].revenue, 0.001);

  EXPECT_TRUE(sdk.HandleClick(0.5f, 1.0f - o.banner.height / 2));
  EXPECT_FALSE(sdk.HandleClick(0.5f, 0.5f));  // the game's area
  Advance(sdk, 31.0f);                        // one refresh: a new load and impression
  // 120 s is four refresh periods, in which the hidden banner may neither load nor pay.
  sdk.HideBanner("ban");
  Advance(sdk, 120.0f);
  EXPECT_FALSE(sdk.overlay().bannerVisible);
  EXPECT_EQ(events.log, (Log_{"initialized(US)", "banner.loaded(ban)", "banner.revenue(ban)",
                              "banner.clicked(ban)", "banner.loaded(ban)", "banner.revenue(ban)"}));
}

// An error also completes the flow: US gets one even though consentFlowFails is false.
TEST(AdMediationSimulatorTest, ConsentFlowCompletesByRegionAndConfiguration) {
  struct Case {
    const char* country;
    bool fails;
    bool expectError;
  } cases[] = {{"FR", false, false}, {"FR", true, true}, {"US", false, true}};
  for (const Case& c : cases) {
    AdSimulatorConfig config = Certain();
    config.countryCode = c.country;
    config.consentFlowFails = c.fails;
    config.consentFlowSeconds = 2;
    AdMediationSimulator sdk(config);
    sdk.InitializeSdk();
    Advance(sdk, 1.0f);
    // An empty result means success but is also the initial value, so the counter is needed to
    // tell success from no callback at all.
    int completions = 0;
    std::optional<AdError> result;
    sdk.ShowCmpForExistingUser([&](const std::optional<AdError>& e) {
      ++completions;
      result = e;
    });
    Advance(sdk, 3.0f);
    SCOPED_TRACE(c.country);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(result.has_value(), c.expectError);
    EXPECT_FALSE(sdk.overlay().consentFlowShowing);
  }
}

// Nothing here calls Update() by hand: the world's frames have to drive the installed simulator,
// even at time scale 0. With frames of 1/60 s the last run covers 16 s, past the 15 s the ad stays
// up.
TEST(AdMediationSimulatorTest, AdsRunOnRealTimeWhileTheGameClockIsStopped) {
  World world;
  AdSimulatorConfig config = Certain();
  auto& sdk = SdkServices::Of(world).Install<AdMediationSimulator>(config);
  AdEventLog events(sdk);
  world.time().timeScale = 0;
  sdk.InitializeSdk();
  sdk.LoadRewardedAd("rew");  // before initialisation: fails
  world.RunFrames(60);
  sdk.LoadRewardedAd("rew");
  world.RunFrames(61);
  sdk.ShowRewardedAd("rew");
  world.RunFrames(16 * 60);
  EXPECT_EQ(events.log,
            (Log_{"rewarded.loadFailed(rew,-5601)", "initialized(US)", "rewarded.loaded(rew)",
                  "rewarded.displayed(rew)", "rewarded.revenue(rew)", "rewarded.reward(rew,coins)",
                  "rewarded.hidden(rew)"}));
}

}  // namespace
}  // namespace Tarvio::Engine

namespace Tarvio::Engine {
namespace {

// Single updates of 2 s and 3 s replace many frames here, so one large step has to complete a
// delay too.
TEST(AdMediationSimulatorDebuggerTest, ListsTheUnitsAndClosesOnAClick) {
  AdSimulatorConfig config;
  config.failureRate = 0;
  config.fillRate = 1;
  AdMediationSimulator sdk(config);
  sdk.InitializeSdk();
  sdk.Update(2.0f);
  sdk.LoadInterstitial("inter");
  sdk.Update(3.0f);
  sdk.ShowMediationDebugger();
  ASSERT_TRUE(sdk.overlay().mediationDebuggerShowing);
  const std::vector<std::string>& lines = sdk.overlay().debuggerLines;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "SDK: initialised, US");
  EXPECT_EQ(lines[1], "INTER inter: ready");
  EXPECT_TRUE(sdk.HandleClick(0.5f, 0.5f)) << "the debugger takes the click";
  EXPECT_FALSE(sdk.overlay().mediationDebuggerShowing);
  // With the debugger closed and no ad up, the same click is left to the game.
  EXPECT_FALSE(sdk.HandleClick(0.5f, 0.5f));
}

}  // namespace
}  // namespace Tarvio::Engine
