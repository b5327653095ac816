/*
 * Drives interstitial, rewarded and banner ads through the mediation SDK, from start-up to the
 * caller's end callback. OnCreate subscribes to the SDK's ready event and starts the SDK; the
 * first ready event restores carried-over revenue and sets up the formats, which subscribe their
 * handlers and load. A show call stores its callback and raises a pending flag, and the hidden or
 * display-failed handler lowers the flag, undoes the clock and music stops and runs the callback.
 * Both full-screen formats check both pending flags, so one cannot start over the other. Paid
 * events go to the session report, then to the analytics threshold.
 */
#include "kit/ads/AdsManager.h"

#include <cmath>
#include <exception>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "kit/core/KPConfig.h"
#include "kit/core/KPDataManager.h"
#include "kit/core/KPManager.h"
#include "kit/sound/SoundManager.h"
#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/sdk/analytics/AnalyticsSdk.h"
#include "platform/ui/Image.h"

namespace Tarvio::Thornbell {

using Engine::AdFormat;
using Engine::AdInfo;

namespace {

constexpr std::string_view kLogPrefix = "[Thornbell - Ads] ";
constexpr std::string_view kNotInit = "[Ads] not init";

// Looked up anew on each call and null while there is no hub, so callers test the result before
// reading a setting.
KPConfig* Config() {
  KPManager* hub = BaseManager::kpManager();
  return hub ? hub->kpConfig() : nullptr;
}

// The finite test matters for NaN: it compares false with the threshold, so it would count as
// large enough and be logged as a value.
bool IsValidRevenue(double revenue) {
  return std::isfinite(revenue) && revenue >= 0;
}

// Default stream formatting keeps six significant digits and switches to exponents for tiny
// amounts: 0.0000123 becomes "1.23e-05". It serves log messages only; sums use the double itself.
std::string Number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Runs one completion callback; what it throws is logged, never passed on.
template <class F>
void RunCallback(std::string_view what, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    AdsManager::DebugLogError(std::string(what) + e.what());
  } catch (...) {
    AdsManager::DebugLogError(std::string(what) + "unknown exception");
  }
}

}  // namespace

void AdsManager::VisitFields(Engine::FieldVisitor& v) {
  v("iInterstitial", iInterstitial);
  v("iBanner", iBanner);
}

void AdsManager::DebugLogError(std::string_view message) {
  Engine::Log::Error(std::string(kLogPrefix) + std::string(message));
}

Engine::AdMediationSdk* AdsManager::sdk() const {
  return KPManager::sdks().ads;
}

// Chosen at each report, not at subscription, so a reporter replaced at run time also receives
// events from handlers that are already subscribed.
AdsReporting& AdsManager::report() {
  return reporting_ ? *reporting_ : hubReporting_;
}

// ---- start-up ----

void AdsManager::OnCreate() {
  if (KPManager* hub = kpManager())
    hub->RegisterService(this);
  else
    DebugLogError("AdsManager created before the hub; not registered");
  // Strip and cover start hidden; HideBanner(false) brings up the strip, and SetCover(true) the
  // cover.
  if (Engine::Image* i = iBanner.Get()) i->gameObject().SetActive(false);
  if (Engine::Image* i = iInterstitial.Get()) i->gameObject().SetActive(false);

  KPConfig* config = Config();
  // One configured ad unit is enough to go on; each format checks its own key later and stays
  // disabled when that key is empty.
  if (!config ||
      (GetInterstitialKey().empty() && GetRewardedKey().empty() && GetBannerKey().empty())) {
    KPConfig::LogWarning(kNotInit);
    return;
  }
  Engine::AdMediationSdk* ads = sdk();
  if (!ads) {
    // Ad units without an SDK to serve them (a build or test without one): everything stays off.
    KPConfig::LogWarning(kNotInit);
    return;
  }
  // Subscribed before InitializeSdk below, so the ready event finds its handler however soon it is
  // raised.
  onInitialized_ = ads->onSdkInitialized().Subscribe(
      [this](const Engine::AdSdkConfiguration& c) { OnSdkInitializedEvent(c); });
  ads->SetUserId(config->deviceKey());
  const bool mediationLogs = HasFlag(config->activeLogs, KPLogCategories::MediationLogs);
  ads->SetVerboseLogging(mediationLogs);
  // The parameter is the inverse of the flag, written as text: with mediation logs on,
  // disable_all_logs is "false".
  ads->SetExtraParameter("disable_all_logs", mediationLogs ? "false" : "true");
  ads->InitializeSdk();
}

