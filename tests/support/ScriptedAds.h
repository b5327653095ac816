#pragma once
// An ad service for the game's tests: the test says whether ads are ready, and an ad that is
// shown stays up until the test closes it.

#include <functional>
#include <utility>

#include "game/core/AdOffers.h"

namespace Tarvio::Testing {

class ScriptedAds : public AdOffers::Service {
 public:
  /// Shown and held when showInterstitial is set; else the game goes on at once.
  bool ShowInterstitial(std::function<void()> onComplete) override {
    ++interstitials;
    if (!showInterstitial) {
      onComplete();
      return false;
    }
    interstitialUp = std::move(onComplete);
    return true;
  }
  /// Shown and held when rewardedReady is set; else refused at once.
  bool ShowRewarded(std::function<void(bool)> onComplete) override {
    ++rewardedRequests;
    if (!rewardedReady) {
      onComplete(false);
      return false;
    }
    rewardedUp = std::move(onComplete);
    return true;
  }
  bool IsRewardedAdReady() override { return rewardedReady; }

  void CloseInterstitial() { std::exchange(interstitialUp, nullptr)(); }
  void CloseRewarded(bool earned) { std::exchange(rewardedUp, nullptr)(earned); }

  bool showInterstitial = false;
  bool rewardedReady = false;
  int interstitials = 0;
  int rewardedRequests = 0;
  std::function<void()> interstitialUp;
  std::function<void(bool)> rewardedUp;
};

}  // namespace Tarvio::Testing
