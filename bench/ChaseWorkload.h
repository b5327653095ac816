#pragma once
// A chase in one world, shared by its benchmark and its test. A player circles the centre; N
// enemies turn to face it every frame and, unless told to hold still, close in on it; fifty spells
// cross the field and wrap around. Each enemy carries a sensing trigger that counts the player and
// the spells coming in; each spell counts the enemies it meets. Everything is a sphere moved by
// its transform from OnUpdate, and every frame is exactly one fixed 0.02 s physics step.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace Tarvio::Engine::chase {

constexpr double kFrameSeconds = 0.02;
constexpr int kWarmUpFrames = 60;
constexpr int kMeasuredFrames = 600;
constexpr int kSpellCount = 50;

enum ChaseLayer : int { kPlayerLayer = 8, kEnemyLayer = 9, kSenseLayer = 10, kSpellLayer = 11 };

/// Trigger entries seen while `counting` is on.
struct Tally {
  bool counting = false;
  int64_t playerIntoSenses = 0;
  int64_t spellsIntoSenses = 0;
  int64_t enemiesIntoSpells = 0;
};

/// Circles the centre at radius 20, half a radian per second, from (20, 0, 0).
class ChasePlayer final : public Component {
  TARVIO_COMPONENT(ChasePlayer)
 public:
  void OnUpdate() override {
    double angle = 0.5 * world().time().time;
    transform().position({static_cast<float>(20.0 * std::cos(angle)), 0,
                          static_cast<float>(20.0 * std::sin(angle))});
  }
};

/// Faces the target every frame and, when moving and farther than 3 units, closes 40 % of the
/// gap per second.
class ChaseEnemy final : public Component {
  TARVIO_COMPONENT(ChaseEnemy)
 public:
  Transform* target = nullptr;
  bool moves = true;

  void OnUpdate() override {
    Transform& t = transform();
    Vec3 goal = target->position();
    t.LookAt(goal);
    Vec3 self = t.position();
    Vec3 gap = goal - self;
    if (moves && gap.SqrMagnitude() > 9.0f)
      t.position(self + gap * (0.4f * world().time().deltaTime));
  }
};

/// On an enemy's sensing trigger: counts the player and the spells that come in.
class ChaseSense final : public Component {
  TARVIO_COMPONENT(ChaseSense)
 public:
  Tally* tally = nullptr;

  void OnTriggerEnter(Collider& other) override {
    if (!tally->counting) return;
    if (other.layer() == kPlayerLayer)
      ++tally->playerIntoSenses;
    else if (other.layer() == kSpellLayer)
      ++tally->spellsIntoSenses;
  }
};

/// Flies at 5 units per second along `direction` and jumps back 60 units once 30 past the centre;
/// counts the enemy bodies it meets.
class ChaseSpell final : public Component {
  TARVIO_COMPONENT(ChaseSpell)
 public:
  Tally* tally = nullptr;
  Vec3 direction;

  void OnUpdate() override {
    Transform& t = transform();
    Vec3 p = t.position() + direction * (5.0f * world().time().deltaTime);
    if (Vec3::Dot(p, direction) > 30.0f) p = p - direction * 60.0f;
    t.position(p);
  }
  void OnTriggerEnter(Collider& other) override {
    if (tally->counting && other.layer() == kEnemyLayer) ++tally->enemiesIntoSpells;
  }
};

/// Where the chase stands: the player's and the enemies' mean position on the ground (x, z), and
/// the root-mean-square distance of the enemies from their mean.
struct ChaseSummary {
  float playerX = 0, playerZ = 0;
  double centreX = 0, centreZ = 0;
  double spread = 0;
};

