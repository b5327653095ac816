// The game's single door to ads: what callers get without an ads service, and routing to an
// installed one.

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/AdOffers.h"
#include "platform/core/World.h"
#include "tests/support/ScriptedAds.h"

namespace Tarvio::testing {
namespace {

TEST(AdOffersTest, WithoutAnAdsServiceNothingShowsAndEveryCallerGoesOnAtOnce) {
  Engine::World world;
  std::vector<int> order;
  EXPECT_FALSE(AdOffers::ShowInterstitial([&] { order.push_back(1); }));
  order.push_back(2);  // the completion already ran, inside the offer
  EXPECT_EQ(order, (std::vector<int>{1, 2}));

  std::vector<bool> answers;
  EXPECT_FALSE(AdOffers::ShowRewarded([&](bool earned) { answers.push_back(earned); }));
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_FALSE(AdOffers::IsRewardedAdReady());

  // Empty completions are allowed.
  EXPECT_FALSE(AdOffers::ShowInterstitial({}));
  EXPECT_FALSE(AdOffers::ShowRewarded({}));
}

TEST(AdOffersTest, AnInstalledServiceAnswersUntilTheWorldGoes) {
  Tarvio::Testing::ScriptedAds ads;
  ads.showInterstitial = true;
  ads.rewardedReady = true;
  int done = 0;
  {
    Engine::World world;
    AdOffers::Use(&ads);
    EXPECT_TRUE(AdOffers::IsRewardedAdReady());
    EXPECT_TRUE(AdOffers::ShowInterstitial([&] { ++done; }));
    EXPECT_EQ(done, 0);  // waits for the ad to close
    ads.CloseInterstitial();
    EXPECT_EQ(done, 1);
    // An empty completion reaches the service as a callable one.
    EXPECT_TRUE(AdOffers::ShowRewarded({}));
    ads.CloseRewarded(true);
  }
  EXPECT_EQ(AdOffers::current(), nullptr);
  EXPECT_FALSE(AdOffers::IsRewardedAdReady());
}

}  // namespace
}  // namespace Tarvio::testing