// The handlers capture this, so their subscriptions are dropped before the base class tears down.
void AdsManager::OnDestroy() {
  subscriptions_.clear();
  onInitialized_.Reset();
  BaseManager::OnDestroy();
}

// A repeated ready event only refreshes the stored configuration, which supplies the country code
// and consent geography. Setting the formats up again would add a second set of handlers and count
// each event twice.
void AdsManager::OnSdkInitializedEvent(const Engine::AdSdkConfiguration& configuration) {
  const bool first = !_sdkConfiguration;
  _sdkConfiguration = std::make_unique<Engine::AdSdkConfiguration>(configuration);
  if (!first) return;  // the formats start once per run
  report().SdkReady();

  // The carry-over from earlier runs is restored before a format starts, so the first paid
  // impression adds to it. An invalid stored amount is left out, because it would spoil each sum
  // built on it.
  _tooSmallRevenuesKS.clear();
  for (const auto& [key, amount] : KPDataManager::GetKestrelRevenue()) {
    if (IsValidRevenue(amount))
      _tooSmallRevenuesKS[key] = amount;
    else
      DebugLogError("Dropped the stored carried-over revenue " + Number(amount) + " of " + key);
  }
  KPConfig* config = Config();
  if (config && config->UseBanners) InitializeBannerAds();
  // A negative delay switches interstitials off for the run: with no override, an
  // InterstitialInterval of -1 leaves them uninitialized, while 0 enables them without a wait.
  if (GetInterstitialDelay() >= 0) InitializeInterstitialAds();
  InitializeRewardedAds();
}

// ---- interstitials ----

void AdsManager::InitializeInterstitialAds() {
  const std::string key = GetInterstitialKey();
  if (key.empty()) return;
  Engine::AdMediationSdk* ads = sdk();
  _isEnableInterstitial = true;
  _delayInterstitial = GetInterstitialDelay();
  Engine::FullscreenAdEvents& e = ads->interstitialEvents();
  subscriptions_.push_back(e.onLoadFailed.Subscribe(
      [this](const std::string&, const Engine::AdError&) { RetryLoad(AdFormat::Interstitial); }));
  subscriptions_.push_back(
      e.onDisplayFailed.Subscribe([this](const std::string&, const Engine::AdError&,
                                         const AdInfo&) { OnInterstitialDisplayFailed(); }));
  // The visible flag, the clock stop and the counter wait for the displayed event, not the
  // request, since a requested ad may still fail to open. The counter also ends the first-launch
  // delay, which applies only while it is 0.
  subscriptions_.push_back(e.onDisplayed.Subscribe([this](const std::string&, const AdInfo&) {
    _interstitialVisible = true;
    TimeScaleOff();
    report().Shown(AdFormat::Interstitial);
    KPDataManager::IncrementInterstitialsNb();
  }));
  subscriptions_.push_back(
      e.onHidden.Subscribe([this](const std::string&, const AdInfo&) { OnInterstitialHidden(); }));
  subscriptions_.push_back(e.onClicked.Subscribe(
      [this](const std::string&, const AdInfo&) { report().Clicked(AdFormat::Interstitial); }));
  subscriptions_.push_back(
      e.onRevenuePaid.Subscribe([this](const std::string& id, const AdInfo& info) {
        OnRevenuePaid(AdFormat::Interstitial, id, info);
      }));
  // Loaded after the handlers are in place, so a failure of this first load already reaches
  // RetryLoad.
  LoadInterstitial();
}

