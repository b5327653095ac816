// The boss encounter: set-up from the player's monster at every level start, hit points and their
// clamp, the zone, the pattern timer and its clean-up, and the chest that wins the level.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/combat/Pickups.h"
#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/core/MenuGame.h"
#include "platform/ui/Slider.h"
#include "tests/game/combat/SpellWorldTest.h"

namespace Tarvio::testing {
namespace {

using Engine::GameObject;
using Engine::Vec3;
using States = Game::States;

class BossTest : public CombatWorldTest {
 protected:
  void SetUp() override {
    CombatWorldTest::SetUp();
    if (HasFatalFailure()) return;
    GameObject* gameObject = world->CreateObject("Game");
    game = gameObject->AddComponent<Game>();
    KPBehaviour::GAME = game;
    GameObject* menuObject = world->CreateObject("MenuGame", &gameObject->transform());
    menu = menuObject->AddComponent<MenuGame>();
    GameObject* uiBoss = world->CreateObject("UIBoss", &menuObject->transform());
    menu->UIBoss = uiBoss;
    slider =
        world->CreateObject("SliderBoss", &uiBoss->transform())->AddComponent<Engine::Slider>();
    menu->sliderHPBoss = slider;
    game->menuGame = menu;
    MakePlayer(6);
    Frames(1);  // the game enters Home; its reset finds no map loader, so no map is built

    GameObject* mapObject = world->CreateObject("Map", &gameObject->transform());
    map = mapObject->AddComponent<Map>();
    game->map = map;

    // Templates: the pattern's spell and preview, and the chest with its drops.
    patternSpell = MakeSpellTemplate<Spell>("BossSpell", 1.0f);
    patternSpell->spellDamageBase = 5;
    preview = world->CreateTemplate("Preview");
    GameObject* chestTemplate = world->CreateTemplate("Chest");
    auto* chestTrigger = chestTemplate->AddComponent<Engine::SphereCollider>();
    chestTrigger->isTrigger(true);
    ChestBoss* chest = chestTemplate->AddComponent<ChestBoss>();
    chest->fxOpen = world->CreateObject("FxOpen", &chestTemplate->transform());
    GameObject* coin = world->CreateTemplate("Coin");
    coin->AddComponent<Currency>()->JumpOnStart = false;
    chest->prefabCurrency = coin->GetComponent<Currency>();
    GameObject* spirit = world->CreateTemplate("Spirit");
    spirit->AddComponent<SpiritPEX>()->JumpOnStart = false;
    chest->_prefabSpiritPex = spirit->GetComponent<SpiritPEX>();
    chest->prefabPoof = world->CreateTemplate("Poof");

    GameObject* bossObject = world->CreateObject("Boss", &mapObject->transform());
    bossObject->transform().position({0, 0, 20});
    bossObject->tag("Boss");
    bossObject->AddComponent<Engine::SphereCollider>()->radius(1.0f);
    boss = bossObject->AddComponent<MonsterBoss>();
    boss->hpBase = 30;
    boss->paternSpell = {patternSpell};
    boss->previewPatern = {preview};
    GameObject* spawn = world->CreateObject("Spawn", &bossObject->transform());
    spawn->transform().localPosition({0, 0, -5});
    boss->transformPatern = {&spawn->transform()};
    boss->chest = chest;
    boss->_timeBeforePatern = 2;
    GameObject* model = world->CreateObject("Model", &bossObject->transform());
    model->AddComponent<Engine::Animator>();
    animation = model->AddComponent<MonsterBossAnimation>();

    GameObject* zoneObject = world->CreateObject("Zone", &mapObject->transform());
    zoneObject->transform().position({0, 0, 10});
    zoneObject->AddComponent<Engine::BoxCollider>()->isTrigger(true);
    zone = zoneObject->AddComponent<ZoneBoss>();
    game->state(States::Playing);
    Frames(1);
  }

