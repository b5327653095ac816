// Enemies on a small world built in code: hit points, joining the map, the chase and its stops,
// the voice, the aggro trigger, the hit-frame cast and the death with its drops.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/combat/MonsterAI.h"
#include "game/combat/Pickups.h"
#include "game/combat/Player.h"
#include "game/combat/Spell.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/Map.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "tests/game/GameTestSupport.h"

namespace Tarvio::testing {
namespace {

using Engine::GameObject;
using Engine::Vec3;
using States = Game::States;

// Runs enemies against a player placed by the test and checks what a frame, a trigger contact, an
// animation event or a hit does to them. SetUp builds the hub, data, game and player, lets a frame
// pass to reach Home, then adds a disabled map, hands it to the game and switches to Playing.
// Tests spawn enemies with MakeEnemy, give them a target and compare Gap between frames. An enemy
// joins the map's list in its first frame, so tests on the list or on starting hit points run one
// first.
class MonsterAITest : public GameWorldTest {
 protected:
  void SetUp() override {
    StartHubWorld({"Monster3"});
    ASSERT_NE(hub, nullptr);
    world->CreateObject("Data")->AddComponent<DataManager>();
    game = world->CreateObject("Game")->AddComponent<Game>();

    GameObject* playerObj = world->CreateObject("Player");
    playerObj->AddComponent<Engine::Rigidbody>()->isKinematic(true);
    player = playerObj->AddComponent<Player>();
    GameObject* hero = world->CreateObject("Hero", &playerObj->transform());
    hero->tag("Player");
    hero->AddComponent<Engine::SphereCollider>()->radius(0.5f);
    player->currentMonster = hero->AddComponent<Monster>();
    player->currentMonster->hp(1000);

    Frames(1);  // Home
    map = world->CreateObject("Map")->AddComponent<Map>();
    map->enabled(false);  // no win rule or session timer here
    game->map = map;
    game->state(States::Playing);
  }

  static std::shared_ptr<const Engine::AnimatorController> Controller() {
    // Idle is the only state and nothing leads out of it, so the attack trigger never reaches a
    // hit frame here. IsAttacking stays set until a test raises the event itself.
    std::vector<std::string> errors;
    return Engine::AnimatorController::FromJson(
        Engine::Json::parse(R"({"parameters": [{"name": "walk", "type": "bool"},
                                               {"name": "attack", "type": "trigger"}],
                                "states": [{"name": "Idle", "clip": {"length": 1, "loop": true}}]})"),
        "Animators/Enemy.json", errors);
  }

  MonsterAI* MakeEnemy(Vec3 at, int hpBase = 10) {
    GameObject* go = world->CreateObject("Enemy");
    go->tag("Monster");
    go->transform().position(at);
    go->AddComponent<Engine::Animator>()->SetController(Controller());
    MonsterAI* e = go->AddComponent<MonsterAI>();
    // Set before the first frame, which fills the enemy's hit points from this base.
    e->hpBase = hpBase;
    e->IdNumber = 3;
    return e;
  }
  float Gap(MonsterAI& e) {
    return Vec3::Distance(e.transform().position(), player->transform().position());
  }

  Game* game = nullptr;
  Player* player = nullptr;
  Map* map = nullptr;
};

TEST_F(MonsterAITest, EnemiesHaveThreeQuartersOfTheHitPointsAndJoinTheMapAtStart) {
  // Three quarters rounded up: 10 gives 7.5 and so 8, 7 gives 5.25 and so 6, 4 gives exactly 3,
  // and 1 gives 0.75 and so 1, not 0.
  const std::pair<int, int> cases[] = {{10, 8}, {7, 6}, {4, 3}, {1, 1}};
  std::vector<MonsterAI*> enemies;
  for (auto [base, want] : cases) {
    MonsterAI* e = MakeEnemy({0, 0, 50}, base);
    e->SetHPMax();
    EXPECT_EQ(e->hpMax(), want) << base;
    enemies.push_back(e);
  }
  Frames(1);
  ASSERT_EQ(map->listActualMonsterAI.size(), 4u);
  EXPECT_EQ(map->countListAtStart, 4);
  for (size_t i = 0; i < enemies.size(); ++i) EXPECT_EQ(enemies[i]->hp(), cases[i].second);
}