// Pending flag, clock, music and cover are settled before the callback runs, so the callback meets
// a running game and may make a new offer. The action is moved out of its member first; a new
// offer made inside it can store its own without being overwritten. The countdown restarts last.
void AdsManager::OnInterstitialHidden() {
  _interstitialVisible = false;
  interstitialPending_ = false;
  TimeScaleOn();
  LoadInterstitial();
  ResumeMusic();
  SetCover(false);
  if (auto action = std::exchange(_aInterstitial, nullptr))
    RunCallback("Error during interstitial end callback: ", action);
  _delayInterstitial = GetInterstitialDelay();
}

// The player is never stranded behind an ad that could not open: the kept action runs (the Play
// button's action starts the level) and the music comes back. The countdown is left as it was.
void AdsManager::OnInterstitialDisplayFailed() {
  interstitialPending_ = false;
  // The clock is restored only if the displayed event had come first; a failure before it never
  // stopped the clock.
  if (std::exchange(_interstitialVisible, false)) TimeScaleOn();
  LoadInterstitial();
  ResumeMusic();
  SetCover(false);
  if (auto action = std::exchange(_aInterstitial, nullptr))
    RunCallback("Error during interstitial end callback: ", action);
}

// The first gate stays closed until ShowInterstitial has turned down one offer, and ignoreDelay
// does not bypass it: the first offer of a run is refused even with ignoreDelay true. The flag
// skips the countdown only, never the SDK's own readiness.
bool AdsManager::IsInterstitialAdReady(bool ignoreDelay) const {
  if (!_canDisplayInterstitial || !_isEnableInterstitial) return false;
  if (_delayInterstitial > 0 && !ignoreDelay) return false;
  Engine::AdMediationSdk* ads = sdk();
  return ads && ads->IsInterstitialReady(GetInterstitialKey());
}

bool AdsManager::ShowInterstitial(std::function<void()> action, float delay, bool ignoreDelay) {
  // An ad already on its way keeps its own callback; this offer goes on as if none were loaded.
  if (interstitialPending_ || rewardedPending_ || !IsInterstitialAdReady(ignoreDelay)) {
    // Set on any refusal, whatever its cause, which is what opens the gate in
    // IsInterstitialAdReady for later offers.
    _canDisplayInterstitial = true;
    if (action) RunCallback("Error during interstitial end callback: ", action);
    return false;
  }
  // A delay of -1 shows no cover and opens at once, 0 raises the cover and opens at once, 2 raises
  // the cover and opens after two seconds.
  SetCover(delay >= 0);
  PauseMusic();
  _aInterstitial = std::move(action);
  // Raised before the wait, not at display, so a second offer during the delay is refused and
  // cannot replace the stored action.
  interstitialPending_ = true;
  if (delay > 0) {
    // The pointer and the delay are passed as parameters because a coroutine copies those into its
    // frame. Captures would live in the temporary lambda, which is gone by the time the wait ends.
    StartRoutine([](AdsManager* self, float wait) -> Engine::Routine {
      co_await Engine::WaitForSeconds{wait};
      if (Engine::AdMediationSdk* ads = self->sdk())
        ads->ShowInterstitial(self->GetInterstitialKey());
    }(this, delay));
  } else {
    // The pointer needs no test here: IsInterstitialAdReady returned true only because an SDK is
    // present.
    sdk()->ShowInterstitial(GetInterstitialKey());
  }
  return true;
}

void AdsManager::LoadInterstitial() {
  if (Engine::AdMediationSdk* ads = sdk()) ads->LoadInterstitial(GetInterstitialKey());
}

// ---- rewarded ----

