// Monster stats on a small world built in code: XP and levels, the level-up heal, the evolution
// scale, damage and death, loading bad data, evolving and the XP boost.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/combat/Monster.h"
#include "game/combat/Pickups.h"
#include "game/combat/Player.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/Map.h"
#include "kit/core/ADataManager.h"
#include "platform/physics/Physics.h"
#include "tests/game/GameTestSupport.h"

namespace Tarvio::testing {
namespace {

using Engine::GameObject;
using States = Game::States;

// Sets monsters to chosen levels, XP and hit points and checks how gains, damage, evolving and
// loading change them, in memory and in the store. MakeMonster builds a root monster with one
// child skin per stage, and Set writes level and XP directly, so the rules for gaining XP do not
// run. The store is keyed by uniqueId, so monsters built with the default id share one record. A
// level-up heals only the player's current monster during play, so the heal test assigns that
// monster and switches the state first.
class MonsterTest : public GameWorldTest {
 protected:
  void SetUp() override {
    StartHubWorld({"Monster1"});
    ASSERT_NE(hub, nullptr);
    data = world->CreateObject("Data")->AddComponent<DataManager>();
    game = world->CreateObject("Game")->AddComponent<Game>();
    player = world->CreateObject("Player")->AddComponent<Player>();
    Frames(1);  // Home
    map = world->CreateObject("Map")->AddComponent<Map>();
    map->enabled(false);  // no win rule here
    game->map = map;
  }

  /// A monster with `stages` skins; stage k has monsterName "Stage k", hpBase 10 × (k + 1).
  Monster* MakeMonster(int stages, std::vector<int> levels, const std::string& id = "m") {
    GameObject* root = world->CreateObject(id);
    Monster* m = root->AddComponent<Monster>();
    m->uniqueId = id;
    m->IdNumber = 1;
    for (int k = 0; k < stages; ++k) {
      GameObject* skin = world->CreateObject("Skin" + std::to_string(k), &root->transform());
      Monster* s = skin->AddComponent<Monster>();
      s->monsterName = "Stage " + std::to_string(k);
      s->hpBase = 10 * (k + 1);
      m->skinEvolution.emplace_back(skin);
    }
    m->levelToEvolve = std::move(levels);
    return m;
  }
  void Set(Monster& m, int level, int xp, int xpBase = 100) {
    m.xpBase = xpBase;
    // Level and xpBase must be in place before SetXPMax, which multiplies them: base 100 at level
    // 5 gives 500. Writing xp directly skips any level-up.
    m.level(level);
    m.xp = xp;
    m.SetXPMax();
  }
  int CountUnder(Engine::Transform& parent, const std::string& name) {
    int n = 0;
    for (Engine::Transform* c : parent.children()) n += c->gameObject().name() == name;
    return n;
  }

