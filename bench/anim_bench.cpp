// Per-frame cost of the animate pass over many animators (a level's enemies: walk loops with
// footstep events, attacks with hit frames, a receiver on each) and of the camera brain over a
// set of following, shaken virtual cameras. Reported per animator / per camera per frame.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/Animators.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/World.h"

namespace {

using namespace Tarvio::Engine;

// Times two engine passes by calling them directly rather than stepping the whole world. The
// animator benchmark parses one controller, shares it among n animators and runs the animate pass
// over them; the camera benchmark points n virtual cameras at one moving player and updates the
// brain. Both build their objects before the timed loop, advance the clock values by hand and
// finish in PerItem, which turns the total into time per object per frame.
constexpr float kFrame = 1.0f / 60.0f;

// Attack can start from any state but leaves only for Idle, so an animator whose walk flag is
// still set passes through Idle before it walks again.
constexpr const char* kController = R"({
  "parameters": [{"name": "walk", "type": "bool"}, {"name": "attack", "type": "trigger"}],
  "states": [
    {"name": "Idle", "clip": {"length": 1.0, "loop": true},
     "transitions": [{"to": "Walk", "conditions": [{"bool": "walk", "equals": true}],
                      "duration": 0.1}]},
    {"name": "Walk", "clip": {"length": 0.8, "loop": true,
                              "events": [{"time": 0.2, "name": "SoundFootstep"},
                                         {"time": 0.6, "name": "SoundFootstep"}]},
     "transitions": [{"to": "Idle", "conditions": [{"bool": "walk", "equals": false}],
                      "duration": 0.1}]},
    {"name": "Attack", "clip": {"length": 0.9, "events": [{"time": 0.45, "name": "HitTarget"}]},
     "transitions": [{"to": "Idle", "exitTime": 1.0, "duration": 0.15}]}
  ],
  "anyState": [{"to": "Attack", "conditions": [{"trigger": "attack"}]}]
})";

class Counter : public Component, public AnimationEventReceiver {
  TARVIO_COMPONENT(Counter)
 public:
  int hits = 0;
  bool OnAnimationEvent(std::string_view) override {
    ++hits;
    return true;
  }
};

void PerItem(benchmark::State& state, size_t n, const char* name) {
  // The library multiplies n by the iterations, divides by the elapsed time and inverts the
  // result: 500 items over 1000 iterations in 0.1 s give 5,000,000 per second, shown as 200 ns per
  // item.
  state.counters[name] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

void BM_AnimatorStep(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  World world;
  std::vector<std::string> errors;
  auto controller = AnimatorController::FromJson(Json::parse(kController), "bench", errors);
  std::vector<Animator*> animators;
  for (size_t i = 0; i < n; ++i) {
    GameObject* go = world.CreateObject("Enemy");
    auto* a = go->AddComponent<Animator>();
    go->AddComponent<Counter>();
    a->SetController(controller);
    // Even indices walk; odd ones idle and are the ones triggered to attack below, so n = 50 gives
    // 25 of each.
    a->SetBool("walk", i % 2 == 0);
    animators.push_back(a);
  }
  Animators& system = Animators::Of(world);
  // No world step runs here to set the frame time, so it is set once for every pass.
  world.time().deltaTime = kFrame;
  int64_t frame = 0;
  for (auto _ : state) {
    // Every enemy in range attacks about once a second, as they do in a fight.
    if (++frame % 60 == 0)
      for (size_t i = 1; i < n; i += 2) animators[i]->SetTrigger("attack");
    system.OnAnimate(world);
  }
  PerItem(state, n, "per_animator");
}
BENCHMARK(BM_AnimatorStep)->Arg(50)->Arg(500);

void BM_CameraBrain(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  World world;
  GameObject* camObj = world.CreateObject("Main Camera");
  camObj->AddComponent<Camera>();
  auto* brain = camObj->AddComponent<CameraBrain>();
  GameObject* player = world.CreateObject("Player");
  for (size_t i = 0; i < n; ++i) {
    auto* v = world.CreateObject("vcam")->AddComponent<VirtualCamera>();
    v->follow(&player->transform());
    v->lookAt(&player->transform());
    v->followOffset({0, 10, -8});
    v->damping({0.5f, 0.5f, 0.5f});
    v->amplitudeGain(2.5f);
    // Priorities cycle through 0, 1 and 2, so with 64 cameras 21 of them tie at the top value.
    v->priority(static_cast<int>(i % 3));
  }
  float t = 0;
  for (auto _ : state) {
    t += kFrame;
    player->transform().position({t, 0, t * 0.5f});
    world.time().frameCount++;
    brain->UpdateBrain(kFrame);
  }
  PerItem(state, n, "per_camera");
}
BENCHMARK(BM_CameraBrain)->Arg(4)->Arg(64);

}  // namespace