void AdsManager::InitializeRewardedAds() {
  const std::string key = GetRewardedKey();
  if (key.empty()) return;
  Engine::AdMediationSdk* ads = sdk();
  _isEnableRewarded = true;
  Engine::RewardedAdEvents& e = ads->rewardedEvents();
  // The reward event only sets a flag; the caller hears of it from OnRewardedHidden, once the ad
  // has closed.
  subscriptions_.push_back(e.onReceivedReward.Subscribe(
      [this](const std::string&, const Engine::AdReward&, const AdInfo&) {
        // Only the ad this service is showing earns its caller's reward.
        if (rewardedPending_) _finishRewarded = true;
      }));
  subscriptions_.push_back(e.onLoadFailed.Subscribe(
      [this](const std::string&, const Engine::AdError&) { RetryLoad(AdFormat::Rewarded); }));
  subscriptions_.push_back(
      e.onDisplayFailed.Subscribe([this](const std::string&, const Engine::AdError&,
                                         const AdInfo&) { OnRewardedDisplayFailed(); }));
  subscriptions_.push_back(e.onDisplayed.Subscribe([this](const std::string&, const AdInfo&) {
    _rewardedVisible = true;
    TimeScaleOff();
    report().Shown(AdFormat::Rewarded);
    KPDataManager::IncrementRewardedsNb();
  }));
  subscriptions_.push_back(
      e.onHidden.Subscribe([this](const std::string&, const AdInfo&) { OnRewardedHidden(); }));
  subscriptions_.push_back(e.onClicked.Subscribe(
      [this](const std::string&, const AdInfo&) { report().Clicked(AdFormat::Rewarded); }));
  subscriptions_.push_back(
      e.onRevenuePaid.Subscribe([this](const std::string& id, const AdInfo& info) {
        OnRevenuePaid(AdFormat::Rewarded, id, info);
      }));
  LoadRewardedAd();
}

// Reads and clears the earned flag in one step, so a reward cannot leak into the next ad. Like its
// interstitial counterpart, it lowers the pending flag and moves the callback out before running
// it, which lets the callback ask for another ad.
void AdsManager::OnRewardedHidden() {
  _rewardedVisible = false;
  rewardedPending_ = false;
  TimeScaleOn();
  LoadRewardedAd();
  ResumeMusic();
  const bool earned = std::exchange(_finishRewarded, false);
  if (auto action = std::exchange(_aRewarded, nullptr))
    RunCallback("Error during rewarded end callback: ", [&] { action(earned); });
  else
    DebugLogError("Error during rewarded end callback: no callback was given");
  // Runs after the callback, and only for an ad that closed; a display failure leaves the
  // interstitial countdown alone.
  ApplyRewardedResetRule();
}

// Clears the earned flag as well, so an ad that failed to display reports false even if a reward
// event had arrived.
void AdsManager::OnRewardedDisplayFailed() {
  rewardedPending_ = false;
  _finishRewarded = false;
  if (std::exchange(_rewardedVisible, false)) TimeScaleOn();
  LoadRewardedAd();
  ResumeMusic();
  if (auto action = std::exchange(_aRewarded, nullptr))
    RunCallback("Error during rewarded end callback: ", [&] { action(false); });
}

// The override wins over the configuration in both directions: a configured reset is off only with
// False, an unconfigured one is on only with True, and NoOverride follows the configuration. While
// the first-launch delay applies, a rewarded ad does not restart it.
void AdsManager::ApplyRewardedResetRule() {
  KPConfig* config = Config();
  const bool configured = config && config->rewardedResetDelay;
  const bool reset = configured ? rewardedResetDelayOverride != BooleanOverride::False
                                : rewardedResetDelayOverride == BooleanOverride::True;
  if (reset && !ShouldUseFirstInterDelay()) _delayInterstitial = GetInterstitialDelay();
}

bool AdsManager::IsRewardedAdReady() const {
  if (!_isEnableRewarded) return false;
  Engine::AdMediationSdk* ads = sdk();
  return ads && ads->IsRewardedAdReady(GetRewardedKey());
}

bool AdsManager::ShowRewarded(std::function<void(bool)> action) {
  // Nothing shown: the caller hears false at once, and the callback of an ad still on screen
  // is kept for that ad.
  if (interstitialPending_ || rewardedPending_ || !IsRewardedAdReady()) {
    if (action) RunCallback("Error during rewarded end callback: ", [&] { action(false); });
    return false;
  }
  _aRewarded = std::move(action);
  PauseMusic();
  // Flag cleared and pending raised before the SDK is called: the reward handler ignores a reward
  // unless pending is set, and a leftover flag would pay out for an ad left early.
  _finishRewarded = false;
  rewardedPending_ = true;
  sdk()->ShowRewardedAd(GetRewardedKey());
  return true;
}

