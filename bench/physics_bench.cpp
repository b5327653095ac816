// Cost of one physics step: kinematic bodies moved by their transforms among trigger spheres, the
// contacts between them found and delivered. Bodies circle slowly, so contacts begin and end
// every step. The second case adds one dynamic body, so the Bullet simulation runs as well.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace {

using namespace Tarvio::Engine;

constexpr float kStep = 0.02f;

struct Scene {
  World world;
  Physics& physics = Physics::Of(world);
  std::vector<Transform*> movers;
  std::vector<Vec3> anchors;
  int step = 0;

  Scene(int bodies, int triggers, bool withDynamic) {
    Random rng(11);
    auto spot = [&] { return Vec3{rng.Range(-50.0f, 50.0f), 0, rng.Range(-50.0f, 50.0f)}; };
    for (int i = 0; i < triggers; ++i) {
      GameObject* go = world.CreateObject("Trigger");
      go->transform().position(spot());
      auto* c = go->AddComponent<SphereCollider>();
      c->isTrigger(true);
      c->radius(1.0f);
    }
    for (int i = 0; i < bodies; ++i) {
      GameObject* go = world.CreateObject("Body");
      anchors.push_back(spot());
      go->transform().position(anchors.back());
      go->AddComponent<SphereCollider>()->radius(0.5f);
      go->AddComponent<Rigidbody>()->isKinematic(true);
      movers.push_back(&go->transform());
    }
    if (withDynamic) {
      GameObject* ground = world.CreateObject("Ground");
      ground->transform().position({0, -0.5f, 0});
      ground->AddComponent<BoxCollider>()->size({120, 1, 120});
      GameObject* ball = world.CreateObject("Ball");
      ball->transform().position({0, 2, 0});
      ball->AddComponent<SphereCollider>();
      ball->AddComponent<Rigidbody>();
    }
  }

  void Step() {
    float t = static_cast<float>(++step) * kStep;
    for (size_t i = 0; i < movers.size(); ++i) {
      float a = t * 1.5f + static_cast<float>(i);
      movers[i]->position(anchors[i] + Vec3{2.0f * std::cos(a), 0, 2.0f * std::sin(a)});
    }
    physics.OnFixedStep(world, kStep);
  }
};

void Run(benchmark::State& state, bool withDynamic) {
  Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), withDynamic);
  for (int i = 0; i < 10; ++i) scene.Step();
  size_t contacts = 0;
  for (auto _ : state) {
    scene.Step();
    contacts += scene.physics.contactCount();
  }
  state.counters["contacts"] =
      benchmark::Counter(static_cast<double>(contacts), benchmark::Counter::kAvgIterations);
}

void BM_KinematicAmongTriggers(benchmark::State& state) {
  Run(state, false);
}
void BM_KinematicAmongTriggersWithSimulation(benchmark::State& state) {
  Run(state, true);
}

BENCHMARK(BM_KinematicAmongTriggers)->Args({1000, 1000})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KinematicAmongTriggersWithSimulation)
    ->Args({1000, 1000})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
