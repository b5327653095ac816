#pragma once
// The one place the game asks for ads: interstitial offers before leaving a screen, rewarded ads
// for continues, bonuses and rewards, and whether a rewarded ad could be shown now. It forwards
// to the kit's AdsManager (KPMANAGER->adsManager()), so every offer runs through its pacing.

#include <functional>

namespace Tarvio {

class AdOffers {
 public:
  /// What answers the offers instead of the kit's ads service: a scripted service in tests.
  class Service {
   public:
    virtual ~Service() = default;
    /// Runs `onComplete` once when the game may go on: inside the call when no ad is shown,
    /// else when the ad closes. True while an ad is being shown.
    virtual bool ShowInterstitial(std::function<void()> onComplete) = 0;
    /// Calls `onComplete` exactly once: at once with false when no rewarded ad is ready, else
    /// when the ad closes, true when the reward was earned. True while the ad is being shown.
    virtual bool ShowRewarded(std::function<void(bool)> onComplete) = 0;
    virtual bool IsRewardedAdReady() = 0;
  };

  /// Offers an interstitial; `onComplete` (may be empty) runs once the game may go on.
  static bool ShowInterstitial(std::function<void()> onComplete);
  /// Asks for a rewarded ad; `onComplete` (may be empty) hears once whether it was earned.
  static bool ShowRewarded(std::function<void(bool)> onComplete);
  static bool IsRewardedAdReady();

  /// Routes the offers to `service` (not owned) until another is installed or the world is torn
  /// down; null goes back to the kit's ads service.
  static void Use(Service* service);
  static Service* current() { return service_; }

 private:
  static inline Service* service_ = nullptr;
};

}  // namespace Tarvio