void AdsManager::LoadRewardedAd() {
  if (Engine::AdMediationSdk* ads = sdk()) ads->LoadRewardedAd(GetRewardedKey());
}

// Waits a fixed time and loads once. If that load fails too, the load-failed handler calls this
// again, so attempts go on at the same interval without a limit or a growing pause.
void AdsManager::RetryLoad(AdFormat format) {
  StartRoutine([](AdsManager* self, AdFormat f) -> Engine::Routine {
    co_await Engine::WaitForSeconds{kLoadRetrySeconds};
    if (f == AdFormat::Interstitial)
      self->LoadInterstitial();
    else
      self->LoadRewardedAd();
  }(this, format));
}

// ---- pacing ----

float AdsManager::GetInterstitialDelay() const {
  KPConfig* config = Config();
  // An override of 0 or more wins over the configuration, and a negative one means unset. With an
  // interval of 20 and an override of 5 the result is 5; with -1 it is 20. The first-launch delay
  // has its own override and ignores the regular one.
  if (ShouldUseFirstInterDelay()) {
    if (customFirstInterDelayOverride >= 0) return customFirstInterDelayOverride;
    return config ? config->firstInterstitialDelay : 300.0f;
  }
  if (delayInterstitialOverride >= 0) return delayInterstitialOverride;
  return config ? config->InterstitialInterval : 20.0f;
}

// True only in the first launch, before an interstitial has been displayed, with the custom delay
// enabled by configuration or override, and with a delay to use: a configured value above 0 or an
// override of 0 or more.
bool AdsManager::ShouldUseFirstInterDelay() const {
  KPManager* hub = kpManager();
  KPConfig* config = Config();
  if (!hub || !config || !hub->IsFirstTimeAppLaunched()) return false;
  if (KPDataManager::GetInterstitialsNb() != 0) return false;
  if (!config->useCustomFirstInterDelay &&
      useCustomFirstInterDelayOverride != BooleanOverride::True)
    return false;
  return config->firstInterstitialDelay > 0 || customFirstInterDelayOverride >= 0;
}

// The last step may land slightly below zero, for example 0.01 - 0.016 = -0.006; readers test for
// greater than 0, so that counts as run out.
void AdsManager::OnUpdate() {
  // Real time: the countdown runs on while a full-screen ad holds the game clock at 0.
  if (_delayInterstitial > 0) _delayInterstitial -= world().time().unscaledDeltaTime;
}

// ---- game clock and music ----

// Only the first displayed event saves the clock, and never a stopped one: the value restored is
// the one the game ran at before any ad appeared.
void AdsManager::TimeScaleOff() {
  KPConfig* config = Config();
  if (!config || !config->PauseGameDuringAd()) return;
  Engine::TimeState& time = world().time();
  if (!timeScaleSaved_) {
    if (time.timeScale > 0) _onDisplayTimeScale = time.timeScale;
    timeScaleSaved_ = true;
  }
  time.timeScale = 0;
}

// Does nothing unless TimeScaleOff saved a value, so an unmatched call cannot overwrite the game's
// current speed. Clearing the flag lets the next ad save afresh.
void AdsManager::TimeScaleOn() {
  KPConfig* config = Config();
  if (!config || !config->PauseGameDuringAd() || !timeScaleSaved_) return;
  world().time().timeScale = _onDisplayTimeScale;
  timeScaleSaved_ = false;
}

void AdsManager::PauseMusic() {
  KPManager* hub = kpManager();
  if (SoundManager* sound = hub ? hub->soundManager() : nullptr) sound->PauseMusic();
}

void AdsManager::ResumeMusic() {
  KPManager* hub = kpManager();
  if (SoundManager* sound = hub ? hub->soundManager() : nullptr) sound->UnPauseMusic();
}

void AdsManager::SetCover(bool shown) {
  if (Engine::Image* i = iInterstitial.Get()) i->gameObject().SetActive(shown);
}

// ---- banner ----

