#pragma once
// The world's SDK adapters (ad mediation, analytics, attribution, social), owned here and
// progressed once per frame on real time, so ads and their callbacks go on while the game's
// time scale is 0. An adapter that shows screens of its own (the ad simulator) is a
// ScreenOverlay and is published to the world's ScreenOverlays while it is installed. The app
// installs the simulators, a test installs fakes; the kit reads them:
//
//   SdkServices::Of(world).InstallSimulators({.dataFolder = dataDir, .seed = seed});
//   auto& fake = SdkServices::Of(world).Install<FakeAnalyticsSdk>();
//   if (auto* sim = SdkServices::Of(world).Get<AdMediationSimulator>()) sim->ClickClose();
//   if (AnalyticsSdk* analytics = SdkServices::Of(world).analytics()) analytics->LogEvent("x");

#include <cstdint>
#include <filesystem>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/core/WorldSystem.h"
#include "platform/sdk/ads/AdMediationSdk.h"
#include "platform/sdk/analytics/AnalyticsSdk.h"
#include "platform/sdk/attribution/AttributionSdk.h"
#include "platform/sdk/social/SocialSdk.h"
#include "platform/ui/ScreenOverlay.h"

namespace Tarvio::Engine {

struct SdkSimulatorSetup {
  /// The analytics simulator writes analytics_events.jsonl here.
  std::filesystem::path dataFolder;
  uint64_t seed = 0x5EEDu;
  /// Headless full-screen ads close by themselves; windowed ones wait for the close button.
  bool headless = true;
};

class SdkServices final : public WorldSystem {
 public:
  /// The world's adapters, added (empty) on first use.
  static SdkServices& Of(World& world);

  /// Publishes overlay adapters to `overlays`, which must outlive this (Of sees to it).
  explicit SdkServices(ScreenOverlays& overlays) : overlays_(overlays) {}
  ~SdkServices() override;
  SdkServices(const SdkServices&) = delete;
  SdkServices& operator=(const SdkServices&) = delete;

  /// Null until installed.
  AdMediationSdk* ads() const { return ads_.get(); }
  AnalyticsSdk* analytics() const { return analytics_.get(); }
  AttributionSdk* attribution() const { return attribution_.get(); }
  SocialSdk* social() const { return social_.get(); }

  /// The installed adapter as its concrete type, or null when another (or none) is installed:
  /// a test reaches the ad simulator's clicks through Get<AdMediationSimulator>().
  template <class T>
  T* Get() const {
    if constexpr (std::is_base_of_v<AdMediationSdk, T>) {
      return dynamic_cast<T*>(ads_.get());
    } else if constexpr (std::is_base_of_v<AnalyticsSdk, T>) {
      return dynamic_cast<T*>(analytics_.get());
    } else if constexpr (std::is_base_of_v<AttributionSdk, T>) {
      return dynamic_cast<T*>(attribution_.get());
    } else {
      static_assert(std::is_base_of_v<SocialSdk, T>, "not an SDK adapter");
      return dynamic_cast<T*>(social_.get());
    }
  }

  /// Creates T and installs it in the slot of its interface, replacing what was there.
  template <class T, class... A>
  T& Install(A&&... args) {
    auto sdk = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *sdk;
    if constexpr (std::is_base_of_v<AdMediationSdk, T>) {
      Replace(ads_, std::move(sdk));
    } else if constexpr (std::is_base_of_v<AnalyticsSdk, T>) {
      Replace(analytics_, std::move(sdk));
    } else if constexpr (std::is_base_of_v<AttributionSdk, T>) {
      Replace(attribution_, std::move(sdk));
    } else {
      static_assert(std::is_base_of_v<SocialSdk, T>, "not an SDK adapter");
      Replace(social_, std::move(sdk));
    }
    return ref;
  }
  /// The four desktop simulators with their default behaviour.
  void InstallSimulators(const SdkSimulatorSetup& setup);

  /// Updates every installed adapter by `realDeltaSeconds`, ads first.
  void Update(float realDeltaSeconds);

  void OnFrameBegin(World& world) override;

 private:
  /// Puts `sdk` in `slot`; the old adapter leaves the overlays and the new one joins them.
  template <class B>
  void Replace(std::unique_ptr<B>& slot, std::type_identity_t<std::unique_ptr<B>> sdk) {
    if (auto* old = dynamic_cast<ScreenOverlay*>(slot.get())) overlays_.Remove(*old);
    slot = std::move(sdk);
    if (auto* now = dynamic_cast<ScreenOverlay*>(slot.get())) overlays_.Add(*now);
  }

  ScreenOverlays& overlays_;
  // The attribution SDK may hold subscriptions to the ad SDK's events, so it goes first.
  std::unique_ptr<SocialSdk> social_;
  std::unique_ptr<AnalyticsSdk> analytics_;
  std::unique_ptr<AdMediationSdk> ads_;
  std::unique_ptr<AttributionSdk> attribution_;
};

}  // namespace Tarvio::Engine
