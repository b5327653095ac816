/*
 * Gives the settings windows one place to reach ads and A/B functions whose provider may vary. The
 * static calls first try the operation installed in Current(), then their default: the ads manager
 * found through the hub, or the stored player data. The hub is asked again at each ads call, so a
 * service that appears later is picked up.
 */
#include "kit/settings/SettingsServices.h"

#include "kit/ads/AdsManager.h"
#include "kit/core/KPConfig.h"
#include "kit/core/KPDataManager.h"
#include "kit/core/KPManager.h"
#include "platform/core/Log.h"
#include "platform/core/StaticReset.h"

namespace Tarvio::Thornbell {

namespace {

SettingsServices gServices;
float gOverride = -1;  // kept here while no ads service holds it

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

AdsManager* Ads() {
  KPManager* hub = KPManager::instance();
  return hub ? hub->adsManager() : nullptr;
}

}  // namespace

SettingsServices& SettingsServices::Current() {
  // The static initialiser registers the reset once, on first use. The reset drops installed
  // operations and the locally kept override together.
  static const bool registered = [] {
    Engine::StaticReset::Register(&gServices, [] {
      gServices = SettingsServices{};
      gOverride = -1;
    });
    return true;
  }();
  (void)registered;
  return gServices;
}

void SettingsServices::DisplayGDPR() {
  if (auto& f = Current().displayGdpr) return f();
  if (AdsManager* ads = Ads()) return ads->DisplayGDPR();
  Engine::Log::Warning("[Thornbell - Ads] no ads service: the privacy choices cannot be shown");
}

float SettingsServices::InterstitialOverride() {
  if (auto& f = Current().interstitialOverride) return f();
  if (AdsManager* ads = Ads()) return ads->delayInterstitialOverride;
  return gOverride;
}

void SettingsServices::SetInterstitialOverride(float seconds) {
  if (auto& f = Current().setInterstitialOverride) return f(seconds);
  // Looks in the same order as InterstitialOverride, so a value written here is read back from the
  // same place while the provider stays the same.
  if (AdsManager* ads = Ads()) {
    ads->delayInterstitialOverride = seconds;
    return;
  }
  gOverride = seconds;
}

std::string SettingsServices::PlayerSample() {
  if (auto& f = Current().playerSample) return f();
  return KPDataManager::GetPlayerSample();
}

std::string SettingsServices::ConvertSample(std::string_view name, bool allVersion) {
  if (auto& f = Current().convertSample) return f(name, allVersion);
  std::string_view trimmed = Trim(name);
  if (allVersion) return std::string(trimmed);
  KPManager* hub = KPManager::instance();
  long long version = hub && hub->kpConfig() ? hub->kpConfig()->ABVersion : 1;
  // With ABVersion 2, " blue " becomes "2-blue"; without a configuration the version is 1, giving
  // "1-blue". With allVersion set, the result above is plain "blue".
  return std::to_string(version) + "-" + std::string(trimmed);
}

}  // namespace Tarvio::Thornbell