void AdsManager::InitializeBannerAds() {
  SetBannerTransparency();
  KPConfig* config = Config();
  if (Engine::Image* i = iBanner.Get()) {
    const float v = config && config->TransparentBannerBackground() ? 0.0f : 1.0f;
    i->color({v, v, v, v});
  }
  const std::string key = GetBannerKey();
  if (key.empty()) return;
  Engine::AdMediationSdk* ads = sdk();
  _isEnableBanner = true;
  ads->CreateBanner(key, Engine::BannerPosition::BottomCenter, false);
  ads->SetBannerPlacement(key, std::string(kBannerPlacement));
  Engine::BannerAdEvents& e = ads->bannerEvents();
  subscriptions_.push_back(e.onClicked.Subscribe(
      [this](const std::string&, const AdInfo&) { report().Clicked(AdFormat::Banner); }));
  // Banners have no displayed handler here, so each completed load is what gets reported as shown.
  subscriptions_.push_back(e.onLoaded.Subscribe(
      [this](const std::string&, const AdInfo&) { report().Shown(AdFormat::Banner); }));
  subscriptions_.push_back(
      e.onRevenuePaid.Subscribe([this](const std::string& id, const AdInfo& info) {
        OnRevenuePaid(AdFormat::Banner, id, info);
      }));
  // Must follow _isEnableBanner = true, since HideBanner refuses to act while the format is
  // disabled.
  HideBanner(false);
}

// Moves the SDK's banner, the strip behind it and bannerShown_ together, so they agree. Before the
// banner is set up, or without a banner key, it only logs a warning.
void AdsManager::HideBanner(bool hide) {
  if (!_isEnableBanner) {
    KPConfig::LogWarning(kNotInit);
    return;
  }
  if (Engine::AdMediationSdk* ads = sdk()) {
    if (hide)
      ads->HideBanner(GetBannerKey());
    else
      ads->ShowBanner(GetBannerKey());
  }
  bannerShown_ = !hide;
  if (Engine::Image* i = iBanner.Get()) i->gameObject().SetActive(!hide);
}

void AdsManager::bannerTransparencyOverride(BooleanOverride value) {
  _bannerTransparencyOverride = value;
  SetBannerTransparency();
}

// An explicit override decides, otherwise the configuration does: False gives an opaque strip and
// True a clear one in either case. The same value fills all four channels, so 1 is opaque white
// and 0 fully transparent.
void AdsManager::SetBannerTransparency() {
  Engine::Image* image = iBanner.Get();
  if (!image) return;
  KPConfig* config = Config();
  float v;
  if (config && config->TransparentBannerBackground())
    v = _bannerTransparencyOverride == BooleanOverride::False ? 1.0f : 0.0f;
  else
    v = _bannerTransparencyOverride == BooleanOverride::True ? 0.0f : 1.0f;
  image->color({v, v, v, v});
}

// ---- revenue ----

void AdsManager::OnRevenuePaid(AdFormat format, const std::string& adUnitId, const AdInfo& adInfo) {
  // Checked before both destinations, so a refused amount reaches neither the session report nor
  // the carry-over table.
  if (!IsValidRevenue(adInfo.revenue)) {
    DebugLogError("Refused the revenue " + Number(adInfo.revenue) + " of an " +
                  Engine::AdFormatLabel(format) + " impression from " + adInfo.networkName +
                  ": not a finite amount of 0 or more");
    return;
  }
  report().Paid(format, OnAdRevenuePaidEvent(adUnitId, adInfo));
  OnAdRevenuePaidEventAnalytics(adUnitId, adInfo);
}

// Only builds the record and changes no state. The country code is empty until the SDK has
// reported its configuration, and the event's own ad unit id fills in when the ad info carries
// none. Revenue narrows to float here, while the analytics path keeps the double.
AdImpression AdsManager::OnAdRevenuePaidEvent(const std::string& adUnitId,
                                              const AdInfo& adInfo) const {
  AdImpression data;
  data.revenue = static_cast<float>(adInfo.revenue);
  data.country_code = _sdkConfiguration ? _sdkConfiguration->countryCode : "";
  data.network_name = adInfo.networkName;
  data.ad_unit_id = adInfo.adUnitIdentifier.empty() ? adUnitId : adInfo.adUnitIdentifier;
  data.network_placement = adInfo.networkPlacement;
  data.placement = adInfo.placement;
  data.creative_id = adInfo.creativeIdentifier;
  return data;
}

