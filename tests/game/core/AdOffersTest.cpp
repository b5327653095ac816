// The game's single door to ads: what callers get without an ads service, and routing to an
// installed one.

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/AdOffers.h"
#include "platform/core/World.h"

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

class HeldAds : public AdOffers::Service {
 public:
  bool ShowInterstitial(std::function<void()> onComplete) override {
    interstitial = std::move(onComplete);
    return true;
  }
  bool ShowRewarded(std::function<void(bool)> onComplete) override {
    rewarded = std::move(onComplete);
    return true;
  }
  bool IsRewardedAdReady() override { return true; }
  std::function<void()> interstitial;
  std::function<void(bool)> rewarded;
};

TEST(AdOffersTest, AnInstalledServiceAnswersUntilTheWorldGoes) {
  HeldAds ads;
  int done = 0;
  {
    Engine::World world;
    AdOffers::Use(&ads);
    EXPECT_TRUE(AdOffers::IsRewardedAdReady());
    EXPECT_TRUE(AdOffers::ShowInterstitial([&] { ++done; }));
    EXPECT_EQ(done, 0);  // waits for the ad to close
    ads.interstitial();
    EXPECT_EQ(done, 1);
    // An empty completion reaches the service as a callable one.
    EXPECT_TRUE(AdOffers::ShowRewarded({}));
    ads.rewarded(true);
  }
  EXPECT_EQ(AdOffers::current(), nullptr);
  EXPECT_FALSE(AdOffers::IsRewardedAdReady());
}

}  // namespace
}  // namespace Tarvio::testing
