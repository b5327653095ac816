/*
 * Stands in for an ad SDK without showing or loading anything. Calls from the code under test are
 * written to a log as text, and those that carry state also update maps and fields the test can
 * read back. Nothing happens in reply by itself: the test sets readiness, raises events and
 * finishes consent flows through the scripting methods. Readiness and events are kept apart by ad
 * format, and both sides of that split must choose the same way.
 */
#include "tests/support/FakeAdMediationSdk.h"

#include <utility>

namespace Tarvio::Engine {

void FakeAdMediationSdk::SetUserId(const std::string& userId) {
  calls_.push_back("SetUserId(" + userId + ")");
  userId_ = userId;
}

void FakeAdMediationSdk::SetVerboseLogging(bool enabled) {
  calls_.push_back(std::string("SetVerboseLogging(") + (enabled ? "true" : "false") + ")");
  verbose_ = enabled;
}

void FakeAdMediationSdk::SetExtraParameter(const std::string& key, const std::string& value) {
  calls_.push_back("SetExtraParameter(" + key + "," + value + ")");
  extraParameters_[key] = value;
}

// Only recorded: IsInitialized stays false until the test calls FireSdkInitialized.
void FakeAdMediationSdk::InitializeSdk() {
  calls_.push_back("InitializeSdk()");
}

void FakeAdMediationSdk::LoadInterstitial(const std::string& adUnitId) {
  calls_.push_back("LoadInterstitial(" + adUnitId + ")");
}

bool FakeAdMediationSdk::IsInterstitialReady(const std::string& adUnitId) const {
  // Looks the unit up without adding it; a unit the test never mentioned reads as not ready.
  auto it = interstitialReady_.find(adUnitId);
  return it != interstitialReady_.end() && it->second;
}

void FakeAdMediationSdk::ShowInterstitial(const std::string& adUnitId) {
  calls_.push_back("ShowInterstitial(" + adUnitId + ")");
  interstitialReady_[adUnitId] = false;
}

void FakeAdMediationSdk::LoadRewardedAd(const std::string& adUnitId) {
  calls_.push_back("LoadRewardedAd(" + adUnitId + ")");
}

bool FakeAdMediationSdk::IsRewardedAdReady(const std::string& adUnitId) const {
  auto it = rewardedReady_.find(adUnitId);
  return it != rewardedReady_.end() && it->second;
}

void FakeAdMediationSdk::ShowRewardedAd(const std::string& adUnitId) {
  calls_.push_back("ShowRewardedAd(" + adUnitId + ")");
  rewardedReady_[adUnitId] = false;
}

void FakeAdMediationSdk::CreateBanner(const std::string& adUnitId, BannerPosition position,
                                      bool adaptive) {
  calls_.push_back("CreateBanner(" + adUnitId + ")");
  // Creating a banner again for the same unit updates position and adaptive but keeps its
  // placement and shown state.
  Banner& b = banners_[adUnitId];
  b.position = position;
  b.adaptive = adaptive;
}

void FakeAdMediationSdk::SetBannerPlacement(const std::string& adUnitId,
                                            const std::string& placement) {
  calls_.push_back("SetBannerPlacement(" + adUnitId + "," + placement + ")");
  banners_[adUnitId].placement = placement;
}

void FakeAdMediationSdk::ShowBanner(const std::string& adUnitId) {
  calls_.push_back("ShowBanner(" + adUnitId + ")");
  banners_[adUnitId].shown = true;
}

void FakeAdMediationSdk::HideBanner(const std::string& adUnitId) {
  calls_.push_back("HideBanner(" + adUnitId + ")");
  banners_[adUnitId].shown = false;
}

void FakeAdMediationSdk::ShowCmpForExistingUser(ConsentFlowCompletion completion) {
  calls_.push_back("ShowCmpForExistingUser()");
  // Kept, not run. Several requests can pile up until CompleteConsentFlow answers them together.
  consentCompletions_.push_back(std::move(completion));
}

// Rewarded has its own map, and any other format uses the interstitial one. FullscreenEventsOf
// splits the same way, so a unit's readiness and its events stay in step.
std::map<std::string, bool>& FakeAdMediationSdk::ReadyOf(AdFormat format) {
  return format == AdFormat::Rewarded ? rewardedReady_ : interstitialReady_;
}

void FakeAdMediationSdk::SetInterstitialReady(const std::string& adUnitId, bool ready) {
  interstitialReady_[adUnitId] = ready;
}

void FakeAdMediationSdk::SetRewardedAdReady(const std::string& adUnitId, bool ready) {
  rewardedReady_[adUnitId] = ready;
}

void FakeAdMediationSdk::FireSdkInitialized(const AdSdkConfiguration& configuration) {
  // Set before the event, so a listener that asks IsInitialized already gets true.
  initialized_ = true;
  onSdkInitialized_.Invoke(configuration);
}

static FullscreenAdEvents& FullscreenEventsOf(FakeAdMediationSdk& sdk, AdFormat format) {
  if (format == AdFormat::Rewarded) return sdk.rewardedEvents();
  return sdk.interstitialEvents();
}

void FakeAdMediationSdk::FireLoaded(AdFormat format, const std::string& adUnitId,
                                    const AdInfo& info) {
  // Ready before the event goes out, so a listener may check or show the ad straight from its
  // callback.
  ReadyOf(format)[adUnitId] = true;
  FullscreenEventsOf(*this, format).onLoaded.Invoke(adUnitId, info);
}

void FakeAdMediationSdk::FireLoadFailed(AdFormat format, const std::string& adUnitId,
                                        const AdError& error) {
  ReadyOf(format)[adUnitId] = false;
  FullscreenEventsOf(*this, format).onLoadFailed.Invoke(adUnitId, error);
}

void FakeAdMediationSdk::FireDisplayFailed(AdFormat format, const std::string& adUnitId,
                                           const AdError& error) {
  // Leaves readiness alone; the info carries zero revenue because nothing was displayed.
  FullscreenEventsOf(*this, format)
      .onDisplayFailed.Invoke(adUnitId, error, MakeInfo(format, adUnitId, 0));
}

// Raises events only and does not touch readiness, which the Show calls use up.
void FakeAdMediationSdk::PlayFullscreen(AdFormat format, const std::string& adUnitId,
                                        bool earnReward, double revenue,
                                        const std::string& network) {
  AdInfo info = MakeInfo(format, adUnitId, revenue, network);
  FullscreenAdEvents& events = FullscreenEventsOf(*this, format);
  events.onDisplayed.Invoke(adUnitId, info);
  events.onRevenuePaid.Invoke(adUnitId, info);
  // The reward comes before the hidden event, so a listener that settles the result on hiding
  // already knows whether it was earned. For other formats earnReward has no effect.
  if (earnReward && format == AdFormat::Rewarded)
    rewardedEvents_.onReceivedReward.Invoke(adUnitId, AdReward{"coins", 1}, info);
  events.onHidden.Invoke(adUnitId, info);
}

int FakeAdMediationSdk::CompleteConsentFlow(const std::optional<AdError>& error) {
  // The list is emptied before any completion runs. One that asks for another consent flow is then
  // kept for the next call and does not disturb this loop.
  std::vector<ConsentFlowCompletion> due = std::exchange(consentCompletions_, {});
  for (auto& c : due)
    if (c) c(error);
  return static_cast<int>(due.size());
}

AdInfo FakeAdMediationSdk::MakeInfo(AdFormat format, const std::string& adUnitId, double revenue,
                                    const std::string& network) {
  AdInfo info;
  info.adUnitIdentifier = adUnitId;
  info.adFormat = AdFormatLabel(format);
  info.networkName = network;
  info.networkPlacement = network + "-placement";
  info.placement = format == AdFormat::Banner ? "MY_BANNER_PLACEMENT" : "";
  info.creativeIdentifier = "creative-1";
  info.revenue = revenue;
  return info;
}

int FakeAdMediationSdk::CallsNamed(const std::string& name) const {
  int n = 0;
  // Compares the whole name before the first parenthesis, so "Show" does not match
  // "ShowBanner(b)", while "ShowBanner" does. Each match adds 1.
  for (const auto& c : calls_) n += c.compare(0, c.find('('), name) == 0;
  return n;
}

std::optional<std::string> FakeAdMediationSdk::extraParameter(const std::string& key) const {
  auto it = extraParameters_.find(key);
  // Unset differs from a parameter that was set to an empty string.
  if (it == extraParameters_.end()) return std::nullopt;
  return it->second;
}

const FakeAdMediationSdk::Banner* FakeAdMediationSdk::banner(const std::string& adUnitId) const {
  auto it = banners_.find(adUnitId);
  // Points into the map, whose entries stay in place as others are added, so a held pointer also
  // shows later changes to that banner.
  return it == banners_.end() ? nullptr : &it->second;
}

}  // namespace Tarvio::Engine
