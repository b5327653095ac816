#include "kit/ads/AdsReporting.h"

namespace Tarvio::Thornbell {

// The session analytics and the attribution start are not part of this build yet: until their
// services register in the hub, shows, clicks and paid impressions are not recorded anywhere
// but the analytics SDK's "ad_impression" events, which AdsManager sends itself.

void HubAdsReporting::Shown(Engine::AdFormat) {}
void HubAdsReporting::Clicked(Engine::AdFormat) {}
void HubAdsReporting::Paid(Engine::AdFormat, const AdImpression&) {}
void HubAdsReporting::SdkReady() {}

}  // namespace Tarvio::Thornbell