void AdsManager::OnAdRevenuePaidEventAnalytics(const std::string& adUnitId, const AdInfo& adInfo) {
  // Checked again because this method is public and can be called without passing through
  // OnRevenuePaid.
  if (!IsValidRevenue(adInfo.revenue)) {
    DebugLogError("Refused the revenue " + Number(adInfo.revenue) + " from " + adInfo.networkName +
                  ": not a finite amount of 0 or more");
    return;
  }
  // Amounts accumulate separately per format, network and country, so small sums from different
  // sources are never merged into one event.
  const std::string key = adInfo.adFormat + adInfo.networkName +
                          (_sdkConfiguration ? _sdkConfiguration->countryCode : "");
  double value = adInfo.revenue;
  if (auto it = _tooSmallRevenuesKS.find(key); it != _tooSmallRevenuesKS.end()) {
    value += it->second;
    // Example for one key: 0.00004 is stored; another 0.00004 makes 0.00008, still below 0.0001,
    // and is stored; then 0.00005 makes 0.00013, so the entry is erased and a single event carries
    // 0.00013.
    if (value < kRevenueThreshold) {
      it->second = value;
      KPDataManager::SetKestrelRevenue(_tooSmallRevenuesKS);
      return;
    }
    // Erased before logging, so the next small impression of this key starts from nothing and the
    // sum is not sent twice.
    _tooSmallRevenuesKS.erase(it);
  } else if (value < kRevenueThreshold) {
    _tooSmallRevenuesKS[key] = value;
    KPDataManager::SetKestrelRevenue(_tooSmallRevenuesKS);
    return;
  }
  if (Engine::AnalyticsSdk* analytics = KPManager::sdks().analytics) {
    Engine::AdMediationSdk* ads = sdk();
    analytics->LogEvent("ad_impression",
                        {{"ad_platform", ads ? ads->platformName() : std::string("unknown")},
                         {"ad_source", adInfo.networkName},
                         {"ad_unit_name", adUnitId},
                         {"ad_format", adInfo.adFormat},
                         {"value", value},
                         {"currency", "USD"}});
  }
  // Saves the table without the erased entry; otherwise the next run would load the old amount and
  // count it again.
  KPDataManager::SetKestrelRevenue(_tooSmallRevenuesKS);
}

// ---- consent ----

void AdsManager::DisplayGDPR() {
  auto openPolicy = [](Engine::World& w) { Engine::Device::Of(w).OpenUrl(DATA_PRIVACY_URL); };
  Engine::AdMediationSdk* ads = sdk();
  // The consent form is used only when the SDK has reported GDPR geography. Elsewhere, and before
  // the SDK is ready, the privacy page opens instead.
  if (!ads || !_sdkConfiguration ||
      _sdkConfiguration->consentFlowUserGeography != Engine::ConsentFlowUserGeography::Gdpr) {
    openPolicy(world());
    return;
  }
  // The form may be answered after this component is gone, so the callback holds a Ref and tests
  // it instead of capturing this. The privacy page is its fallback and opens only when the form
  // reports an error.
  Engine::Ref<AdsManager> self(this);
  ads->ShowCmpForExistingUser([self, openPolicy](const std::optional<Engine::AdError>& error) {
    AdsManager* live = self.Get();
    if (error && live) openPolicy(live->world());
  });
}

// ---- configuration ----

std::string AdsManager::GetInterstitialKey() const {
  // An empty key, from a missing hub or an unset ad unit, is how a format is marked as unused; the
  // set-up methods return early on it.
  KPConfig* config = Config();
  return config ? config->AndroidInterstitial : std::string();
}
std::string AdsManager::GetRewardedKey() const {
  KPConfig* config = Config();
  return config ? config->AndroidRewarded : std::string();
}
std::string AdsManager::GetBannerKey() const {
  KPConfig* config = Config();
  return config ? config->AndroidBanner : std::string();
}

}  // namespace Tarvio::Thornbell
