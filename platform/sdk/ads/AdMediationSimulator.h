#pragma once
// The desktop stand-in for the ad mediation SDK. It behaves like the real service: it
// initialises after a short delay with a country code, fills loads after a delay at a
// configurable fill and failure rate, shows one full-screen ad at a time with a countdown and a
// close button, shows a banner at the bottom centre that refreshes, and pays small revenues per
// impression. It runs on real time only (ads keep running while the game's time scale is 0) and
// draws from its own seeded source, so a run with a given seed repeats.
//
// Reward rule: a rewarded ad pays out (onReceivedReward) when its countdown reaches 0 while it
// is up. Closing it before that hides it without a reward.
//
// On screen it is a ScreenOverlay: it draws overlay() and takes the presses that land on it
// (HandleClick; tests may call ClickClose, ClickAd, ClickBanner directly). Headless, a
// full-screen ad closes by itself autoCloseSeconds after it was displayed; windowed, it waits
// for the close button.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "platform/sdk/SdkCallbackQueue.h"
#include "platform/sdk/ads/AdMediationSdk.h"
#include "platform/ui/ScreenOverlay.h"

namespace Tarvio::Engine {

/// A rectangle in normalised screen coordinates: origin top-left, y down, the screen is 0..1.
struct NormalizedRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(float px, float py) const {
    return px >= x && px <= x + width && py >= y && py <= y + height;
  }
  bool operator==(const NormalizedRect&) const = default;
};

struct AdSimulatorConfig {
  struct Fullscreen {
    float lengthSeconds;             // the countdown on screen
    float closeAllowedAfterSeconds;  // the close button works from then on
    float autoCloseSeconds;          // headless only: closes itself this long after display
    double revenueMin, revenueMax;   // US dollars per impression
  };

  uint64_t seed = 0x5EEDu;
  bool headless = true;
  std::string countryCode = "US";
  /// Unset: derived from countryCode (EEA, UK and Switzerland are Gdpr).
  std::optional<ConsentFlowUserGeography> geography;
  float initDelaySeconds = 1.5f;
  float loadDelayMinSeconds = 0.5f;
  float loadDelayMaxSeconds = 2.5f;
  /// Chance that a load fails on the network before any network is asked (0..1).
  float failureRate = 0.05f;
  /// Chance that a load that reached the networks finds an ad (0..1); otherwise "no fill".
  float fillRate = 0.9f;
  Fullscreen interstitial{5.0f, 2.0f, 5.0f, 0.002, 0.02};
  Fullscreen rewarded{15.0f, 0.0f, 15.0f, 0.005, 0.04};
  double bannerRevenueMin = 0.00002, bannerRevenueMax = 0.0004;
  /// A shown banner loads a new ad this often; a failed banner load is retried as often.
  float bannerRefreshSeconds = 30.0f;
  float bannerWidth = 0.89f, bannerHeight = 0.0625f;
  float consentFlowSeconds = 2.0f;
  /// The consent flow completes with an error instead of none.
  bool consentFlowFails = false;
  AdReward reward{"coins", 1};
  std::vector<std::string> networks{"Larkspur Exchange", "Quillnet", "Brightfold Media"};
};

/// What the simulator shows over the game.
struct AdOverlayState {
  bool fullscreenShowing = false;
  AdFormat format = AdFormat::Interstitial;
  std::string adUnitId;
  float secondsLeft = 0;  // of the countdown
  NormalizedRect closeButton{0.88f, 0.03f, 0.09f, 0.05f};
  bool closeAllowed = false;
  bool rewardEarned = false;
  bool bannerVisible = false;
  NormalizedRect banner;
  bool consentFlowShowing = false;
  bool mediationDebuggerShowing = false;
  std::vector<std::string> debuggerLines;  // what the debugger screen lists, while it shows
};

class AdMediationSimulator final : public AdMediationSdk, public ScreenOverlay {
 public:
  explicit AdMediationSimulator(AdSimulatorConfig config = {});

  std::string platformName() const override { return "Tarvio Ad Simulator"; }
  void SetUserId(const std::string& userId) override { userId_ = userId; }
  void SetVerboseLogging(bool enabled) override { verbose_ = enabled; }
  void SetExtraParameter(const std::string& key, const std::string& value) override;
  void InitializeSdk() override;
  bool IsInitialized() const override { return initialized_; }

