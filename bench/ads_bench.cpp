// What ads cost. A headless frame of the real game on the home screen, without an ad SDK and with
// the ad simulator serving the shipped configuration (banner shown, an interstitial loading):
// compare the medians of BM_HomeFrame/0 and BM_HomeFrame/1. Then the whole program: a 10-level
// autoplay with ads on, whose "x_real_time" counter says how many times faster than real time it
// ran (game frames / 60 over wall seconds).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "game/core/Game.h"
#include "game/core/SceneLoader.h"
#include "kit/ads/AdsManager.h"
#include "kit/core/ADataManager.h"
#include "kit/core/KPBootstrapper.h"
#include "kit/core/KPManager.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/sdk/SdkServices.h"
#include "platform/sdk/ads/AdMediationSimulator.h"

namespace {

namespace fs = std::filesystem;
using namespace Tarvio;

constexpr double kFrame = 1.0 / 60.0;

class HomeHost {
 public:
  explicit HomeHost(bool ads) {
    static int serial = 0;
    dir_ = fs::temp_directory_path() /
           ("tarvio-ads-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::create_directories(dir_);
    store_ = Engine::PrefStore::Open(dir_ / "prefs.sqlite");
    world_ = std::make_unique<Engine::World>(Engine::WorldConfig{7});
    Thornbell::ADataManager::Use(store_.get());
    Engine::Audio::Open(*world_, Engine::AudioConfig{.nullBackend = true});
    if (ads) {
      Engine::AdSimulatorConfig config;
      // Loads that never finish within the run: an interstitial is always loading.
      config.loadDelayMinSeconds = config.loadDelayMaxSeconds = 1e9f;
      config.failureRate = 0;
      config.initDelaySeconds = 0;
      sim_ = &Engine::SdkServices::Of(*world_).Install<Engine::AdMediationSimulator>(config);
      Thornbell::KPManager::InstallSdks({.analytics = nullptr, .attribution = {}, .ads = sim_});
    }
    ok_ = Thornbell::KPBootstrapper::ExecuteKPManager(*world_) && SceneLoader::Load(*world_);
    world_->RunFrames(10, kFrame);
    if (ads) {
      Thornbell::AdsManager* manager = Thornbell::KPManager::instance()->adsManager();
      ok_ = ok_ && manager && manager->bannerShown() && sim_->overlay().bannerVisible;
    }
  }
  ~HomeHost() {
    world_.reset();
    Thornbell::ADataManager::Use(nullptr);
    store_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool ok() const { return ok_; }
  Engine::World& world() { return *world_; }

 private:
  fs::path dir_;
  std::unique_ptr<Engine::PrefStore> store_;
  std::unique_ptr<Engine::World> world_;
  Engine::AdMediationSimulator* sim_ = nullptr;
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
    fs::path dir = fs::temp_directory_path() / ("tarvio-ads-autoplay-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::string command = "'" + bin.string() + "' --headless --autoplay --levels 10 --seed 3 "
                                "--data-dir '" + dir.string() + "' 2>&1 >/dev/null";
    auto start = std::chrono::steady_clock::now();
    FILE* out = ::popen(command.c_str(), "r");
    std::string log;
    char buf[4096];
    while (out && std::fgets(buf, sizeof buf, out)) log += buf;
    const int rc = out ? ::pclose(out) : -1;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fs::remove_all(dir);
    std::smatch m;
    static const std::regex stopped("Stopped after ([0-9]+) frames");
    if (rc != 0 || !std::regex_search(log, m, stopped)) {
      state.SkipWithError("the autoplay did not finish");
      return;
    }
    ratio = std::stod(m[1]) / 60.0 / wall;
    state.SetIterationTime(wall);
  }
  state.counters["x_real_time"] = ratio;
}
BENCHMARK(BM_AutoplayTenLevelsWithAds)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
