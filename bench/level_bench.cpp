// Frames of the real game headless: the main scene with the kit's hub, a level in play with every
// enemy chasing the player, spells in flight and pickups flying in. The second case is a stress
// map: a thousand chasing enemies with their aggro triggers and fifty flying projectiles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/GameHost.h"
#include "game/combat/Monster.h"
#include "game/combat/MonsterAI.h"
#include "game/combat/Pickups.h"
#include "game/combat/Player.h"
#include "game/combat/PlayerMovement.h"
#include "game/combat/Spell.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/Map.h"
#include "kit/core/ADataManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"

namespace {

using namespace Tarvio;
using Engine::Vec3;

constexpr double kFrame = 1.0 / 60.0;

// The program's world assembly, headless, on a scratch save folder, with a level in play.
class LevelHost {
 public:
  explicit LevelHost(int level)
      : host_("bench", {.beforeWorld = [level] {
                          Thornbell::ADataManager::SetInt(DataManager::LEVEL, level);
                        }}) {
    ok_ = host_.ok();
    if (!ok_) return;
    world().RunFrames(3, kFrame);  // Home, with the level's map built
    game()->state(Game::States::Playing);
    world().RunFrames(2, kFrame);
  }

  bool ok() const { return ok_ && game() && game()->map && player() && player()->currentMonster; }
  Engine::World& world() { return host_.world(); }
  Game* game() const { return KPBehaviour::GAME.Get(); }
  Player* player() const { return KPBehaviour::PLAYER.Get(); }
  Map* map() const { return game()->map.Get(); }

  /// Every live enemy hunts the player; the player cannot die, so the level stays in play.
  /// With `immortalEnemies` the enemies are healed too, so the crowd stays the same size.
  void KeepFighting(bool immortalEnemies = false) {
    Engine::Transform& me = player()->currentMonster->transform();
    for (auto& e : map()->listActualMonsterAI)
      if (MonsterAI* ai = e.Get()) {
        ai->target = &me;
        if (immortalEnemies && ai->hp() < (1 << 19)) ai->hp(1 << 20);
      }
    Monster& m = *player()->currentMonster;
    m.hp(m.hpMax() > 0 ? m.hpMax() : 1000);
  }

  /// Casts the monster's basic spell from the player, as its hit frame would.
  void Cast(int slot) {
    Monster& m = *player()->currentMonster;
    if (slot >= static_cast<int>(m.spellList.size()) || !m.spellList[slot]) return;
    player()->playerAction()->currentSpell = m.spellList[slot];
    player()->playerAction()->HitTheMonster();
  }

  /// A landed coin within the attraction sphere, pulled in over the next frames.
  void DropCoin(const Engine::GameObject& coinTemplate, float angle) {
    Vec3 p = player()->transform().position() + Vec3{3 * std::cos(angle), 0, 3 * std::sin(angle)};
    Engine::Instantiate(coinTemplate, p, Engine::Quat::Identity(), &map()->transform());
  }

 private:
  Bench::GameHost host_;
  bool ok_ = false;
};

void BM_TypicalLevelFrame(benchmark::State& state) {
  Engine::Log::SetStderrLevel(Engine::LogLevel::Error);
  auto host = std::make_unique<LevelHost>(static_cast<int>(state.range(0)));
  if (!host->ok()) {
    state.SkipWithError("the level did not start");
    return;
  }
  auto* coin = Engine::Resources::Of(host->world()).LoadTemplate("Pickups/Coin");
  int frame = 0;
  int64_t enemies = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A level ends when its enemies fall; a fresh one keeps the workload steady.
    if (host->game()->state() != Game::States::Playing ||
        host->map()->listActualMonsterAI.empty()) {
      // One game world at a time: the shared references and the store are process-wide.
      host.reset();
      host = std::make_unique<LevelHost>(static_cast<int>(state.range(0)));
      if (!host->ok()) break;
      coin = Engine::Resources::Of(host->world()).LoadTemplate("Pickups/Coin");
    }
    host->KeepFighting();
    if (frame % 20 == 0) host->Cast(frame % 60 == 0 ? 1 : 0);
    if (coin && frame % 15 == 0) host->DropCoin(*coin, 0.7f * frame);
    enemies += static_cast<int64_t>(host->map()->listActualMonsterAI.size());
    ++frame;
    state.ResumeTiming();
    host->world().Step(kFrame);
  }
  state.counters["enemies"] = benchmark::Counter(static_cast<double>(enemies) / std::max(frame, 1));
}
BENCHMARK(BM_TypicalLevelFrame)->Arg(3)->Arg(8)->Unit(benchmark::kMicrosecond);

