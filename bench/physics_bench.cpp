// Cost of one physics step: kinematic bodies moved by their transforms among trigger spheres, the
// contacts between them found and delivered. Bodies circle slowly, so contacts begin and end
// every step. The second case adds one dynamic body, so the Bullet simulation runs as well; the
// third is a level's crowd around one player, chasing it or, mostly, waiting for it.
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

// A level's crowd, as the stress map builds it: under one map object, N kinematic enemies, each
// a capsule with a wide sensing sphere on a child, three in four walking and turning every step;
// one dynamic body (the player) on a static ground; short-lived projectiles (a trigger sphere on
// a kinematic body) made and destroyed every step. Enemies neither meet each other nor sense
// anything but the player, as the game's layer matrix has it.
struct Crowd {
  static constexpr int kPlayer = 8, kEnemy = 9, kSense = 10, kShot = 11;
  World world;
  Physics& physics = Physics::Of(world);
  GameObject* map = world.CreateObject("Map");
  std::vector<Transform*> enemies;
  std::vector<GameObject*> shots;
  int step = 0;
  bool waiting = false;  // one in twenty walks; the rest wait for the player to come near

  explicit Crowd(int n, bool waitingCrowd = false) : waiting(waitingCrowd) {
    for (int l = 0; l < Physics::kLayerCount; ++l) {
      if (l != kPlayer) physics.IgnoreLayerCollision(kSense, l);
      if (l != kPlayer && l != kShot) physics.IgnoreLayerCollision(kEnemy, l);
    }
    GameObject* ground = world.CreateObject("Ground", &map->transform());
    ground->transform().position({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size({200, 1, 200});
    GameObject* player = world.CreateObject("Player", &map->transform());
    player->transform().position({0, 0.5f, 0});
    auto* pc = player->AddComponent<SphereCollider>();
    pc->layer(kPlayer);
    auto* prb = player->AddComponent<Rigidbody>();
    prb->freezeRotation(true);
    for (int i = 0; i < n; ++i) {
      float r = 50.0f * std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(n));
      float a = static_cast<float>(i) * 2.39996f;
      GameObject* go = world.CreateObject("Enemy", &map->transform());
      go->transform().position({r * std::cos(a), 0, r * std::sin(a)});
      auto* rb = go->AddComponent<Rigidbody>();
      rb->isKinematic(true);
      rb->useGravity(false);
      rb->constraints(kFreezeAll);
      auto* body = go->AddComponent<CapsuleCollider>();
      body->radius(0.45f);
      body->height(1.1f);
      body->center({0, 0.54f, 0});
      body->layer(kEnemy);
      GameObject* zone = world.CreateObject("Sense", &go->transform());
      auto* sense = zone->AddComponent<SphereCollider>();
      sense->isTrigger(true);
      sense->radius(7);
      sense->center({0, 0.5f, 0});
      sense->layer(kSense);
      enemies.push_back(&go->transform());
    }
  }

  void Step() {
    ++step;
    // Three in four circle the middle facing where they go; the rest stand and fight.
    for (size_t i = 0; i < enemies.size(); ++i) {
      if (waiting ? i % 20 != 0 : i % 4 == 0) continue;
      Transform& t = *enemies[i];
      Vec3 p = t.position();
      Vec3 along = Vec3{-p.z, 0, p.x}.Normalized();
      t.position(p + along * (0.04f + 0.01f * static_cast<float>(i % 5)));
      t.rotation(Quat::LookRotation(along, Vec3::Up()));
    }
    float a = static_cast<float>(step) * 0.7f;
    GameObject* shot = world.CreateObject("Shot", &map->transform());
    shot->transform().position({30 * std::cos(a), 0.5f, 30 * std::sin(a)});
    auto* c = shot->AddComponent<SphereCollider>();
    c->isTrigger(true);
    c->layer(kShot);
    shot->AddComponent<Rigidbody>()->isKinematic(true);
    shots.push_back(shot);
    if (shots.size() > 50) {
      world.DestroyImmediate(shots.front());
      shots.erase(shots.begin());
    }
    for (size_t i = 0; i < shots.size(); ++i) {
      Transform& t = shots[i]->transform();
      t.position(t.position() * 0.97f);
    }
    physics.OnFixedStep(world, kStep);
  }
};

void RunCrowd(benchmark::State& state, bool waiting) {
  Crowd crowd(static_cast<int>(state.range(0)), waiting);
  for (int i = 0; i < 10; ++i) crowd.Step();
  for (auto _ : state) crowd.Step();
  state.counters["contacts"] = static_cast<double>(crowd.physics.contactCount());
}
void BM_ChasingCrowd(benchmark::State& state) {
  RunCrowd(state, false);
}
// The same crowd before the fight: the colliders that stand still should cost nothing.
void BM_WaitingCrowd(benchmark::State& state) {
  RunCrowd(state, true);
}

BENCHMARK(BM_KinematicAmongTriggers)->Args({1000, 1000})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChasingCrowd)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaitingCrowd)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KinematicAmongTriggersWithSimulation)
    ->Args({1000, 1000})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
