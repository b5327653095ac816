#include "game/core/AdOffers.h"

#include <utility>

#include "platform/core/StaticReset.h"

namespace Tarvio {

// Without an installed service the offers answer as the ads service does when no ad unit is
// configured: nothing is ever shown, the interstitial's completion runs inside the call and a
// rewarded request is refused at once. The adapter over KPMANAGER->adsManager() (ShowInterstitial
// with delay -1 and the countdown respected, ShowRewarded, IsRewardedAdReady) is installed here
// through Use() once the kit's ads service exists.

bool AdOffers::ShowInterstitial(std::function<void()> onComplete) {
  if (!onComplete) onComplete = [] {};
  if (service_) return service_->ShowInterstitial(std::move(onComplete));
  onComplete();
  return false;
}

bool AdOffers::ShowRewarded(std::function<void(bool)> onComplete) {
  if (!onComplete) onComplete = [](bool) {};
  if (service_) return service_->ShowRewarded(std::move(onComplete));
  onComplete(false);
  return false;
}

bool AdOffers::IsRewardedAdReady() {
  return service_ && service_->IsRewardedAdReady();
}

void AdOffers::Use(Service* service) {
  service_ = service;
  Engine::StaticReset::Register(&service_, [] { service_ = nullptr; });
}

}  // namespace Tarvio
