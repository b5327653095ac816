// The home stand: putting another monster of the collection on it (the shown instance goes, the
// next template is copied with its skins and loaded from the store). And the whole program: a
// headless autoplay of twenty levels on a fresh save folder, against game time.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/GameHost.h"
#include "game/collection/CharacterSelectionUI.h"
#include "game/collection/MonsterCollection.h"
#include "game/combat/Monster.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/MenuHome.h"
#include "platform/core/World.h"

namespace {

using namespace Tarvio;

constexpr double kFrame = 1.0 / 60.0;

// The program's world at home with a starter picked and every monster owned.
class HomeHost {
 public:
  HomeHost() : host_("collection-bench") {
    if (!host_.ok()) return;
    host_.world().RunFrames(2, kFrame);
    Game* game = KPBehaviour::GAME.Get();
    for (const auto& m : game->monsterCollection->collectionMonsters) {
      const int stage = m->skinEvolution.size() >= 2 ? 1 : 0;
      KPBehaviour::DATAMANAGER->SaveMonster(
          m->uniqueId,
          {.level = 4, .levelEvolution = stage, .xp = 0, .hp = 30, .isUnlocked = true});
    }
    game->menuHome->selectFirstMonster->ChoseMonster(0);
    host_.world().RunFrames(2, kFrame);
  }
  bool ok() const { return host_.ok() && CharacterSelectionUI::Current(); }

 private:
  Bench::GameHost host_;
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
    Bench::ScratchFolder dir("collection-autoplay");
    const Bench::ProgramRun run =
        Bench::RunProgram(TARVIO_PROGRAM, "--headless --autoplay --levels 20", dir.path());
    if (run.exitCode != 0 || run.frames == 0) {
      state.SkipWithError("the autoplay did not finish");
      return;
    }
    const double wall = run.wallSeconds;
    const long frames = run.frames;
    state.SetIterationTime(wall);
    state.counters["game_seconds"] = static_cast<double>(frames) / 60.0;
    state.counters["x_real_time"] = static_cast<double>(frames) / 60.0 / wall;
  }
}
BENCHMARK(BM_AutoplayTwentyLevels)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
