/*
 * Manages the lifetime and per-frame progress of a world's SDK adapters. Of creates the empty
 * service on first use, InstallSimulators fills its four slots, and OnFrameBegin feeds the frame's
 * unscaled time to Update, which skips empty slots.
 */
#include "platform/sdk/SdkServices.h"

#include "platform/core/World.h"
#include "platform/sdk/ads/AdMediationSimulator.h"
#include "platform/sdk/analytics/AnalyticsSimulator.h"
#include "platform/sdk/attribution/AttributionSimulator.h"
#include "platform/sdk/social/SocialSimulator.h"

namespace Tarvio::Engine {

SdkServices& SdkServices::Of(World& world) {
  if (SdkServices* s = world.GetSystem<SdkServices>()) return *s;
  // The overlays first: systems go last-in first-out, so they outlive the adapters.
  ScreenOverlays& overlays = ScreenOverlays::Of(world);
  return world.AddSystem<SdkServices>(overlays);
}

SdkServices::~SdkServices() {
  // Runs before the adapter members are destroyed, so the overlays are not left with references to
  // dead screens. The cast gives null both for an empty slot and for an adapter that is no
  // overlay.
  for (auto* o : {dynamic_cast<ScreenOverlay*>(ads_.get()),
                  dynamic_cast<ScreenOverlay*>(analytics_.get()),
                  dynamic_cast<ScreenOverlay*>(attribution_.get()),
                  dynamic_cast<ScreenOverlay*>(social_.get())})
    if (o) overlays_.Remove(*o);
}

void SdkServices::InstallSimulators(const SdkSimulatorSetup& setup) {
  AdSimulatorConfig ads;
  ads.seed = setup.seed;
  ads.headless = setup.headless;
  // Replaces whatever adapter held the slot, so pointers obtained earlier from ads() become
  // invalid.
  Install<AdMediationSimulator>(ads);
  Install<AnalyticsSimulator>(setup.dataFolder / "analytics_events.jsonl");
  Install<AttributionSimulator>();
  Install<SocialSimulator>();
}

void SdkServices::Update(float realDeltaSeconds) {
  if (ads_) ads_->Update(realDeltaSeconds);
  if (attribution_) attribution_->Update(realDeltaSeconds);
  if (analytics_) analytics_->Update(realDeltaSeconds);
  if (social_) social_->Update(realDeltaSeconds);
}

void SdkServices::OnFrameBegin(World& world) {
  Update(world.time().unscaledDeltaTime);
}

}  // namespace Tarvio::Engine
