#include "game/core/AdOffers.h"

#include <utility>

#include "kit/ads/AdsManager.h"
#include "kit/core/KPManager.h"
#include "platform/core/StaticReset.h"

namespace Tarvio {

namespace {
// The kit's ads service, once its hub and the service exist.
Thornbell::AdsManager* Ads() {
  Thornbell::KPManager* hub = Thornbell::KPManager::instance();
  return hub ? hub->adsManager() : nullptr;
}
}  // namespace

// Every offer goes to the kit's ads service with its pacing (interstitials: no cover, the
// countdown respected). Without the service the offers answer as it does with no ad unit: the
// interstitial's completion runs inside the call, a rewarded request is refused at once.

bool AdOffers::ShowInterstitial(std::function<void()> onComplete) {
  if (!onComplete) onComplete = [] {};
  if (service_) return service_->ShowInterstitial(std::move(onComplete));
  if (Thornbell::AdsManager* ads = Ads())
    return ads->ShowInterstitial(std::move(onComplete), -1, false);
  onComplete();
  return false;
}

bool AdOffers::ShowRewarded(std::function<void(bool)> onComplete) {
  if (!onComplete) onComplete = [](bool) {};
  if (service_) return service_->ShowRewarded(std::move(onComplete));
  if (Thornbell::AdsManager* ads = Ads()) return ads->ShowRewarded(std::move(onComplete));
  onComplete(false);
  return false;
}

bool AdOffers::IsRewardedAdReady() {
  if (service_) return service_->IsRewardedAdReady();
  Thornbell::AdsManager* ads = Ads();
  return ads && ads->IsRewardedAdReady();
}

void AdOffers::Use(Service* service) {
  service_ = service;
  Engine::StaticReset::Register(&service_, [] { service_ = nullptr; });
}

}  // namespace Tarvio
