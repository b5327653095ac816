#pragma once
// The world's SDK adapters (ad mediation, analytics, attribution, social), owned here and
// progressed once per frame on real time, so ads and their callbacks go on while the game's
// time scale is 0. The app installs the simulators, a test installs fakes; the kit reads them:
//
//   SdkServices::Of(world).InstallSimulators({.dataFolder = dataDir, .seed = seed});
//   auto& fake = SdkServices::Of(world).Install<FakeAnalyticsSdk>();
//   if (auto* sim = SdkServices::Of(world).Get<AdMediationSimulator>()) Draw(sim->overlay());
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

  /// Null until installed.
  AdMediationSdk* ads() const { return ads_.get(); }
  AnalyticsSdk* analytics() const { return analytics_.get(); }
  AttributionSdk* attribution() const { return attribution_.get(); }
  SocialSdk* social() const { return social_.get(); }

  /// The installed adapter as its concrete type, or null when another (or none) is installed:
  /// the window layer reaches the ad simulator's overlay through Get<AdMediationSimulator>().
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
      ads_ = std::move(sdk);
    } else if constexpr (std::is_base_of_v<AnalyticsSdk, T>) {
      analytics_ = std::move(sdk);
    } else if constexpr (std::is_base_of_v<AttributionSdk, T>) {
      attribution_ = std::move(sdk);
    } else {
      static_assert(std::is_base_of_v<SocialSdk, T>, "not an SDK adapter");
      social_ = std::move(sdk);
    }
    return ref;
  }
  /// The four desktop simulators with their default behaviour.
  void InstallSimulators(const SdkSimulatorSetup& setup);

  /// Updates every installed adapter by `realDeltaSeconds`, ads first.
  void Update(float realDeltaSeconds);

  void OnFrameBegin(World& world) override;

 private:
  // The attribution SDK may hold subscriptions to the ad SDK's events, so it goes first.
  std::unique_ptr<SocialSdk> social_;
  std::unique_ptr<AnalyticsSdk> analytics_;
  std::unique_ptr<AdMediationSdk> ads_;
  std::unique_ptr<AttributionSdk> attribution_;
};

}  // namespace Tarvio::Engine