  void LoadInterstitial(const std::string& adUnitId) override;
  bool IsInterstitialReady(const std::string& adUnitId) const override;
  void ShowInterstitial(const std::string& adUnitId) override;

  void LoadRewardedAd(const std::string& adUnitId) override;
  bool IsRewardedAdReady(const std::string& adUnitId) const override;
  void ShowRewardedAd(const std::string& adUnitId) override;

  void CreateBanner(const std::string& adUnitId, BannerPosition position, bool adaptive) override;
  void SetBannerPlacement(const std::string& adUnitId, const std::string& placement) override;
  void ShowBanner(const std::string& adUnitId) override;
  void HideBanner(const std::string& adUnitId) override;

  void ShowCmpForExistingUser(ConsentFlowCompletion completion) override;
  /// Shows the debugger screen (the units and their states) until the next click.
  void ShowMediationDebugger() override;
  /// One line per ad unit: "<format> <unit>: <state>", as the debugger screen lists them.
  std::vector<std::string> DebuggerLines() const;

  void Update(float realDeltaSeconds) override;

  // ---- on screen ----
  const AdOverlayState& overlay() const { return overlay_; }
  /// The banner, the full-screen ad with its countdown and close button, the consent dialog.
  void DrawOverlay(OverlayCanvas& canvas) const override;
  /// Takes a press on a full-screen ad or the consent dialog (anywhere) or on the visible
  /// banner, and handles it as a click (HandleClick).
  bool PressOverlay(float x, float y) override;
  /// Asks to close the full-screen ad; false (and nothing happens) before close is allowed.
  bool ClickClose();
  /// A click on the full-screen ad itself; false when none is showing.
  bool ClickAd();
  /// A click on the visible banner; false when none is visible or loaded.
  bool ClickBanner();
  /// Routes a pointer click in normalised coordinates: close button, full-screen ad, banner.
  /// True when an ad took the click (a full-screen ad takes every click while it shows).
  bool HandleClick(float x, float y);

  const AdSdkConfiguration& configuration() const { return sdkConfiguration_; }
  const std::string& userId() const { return userId_; }
  /// The extra parameter's value, or empty.
  std::string extraParameter(const std::string& key) const;

 private:
  enum class UnitState { Idle, Loading, Ready, Showing };
  struct FullscreenUnit {
    UnitState state = UnitState::Idle;
    AdInfo ad;
  };
  struct BannerUnit {
    BannerPosition position = BannerPosition::BottomCenter;
    std::string placement;
    bool visible = false;
    bool loading = false;
    bool impressionPaid = false;  // for the ad now loaded
    std::optional<AdInfo> ad;
    float refreshLeft = 0;
  };
  struct Showing {
    AdFormat format;
    std::string adUnitId;
    AdInfo ad;
    bool displayed = false;
    bool rewarded = false;
    bool closeRequested = false;
    float elapsed = 0;
  };

  const AdSimulatorConfig::Fullscreen& TimingOf(AdFormat format) const;
  FullscreenAdEvents& EventsOf(AdFormat format);
  std::map<std::string, FullscreenUnit>& UnitsOf(AdFormat format);
  void Load(AdFormat format, const std::string& adUnitId);
  void Show(AdFormat format, const std::string& adUnitId);
  /// Draws whether a load succeeds; the ad when it does, else the error.
  std::optional<AdInfo> DrawLoad(AdFormat format, const std::string& adUnitId, AdError& error);
  void LoadBanner(const std::string& adUnitId);
  void PayBannerImpression(const std::string& adUnitId, BannerUnit& unit);
  void StepShowing(float dt);
  void StepBanners(float dt);
  void RefreshOverlay();
  void Trace(const std::string& text) const;

  AdSimulatorConfig config_;
  Random random_;
  SdkCallbackQueue queue_;
  AdSdkConfiguration sdkConfiguration_;
  std::map<std::string, FullscreenUnit> interstitials_;
  std::map<std::string, FullscreenUnit> rewardeds_;
  std::map<std::string, BannerUnit> banners_;
  std::map<std::string, std::string> extraParameters_;
  std::optional<Showing> showing_;
  AdOverlayState overlay_;
  std::string userId_;
  bool verbose_ = false;
  bool initStarted_ = false;
  bool initialized_ = false;
  bool consentShowing_ = false;
  bool debuggerShowing_ = false;
  uint32_t creativeCounter_ = 0;
};

}  // namespace Tarvio::Engine
