// Frame cost per component and the cost of copying and destroying a typical template.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/core/World.h"

namespace {

using namespace Tarvio::Engine;

// The cheapest useful update: one load and one store the optimiser cannot drop.
class Ticker final : public Component {
  TARVIO_COMPONENT(Ticker)
 public:
  void OnUpdate() override { benchmark::DoNotOptimize(++ticks); }
  int ticks = 0;
};

void BM_UpdateComponents(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  World world;
  // Spread over objects the way a scene has them: a few components per object.
  for (int i = 0; i < count; i += 4) {
    GameObject* go = world.CreateObject("obj" + std::to_string(i));
    for (int k = 0; k < 4 && i + k < count; ++k) go->AddComponent<Ticker>();
  }
  world.Step(1.0 / 60);  // the start pass
  for (auto _ : state) world.Step(1.0 / 60);
  state.counters["per_component"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateComponents)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

struct Damage {
  int amount = 5;
  float radius = 1.5f;
  void VisitFields(FieldVisitor& v) {
    v("amount", amount);
    v("radius", radius);
  }
};

class Health final : public Component {
  TARVIO_COMPONENT(Health)
 public:
  int hp = 100;
  float regen = 0.5f;
  std::string faction = "enemy";
  Ref<Transform> hitPoint;  // inside the tree: remapped into each copy
  void VisitFields(FieldVisitor& v) override {
    v("hp", hp);
    v("regen", regen);
    v("faction", faction);
    v("hitPoint", hitPoint);
  }
};

class Weapon final : public Component {
  TARVIO_COMPONENT(Weapon)
 public:
  float rate = 2;
  Vec3 muzzle{0, 0, 1};
  Damage damage;
  Ref<GameObject> owner;  // the root of the tree
  void VisitFields(FieldVisitor& v) override {
    v("rate", rate);
    v("muzzle", muzzle);
    v("damage", damage);
    v("owner", owner);
  }
};

// Twenty objects (a root, four limbs of four parts), two components each.
GameObject* BuildTemplate(World& world) {
  GameObject* root = world.CreateTemplate("Enemy");
  std::vector<GameObject*> all{root};
  for (int limb = 0; limb < 4; ++limb) {
    GameObject* parent = world.CreateObject("Limb" + std::to_string(limb), &root->transform());
    all.push_back(parent);
    for (int part = 0; part < 3 && all.size() < 20; ++part) {
      parent = world.CreateObject("Part" + std::to_string(part), &parent->transform());
      parent->transform().localPosition({0, 0.5f, 0});
      all.push_back(parent);
    }
  }
  while (all.size() < 20) all.push_back(world.CreateObject("Extra", &root->transform()));
  for (GameObject* go : all) {
    go->AddComponent<Health>()->hitPoint = &all.back()->transform();
    go->AddComponent<Weapon>()->owner = root;
  }
  return root;
}

void BM_InstantiateDestroy(benchmark::State& state) {
  World world;
  GameObject* tpl = BuildTemplate(world);
  for (auto _ : state) {
    GameObject* copy = world.Instantiate(*tpl, {1, 2, 3}, Quat::Identity());
    benchmark::DoNotOptimize(copy);
    world.DestroyImmediate(copy);
    world.Step(1.0 / 60);  // frees what the frame left behind
  }
  state.counters["per_copy"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InstantiateDestroy)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
