#pragma once
// The ad mediation SDK as the kit's ads service sees it: set-up, interstitial, rewarded and
// banner ads keyed by ad unit identifier, the consent flow and per-impression ad information.
// The desktop build uses AdMediationSimulator; tests use FakeAdMediationSdk (tests/support/).
//
// Every event is delivered on the main thread from the SDK's Update (or, for the fake, when the
// test fires it), never from inside the call that caused it. Subscribing:
//   Subscription s = sdk.rewardedEvents().onReceivedReward.Subscribe(
//       [&](const std::string& adUnitId, const AdReward&, const AdInfo&) { earned = true; });

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Event.h"

namespace Tarvio::Engine {

enum class AdFormat { Interstitial, Rewarded, Banner };

/// The SDK's label of a format, as found in AdInfo::adFormat: "INTER", "REWARDED", "BANNER".
const char* AdFormatLabel(AdFormat format);

/// What the SDK tells about one ad (loaded, shown, clicked or paid).
struct AdInfo {
  std::string adUnitIdentifier;
  std::string adFormat;  // AdFormatLabel of the format
  std::string networkName;
  std::string networkPlacement;
  std::string placement;
  std::string creativeIdentifier;
  double revenue = 0;  // US dollars for this impression
};

struct AdError {
  int code = 0;
  std::string message;
};

/// Error codes the SDK reports.
namespace AdErrorCode {
inline constexpr int kNoFill = 204;
inline constexpr int kNetwork = -1009;
inline constexpr int kNotInitialized = -5601;
inline constexpr int kAdNotReady = -24;
inline constexpr int kFullscreenAlreadyShowing = -23;
inline constexpr int kConsentFlowFailed = -6000;
}  // namespace AdErrorCode

struct AdReward {
  std::string label;
  int amount = 0;
};

enum class ConsentFlowUserGeography { Unknown, Gdpr, Other };

/// Handed over by the initialised event.
struct AdSdkConfiguration {
  std::string countryCode;  // two capital letters, e.g. "FR"
  ConsentFlowUserGeography consentFlowUserGeography = ConsentFlowUserGeography::Unknown;
};

enum class BannerPosition { TopCenter, BottomCenter };

/// The events of one full-screen format. All carry the ad unit identifier first.
struct FullscreenAdEvents {
  Event<const std::string&, const AdInfo&> onLoaded;
  Event<const std::string&, const AdError&> onLoadFailed;
  Event<const std::string&, const AdError&, const AdInfo&> onDisplayFailed;
  Event<const std::string&, const AdInfo&> onDisplayed;
  Event<const std::string&, const AdInfo&> onHidden;
  Event<const std::string&, const AdInfo&> onClicked;
  Event<const std::string&, const AdInfo&> onRevenuePaid;
};

struct RewardedAdEvents : FullscreenAdEvents {
  /// Raised while the ad is up, before onHidden, when the viewer has earned the reward.
  Event<const std::string&, const AdReward&, const AdInfo&> onReceivedReward;
};

struct BannerAdEvents {
  /// Raised at every load, refreshes included.
  Event<const std::string&, const AdInfo&> onLoaded;
  Event<const std::string&, const AdError&> onLoadFailed;
  Event<const std::string&, const AdInfo&> onClicked;
  Event<const std::string&, const AdInfo&> onRevenuePaid;
};

class AdMediationSdk {
 public:
  /// Receives no error when the flow completed, else what went wrong.
  using ConsentFlowCompletion = std::function<void(const std::optional<AdError>&)>;

  virtual ~AdMediationSdk() = default;

  // ---- set-up ----
  Event<const AdSdkConfiguration&>& onSdkInitialized() { return onSdkInitialized_; }
  virtual void SetUserId(const std::string& userId) = 0;
  virtual void SetVerboseLogging(bool enabled) = 0;
  virtual void SetExtraParameter(const std::string& key, const std::string& value) = 0;
  /// Starts initialisation; onSdkInitialized follows later. A second call does nothing.
  virtual void InitializeSdk() = 0;
  virtual bool IsInitialized() const = 0;

  // ---- interstitial ----
  FullscreenAdEvents& interstitialEvents() { return interstitialEvents_; }
  virtual void LoadInterstitial(const std::string& adUnitId) = 0;
  virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
  /// Shows the loaded ad; when none is loaded onDisplayFailed follows.
  virtual void ShowInterstitial(const std::string& adUnitId) = 0;

  // ---- rewarded ----
  RewardedAdEvents& rewardedEvents() { return rewardedEvents_; }
  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
  virtual void ShowRewardedAd(const std::string& adUnitId) = 0;

  // ---- banner ----
  BannerAdEvents& bannerEvents() { return bannerEvents_; }
  /// Creates the banner, hidden, and starts loading it.
  virtual void CreateBanner(const std::string& adUnitId, BannerPosition position,
                            bool adaptive) = 0;
  virtual void SetBannerPlacement(const std::string& adUnitId, const std::string& placement) = 0;
  virtual void ShowBanner(const std::string& adUnitId) = 0;
  virtual void HideBanner(const std::string& adUnitId) = 0;

  // ---- consent ----
  /// The consent-management flow for an existing user; `completion` runs once, later.
  virtual void ShowCmpForExistingUser(ConsentFlowCompletion completion) = 0;

  /// Progresses loads, shows and timers by real (unscaled) seconds; called once per frame.
  virtual void Update(float /*realDeltaSeconds*/) {}

 protected:
  Event<const AdSdkConfiguration&> onSdkInitialized_;
  FullscreenAdEvents interstitialEvents_;
  RewardedAdEvents rewardedEvents_;
  BannerAdEvents bannerEvents_;
};

}  // namespace Tarvio::Engine