  GameObject* Trash() { return boss->_trash.Get(); }
  int TrashCount() { return Trash() ? Trash()->transform().childCount() : -1; }
  void EnterZone() {
    KPBehaviour::PLAYER->transform().position({0, 0, 10});
    Frames(3);
  }
  int CountNamed(const std::string& name) {
    int n = 0;
    for (Engine::Transform* t : map->transform().children()) n += t->gameObject().name() == name;
    return n;
  }

  Game* game = nullptr;
  MenuGame* menu = nullptr;
  Engine::Slider* slider = nullptr;
  Map* map = nullptr;
  MonsterBoss* boss = nullptr;
  MonsterBossAnimation* animation = nullptr;
  ZoneBoss* zone = nullptr;
  Spell* patternSpell = nullptr;
  GameObject* preview = nullptr;
};

TEST_F(BossTest, EveryLevelStartSetsTheBossFromThePlayersMonster) {
  EXPECT_EQ(boss->level, 6);
  EXPECT_FLOAT_EQ(boss->hpMax(), 180);
  EXPECT_FLOAT_EQ(boss->hp(), 180);
  EXPECT_EQ(map->monsterBoss.Get(), boss);
  EXPECT_FALSE(boss->bossActivated);
  // Its spell deals (5 × 6) / 2 to the player.
  Spell* cast = Cast(*patternSpell, {0, 0, -50}, "Boss");
  cast->monsterBossOwner(boss);
  Frames(4);
  EXPECT_EQ(PlayerDamageTaken(), 15);

  // A revive returns to play: full hit points at the player's level of now, not active.
  EnterZone();
  ASSERT_TRUE(boss->bossActivated);
  boss->Damage(40);
  PlayerMonster().level(8);
  game->state(States::Lose);
  game->state(States::Playing);
  EXPECT_EQ(boss->level, 8);
  EXPECT_FLOAT_EQ(boss->hp(), 240);
  EXPECT_FALSE(boss->bossActivated);
}

TEST_F(BossTest, HitsComeOffClampedAndThePlayersSpellsFindTheBossAboveTheirCollider) {
  // A player's spell touching a collider on a child of the boss.
  GameObject* part = world->CreateObject("Arm", &boss->transform());
  part->tag("Boss");
  part->transform().localPosition({5, 0, 0});
  part->AddComponent<Engine::SphereCollider>();
  Spell* bolt = MakeSpellTemplate<Spell>("Bolt");
  bolt->spellDamageBase = 3;
  Cast(*bolt, {5, 0, 20}, "Player", &PlayerMonster());
  Frames(4);
  EXPECT_FLOAT_EQ(boss->hp(), 180 - 18);
  EXPECT_FLOAT_EQ(slider->maxValue(), 180);

  boss->Damage(-20);
  EXPECT_FLOAT_EQ(boss->hp(), 162) << "a negative hit heals nothing";
  boss->Damage(500);
  EXPECT_LE(boss->hp(), 0);
  EXPECT_FLOAT_EQ(boss->hp(), 162 - 180) << "a hit takes at most the maximum";
}

TEST_F(BossTest, TheZoneStartsTheFightOnceAndPatternWaitsOnlyGrow) {
  TakeSounds();
  Engine::Ref<GameObject> zoneObject(&zone->gameObject());
  EnterZone();
  EXPECT_TRUE(boss->bossActivated);
  EXPECT_FALSE(zoneObject);
  EXPECT_TRUE(menu->UIBoss->activeSelf());
  EXPECT_FLOAT_EQ(slider->value(), 180);
  std::vector<std::string> sounds = TakeSounds();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Encounter"), 1);

  // The first pattern comes 2 s after the zone: a preview under the boss's container.
  Frames(110);
  EXPECT_EQ(TrashCount(), 0);
  Frames(15);
  ASSERT_EQ(TrashCount(), 1);
  EXPECT_EQ(Trash()->transform().GetChild(0)->gameObject().name(), "Preview");
  EXPECT_TRUE(boss->_inPatern);
  const float second = boss->_timeBeforePatern;
  EXPECT_GE(second, 2.0f);
  EXPECT_LE(second, 5.0f);

  // The animation's spawn event casts the pattern's spell as the boss, at the spawn point.
  animation->OnAnimationEvent("SpawnSpell");
  ASSERT_EQ(TrashCount(), 2);
  Spell* copy = Trash()->transform().GetChild(1)->gameObject().GetComponent<Spell>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->tagOwner(), "Boss");
  EXPECT_EQ(copy->monsterBossOwner(), boss);
  // The spawn point turns with the boss, which is turning to face the player.
  EXPECT_NEAR((copy->transform().position() - boss->transformPatern[0]->position()).Magnitude(), 0,
              1e-4f);
  EXPECT_NEAR(
      std::fabs(Engine::Quat::Dot(copy->transform().rotation(), boss->transform().rotation())), 1,
      1e-4f);
  Engine::Ref<GameObject> copyObject(&copy->gameObject());