// N copies of an enemy on a sunflower around the player, all chasing, and fifty projectiles
// crossing the field (new ones replace those that end). The second argument is the field:
//   0  a disc of radius 50 whatever N is, so the crowd gets denser with N. Each explosion then
//      hits more enemies and ends sooner, so the work per frame itself grows about as N²
//      (N = 5,000 keeps some 80,000 floating numbers alive); the engine's part is the cost per
//      live object, reported as ns_per_object.
//   1  a disc that grows with N at the density of N = 1,000 on the first field: the same
//      fight, scaled. Its frame times give the engine's growth exponent (bench/growth.sh).
void BM_StressMapFrame(benchmark::State& state) {
  Engine::Log::SetStderrLevel(Engine::LogLevel::Error);
  LevelHost host(1);
  if (!host.ok()) {
    state.SkipWithError("the level did not start");
    return;
  }
  Engine::Resources& res = Engine::Resources::Of(host.world());
  Engine::GameObject* enemy = res.LoadTemplate("Enemies/Slime");
  Engine::GameObject* spell = res.LoadTemplate("Spells/FireBall");
  if (!enemy || !spell) {
    state.SkipWithError("missing Enemies/Slime or Spells/FireBall");
    return;
  }
  const int n = static_cast<int>(state.range(0));
  const float field = state.range(1) == 0 ? 50.0f : 50.0f * std::sqrt(n / 1000.0f);
  const float ring = 0.6f * field;  // where the projectiles start, heading for the middle
  for (int i = 0; i < n; ++i) {
    float r = field * std::sqrt((i + 0.5f) / n), a = i * 2.39996f;
    Engine::Instantiate(*enemy, {r * std::cos(a), 0, r * std::sin(a)}, Engine::Quat::Identity(),
                        &host.map()->transform());
  }
  host.world().RunFrames(2, kFrame);
  std::vector<Engine::Ref<Engine::GameObject>> flying;
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    host.KeepFighting(true);
    for (auto& f : flying)
      if (!f || !f->activeSelf()) f = {};
    std::erase_if(flying, [](const auto& f) { return !f; });
    while (flying.size() < 50) {
      float a = static_cast<float>(flying.size() + frame) * 0.7f;
      Engine::GameObject* s = Engine::Instantiate(
          *spell, {ring * std::cos(a), 0, ring * std::sin(a)},
          Engine::Quat::LookRotation({-std::cos(a), 0, -std::sin(a)}), &host.map()->transform());
      if (auto* sp = s->GetComponent<Spell>()) {
        sp->tagOwner("Player");
        sp->monsterOwner(host.player()->currentMonster.Get());
      }
      flying.emplace_back(s);
    }
    ++frame;
    state.ResumeTiming();
    host.world().Step(kFrame);
  }
  state.counters["enemies"] = static_cast<double>(host.map()->listActualMonsterAI.size());
  const double objects = static_cast<double>(host.world().objectCount());
  state.counters["objects"] = objects;
  state.counters["ns_per_object"] =
      benchmark::Counter(objects * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The growth sweep on both fields; bench/growth.sh turns the medians into local exponents.
BENCHMARK(BM_StressMapFrame)
    ->ArgsProduct({{10, 100, 1000, 3000, 5000}, {0, 1}})
    ->ArgNames({"enemies", "scaled"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

}  // namespace
