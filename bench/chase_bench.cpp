// Cost of one frame of a chase on the real frame loop: a player circling, N enemies that face it
// (and close in, in the moving case) with a sensing trigger each, fifty spells crossing the field;
// one fixed physics step per frame. Each repetition builds the scene, runs the 60 warm-up frames
// untimed and times the 600 frames after them; the time shown is per frame, split in the
// counters (milliseconds per frame) into the updates and the rest of the frame loop, the physics
// step (moving bodies, finding contacts) and the trigger dispatch (the callbacks included).
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/ChaseWorkload.h"

namespace {

using namespace Tarvio::Engine;

void RunChase(benchmark::State& state, bool enemiesMove) {
  using Clock = std::chrono::steady_clock;
  const int enemies = static_cast<int>(state.range(0));
  double frameSeconds = 0, stepSeconds = 0, dispatchSeconds = 0;
  chase::Tally tally;
  for (auto _ : state) {
    chase::ChaseScene scene(enemies, enemiesMove);
    scene.RunFrames(chase::kWarmUpFrames);
    scene.tally.counting = true;
    frameSeconds = stepSeconds = dispatchSeconds = 0;
    for (int f = 0; f < chase::kMeasuredFrames; ++f) {
      const Clock::time_point begin = Clock::now();
      scene.RunFrames(1);
      frameSeconds += std::chrono::duration<double>(Clock::now() - begin).count();
      stepSeconds += scene.physics.lastStepTimes().step;
      dispatchSeconds += scene.physics.lastStepTimes().dispatch;
    }
    state.SetIterationTime(frameSeconds / chase::kMeasuredFrames);
    tally = scene.tally;
  }
  const double perFrameMs = 1000.0 / chase::kMeasuredFrames;
  state.counters["update_ms"] = (frameSeconds - stepSeconds - dispatchSeconds) * perFrameMs;
  state.counters["physics_ms"] = stepSeconds * perFrameMs;
  state.counters["dispatch_ms"] = dispatchSeconds * perFrameMs;
  state.counters["player_in"] = static_cast<double>(tally.playerIntoSenses);
  state.counters["spells_in"] = static_cast<double>(tally.spellsIntoSenses);
  state.counters["enemies_in"] = static_cast<double>(tally.enemiesIntoSpells);
}

void BM_ChaseMoving(benchmark::State& state) {
  RunChase(state, true);
}
void BM_ChaseSpread(benchmark::State& state) {
  RunChase(state, false);
}

BENCHMARK(BM_ChaseMoving)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChaseSpread)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
