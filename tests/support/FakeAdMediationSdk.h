#pragma once
// A scriptable ad mediation SDK for tests: records every call in order, answers the readiness
// questions as the test sets them, and lets the test raise any event at a chosen moment, either
// directly (`fake.rewardedEvents().onReceivedReward.Invoke(...)`) or through the helpers below.
//
//   FakeAdMediationSdk ads;
//   ads.FireSdkInitialized({"FR", ConsentFlowUserGeography::Gdpr});
//   ads.SetRewardedAdReady("rew", true);
//   service.ShowRewarded([&](bool earned) { got = earned; });
//   ads.PlayFullscreen(AdFormat::Rewarded, "rew", /*earnReward=*/true);
//   EXPECT_EQ(ads.CallsNamed("ShowRewardedAd"), 1);

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/ads/AdMediationSdk.h"

namespace Tarvio::Engine {

class FakeAdMediationSdk final : public AdMediationSdk {
 public:
  struct Banner {
    BannerPosition position = BannerPosition::BottomCenter;
    bool adaptive = false;
    std::string placement;
    bool shown = false;
  };

  void SetUserId(const std::string& userId) override;
  void SetVerboseLogging(bool enabled) override;
  void SetExtraParameter(const std::string& key, const std::string& value) override;
  void InitializeSdk() override;
  bool IsInitialized() const override { return initialized_; }

  void LoadInterstitial(const std::string& adUnitId) override;
  bool IsInterstitialReady(const std::string& adUnitId) const override;
  /// Records the call and uses up the ready ad; no event follows unless the test fires one.
  void ShowInterstitial(const std::string& adUnitId) override;

  void LoadRewardedAd(const std::string& adUnitId) override;
  bool IsRewardedAdReady(const std::string& adUnitId) const override;
  void ShowRewardedAd(const std::string& adUnitId) override;

  void CreateBanner(const std::string& adUnitId, BannerPosition position, bool adaptive) override;
  void SetBannerPlacement(const std::string& adUnitId, const std::string& placement) override;
  void ShowBanner(const std::string& adUnitId) override;
  void HideBanner(const std::string& adUnitId) override;

  void ShowCmpForExistingUser(ConsentFlowCompletion completion) override;

  // ---- scripting ----
  void SetInterstitialReady(const std::string& adUnitId, bool ready);
  void SetRewardedAdReady(const std::string& adUnitId, bool ready);
  /// Marks the SDK initialised and raises onSdkInitialized.
  void FireSdkInitialized(const AdSdkConfiguration& configuration);
  /// Loaded event for a full-screen format; also makes the unit ready.
  void FireLoaded(AdFormat format, const std::string& adUnitId, const AdInfo& info);
  void FireLoadFailed(AdFormat format, const std::string& adUnitId, const AdError& error);
  void FireDisplayFailed(AdFormat format, const std::string& adUnitId, const AdError& error);
  /// A whole impression of a full-screen ad: displayed, revenue paid, the reward when asked
  /// (rewarded only), hidden. `revenue` in US dollars.
  void PlayFullscreen(AdFormat format, const std::string& adUnitId, bool earnReward = false,
                      double revenue = 0.001, const std::string& network = "FakeNetwork");
  /// Runs the kept consent-flow completions with `error` (none: success); returns how many ran.
  int CompleteConsentFlow(const std::optional<AdError>& error);
  /// An AdInfo filled with plausible values.
  static AdInfo MakeInfo(AdFormat format, const std::string& adUnitId, double revenue = 0.001,
                         const std::string& network = "FakeNetwork");

  // ---- what was asked ----
  /// Every call as "Name(arguments)", e.g. "LoadInterstitial(inter)", "SetExtraParameter(k,v)".
  const std::vector<std::string>& calls() const { return calls_; }
  /// How many recorded calls have that name (the part before the parenthesis).
  int CallsNamed(const std::string& name) const;
  void ClearCalls() { calls_.clear(); }
  const std::string& userId() const { return userId_; }
  std::optional<bool> verboseLogging() const { return verbose_; }
  /// The extra parameter's value, or unset.
  std::optional<std::string> extraParameter(const std::string& key) const;
  /// The banner created for the unit, or null.
  const Banner* banner(const std::string& adUnitId) const;
  int pendingConsentFlows() const { return static_cast<int>(consentCompletions_.size()); }

 private:
  std::map<std::string, bool>& ReadyOf(AdFormat format);

  std::vector<std::string> calls_;
  std::map<std::string, bool> interstitialReady_;
  std::map<std::string, bool> rewardedReady_;
  std::map<std::string, Banner> banners_;
  std::map<std::string, std::string> extraParameters_;
  std::vector<ConsentFlowCompletion> consentCompletions_;
  std::string userId_;
  std::optional<bool> verbose_;
  bool initialized_ = false;
};

}  // namespace Tarvio::Engine
