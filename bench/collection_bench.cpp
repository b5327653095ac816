// The home stand: putting another monster of the collection on it (the shown instance goes, the
// next template is copied with its skins and loaded from the store). And the whole program: a
// headless autoplay of twenty levels on a fresh save folder, against game time.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "game/collection/CharacterSelectionUI.h"
#include "game/collection/MonsterCollection.h"
#include "game/combat/Monster.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/SceneLoader.h"
#include "game/core/MenuHome.h"
#include "kit/core/ADataManager.h"
#include "kit/core/KPBootstrapper.h"
#include "platform/audio/Audio.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"

namespace {

namespace fs = std::filesystem;
using namespace Tarvio;

constexpr double kFrame = 1.0 / 60.0;

fs::path ScratchDir() {
  static int serial = 0;
  fs::path dir =
      fs::temp_directory_path() /
      ("tarvio-bench-collection-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
  fs::create_directories(dir);
  return dir;
}

// The program's world at home with a starter picked and every monster owned.
class HomeHost {
 public:
  HomeHost() {
    dir_ = ScratchDir();
    store_ = Engine::PrefStore::Open(dir_ / "prefs.sqlite");
    Thornbell::ADataManager::Use(store_.get());
    world_ = std::make_unique<Engine::World>(Engine::WorldConfig{7});
    Thornbell::ADataManager::Use(store_.get());
    Engine::Audio::Open(*world_, Engine::AudioConfig{.nullBackend = true});
    ok_ = Thornbell::KPBootstrapper::ExecuteKPManager(*world_) && SceneLoader::Load(*world_);
    if (!ok_) return;
    world_->RunFrames(2, kFrame);
    Game* game = KPBehaviour::GAME.Get();
    for (const auto& m : game->monsterCollection->collectionMonsters) {
      const int stage = m->skinEvolution.size() >= 2 ? 1 : 0;
      KPBehaviour::DATAMANAGER->SaveMonster(
          m->uniqueId,
          {.level = 4, .levelEvolution = stage, .xp = 0, .hp = 30, .isUnlocked = true});
    }
    game->menuHome->selectFirstMonster->ChoseMonster(0);
    world_->RunFrames(2, kFrame);
  }
  ~HomeHost() {
    world_.reset();
    Thornbell::ADataManager::Use(nullptr);
    store_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool ok() const { return ok_ && CharacterSelectionUI::Current(); }

 private:
  fs::path dir_;
  std::unique_ptr<Engine::PrefStore> store_;
  std::unique_ptr<Engine::World> world_;
  bool ok_ = false;
};

void BM_SwitchMonsterOnStand(benchmark::State& state) {
  HomeHost host;
  if (!host.ok()) {
    state.SkipWithError("the home screen could not be built");
    return;
  }
  CharacterSelectionUI& selection = *CharacterSelectionUI::Current();
  const std::vector<int> order = selection.monstersPos;
  size_t i = 0;
  for (auto _ : state) {
    selection.SwitchMonster(order[i]);
    i = (i + 1) % order.size();
  }
  if (!selection.currentMonster) state.SkipWithError("no monster on the stand");
}
BENCHMARK(BM_SwitchMonsterOnStand)->Unit(benchmark::kMicrosecond);

// Game seconds per wall-clock second of the whole process (start-up, twenty levels, exit).
void BM_AutoplayTwentyLevels(benchmark::State& state) {
  for (auto _ : state) {
    fs::path dir = ScratchDir();
    std::string cmd = std::string(TARVIO_PROGRAM) +
                      " --headless --autoplay --levels 20 --data-dir " + dir.string() + " 2>&1";
    auto start = std::chrono::steady_clock::now();
    FILE* out = ::popen(cmd.c_str(), "r");
    if (!out) {
      state.SkipWithError("the program could not be started");
      return;
    }
    long frames = 0;
    char line[512];
    while (std::fgets(line, sizeof line, out))
      if (const char* at = std::strstr(line, "Stopped after "))
        std::sscanf(at, "Stopped after %ld frames", &frames);
    int rc = ::pclose(out);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The closing line goes to the console or, with a log file, to the log in the data folder.
    if (FILE* log = frames == 0 ? std::fopen((dir / "tarvio.log").c_str(), "r") : nullptr) {
      while (std::fgets(line, sizeof line, log))
        if (const char* at = std::strstr(line, "Stopped after "))
          std::sscanf(at, "Stopped after %ld frames", &frames);
      std::fclose(log);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (rc != 0 || frames == 0) {
      state.SkipWithError("the autoplay did not finish");
      return;
    }
    state.SetIterationTime(wall);
    state.counters["game_seconds"] = static_cast<double>(frames) / 60.0;
    state.counters["x_real_time"] = static_cast<double>(frames) / 60.0 / wall;
  }
}
BENCHMARK(BM_AutoplayTwentyLevels)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