  DataManager* data = nullptr;
  Game* game = nullptr;
  Player* player = nullptr;
  Map* map = nullptr;
};

TEST_F(MonsterTest, XPGainsOneLevelAtMostAndStopsAtTheEvolutionLevel) {
  struct Case {
    const char* what;
    int stage, level, xp, amount;
    int wantLevel, wantXp;
  };
  // Three skins, evolving at levels 5 and 10.
  const Case cases[] = {
      {"extra XP is lost", 0, 3, 0, 350, 4, 0},
      {"below xpMax", 0, 3, 0, 250, 3, 250},
      {"exactly xpMax", 0, 3, 100, 200, 4, 0},
      {"at the evolution level", 0, 5, 0, 50, 5, 0},
      {"just below it", 1, 9, 0, 900, 10, 0},
      {"last stage has no cap", 2, 12, 0, 5000, 13, 0},
  };
  // With base 100, xpMax is 100 times the level. At level 3 that is 300, so 350 gives one level
  // and drops the other 50, while 250 stays below. At level 12, 5000 would pay for several levels
  // but buys one.
  for (const Case& c : cases)
    for (bool egg : {false, true}) {
      Monster* m = MakeMonster(3, {0, 5, 10});
      // Stage k is capped by entry k + 1 of {0, 5, 10}: stage 0 at level 5, stage 1 at level 10.
      // Stage 2 has no such entry and so no cap.
      m->levelEvolution = c.stage;
      Set(*m, c.level, c.xp);
      if (egg)
        m->SetXPEgg(c.amount);
      else
        m->SetXP(c.amount);
      EXPECT_EQ(m->level(), c.wantLevel) << c.what << (egg ? " (egg)" : "");
      EXPECT_EQ(m->xp, c.wantXp) << c.what << (egg ? " (egg)" : "");
    }
}

TEST_F(MonsterTest, EvolutionScale) {
  Monster* m = MakeMonster(3, {0, 5, 10});
  Set(*m, 3, 40);
  EXPECT_EQ(m->GetXPToEvolveMAX(), 1500);
  EXPECT_EQ(m->GetXPToEvolveCurrent(), 540);
  Set(*m, 5, 0);  // at the evolution level the bar is full
  EXPECT_EQ(m->GetXPToEvolveCurrent(), m->GetXPToEvolveMAX());
  EXPECT_TRUE(m->CanEvolve());

  m->levelEvolution = 2;
  EXPECT_FALSE(m->CanEvolve());
  EXPECT_EQ(m->GetXPToEvolveMAX(), -1);
  EXPECT_EQ(m->GetXPToEvolveCurrent(), -1);
  EXPECT_EQ(logs.Count("no more evolve"), 2);
}

TEST_F(MonsterTest, LevelUpDuringPlayHealsAThirdOfTheNewMaximum) {
  Monster* m = MakeMonster(1, {0});
  m->hpBase = 10;
  Set(*m, 4, 0);
  m->SetHPMax();
  m->hp(5);
  int raised = 0;
  Engine::Subscription count = m->OnLevelUp.Subscribe([&] { ++raised; });

  m->level(5);  // Home: no event
  m->level(4);
  EXPECT_EQ(raised, 0);

  player->currentMonster = m;
  game->state(States::Playing);
  m->level(4);  // same value: no event
  EXPECT_EQ(raised, 0);
  m->level(5);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(m->hpMax(), 50);
  EXPECT_EQ(m->xpMax(), 500);
  // A third of 50 in whole numbers is 16, added to the 5 left from before. The level changes at
  // Home therefore healed nothing.
  EXPECT_EQ(m->hp(), 21);

  // Another monster levelling during play (an egg) heals nothing.
  Monster* egg = MakeMonster(1, {0}, "egg");
  Set(*egg, 2, 0);
  egg->hp(1);
  egg->level(3);
  EXPECT_EQ(egg->hp(), 1);
}

TEST_F(MonsterTest, DamageClampsAndTheDeathDropsOnePuffAndOneCoin) {
  world->CreateTemplate("Poof");
  GameObject* coinTemplate = world->CreateTemplate("Coin");
  Currency* coin = coinTemplate->AddComponent<Currency>();

  Monster* m = MakeMonster(1, {0});
  for (GameObject* t : world->templates())
    if (t->name() == "Poof") m->prefabPoof = t;
  m->prefabCurrency = coin;
  m->hp(10);
  // Negative damage leaves the hit points as they are, so it cannot serve as a heal.
  m->Damage(-5);
  EXPECT_EQ(m->hp(), 10);
  EXPECT_FALSE(m->gameObject().destroyed());

  Engine::Ref<GameObject> obj(&m->gameObject());
  TakeSounds();
  m->Damage(999);
  // The object lives until the next frame, so a second hit still reaches it; the death steps must
  // run once only, or there would be two puffs and two coins.
  m->Damage(999);  // a second hit in the same frame
  EXPECT_EQ(m->hp(), 0);
  EXPECT_EQ(CountUnder(map->transform(), "Poof"), 1);
  EXPECT_EQ(CountUnder(map->transform(), "Coin"), 1);
  Frames(1);
  EXPECT_FALSE(obj);
  std::vector<std::string> sounds = TakeSounds();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Monster1"), 1);
}

TEST_F(MonsterTest, LoadingReportsBadTemplatesAndSurvivesAStoredStageItLacks) {
  Monster* m = MakeMonster(2, {0});  // one level entry short
  m->gameObject().name("Blob");
  for (const auto& s : m->skinEvolution) s->GetComponent<Monster>()->monsterName = "";
  player->currentMonster = m;
  m->LoadMonster();
  EXPECT_TRUE(logs.Contains("Name not setup Blob"));
  EXPECT_EQ(m->monsterName, "PlaceHolder");
  EXPECT_TRUE(logs.Contains("Not same price for evolve Blob"));

  MonsterSave bad;
  // Stage 7 is beyond the two skins. The load still takes level 3 from the save and must not index
  // the skin or level lists with the stage.
  bad.levelEvolution = 7;
  bad.level = 3;
  data->SaveMonster("m", bad);
  m->LoadMonster();
  EXPECT_EQ(m->level(), 3);
  EXPECT_EQ(m->hp(), 1);  // stored 0 loads as 1
  m->SetXP(10);           // no level to cap at for a stage it lacks
  EXPECT_EQ(m->xp, 10);
}

// A store edited or damaged to hold the ends of the int range: values come back into their range
// with a warning, and the maxima derived from them stay positive instead of wrapping.
TEST_F(MonsterTest, StoredValuesAtTheEndsOfTheRangeLoadIntoTheirSoundRange) {
  struct Case {
    int level, xp, hp;
    int wantLevel, wantXp;
  };
  // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int, so the
  // direct form would have a wider type.
  const Case cases[] = {
      {2147483647, 2147483647, 2147483647, Monster::kMaxLevel, 2147483647},
      {-2147483647 - 1, -2147483647 - 1, -2147483647 - 1, 1, 0},
      {0, -1, -1, 1, 0},
  };
  for (const Case& c : cases) {
    Monster* m = MakeMonster(1, {0});
    // This base already overflows at level 2, where the product is 4,000,000,000 against an int
    // limit of 2,147,483,647. Wrapped to 32 bits that is negative, which the checks for positive
    // maxima would catch.
    m->hpBase = 2000000000;
    m->xpBase = 2000000000;
    MonsterSave stored;
    stored.level = c.level;
    stored.xp = c.xp;
    stored.hp = c.hp;
    data->SaveMonster("m", stored);
    logs.Clear();
    m->LoadMonster();
    EXPECT_EQ(m->level(), c.wantLevel) << c.level;
    EXPECT_EQ(m->xp, c.wantXp) << c.level;
    EXPECT_GT(m->hpMax(), 0) << c.level;
    EXPECT_GT(m->xpMax(), 0) << c.level;
    EXPECT_GE(m->hp(), 1) << c.level;
    EXPECT_TRUE(logs.ContainsFragment("read as")) << c.level;
    m->hp(1);
    // Adding this to 1 would overflow an int, so the heal has to limit the sum before it is
    // formed, not clamp it afterwards.
    m->Heal(2147483647);
    EXPECT_EQ(m->hp(), m->hpMax());
    m->SetXP(2147483647);
    EXPECT_LE(m->level(), Monster::kMaxLevel);
    Engine::Destroy(&m->gameObject());
    Frames(1);
  }
  // A stored game level below 1 plays level 1.
  Thornbell::ADataManager::SetInt(DataManager::LEVEL, -2147483647 - 1);
  // NextLevel counts from the corrected 1, not from the stored value.
  EXPECT_EQ(data->GetLevel(), 1);
  EXPECT_EQ(data->NextLevel(), 2);
}

TEST_F(MonsterTest, EvolveMovesToTheNextSkinWithFullHitPoints) {
  Monster* m = MakeMonster(2, {0, 5});
  player->currentMonster = m;
  m->LoadMonster();
  Set(*m, 5, 80);
  // Evolving adds a level, clears the 80 XP and refills the hit points from the new stage: base 20
  // × level 6 = 120.
  m->Evolve();
  EXPECT_EQ(m->levelEvolution, 1);
  EXPECT_EQ(m->level(), 6);
  EXPECT_EQ(m->xp, 0);
  EXPECT_EQ(m->monsterName, "Stage 1");
  EXPECT_EQ(m->hpMax(), 120);
  EXPECT_EQ(m->hp(), 120);
  EXPECT_FALSE(m->skinEvolution[0]->activeSelf());
  EXPECT_TRUE(m->skinEvolution[1]->activeSelf());
  MonsterSave s = data->LoadMonster("m", 10);
  EXPECT_EQ(s.levelEvolution, 1);
  EXPECT_EQ(s.level, 6);
  EXPECT_EQ(s.hp, 120);

  // Past the last stage nothing changes or is stored.
  m->Evolve();
  EXPECT_EQ(m->levelEvolution, 1);
  EXPECT_EQ(data->LoadMonster("m", 10).levelEvolution, 1);
}

TEST_F(MonsterTest, EvolveStarterStartsAtStageOneWithFullHitPoints) {
  Monster* m = MakeMonster(3, {0, 5, 10});
  m->EvolveStarter();
  EXPECT_EQ(m->levelEvolution, 1);
  // 20 is stage 1's base at level 1, so the starter gets this stage without the level 5 it
  // otherwise asks for.
  EXPECT_EQ(m->hp(), 20);
  EXPECT_EQ(data->LoadMonster("m", 10).levelEvolution, 1);
}

TEST_F(MonsterTest, BoostClimbsOneLevelPerStepToTheEvolutionLevel) {
  Monster* m = MakeMonster(2, {0, 4});
  Set(*m, 1, 30);
  int enough = 0;
  Engine::Subscription s = Monster::onEnoughtXPToEvolve.Subscribe([&] { ++enough; });
  m->BoostXP();
  // The first step happens inside the call, before a frame runs; the later ones are spread over
  // time.
  EXPECT_EQ(m->level(), 2);
  EXPECT_EQ(m->xp, 0);
  Frames(50);  // 0.83 s
  EXPECT_EQ(m->level(), 3);
  // Level 3 came within 0.83 s, so 150 more frames (2.5 s) leave time to pass 4 if nothing stopped
  // the climb. The event must still be raised just once.
  Frames(150);
  EXPECT_EQ(m->level(), 4);
  EXPECT_EQ(enough, 1);
  EXPECT_EQ(data->LoadMonster("m", 10).level, 4);
}

}  // namespace
}  // namespace Tarvio::testing
