// What ads cost. A headless frame of the real game on the home screen, without an ad SDK and with
// the ad simulator serving the shipped configuration (banner shown, an interstitial ready):
// compare the medians of BM_HomeFrame/0 and BM_HomeFrame/1. Then the whole program: a 10-level
// autoplay with ads on, whose "x_real_time" counter says how many times faster than real time it
// ran (game frames / 60 over wall seconds).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/GameHost.h"
#include "game/core/Game.h"
#include "kit/ads/AdsManager.h"
#include "kit/core/KPManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/sdk/SdkServices.h"
#include "platform/sdk/ads/AdMediationSimulator.h"

namespace {

namespace fs = std::filesystem;
using namespace Tarvio;

constexpr double kFrame = 1.0 / 60.0;

// The home screen of the program's world, with or without the ad simulator.
class HomeHost {
 public:
  explicit HomeHost(bool ads)
      : host_("ads-bench", {.beforeHub = [this, ads](Engine::World& world) {
                              if (ads) InstallAds(world);
                            }}) {
    ok_ = host_.ok();
    host_.world().RunFrames(10, kFrame);
    if (ads && ok_) {
      // Until the banner's first ad has loaded and shows; the interstitial loads alongside.
      Thornbell::AdsManager* manager = Thornbell::KPManager::instance()->adsManager();
      for (int frame = 0; frame < 600 && !sim_->overlay().bannerVisible; ++frame)
        host_.world().Step(kFrame);
      ok_ = manager && manager->bannerShown() && sim_->overlay().bannerVisible;
    }
  }
  bool ok() const { return ok_; }
  Engine::World& world() { return host_.world(); }

 private:
  void InstallAds(Engine::World& world) {
    Engine::AdSimulatorConfig config;
    // Every load fills within a few frames: the banner shows and an interstitial is ready.
    config.loadDelayMinSeconds = config.loadDelayMaxSeconds = 0.1f;
    config.failureRate = 0;
    config.fillRate = 1;
    config.initDelaySeconds = 0;
    sim_ = &Engine::SdkServices::Of(world).Install<Engine::AdMediationSimulator>(config);
    Thornbell::KPManager::InstallSdks({.analytics = nullptr, .attribution = {}, .ads = sim_});
  }

  Engine::AdMediationSimulator* sim_ = nullptr;
  Bench::GameHost host_;
  bool ok_ = false;
};

void BM_HomeFrame(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  HomeHost host(state.range(0) != 0);
  if (!host.ok()) {
    state.SkipWithError("the home screen (with its ads) did not come up");
    return;
  }
  for (auto _ : state) host.world().Step(kFrame);
}
BENCHMARK(BM_HomeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The program as a player would run it headless, ten levels with ads on.
void BM_AutoplayTenLevelsWithAds(benchmark::State& state) {
  const fs::path bin = TARVIO_PROGRAM;
  if (!fs::exists(bin)) {
    state.SkipWithError("the program is not built");
    return;
  }
  double ratio = 0;
  for (auto _ : state) {
    Bench::ScratchFolder dir("ads-autoplay");
    const Bench::ProgramRun run =
        Bench::RunProgram(bin.string(), "--headless --autoplay --levels 10 --seed 3", dir.path());
    if (run.exitCode != 0 || run.frames == 0) {
      state.SkipWithError("the autoplay did not finish");
      return;
    }
    ratio = static_cast<double>(run.frames) / 60.0 / run.wallSeconds;
    state.SetIterationTime(run.wallSeconds);
  }
  state.counters["x_real_time"] = ratio;
}
BENCHMARK(BM_AutoplayTenLevelsWithAds)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
