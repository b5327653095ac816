// Per-frame cost of the tween pass: float tweens through getter/setter lambdas (with a mix of two
// eases, as a screen of UI tweens has) and Transform position tweens, reported per tween per
// frame (per_tween). Every tween loops forever, so none ends during the measurement.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/World.h"
#include "platform/tween/Tweens.h"

namespace {

using namespace Tarvio::Engine;

constexpr float kFrame = 1.0f / 60.0f;

// One animate pass, without the rest of the frame loop.
void StepFrames(benchmark::State& state, World& world, TweenManager& tweens, size_t n) {
  world.time().deltaTime = kFrame;
  world.time().unscaledDeltaTime = kFrame;
  for (auto _ : state) tweens.OnAnimate(world);
  if (tweens.activeCount() != n) state.SkipWithError("tweens ended during the measurement");
  // Seconds per tween per frame: printed with an SI prefix, "12.3n" being 12.3 ns.
  state.counters["per_tween"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

void BM_TweenStep(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  World world;
  TweenManager& tweens = Tweens::Of(world);
  std::vector<float> values(n);
  for (size_t i = 0; i < n; ++i) {
    float* v = &values[i];
    tweens.To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f + static_cast<float>(i), 2.0f)
        .SetEase(i % 2 ? Ease::OutQuad : Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);
  }
  StepFrames(state, world, tweens, n);
  benchmark::DoNotOptimize(values.data());
}
BENCHMARK(BM_TweenStep)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_TweenStepTransforms(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  World world;
  TweenManager& tweens = Tweens::Of(world);
  for (size_t i = 0; i < n; ++i) {
    Transform& t = world.CreateObject("mover")->transform();
    float f = static_cast<float>(i);
    tweens.MoveTo(t, {f, 1.0f, -f}, 2.0f).SetLoops(-1, LoopType::Yoyo);
  }
  StepFrames(state, world, tweens, n);
}
BENCHMARK(BM_TweenStepTransforms)->Arg(10000)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

// A crowd's health bars: every bar has a tween running, and a hit kills the tweens of one bar
// (whichever, often an old one) and starts a new one on it, as a bar's slider does on damage.
void BM_KillTweensOfOnHit(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  World world;
  TweenManager& tweens = Tweens::Of(world);
  std::vector<Transform*> bars;
  for (size_t i = 0; i < n; ++i) {
    bars.push_back(&world.CreateObject("bar")->transform());
    tweens.MoveTo(*bars.back(), {1, 0, 0}, 5.0f).SetLoops(-1, LoopType::Yoyo);
  }
  world.time().deltaTime = kFrame;
  world.time().unscaledDeltaTime = kFrame;
  size_t hit = 0, killed = 0, frame = 0;
  for (auto _ : state) {
    // Strides through the bars so the one hit is as often old as new.
    hit = (hit + 7919) % n;
    killed += static_cast<size_t>(tweens.KillTweensOf(Ref<Object>(bars[hit])));
    tweens.MoveTo(*bars[hit], {1, 0, 0}, 5.0f).SetLoops(-1, LoopType::Yoyo);
    if (++frame % 256 == 0) {  // a frame's pass closes up the killed ones, untimed
      state.PauseTiming();
      tweens.OnAnimate(world);
      state.ResumeTiming();
    }
  }
  if (killed != static_cast<size_t>(state.iterations())) state.SkipWithError("a kill missed");
}
BENCHMARK(BM_KillTweensOfOnHit)->Arg(10000);
