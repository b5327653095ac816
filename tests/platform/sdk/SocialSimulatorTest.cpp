/*
 * Steps the social simulator by hand and watches its callbacks. Initialize and
 * SetSocialScreenShown only note what is wanted; the callbacks come from a later Update, which
 * also counts down the start delay.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Log.h"
#include "platform/sdk/social/SocialSimulator.h"

namespace Tarvio::Engine {
namespace {

TEST(SocialSimulatorTest, InitialisesAfterItsDelayUnlessItCannot) {
  struct Case {
    const char* appId;
    bool fail;
    bool initialised;
  } cases[] = {
      {"tarvio-desktop", false, true}, {"", false, false}, {"tarvio-desktop", true, false}};
  for (const Case& c : cases) {
    SocialSimulatorConfig config;
    config.appId = c.appId;
    config.failInitialization = c.fail;
    config.initDelaySeconds = 0.5f;
    SocialSimulator sdk(config);
    int callbacks = 0;
    bool initialisedInCallback = false;
    sdk.Initialize(
        [&] {
          ++callbacks;
          initialisedInCallback = sdk.IsInitialized();
        },
        nullptr);
    sdk.Update(0.4f);
    EXPECT_EQ(callbacks, 0);
    // 0.4 + 0.2 passes the 0.5 s delay; the 5 s step after it must not call back again.
    sdk.Update(0.2f);
    sdk.Update(5.0f);
    SCOPED_TRACE(testing::Message() << "app id '" << c.appId << "' fail " << c.fail);
    // Failure is also answered once, so a caller has to read IsInitialized to learn the outcome.
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(initialisedInCallback, c.initialised);
    sdk.ActivateApp();
    // Activations are not counted when initialisation failed.
    EXPECT_EQ(sdk.activations(), c.initialised ? 1 : 0);
  }
}

TEST(SocialSimulatorTest, ItsOwnScreenHidesAndShowsTheGameFromUpdate) {
  SocialSimulatorConfig config;
  config.initDelaySeconds = 0;
  SocialSimulator sdk(config);
  std::vector<bool> shown;
  sdk.Initialize(nullptr, [&](bool gameShown) { shown.push_back(gameShown); });
  sdk.Update(0.1f);
  ASSERT_TRUE(sdk.IsInitialized());

  sdk.SetSocialScreenShown(true);
  sdk.SetSocialScreenShown(true);  // no change, no callback
  EXPECT_TRUE(shown.empty());
  sdk.Update(0.1f);
  sdk.SetSocialScreenShown(false);
  sdk.Update(0.1f);
  EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

TEST(SocialSimulatorTest, ASecondInitialiseIsAnsweredWhenTheFirstCompletes) {
  SocialSimulator sdk;  // 0.5 s
  std::vector<int> order;
  sdk.Initialize([&] { order.push_back(1); }, nullptr);
  sdk.Update(0.3f);
  sdk.Initialize([&] { order.push_back(2); }, nullptr);
  sdk.Update(0.1f);
  EXPECT_TRUE(order.empty());
  // The total is now 0.55 s, but the second call is only 0.25 s old: it shares the first call's
  // wait instead of starting its own.
  sdk.Update(0.15f);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_TRUE(sdk.IsInitialized());
}

}  // namespace
}  // namespace Tarvio::Engine