  // No timer while the pattern runs; its end clears the container, spell copy included.
  Frames(400);
  EXPECT_EQ(TrashCount(), 2);
  // Turned about the vertical to face the player (at z 10, the boss at z 20).
  const Vec3 facing = boss->transform().forward();
  EXPECT_NEAR(facing.z, -1, 1e-3f);
  EXPECT_NEAR(facing.y, 0, 1e-4f);
  logs.Clear();
  animation->OnAnimationEvent("EndPatern");
  EXPECT_TRUE(logs.Contains("end pattern"));
  EXPECT_FALSE(boss->_inPatern);
  Frames(1);
  EXPECT_FALSE(copyObject);
  EXPECT_EQ(TrashCount(), 0);

  // The next pattern after the drawn wait, and the one after never sooner.
  int frames = 0;
  while (TrashCount() == 0 && frames < 400) {
    Frames(1);
    ++frames;
  }
  EXPECT_NEAR(frames / 60.0f, second, 0.05f);
  EXPECT_GE(boss->_timeBeforePatern, second);
  EXPECT_LE(boss->_timeBeforePatern, second + 3.0f);
}

TEST_F(BossTest, TheBossDropsAChestThatWinsTwoRealSecondsAfterItOpens) {
  EnterZone();
  boss->Damage(500);
  boss->Damage(500);  // a second blow in the same frame drops nothing more
  EXPECT_FALSE(menu->UIBoss->activeSelf());
  Frames(1);
  EXPECT_FALSE(map->monsterBoss);
  ASSERT_EQ(CountNamed("Chest"), 1);
  GameObject* chestObject = map->gameObject().FindDescendant("Chest");
  ChestBoss* chest = chestObject->GetComponent<ChestBoss>();
  EXPECT_EQ(chest->xpIfDie, 600);
  EXPECT_NEAR(chestObject->transform().position().y, 1, 1e-4f);
  EXPECT_FALSE(chest->fxOpen->activeSelf());
  EXPECT_LT(chestObject->transform().localScale().x, 0.2f);
  Frames(65);
  EXPECT_NEAR(chestObject->transform().localScale().x, 1, 1e-4f) << "popped up over 1 s";
  EXPECT_EQ(game->state(), States::Playing) << "the boss's death alone does not win";

  KPBehaviour::PLAYER->transform().position(chestObject->transform().position());
  Frames(3);
  EXPECT_TRUE(chest->fxOpen->activeSelf());
  ASSERT_EQ(CountNamed("Coin"), 1);
  ASSERT_EQ(CountNamed("Spirit"), 1);
  EXPECT_EQ(map->gameObject().FindDescendant("Spirit")->GetComponent<SpiritPEX>()->amount, 600);
  EXPECT_EQ(CountNamed("Poof"), 1);

  // Real time: an ad freezing game time does not hold the win back.
  world->time().timeScale = 0;
  Frames(100);
  EXPECT_EQ(game->state(), States::Playing);
  Frames(25);
  EXPECT_EQ(game->state(), States::Win);
}

}  // namespace
}  // namespace Tarvio::testing
