// Opening the shop on the home screen of the real scene: the panel is shown and every egg row is
// built from its template (the rows of the last opening are removed first), then it is closed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/SceneLoader.h"
#include "game/core/MenuHome.h"
#include "game/economy/ShopUIHome.h"
#include "kit/core/ADataManager.h"
#include "kit/core/KPBootstrapper.h"
#include "platform/audio/Audio.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"

namespace {

namespace fs = std::filesystem;
using namespace Tarvio;

constexpr double kFrame = 1.0 / 60.0;

// The program's world assembly, headless, on a scratch save folder, at Home with a starter.
class HomeHost {
 public:
  HomeHost() {
    dir_ = fs::temp_directory_path() / ("tarvio-shop-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    store_ = Engine::PrefStore::Open(dir_ / "prefs.sqlite");
    Thornbell::ADataManager::Use(store_.get());
    // A starter is chosen, so the home screen shows its monster view.
    Thornbell::ADataManager::SetInt(DataManager::MONSTER_SELECTED_, 0);
    Thornbell::ADataManager::SetBool(DataManager::MonsterKey(DataManager::MONSTER_UNLOCKED_,
                                                             "Sproutle"), true);
    Thornbell::ADataManager::SetInt(DataManager::MonsterKey(DataManager::MONSTER_LEVELEVOLUTION_,
                                                            "Sproutle"), 1);
    world_ = std::make_unique<Engine::World>(Engine::WorldConfig{7});
    Thornbell::ADataManager::Use(store_.get());
    Engine::Audio::Open(*world_, Engine::AudioConfig{.nullBackend = true});
    ok_ = Thornbell::KPBootstrapper::ExecuteKPManager(*world_) && SceneLoader::Load(*world_);
    if (ok_) world_->RunFrames(3, kFrame);
  }
  ~HomeHost() {
    world_.reset();
    Thornbell::ADataManager::Use(nullptr);
    store_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  ShopUIHome* shop() const {
    Game* game = KPBehaviour::GAME.Get();
    MenuHome* home = game ? game->menuHome.Get() : nullptr;
    return ok_ && home ? home->shopUIHome.Get() : nullptr;
  }
  Engine::World& world() { return *world_; }

 private:
  fs::path dir_;
  std::unique_ptr<Engine::PrefStore> store_;
  std::unique_ptr<Engine::World> world_;
  bool ok_ = false;
};

void BM_OpenShop(benchmark::State& state) {
  Engine::Log::SetStderrLevel(Engine::LogLevel::Error);
  HomeHost host;
  ShopUIHome* shop = host.shop();
  if (!shop || !shop->eggsContentChild) {
    state.SkipWithError("no shop on the home screen");
    return;
  }
  Engine::GameObject& panel = shop->gameObject();
  Engine::Transform& rows = *shop->eggsContentChild;
  size_t built = 0;
  for (auto _ : state) {
    state.PauseTiming();
    panel.SetActive(false);
    while (rows.childCount() > 0) host.world().DestroyImmediate(&rows.GetChild(0)->gameObject());
    state.ResumeTiming();
    panel.SetActive(true);
    built = shop->EggRows().size();
  }
  state.counters["rows"] = static_cast<double>(built);
}
BENCHMARK(BM_OpenShop)->Unit(benchmark::kMillisecond);

}  // namespace