class ChaseScene {
 public:
  /// `enemyCount` enemies on a sunflower over a disc of radius 50; with `enemiesMove` false they
  /// only turn.
  ChaseScene(int enemyCount, bool enemiesMove) {
    // Only the player and the spells meet the senses, and only enemies meet the spells.
    const int layers[] = {kPlayerLayer, kEnemyLayer, kSenseLayer, kSpellLayer};
    for (int a : layers)
      for (int b : layers) physics.IgnoreLayerCollision(a, b, true);
    physics.IgnoreLayerCollision(kPlayerLayer, kSenseLayer, false);
    physics.IgnoreLayerCollision(kSpellLayer, kSenseLayer, false);
    physics.IgnoreLayerCollision(kSpellLayer, kEnemyLayer, false);

    GameObject* player = world.CreateObject("Player");
    player->transform().position({20, 0, 0});
    Kinematic(*player, kPlayerLayer);
    player->AddComponent<ChasePlayer>();
    player_ = &player->transform();

    enemies_.reserve(static_cast<size_t>(enemyCount));
    for (int i = 0; i < enemyCount; ++i) {
      double r = 50.0 * std::sqrt((i + 0.5) / enemyCount), theta = i * 2.39996;
      GameObject* enemy = world.CreateObject("Enemy");
      enemy->transform().position(
          {static_cast<float>(r * std::cos(theta)), 0, static_cast<float>(r * std::sin(theta))});
      Kinematic(*enemy, kEnemyLayer);
      auto* ai = enemy->AddComponent<ChaseEnemy>();
      ai->target = player_;
      ai->moves = enemiesMove;
      GameObject* sense = world.CreateObject("Sense", &enemy->transform());
      Sphere(*sense, 6.0f, kSenseLayer, true);
      sense->AddComponent<ChaseSense>()->tally = &tally;
      enemies_.push_back(&enemy->transform());
    }

    for (int j = 0; j < kSpellCount; ++j) {
      double theta = 2.0 * std::numbers::pi * j / kSpellCount;
      GameObject* spell = world.CreateObject("Spell");
      spell->transform().position({static_cast<float>(30.0 * std::cos(theta)), 0,
                                   static_cast<float>(30.0 * std::sin(theta))});
      Sphere(*spell, 1.0f, kSpellLayer, true);
      auto* flight = spell->AddComponent<ChaseSpell>();
      flight->tally = &tally;
      flight->direction = {static_cast<float>(-std::cos(theta + 0.3)), 0,
                           static_cast<float>(-std::sin(theta + 0.3))};
    }
  }

  void RunFrames(int frames) { world.RunFrames(frames, kFrameSeconds); }
  /// The warm-up, then the measured window with the tally counting.
  void RunAll() {
    RunFrames(kWarmUpFrames);
    tally.counting = true;
    RunFrames(kMeasuredFrames);
  }

  ChaseSummary Summarise() const {
    ChaseSummary s;
    Vec3 p = player_->position();
    s.playerX = p.x;
    s.playerZ = p.z;
    if (enemies_.empty()) return s;
    for (const Transform* e : enemies_) {
      Vec3 q = e->position();
      s.centreX += q.x;
      s.centreZ += q.z;
    }
    const double n = static_cast<double>(enemies_.size());
    s.centreX /= n;
    s.centreZ /= n;
    double sum = 0;
    for (const Transform* e : enemies_) {
      Vec3 q = e->position();
      double dx = q.x - s.centreX, dz = q.z - s.centreZ;
      sum += dx * dx + dz * dz;
    }
    s.spread = std::sqrt(sum / n);
    return s;
  }

  World world;
  Physics& physics = Physics::Of(world);
  Tally tally;

 private:
  static void Sphere(GameObject& go, float radius, int layer, bool trigger) {
    auto* c = go.AddComponent<SphereCollider>();
    c->radius(radius);
    c->layer(layer);
    c->isTrigger(trigger);
  }
  static void Kinematic(GameObject& go, int layer) {
    Sphere(go, 0.5f, layer, false);
    go.AddComponent<Rigidbody>()->isKinematic(true);
  }

  Transform* player_ = nullptr;
  std::vector<Transform*> enemies_;
};

}  // namespace Tarvio::Engine::chase
