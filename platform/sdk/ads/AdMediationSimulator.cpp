/*
 * Simulates an ad service on real time, with delays and outcomes drawn from one seeded random
 * source. Requests change the unit tables or the single showing_ slot and post their events to
 * queue_, which Update advances after it has stepped the showing ad and the banners. A loaded
 * full-screen unit goes from Idle through Loading, Ready and Showing back to Idle. RefreshOverlay
 * condenses this state into overlay_, which drawing and click routing read instead of the tables.
 * InitializeSdk has to complete first: until then loads, full-screen shows and the consent flow
 * end in an error.
 */
#include "platform/sdk/ads/AdMediationSimulator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/core/Log.h"

namespace Tarvio::Engine {

namespace {

// A probability of 0 or less, or of 1 or more, is settled without a draw. Moving a rate to or from
// such a value therefore shifts the later draws of a run with the same seed.
bool Chance(Random& random, float probability) {
  if (probability <= 0) return false;
  if (probability >= 1) return true;
  return random.value() < probability;
}

// The match is exact and case-sensitive: "FR" gives Gdpr, while "fr" and "US" give Other. An empty
// code gives Unknown, which the consent flow refuses just like Other.
ConsentFlowUserGeography GeographyOf(const std::string& countryCode) {
  // The European Economic Area, the United Kingdom and Switzerland.
  static constexpr std::array<std::string_view, 32> kGdpr{
      "AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "DE",
      "GR", "HU", "IE", "IT", "LV", "LT", "LU", "MT", "NL", "PL", "PT",
      "RO", "SK", "SI", "ES", "SE", "IS", "LI", "NO", "GB", "CH"};
  if (countryCode.empty()) return ConsentFlowUserGeography::Unknown;
  return std::find(kGdpr.begin(), kGdpr.end(), countryCode) != kGdpr.end()
             ? ConsentFlowUserGeography::Gdpr
             : ConsentFlowUserGeography::Other;
}

AdInfo BareInfo(AdFormat format, const std::string& adUnitId) {
  AdInfo info;
  info.adUnitIdentifier = adUnitId;
  info.adFormat = AdFormatLabel(format);
  return info;
}

}  // namespace

// The parameter is moved from first, so the seed is read from config_. This relies on config_
// being declared before random_, because members are initialised in declaration order.
AdMediationSimulator::AdMediationSimulator(AdSimulatorConfig config)
    : config_(std::move(config)), random_(config_.seed) {
  sdkConfiguration_.countryCode = config_.countryCode;
  // A geography set in the config wins over the derived one, so a "US" run can still go through
  // the Gdpr consent flow.
  sdkConfiguration_.consentFlowUserGeography =
      config_.geography.value_or(GeographyOf(config_.countryCode));
}

void AdMediationSimulator::SetExtraParameter(const std::string& key, const std::string& value) {
  extraParameters_[key] = value;
}

// A key that was never set and one set to an empty value look the same to the caller.
std::string AdMediationSimulator::extraParameter(const std::string& key) const {
  auto it = extraParameters_.find(key);
  return it == extraParameters_.end() ? std::string() : it->second;
}

void AdMediationSimulator::InitializeSdk() {
  // Tests initStarted_ rather than initialized_, which stays false during the delay: a second call
  // in that time would post the initialised event twice.
  if (initStarted_) return;
  initStarted_ = true;
  Trace("initialising");
  queue_.Post(
      [this] {
        // Set before the event is raised, so a handler that loads ads at once is not turned away
        // as not initialised.
        initialized_ = true;
        Trace("initialised, country " + sdkConfiguration_.countryCode);
        onSdkInitialized_.Invoke(sdkConfiguration_);
      },
      config_.initDelaySeconds);
}

// ---- full-screen formats ----

const AdSimulatorConfig::Fullscreen& AdMediationSimulator::TimingOf(AdFormat format) const {
  // Everything but Rewarded gets the interstitial timing, so a caller must rule out Banner first,
  // as DrawLoad does.
  return format == AdFormat::Rewarded ? config_.rewarded : config_.interstitial;
}

// The rewarded events come back as their base type, which has no onReceivedReward; StepShowing
// raises that one on rewardedEvents_ directly.
FullscreenAdEvents& AdMediationSimulator::EventsOf(AdFormat format) {
  if (format == AdFormat::Rewarded) return rewardedEvents_;
  return interstitialEvents_;
}

std::map<std::string, AdMediationSimulator::FullscreenUnit>& AdMediationSimulator::UnitsOf(
    AdFormat format) {
  return format == AdFormat::Rewarded ? rewardeds_ : interstitials_;
}

void AdMediationSimulator::LoadInterstitial(const std::string& adUnitId) {
  Load(AdFormat::Interstitial, adUnitId);
}
void AdMediationSimulator::LoadRewardedAd(const std::string& adUnitId) {
  Load(AdFormat::Rewarded, adUnitId);
}
void AdMediationSimulator::ShowInterstitial(const std::string& adUnitId) {
  Show(AdFormat::Interstitial, adUnitId);
}
void AdMediationSimulator::ShowRewardedAd(const std::string& adUnitId) {
  Show(AdFormat::Rewarded, adUnitId);
}

bool AdMediationSimulator::IsInterstitialReady(const std::string& adUnitId) const {
  auto it = interstitials_.find(adUnitId);
  return it != interstitials_.end() && it->second.state == UnitState::Ready;
}

bool AdMediationSimulator::IsRewardedAdReady(const std::string& adUnitId) const {
  auto it = rewardeds_.find(adUnitId);
  return it != rewardeds_.end() && it->second.state == UnitState::Ready;
}

// Takes an Idle unit to Loading at once, and to Ready or back to Idle when the posted callback
// runs. The delay is drawn here but the outcome only in the callback, so the results for a seed
// also depend on the order in which overlapping loads finish.
void AdMediationSimulator::Load(AdFormat format, const std::string& adUnitId) {
  // No unit is created on this path and nothing stays pending, so the caller has to load again
  // once the SDK is initialised.
  if (!initialized_) {
    queue_.Post([this, format, adUnitId] {
      EventsOf(format).onLoadFailed.Invoke(
          adUnitId, AdError{AdErrorCode::kNotInitialized, "SDK not initialised"});
    });
    return;
  }
  FullscreenUnit& unit = UnitsOf(format)[adUnitId];
  // Like the real service, a unit that is loading, loaded or on screen ignores a new load.
  if (unit.state != UnitState::Idle) {
    Trace(std::string("load ignored, ") + AdFormatLabel(format) + " " + adUnitId + " is busy");
    return;
  }
  unit.state = UnitState::Loading;
  float delay = random_.Range(config_.loadDelayMinSeconds, config_.loadDelayMaxSeconds);
  queue_.Post(
      [this, format, adUnitId] {
        FullscreenUnit& u = UnitsOf(format)[adUnitId];
        AdError error;
        std::optional<AdInfo> ad = DrawLoad(format, adUnitId, error);
        if (ad) {
          // The state changes before the event is raised, so an onLoaded handler can show the ad
          // right away.
          u.state = UnitState::Ready;
          u.ad = *ad;
          Trace(std::string("loaded ") + AdFormatLabel(format) + " " + adUnitId + " from " +
                ad->networkName);
          EventsOf(format).onLoaded.Invoke(adUnitId, *ad);
        } else {
          // Idle again before the event, so a handler can retry from inside onLoadFailed; in state
          // Loading the retry would be ignored.
          u.state = UnitState::Idle;
          Trace(std::string("load failed ") + AdFormatLabel(format) + " " + adUnitId + ": " +
                error.message);
          EventsOf(format).onLoadFailed.Invoke(adUnitId, error);
        }
      },
      delay);
}

// Failure is drawn first and fill second. With the default rates of 0.05 and 0.9 a load succeeds
// with a chance of 0.95 * 0.9 = 0.855. `error` is written only when no ad is returned.
std::optional<AdInfo> AdMediationSimulator::DrawLoad(AdFormat format, const std::string& adUnitId,
                                                     AdError& error) {
  if (Chance(random_, config_.failureRate)) {
    error = {AdErrorCode::kNetwork, "Network error"};
    return std::nullopt;
  }
  if (!Chance(random_, config_.fillRate)) {
    error = {AdErrorCode::kNoFill, "No fill"};
    return std::nullopt;
  }
  AdInfo info = BareInfo(format, adUnitId);
  const size_t n = config_.networks.size();
  // The number serves as an index into the networks and, plus one, as the end of the placement: an
  // interstitial from the first network gets "sim-inter-1".
  int network = random_.Range(0, static_cast<int>(n));
  info.networkName = n == 0 ? std::string("Simulated Network") : config_.networks[network];
  std::string label = info.adFormat;
  // The lambda takes unsigned char because tolower is undefined for negative values other than
  // EOF, which a plain char may hold.
  std::transform(label.begin(), label.end(), label.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  info.networkPlacement = "sim-" + label + "-" + std::to_string(network + 1);
  // The longest text is 3 + 8 + 1 + 10 = 22 characters, which fits with its terminator.
  char creative[24];
  std::snprintf(creative, sizeof creative, "cr-%08x-%u", random_.NextU32(), ++creativeCounter_);
  info.creativeIdentifier = creative;
  double lo = config_.bannerRevenueMin, hi = config_.bannerRevenueMax;
  if (format != AdFormat::Banner) {
    lo = TimingOf(format).revenueMin;
    hi = TimingOf(format).revenueMax;
  }
  // Linear between the bounds: a draw of 0.5 between 0.002 and 0.02 gives 0.011.
  info.revenue = lo + (hi - lo) * static_cast<double>(random_.value());
  return info;
}

// Success only fills showing_ and raises nothing; StepShowing posts onDisplayed on the next
// Update. The first check that applies names the error, so while an ad is up even a unit that was
// never loaded reports kFullscreenAlreadyShowing. A refused show leaves the unit as it was, so a
// Ready ad can be shown later.
void AdMediationSimulator::Show(AdFormat format, const std::string& adUnitId) {
  AdError error;
  auto it = UnitsOf(format).find(adUnitId);
  if (!initialized_) {
    error = {AdErrorCode::kNotInitialized, "SDK not initialised"};
  } else if (showing_) {
    error = {AdErrorCode::kFullscreenAlreadyShowing, "Another full-screen ad is showing"};
  } else if (it == UnitsOf(format).end() || it->second.state != UnitState::Ready) {
    error = {AdErrorCode::kAdNotReady, "Ad not ready"};
  } else {
    it->second.state = UnitState::Showing;
    showing_ = Showing{format, adUnitId, it->second.ad};
    Trace(std::string("showing ") + AdFormatLabel(format) + " " + adUnitId);
    return;
  }
  Trace(std::string("display failed ") + AdFormatLabel(format) + " " + adUnitId + ": " +
        error.message);
  queue_.Post([this, format, adUnitId, error] {
    EventsOf(format).onDisplayFailed.Invoke(adUnitId, error, BareInfo(format, adUnitId));
  });
}

// Moves the one full-screen ad on by a frame. The first step after Show returns before dt is
// added, so a long frame there takes nothing off the countdown.
void AdMediationSimulator::StepShowing(float dt) {
  if (!showing_) return;
  Showing& s = *showing_;
  const AdSimulatorConfig::Fullscreen& timing = TimingOf(s.format);
  FullscreenAdEvents& events = EventsOf(s.format);
  if (!s.displayed) {
    // The countdown starts with the displayed event; the impression is paid at display.
    s.displayed = true;
    // The unit and the ad are copied because showing_ may be reset before the callback runs;
    // `events` refers to a member of this object and does not depend on showing_.
    queue_.Post([&events, unit = s.adUnitId, ad = s.ad] {
      events.onDisplayed.Invoke(unit, ad);
      events.onRevenuePaid.Invoke(unit, ad);
    });
    return;
  }
  // A close asked for before this frame's time counts as early: no reward for it.
  bool close = s.closeRequested;
  // A requested close skips the whole block, so with a 15 s countdown an ad closed at 14.99 s
  // earns nothing, even if this frame's dt would have carried it past 15.
  if (!close) {
    s.elapsed += dt;
    // The rewarded flag limits the payout to one per showing, since elapsed stays past the length
    // while a windowed ad waits for its close button.
    if (s.format == AdFormat::Rewarded && !s.rewarded && s.elapsed >= timing.lengthSeconds) {
      s.rewarded = true;
      Trace("reward earned on " + s.adUnitId);
      queue_.Post([this, unit = s.adUnitId, ad = s.ad] {
        rewardedEvents_.onReceivedReward.Invoke(unit, config_.reward, ad);
      });
    }
    // With the default rewarded timing, length and auto-close are both 15 s, so one frame posts
    // the reward and then the hide, in that order. A negative autoCloseSeconds turns this off and
    // leaves ClickClose as the way out.
    close =
        config_.headless && timing.autoCloseSeconds >= 0 && s.elapsed >= timing.autoCloseSeconds;
  }
  if (!close) return;
  Trace(std::string("hidden ") + AdFormatLabel(s.format) + " " + s.adUnitId);
  // Idle before onHidden is delivered, so its handler can load the next ad for this unit.
  UnitsOf(s.format)[s.adUnitId].state = UnitState::Idle;
  queue_.Post([&events, unit = s.adUnitId, ad = s.ad] { events.onHidden.Invoke(unit, ad); });
  // `s` refers into showing_, so the reset has to come after the last use of its fields.
  showing_.reset();
}

// Only records the request; the next StepShowing does the hiding. The overlay drops the ad at
// once, but showing_ stays set until then, so a show in between still fails with
// kFullscreenAlreadyShowing.
bool AdMediationSimulator::ClickClose() {
  if (!showing_ || !showing_->displayed) return false;
  // With the defaults an interstitial refuses to close until 2 s have elapsed, while a rewarded ad
  // can be closed as soon as it is displayed.
  if (showing_->elapsed < TimingOf(showing_->format).closeAllowedAfterSeconds) return false;
  showing_->closeRequested = true;
  RefreshOverlay();
  return true;
}

// A click neither closes the ad nor stops its countdown, and repeated clicks each post their own
// onClicked.
bool AdMediationSimulator::ClickAd() {
  if (!showing_ || !showing_->displayed) return false;
  queue_.Post([&events = EventsOf(showing_->format), unit = showing_->adUnitId, ad = showing_->ad] {
    events.onClicked.Invoke(unit, ad);
  });
  return true;
}

// ---- banner ----

void AdMediationSimulator::CreateBanner(const std::string& adUnitId, BannerPosition position,
                                        bool adaptive) {
  // The banner is not stored here, so StepBanners does not retry it and ShowBanner does not find
  // it; it has to be created again after initialisation.
  if (!initialized_) {
    queue_.Post([this, adUnitId] {
      bannerEvents_.onLoadFailed.Invoke(
          adUnitId, AdError{AdErrorCode::kNotInitialized, "SDK not initialised"});
    });
    return;
  }
  // An existing banner is kept: creating it again changes its position but leaves its ad,
  // visibility and pending load alone. `adaptive` affects only the trace text.
  auto [it, created] = banners_.try_emplace(adUnitId);
  it->second.position = position;
  Trace("banner " + adUnitId + (adaptive ? " (adaptive)" : " (fixed size)"));
  if (created) LoadBanner(adUnitId);
  RefreshOverlay();
}

void AdMediationSimulator::SetBannerPlacement(const std::string& adUnitId,
                                              const std::string& placement) {
  auto it = banners_.find(adUnitId);
  if (it == banners_.end()) return;
  // Kept on the unit for ads loaded later, and also written to the current ad, so that its next
  // click or payment carries the new placement.
  it->second.placement = placement;
  if (it->second.ad) it->second.ad->placement = placement;
}

void AdMediationSimulator::ShowBanner(const std::string& adUnitId) {
  auto it = banners_.find(adUnitId);
  if (it == banners_.end()) {
    Trace("show of unknown banner " + adUnitId);
    return;
  }
  it->second.visible = true;
  // An ad that loaded while the banner was hidden is paid when first shown. The flag keeps hiding
  // and showing again from paying for the same ad twice.
  if (it->second.ad && !it->second.impressionPaid) PayBannerImpression(adUnitId, it->second);
  RefreshOverlay();
}

void AdMediationSimulator::HideBanner(const std::string& adUnitId) {
  auto it = banners_.find(adUnitId);
  if (it == banners_.end()) return;
  it->second.visible = false;
  RefreshOverlay();
}

// Serves the first load, refreshes and retries alike. `loading` stays true until the callback
// runs, which keeps StepBanners from starting a second load meanwhile.
void AdMediationSimulator::LoadBanner(const std::string& adUnitId) {
  BannerUnit& unit = banners_[adUnitId];
  unit.loading = true;
  float delay = random_.Range(config_.loadDelayMinSeconds, config_.loadDelayMaxSeconds);
  queue_.Post(
      [this, adUnitId] {
        BannerUnit& u = banners_[adUnitId];
        u.loading = false;
        // Restarted before the outcome is known, so a failed load also waits the full interval.
        // Loads therefore finish at least the interval plus a load delay apart: 30.5 to 32.5 s
        // with the defaults, plus frame rounding.
        u.refreshLeft = config_.bannerRefreshSeconds;
        AdError error;
        std::optional<AdInfo> ad = DrawLoad(AdFormat::Banner, adUnitId, error);
        if (!ad) {
          // A failed refresh keeps the ad already on screen.
          bannerEvents_.onLoadFailed.Invoke(adUnitId, error);
          return;
        }
        ad->placement = u.placement;
        u.ad = *ad;
        // Each loaded ad is an impression of its own. For a visible banner the payment is only
        // posted below, while onLoaded is invoked directly, so onLoaded comes first.
        u.impressionPaid = false;
        if (u.visible) PayBannerImpression(adUnitId, u);
        bannerEvents_.onLoaded.Invoke(adUnitId, *ad);
      },
      delay);
}

void AdMediationSimulator::PayBannerImpression(const std::string& adUnitId, BannerUnit& unit) {
  unit.impressionPaid = true;
  queue_.Post(
      [this, adUnitId, ad = *unit.ad] { bannerEvents_.onRevenuePaid.Invoke(adUnitId, ad); });
}

void AdMediationSimulator::StepBanners(float dt) {
  for (auto& [id, unit] : banners_) {
    // The countdown of a loading banner is already used up, so without this check each frame would
    // start another load.
    if (unit.loading) continue;
    // Shown banners refresh; a banner without an ad keeps retrying even while hidden.
    if (!unit.visible && unit.ad) continue;
    // The countdown stands still while a loaded banner is hidden and goes on from the same value
    // once it is shown.
    unit.refreshLeft -= dt;
    // LoadBanner indexes banners_ during this loop; as `id` is already a key, nothing is inserted.
    if (unit.refreshLeft <= 0) LoadBanner(id);
  }
}

// Takes the first banner in identifier order that is visible and loaded, the same one
// RefreshOverlay puts on screen.
bool AdMediationSimulator::ClickBanner() {
  for (auto& [id, unit] : banners_) {
    if (!unit.visible || !unit.ad) continue;
    queue_.Post([this, id = id, ad = *unit.ad] { bannerEvents_.onClicked.Invoke(id, ad); });
    return true;
  }
  return false;
}

// ---- consent ----

void AdMediationSimulator::ShowCmpForExistingUser(ConsentFlowCompletion completion) {
  // A refusal also reaches the completion through the queue, so callers have one path to handle.
  // The default country "US" maps to Other and is refused; "FR" gets the flow.
  std::optional<AdError> early;
  if (!initialized_) {
    early = AdError{AdErrorCode::kNotInitialized, "SDK not initialised"};
  } else if (consentShowing_) {
    early = AdError{AdErrorCode::kConsentFlowFailed, "A consent flow is already showing"};
  } else if (sdkConfiguration_.consentFlowUserGeography != ConsentFlowUserGeography::Gdpr) {
    early = AdError{AdErrorCode::kConsentFlowFailed, "No consent flow for this region"};
  }
  if (early) {
    queue_.Post([completion = std::move(completion), error = *early] {
      if (completion) completion(error);
    });
    return;
  }
  consentShowing_ = true;
  RefreshOverlay();
  queue_.Post(
      [this, completion = std::move(completion)] {
        // Cleared before the completion runs, so the completion may start another flow without
        // being told that one is already showing.
        consentShowing_ = false;
        std::optional<AdError> result;
        if (config_.consentFlowFails)
          result = AdError{AdErrorCode::kConsentFlowFailed, "Consent flow failed"};
        if (completion) completion(result);
      },
      config_.consentFlowSeconds);
}

// ---- frame ----

void AdMediationSimulator::Update(float realDeltaSeconds) {
  // Negative and NaN frame times count as no time.
  float dt = realDeltaSeconds > 0 ? realDeltaSeconds : 0;
  // The steps come before the queue advances, and the overlay is rebuilt last so that it includes
  // what the callbacks changed.
  StepShowing(dt);
  StepBanners(dt);
  queue_.Advance(dt);
  RefreshOverlay();
}

bool AdMediationSimulator::PressOverlay(float x, float y) {
  const AdOverlayState& o = overlay_;
  // Worked out before the click is handled, because `o` refers to overlay_ and HandleClick may
  // refresh it: the click that closes the debugger clears its flag, yet the press still has to
  // count as taken.
  bool onAd = o.fullscreenShowing || o.consentFlowShowing || o.mediationDebuggerShowing ||
              (o.bannerVisible && o.banner.Contains(x, y));
  if (onAd) HandleClick(x, y);
  return onAd;
}

void AdMediationSimulator::DrawOverlay(OverlayCanvas& canvas) const {
  const AdOverlayState& o = overlay_;
  const float W = canvas.width, H = canvas.height;
  // Sizes are laid out for 720 x 1560 and scaled by the tighter side: 1080 x 1920 gives min(1.5,
  // 1.23) = 1.23.
  const float k = std::min(W / 720.0f, H / 1560.0f);
  // Overlay rectangles run down from the top, canvas ones up from the bottom. On a canvas 1000
  // high, y 0.03 with height 0.05 becomes a lower edge at 920 and an upper edge at 970.
  auto toScreen = [&](const NormalizedRect& n) {
    return Rect{n.x * W, (1.0f - n.y - n.height) * H, n.width * W, n.height * H};
  };
  const std::string rounded = "Sprites/RoundedRect";
  if (o.bannerVisible && !o.fullscreenShowing) {
    Rect b = toScreen(o.banner);
    canvas.Solid(b, {0.96f, 0.96f, 0.94f, 1});
    canvas.Solid({b.x, b.yMax() - 2 * k, b.width, 2 * k}, {0.75f, 0.75f, 0.72f, 1});
    Rect tag{b.x + 8 * k, b.y + (b.height - 30 * k) * 0.5f, 44 * k, 30 * k};
    canvas.Sprite(tag, rounded, {0.98f, 0.75f, 0.15f, 1}, k);
    canvas.Text("Ad", 20 * k, Color::Black(), tag, TextAnchor::MiddleCenter, true);
    // The 28 units are the 8 before the tag, the 12 after it and a margin of 8 at the right end.
    canvas.Text("Sponsored banner", 26 * k, {0.2f, 0.2f, 0.25f, 1},
                {tag.xMax() + 12 * k, b.y, b.width - tag.width - 28 * k, b.height},
                TextAnchor::MiddleLeft);
  }
  if (o.fullscreenShowing) {
    bool rewarded = o.format == AdFormat::Rewarded;
    canvas.Solid({0, 0, W, H}, {0.05f, 0.06f, 0.1f, 0.96f});
    Rect card{W * 0.1f, H * 0.38f, W * 0.8f, H * 0.26f};
    canvas.Sprite(card, rounded,
                  rewarded ? Color{0.2f, 0.45f, 0.85f, 1} : Color{0.85f, 0.35f, 0.25f, 1}, k);
    canvas.Text(rewarded ? "Rewarded ad" : "Advertisement", 52 * k, Color::White(),
                {card.x, card.y + card.height * 0.5f, card.width, card.height * 0.45f},
                TextAnchor::MiddleCenter, true);
    // Rounded up, so 0.2 s left still reads as 1 and 0 appears only when the countdown is over.
    int seconds = static_cast<int>(std::ceil(std::max(o.secondsLeft, 0.0f)));
    std::string line;
    if (rewarded)
      line = o.rewardEarned ? "Reward earned!" : "Reward in " + std::to_string(seconds) + " s";
    else
      line = seconds > 0 ? "Ends in " + std::to_string(seconds) + " s" : "Tap \xC3\x97 to close";
    canvas.Text(line, 34 * k, {1, 1, 1, 0.9f},
                {card.x, card.y + card.height * 0.08f, card.width, card.height * 0.4f},
                TextAnchor::MiddleCenter);
    canvas.Text(o.adUnitId, 22 * k, {1, 1, 1, 0.45f}, {0, H * 0.3f, W, 40 * k},
                TextAnchor::MiddleCenter);
    Rect close = toScreen(o.closeButton);
    // The normalised button is rarely square in pixels (64.8 x 78 at 720 x 1560), so the circle
    // takes the shorter side and is centred. HandleClick still accepts the whole rectangle.
    float side = std::min(close.width, close.height);
    Rect c{close.x + (close.width - side) * 0.5f, close.y + (close.height - side) * 0.5f, side,
           side};
    Color closeColor = o.closeAllowed ? Color::White() : Color{1, 1, 1, 0.3f};
    canvas.Sprite(c, "Sprites/Circle",
                  {closeColor.r, closeColor.g, closeColor.b, closeColor.a * 0.25f});
    Rect inner{c.x + side * 0.25f, c.y + side * 0.25f, side * 0.5f, side * 0.5f};
    canvas.Sprite(inner, "Sprites/Cross", closeColor);
  }
  if (o.mediationDebuggerShowing) {
    // The SDK's debugger screen: its units and their states; a click anywhere closes it.
    canvas.Solid({0, 0, W, H}, {0.05f, 0.06f, 0.09f, 0.96f});
    canvas.Text("Mediation Debugger", 40 * k, Color::White(), {0, H * 0.06f, W, 60 * k},
                TextAnchor::MiddleCenter, true);
    float y = H * 0.06f + 90 * k;
    for (const std::string& line : o.debuggerLines) {
      canvas.Text(line, 26 * k, {0.8f, 0.85f, 0.95f, 1}, {40 * k, y, W - 80 * k, 40 * k},
                  TextAnchor::MiddleLeft);
      y += 44 * k;
    }
  }
  if (o.consentFlowShowing) {
    canvas.Solid({0, 0, W, H}, {0, 0, 0, 0.6f});
    Rect card{W * 0.08f, H * 0.35f, W * 0.84f, H * 0.3f};
    canvas.Sprite(card, rounded, Color::White(), k);
    canvas.Text("Your privacy choices", 40 * k, Color::Black(),
                {card.x, card.y + card.height * 0.6f, card.width, card.height * 0.35f},
                TextAnchor::MiddleCenter, true);
    canvas.Text("We and our partners use data to show you ads.", 28 * k, {0.25f, 0.25f, 0.3f, 1},
                {card.x + 30 * k, card.y + card.height * 0.2f, card.width - 60 * k,
                 card.height * 0.4f},
                TextAnchor::MiddleCenter);
  }
}

// Routes by overlay_ as last refreshed, not by the live state. A full-screen ad takes the click
// even when ClickClose refuses it, so an early tap on the button does not fall through to a
// banner.
bool AdMediationSimulator::HandleClick(float x, float y) {
  if (overlay_.fullscreenShowing) {
    if (overlay_.closeButton.Contains(x, y)) {
      ClickClose();
    } else {
      ClickAd();
    }
    return true;
  }
  // The dialog swallows clicks without reacting; the flow ends after consentFlowSeconds.
  if (overlay_.consentFlowShowing) return true;
  if (overlay_.mediationDebuggerShowing) {
    debuggerShowing_ = false;  // any click closes the debugger
    RefreshOverlay();
    return true;
  }
  if (overlay_.bannerVisible && overlay_.banner.Contains(x, y)) return ClickBanner();
  return false;
}

// Call this after a change to the showing ad, banners, consent flow or debugger that has to be
// seen before the next Update, since clicks are routed by the result.
void AdMediationSimulator::RefreshOverlay() {
  AdOverlayState& o = overlay_;
  o.fullscreenShowing = showing_ && showing_->displayed && !showing_->closeRequested;
  if (o.fullscreenShowing) {
    const AdSimulatorConfig::Fullscreen& timing = TimingOf(showing_->format);
    o.format = showing_->format;
    o.adUnitId = showing_->adUnitId;
    o.secondsLeft = std::max(timing.lengthSeconds - showing_->elapsed, 0.0f);
    o.closeAllowed = showing_->elapsed >= timing.closeAllowedAfterSeconds;
    o.rewardEarned = showing_->rewarded;
  } else {
    // `format` keeps its last value here, so it means something only while fullscreenShowing is
    // true.
    o.adUnitId.clear();
    o.secondsLeft = 0;
    o.closeAllowed = false;
    o.rewardEarned = false;
  }
  o.bannerVisible = false;
  for (auto& [id, unit] : banners_) {
    if (!unit.visible || !unit.ad) continue;
    o.bannerVisible = true;
    float w = config_.bannerWidth, h = config_.bannerHeight;
    // With the default size the banner starts at x = (1 - 0.89) / 2 = 0.055, and at y = 0.9375 for
    // the bottom or 0 for the top.
    o.banner = {(1.0f - w) / 2, unit.position == BannerPosition::BottomCenter ? 1.0f - h : 0.0f, w,
                h};
    break;
  }
  o.consentFlowShowing = consentShowing_;
  // A full-screen ad only covers the debugger: debuggerShowing_ stays set, so the screen comes
  // back when the ad is gone.
  o.mediationDebuggerShowing = debuggerShowing_ && !o.fullscreenShowing;
  if (o.mediationDebuggerShowing)
    o.debuggerLines = DebuggerLines();
  else
    o.debuggerLines.clear();
}

// ---- diagnostics ----

void AdMediationSimulator::ShowMediationDebugger() {
  Trace("mediation debugger opened");
  debuggerShowing_ = true;
  RefreshOverlay();
}

std::vector<std::string> AdMediationSimulator::DebuggerLines() const {
  auto state = [](UnitState s) {
    switch (s) {
      case UnitState::Idle: return "idle";
      case UnitState::Loading: return "loading";
      case UnitState::Ready: return "ready";
      case UnitState::Showing: return "showing";
    }
    return "idle";
  };
  std::vector<std::string> lines;
  lines.push_back(std::string("SDK: ") + (initialized_ ? "initialised" : "not initialised") +
                  (sdkConfiguration_.countryCode.empty() ? "" : ", " + sdkConfiguration_.countryCode));
  for (const auto& [id, unit] : interstitials_)
    lines.push_back(std::string("INTER ") + id + ": " + state(unit.state));
  for (const auto& [id, unit] : rewardeds_)
    lines.push_back(std::string("REWARDED ") + id + ": " + state(unit.state));
  // Having an ad outranks loading, so a banner that is refreshing still reads "shown" or "loaded".
  // One waiting to retry after a failed first load reads "idle".
  for (const auto& [id, unit] : banners_)
    lines.push_back(std::string("BANNER ") + id + ": " +
                    (unit.ad ? (unit.visible ? "shown" : "loaded") : (unit.loading ? "loading" : "idle")));
  return lines;
}

void AdMediationSimulator::Trace(const std::string& text) const {
  // Verbose logging is off by default, so nothing is logged until SetVerboseLogging(true).
  if (verbose_) Log::Info("[AdSim] " + text);
}

}  // namespace Tarvio::Engine
