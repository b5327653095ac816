// Opening the shop on the home screen of the real scene: the panel is shown and every egg row is
// built from its template (the rows of the last opening are removed first), then it is closed.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/GameHost.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/MenuHome.h"
#include "game/economy/ShopUIHome.h"
#include "kit/core/ADataManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace {

using namespace Tarvio;

constexpr double kFrame = 1.0 / 60.0;

// The program's world assembly, headless, on a scratch save folder, at Home with a starter.
class HomeHost {
 public:
  HomeHost()
      : host_("shop-bench", {.beforeWorld = [] {
                // A starter is chosen, so the home screen shows its monster view.
                Thornbell::ADataManager::SetInt(DataManager::MONSTER_SELECTED_, 0);
                Thornbell::ADataManager::SetBool(
                    DataManager::MonsterKey(DataManager::MONSTER_UNLOCKED_, "Sproutle"), true);
                Thornbell::ADataManager::SetInt(
                    DataManager::MonsterKey(DataManager::MONSTER_LEVELEVOLUTION_, "Sproutle"), 1);
              }}) {
    if (host_.ok()) host_.world().RunFrames(3, kFrame);
  }
  ShopUIHome* shop() const {
    Game* game = KPBehaviour::GAME.Get();
    MenuHome* home = game ? game->menuHome.Get() : nullptr;
    return host_.ok() && home ? home->shopUIHome.Get() : nullptr;
  }
  Engine::World& world() { return host_.world(); }

 private:
  Bench::GameHost host_;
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