TEST_F(MonsterAITest, TheChaseClosesFortyPercentOfTheGapPerSecondAndStopsAtThree) {
  MonsterAI* e = MakeEnemy({0, 0, 10});
  e->target = &player->transform();
  Frames(1);
  const float dt = 1.0f / 60.0f;
  // 10 units away: 4 units per second.
  float before = Gap(*e);
  // A step from 10 is 0.4 × 10 / 60, about 0.067 units. The gap was measured again after the start
  // frame, which may already have moved the enemy.
  Frames(1);
  EXPECT_NEAR((before - Gap(*e)) / dt, 0.4f * before, 0.05f);
  EXPECT_TRUE(e->_animator->GetBool("walk"));
  // It faces the target while it walks.
  EXPECT_NEAR(e->transform().forward().z, -1.0f, 1e-3f);

  // 5 units: 2 per second.
  e->transform().position({0, 0, 5});
  Frames(1);
  EXPECT_NEAR((5.0f - Gap(*e)) / dt, 2.0f, 0.05f);

  // 3.01 still steps closer; exactly 3 attacks and stands.
  e->transform().position({0, 0, 3.01f});
  Frames(1);
  // The range test uses the gap at the start of the frame: 3.01 shrinks by 0.02 to 2.99, yet no
  // attack starts in the frame that crosses 3.
  EXPECT_LT(Gap(*e), 3.01f);
  EXPECT_FALSE(e->IsAttacking);
  e->transform().position({0, 0, 3});
  Frames(1);
  EXPECT_TRUE(e->IsAttacking);
  EXPECT_FALSE(e->_animator->GetBool("walk"));
  Frames(10);
  EXPECT_FLOAT_EQ(Gap(*e), 3.0f);  // an attacking enemy neither moves nor turns
}

TEST_F(MonsterAITest, EnemiesStandStillOutsidePlayAndDuringTheBonusPopup) {
  MonsterAI* e = MakeEnemy({0, 0, 20});
  e->target = &player->transform();
  Frames(2);
  ASSERT_TRUE(e->_animator->GetBool("walk"));

  // The target is left set during the pause, so the chase must resume by itself once the popup
  // closes.
  game->inBonusSelection = true;
  float gap = Gap(*e);
  Frames(5);
  EXPECT_FLOAT_EQ(Gap(*e), gap);
  EXPECT_FALSE(e->_animator->GetBool("walk"));

  game->inBonusSelection = false;
  Frames(2);
  EXPECT_LT(Gap(*e), gap);
  EXPECT_TRUE(e->_animator->GetBool("walk"));

  game->state(States::Lose);
  gap = Gap(*e);
  Frames(5);
  EXPECT_FLOAT_EQ(Gap(*e), gap);
  EXPECT_FALSE(e->_animator->GetBool("walk"));
}

TEST_F(MonsterAITest, TheVoicePlaysOnceTheFirstTimeItChases) {
  MonsterAI* e = MakeEnemy({0, 0, 100});
  Frames(3);  // idle: no target, no voice
  TakeSounds();
  e->target = &player->transform();
  // Closing 40% per second from 100 leaves about 20 units after 4 s, so the enemy chases the whole
  // time and does not reach its stop at 3.
  Frames(240);  // 4 s of chasing, longer than the voice's repeat window
  std::vector<std::string> sounds = TakeSounds();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Monster3"), 1);
  EXPECT_GT(Gap(*e), 3.0f);
}

TEST_F(MonsterAITest, ThePlayersMonsterEnteringTheTriggerBecomesTheTarget) {
  MonsterAI* e = MakeEnemy({0, 0, 20});
  e->gameObject().AddComponent<Engine::Rigidbody>()->isKinematic(true);
  auto* zone = e->gameObject().AddComponent<Engine::SphereCollider>();
  zone->isTrigger(true);
  // Radius 5 around z 20 covers 15 to 25. The stranger at 18 is inside but tagged Monster and is
  // ignored; the player at 17 is inside with the right tag.
  zone->radius(5);
  GameObject* other = world->CreateObject("Stranger");
  other->tag("Monster");
  other->AddComponent<Engine::SphereCollider>();
  other->AddComponent<Engine::Rigidbody>()->isKinematic(true);
  other->transform().position({0, 0, 18});
  world->RunFrames(5, 1.0 / 60.0);
  EXPECT_FALSE(e->target);

  player->transform().position({0, 0, 17});
  world->RunFrames(5, 1.0 / 60.0);
  ASSERT_TRUE(e->target);
  // The target is the monster that owns the collider, not the Player object above it; the player
  // is found by looking upward from there when a hit lands.
  EXPECT_EQ(e->target.Get(), &player->currentMonster->transform());
}

