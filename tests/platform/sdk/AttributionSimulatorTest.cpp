/*
 * Checks which keys an attribution simulator accepts, when it answers a deep link request, and
 * which events and ad revenue it records. Initialize() has to succeed before events are recorded.
 * Revenue arrives through a subscription to a fake mediation SDK, which is declared first so that
 * it outlives the simulator.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "tests/support/FakeAdMediationSdk.h"
#include "platform/sdk/attribution/AttributionSimulator.h"

namespace Tarvio::Engine {
namespace {

// Ten digits and the 22 letters A to V make exactly the 32 characters required.
const std::string kKey = "0123456789ABCDEFGHIJKLMNOPQRSTUV";

TEST(AttributionSimulatorTest, AcceptsOnlyKeysOf32CapitalsAndDigits) {
  // The list includes keys of 31 and 33 characters, and keys of the right length with lower case
  // or a dash, so length and character set are tested apart.
  const std::string refused[] = {"", "0123456789ABCDEFGHIJKLMNOPQRSTU",
                                 "0123456789abcdefghijklmnopqrstuv",
                                 "0123456789ABCDEFGHIJKLMNOPQRST-V", kKey + "W"};
  for (const auto& key : refused) {
    AttributionSimulator sdk;
    LogCapture capture;
    EXPECT_FALSE(sdk.Initialize(key)) << key;
    EXPECT_FALSE(sdk.initialized());
    EXPECT_EQ(capture.lines().size(), 1u);
    sdk.SendEvent("10_interstitials_watched");
    EXPECT_TRUE(sdk.events().empty());
  }
  AttributionSimulator sdk;
  EXPECT_TRUE(sdk.Initialize(kKey));
  // This key would be refused on its own; after a success the argument no longer decides.
  EXPECT_TRUE(sdk.Initialize("other"));  // already initialised
}

TEST(AttributionSimulatorTest, DeferredDeeplinkIsAnsweredOnceAfterItsDelay) {
  AttributionSimulatorConfig config;
  config.deeplinkDelaySeconds = 1.0f;
  config.deeplinkData = {{"campaign_id", "c42"}, {"clicked_pathmark_link", "TRUE"}};
  AttributionSimulator sdk(config);
  std::vector<AttributionData> answers;
  auto record = [&](const AttributionData& d) { answers.push_back(d); };

  sdk.RequestDeferredDeeplink(record);  // before Initialize: ignored
  ASSERT_TRUE(sdk.Initialize(kKey));
  sdk.SetCustomerUserId("device-1");
  sdk.Connect();
  sdk.RequestDeferredDeeplink(record);
  sdk.RequestDeferredDeeplink(record);
  // 0.9 s is short of the 1 s delay and 1.1 s is past it; the extra 10 s would reveal a second
  // answer to the repeated request.
  sdk.Update(0.9f);
  EXPECT_TRUE(answers.empty());
  sdk.Update(0.2f);
  sdk.Update(10.0f);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], config.deeplinkData);
  EXPECT_EQ(sdk.customerUserId(), "device-1");
  EXPECT_EQ(sdk.launchesTracked(), 1);
}

TEST(AttributionSimulatorTest, RecordsEventsAndAdRevenueOnlyWhileOptedIn) {
  FakeAdMediationSdk ads;
  AttributionSimulator sdk;
  ASSERT_TRUE(sdk.Initialize(kKey));
  sdk.SubscribeToAdRevenue(ads);

  sdk.SendEvent("2_rewardeds_watched");
  ads.PlayFullscreen(AdFormat::Rewarded, "rew", true, 0.01, "NetA");
  // What arrives while opted out is dropped, not kept for later. The subscription survives, as the
  // banner revenue after OptIn() is recorded without subscribing again.
  sdk.OptOut();
  sdk.SendEvent("5_rewardeds_watched");
  ads.PlayFullscreen(AdFormat::Interstitial, "inter", false, 0.02, "NetB");
  sdk.OptIn();
  sdk.SendEvent("7_rewardeds_watched");
  ads.bannerEvents().onRevenuePaid.Invoke(
      "ban", FakeAdMediationSdk::MakeInfo(AdFormat::Banner, "ban", 0.0001, "NetC"));

  EXPECT_EQ(sdk.events(), (std::vector<std::string>{"2_rewardeds_watched", "7_rewardeds_watched"}));
  ASSERT_EQ(sdk.revenues().size(), 2u);
  EXPECT_EQ(sdk.revenues()[0].adFormat, "REWARDED");
  EXPECT_EQ(sdk.revenues()[0].networkName, "NetA");
  EXPECT_DOUBLE_EQ(sdk.revenues()[0].revenue, 0.01);
  EXPECT_EQ(sdk.revenues()[1].adUnitIdentifier, "ban");
}

TEST(AttributionSimulatorTest, StopsListeningToAdRevenueWhenDestroyed) {
  FakeAdMediationSdk ads;
  {
    AttributionSimulator sdk;
    ASSERT_TRUE(sdk.Initialize(kKey));
    sdk.SubscribeToAdRevenue(ads);
  }
  // A handler left behind would run on a destroyed object when the next ad pays.
  EXPECT_EQ(ads.rewardedEvents().onRevenuePaid.subscriberCount(), 0u);
  ads.PlayFullscreen(AdFormat::Rewarded, "rew", true);  // must not touch the dead simulator
}

}  // namespace
}  // namespace Tarvio::Engine
