#pragma once
// The kit's ads service: interstitials under a pacing rule, rewarded ads with an earned flag, and
// a bottom banner over a background strip, all through the mediation SDK the app installs in
// KPSdks::ads. While a full-screen ad is up the game clock (time scale) and the music stop.
// Every paid impression goes to the session analytics and, carried over while below 0.0001 USD,
// to the analytics SDK as "ad_impression".
//
//   AdsManager* ads = kpManager()->adsManager();
//   ads->ShowInterstitial([] { StartLevel(); }, -1, false);    // the action always runs once
//   ads->ShowRewarded([](bool earned) { if (earned) Grant(); });
//
// Pacing: the first offer of every run shows nothing (it opens the way for the next ones); then
// an interstitial needs the countdown of real seconds at 0. The countdown starts when the SDK
// is ready and restarts after every interstitial (and after a rewarded ad when the reset rule
// says so).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/ads/AdsReporting.h"
#include "kit/core/BaseManager.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/sdk/ads/AdMediationSdk.h"

namespace Tarvio::Engine {
class Image;
}

namespace Tarvio::Thornbell {

class AdsManager : public BaseManager {
  TARVIO_COMPONENT(AdsManager)
 public:
  enum class BooleanOverride { NoOverride = 0, True = 1, False = 2 };

  /// The publisher's privacy-policy page.
  static constexpr std::string_view DATA_PRIVACY_URL = "https://www.tarvio.com/privacy";
  /// Below this many US dollars an impression's revenue is carried over.
  static constexpr double kRevenueThreshold = 0.0001;
  static constexpr std::string_view kBannerPlacement = "MY_BANNER_PLACEMENT";
  static constexpr float kLoadRetrySeconds = 2.0f;

  /// Full-screen cover shown while a delayed interstitial is pending.
  Engine::Ref<Engine::Image> iInterstitial;
  /// The strip behind the banner; its colour carries the transparency.
  Engine::Ref<Engine::Image> iBanner;

  // Run-time overrides (the debug window writes delayInterstitialOverride).
  float delayInterstitialOverride = -1;
  BooleanOverride rewardedResetDelayOverride = BooleanOverride::NoOverride;
  BooleanOverride useCustomFirstInterDelayOverride = BooleanOverride::NoOverride;
  float customFirstInterDelayOverride = -1;

  /// Offers an interstitial. `action` (may be empty) runs exactly once when the game may go on:
  /// inside the call when nothing is shown, else when the ad closes or fails to display.
  /// `delay` (game seconds): negative shows at once without the cover, 0 at once with it,
  /// positive shows the cover and opens the ad after it. True while an ad is being shown.
  bool ShowInterstitial(std::function<void()> action, float delay = -1, bool ignoreDelay = false);
  bool IsInterstitialAdReady(bool ignoreDelay) const;
  /// `action(earned)` runs exactly once: at once with false when nothing can be shown, else when
  /// the ad closes (or fails to display). True while the ad is being shown.
  bool ShowRewarded(std::function<void(bool)> action);
  bool IsRewardedAdReady() const;
  bool IsRewardBasedVideo() const { return IsRewardedAdReady(); }
  bool IsInterstitialOrRewardedVisible() const { return _rewardedVisible || _interstitialVisible; }
  /// From the moment a full-screen ad is asked for until its caller has heard how it ended
  /// (the service reports showing and hiding a frame later than it draws them).
  bool IsFullscreenAdInFlight() const {
    return rewardedPending_ || interstitialPending_ || IsInterstitialOrRewardedVisible();
  }

  void HideBanner(bool hide);
  /// The privacy and consent flow (the settings window's privacy button).
  void DisplayGDPR();

  float GetInterstitialDelay() const;
  bool ShouldUseFirstInterDelay() const;
  void ResetInterstitialDelay() { _delayInterstitial = GetInterstitialDelay(); }
  float delayInterstitial() const { return _delayInterstitial; }

  BooleanOverride bannerTransparencyOverride() const { return _bannerTransparencyOverride; }
  void bannerTransparencyOverride(BooleanOverride value);
  void SetBannerTransparency();

  void TimeScaleOff();
  void TimeScaleOn();
  void LoadInterstitial();
  void LoadRewardedAd();

  std::string GetInterstitialKey() const;
  std::string GetRewardedKey() const;
  std::string GetBannerKey() const;
  /// Always empty on this platform.
  std::string GetAppTrackingStatus() const { return {}; }

  AdImpression OnAdRevenuePaidEvent(const std::string& adUnitId,
                                    const Engine::AdInfo& adInfo) const;
  void OnAdRevenuePaidEventAnalytics(const std::string& adUnitId, const Engine::AdInfo& adInfo);
  /// "[Thornbell - Ads] " + message, as an error.
  static void DebugLogError(std::string_view message);

  bool isEnableInterstitial() const { return _isEnableInterstitial; }
  bool isEnableRewarded() const { return _isEnableRewarded; }
  bool isEnableBanner() const { return _isEnableBanner; }
  bool bannerShown() const { return bannerShown_; }
  /// The carry-over table as it stands (also saved in the kit's store).
  const std::map<std::string, double>& tooSmallRevenues() const { return _tooSmallRevenuesKS; }

  /// Replaces where shows, clicks, paid impressions and the SDK's readiness are reported (not
  /// owned; null goes back to the hub's services).
  void reporting(AdsReporting* reporting) { reporting_ = reporting; }

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  Engine::AdMediationSdk* sdk() const;
  AdsReporting& report();
  void OnSdkInitializedEvent(const Engine::AdSdkConfiguration& configuration);
  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  void InitializeBannerAds();
  void OnInterstitialHidden();
  void OnInterstitialDisplayFailed();
  void OnRewardedHidden();
  void OnRewardedDisplayFailed();
  void ApplyRewardedResetRule();
  void OnRevenuePaid(Engine::AdFormat format, const std::string& adUnitId,
                     const Engine::AdInfo& adInfo);
  void SetCover(bool shown);
  void ResumeMusic();
  void PauseMusic();
  void RetryLoad(Engine::AdFormat format);

  bool _rewardedVisible = false;
  bool _interstitialVisible = false;
  std::function<void(bool)> _aRewarded;
  std::function<void()> _aInterstitial;
  bool _finishRewarded = false;
  float _delayInterstitial = 0;
  BooleanOverride _bannerTransparencyOverride = BooleanOverride::NoOverride;
  bool _isEnableRewarded = false;
  bool _isEnableInterstitial = false;
  bool _isEnableBanner = false;
  bool _canDisplayInterstitial = false;
  std::unique_ptr<Engine::AdSdkConfiguration> _sdkConfiguration;
  float _onDisplayTimeScale = 1;
  std::map<std::string, double> _tooSmallRevenuesKS;

  // A full-screen show was asked of the SDK and has not closed or failed yet: a second request
  // meanwhile would take over the first one's callback.
  bool interstitialPending_ = false;
  bool rewardedPending_ = false;
  // The time scale was saved by the first displayed event and not yet restored.
  bool timeScaleSaved_ = false;
  bool bannerShown_ = false;
  AdsReporting* reporting_ = nullptr;
  HubAdsReporting hubReporting_;
  Engine::Subscription onInitialized_;
  std::vector<Engine::Subscription> subscriptions_;
};

}  // namespace Tarvio::Thornbell