TEST_F(MonsterAITest, TheHitFrameCastsTheFirstSpellAsTheMonstersSide) {
  MonsterAI* e = MakeEnemy({0, 0, 2});
  e->target = &player->currentMonster->transform();
  for (bool worldSpell : {true, false}) {
    GameObject* t = world->CreateTemplate(worldSpell ? "Claw" : "Grip");
    Spell* spell = t->AddComponent<Spell>();
    spell->WorldSpell = worldSpell;
    spell->timeBeforeDie = 100;
    // Only slot 0 is filled, so a cast must come from it.
    e->spellList = {spell, nullptr, nullptr};
    e->IsAttacking = true;
    EXPECT_TRUE(e->OnAnimationEvent("HitTarget"));
    EXPECT_FALSE(e->IsAttacking);
    GameObject* cast = nullptr;
    // A world spell lands among the roots, the other kind becomes a child of the player. The
    // conditional yields a temporary list in both cases, and binding it to a const reference keeps
    // it alive for the loop.
    const auto& pool = worldSpell ? world->roots() : [&] {
      std::vector<GameObject*> kids;
      for (Engine::Transform* c : player->transform().children()) kids.push_back(&c->gameObject());
      return kids;
    }();
    for (GameObject* g : pool)
      if (g->name() == t->name()) cast = g;
    ASSERT_NE(cast, nullptr) << worldSpell;
    Spell* s = cast->GetComponent<Spell>();
    EXPECT_EQ(s->tagOwner(), "Monster");
    EXPECT_EQ(s->monsterOwner(), e);
    // Even the spell parented to the player starts at the enemy's position.
    EXPECT_LT(Vec3::Distance(cast->transform().position(), e->transform().position()), 1e-4f);
  }

  // A target with no player above it: nothing is cast.
  GameObject* post = world->CreateObject("Post");
  e->target = &post->transform();
  size_t before = world->objectCount();
  e->HitTarget();
  EXPECT_EQ(world->objectCount(), before);
}

TEST_F(MonsterAITest, DeathDropsOneCoinAndOneSpiritAndLeavesTheMapList) {
  GameObject* coinT = world->CreateTemplate("Coin");
  coinT->AddComponent<Currency>();
  GameObject* spiritT = world->CreateTemplate("Spirit");
  SpiritPEX* spirit = spiritT->AddComponent<SpiritPEX>();
  MonsterAI* e = MakeEnemy({0, 0, 30});
  e->prefabCurrency = coinT->GetComponent<Currency>();
  e->_prefabSpiritPex = spirit;
  e->xpIfDie = 35;
  MonsterAI* other = MakeEnemy({5, 0, 30});
  Frames(1);
  ASSERT_EQ(map->listActualMonsterAI.size(), 2u);

  Engine::Ref<GameObject> obj(&e->gameObject());
  e->Damage(5);
  // Base 10 gives 8 hit points, so 5 damage leaves 3 and the next hit kills.
  EXPECT_EQ(e->hp(), 3);
  e->Damage(50);
  e->Damage(50);  // two hits in the frame of the death
  int coins = 0, spirits = 0;
  for (Engine::Transform* c : map->transform().children()) {
    coins += c->gameObject().name() == "Coin";
    if (auto* s = c->gameObject().GetComponent<SpiritPEX>()) {
      ++spirits;
      EXPECT_EQ(s->amount, 35);
    }
  }
  EXPECT_EQ(coins, 1);
  EXPECT_EQ(spirits, 1);
  // No frame has run since the death: the list drops the enemy at once, while the object itself
  // goes with the next frame.
  ASSERT_EQ(map->listActualMonsterAI.size(), 1u);
  EXPECT_EQ(map->listActualMonsterAI[0].Get(), other);
  Frames(1);
  EXPECT_FALSE(obj);
}

}  // namespace
}  // namespace Tarvio::testing
