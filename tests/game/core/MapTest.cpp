// Level progression on a small code-built world: which map each level builds, the map kept
// across a loss and dropped by a win, the short-session timer and the win rule of normal levels.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/core/MapTestWorld.h"

namespace Tarvio::testing {
namespace {

using States = Game::States;

class MapTest : public LevelWorldTest {
 protected:
  /// Four maps, the first with `enemies` enemies, at `level`; Home entered.
  void StartAt(int level, int enemiesPerMap = 0) {
    SetSavedLevel(level);
    for (int i = 0; i < 4; ++i) RegisterMap(i, enemiesPerMap);
    BuildCore(4);
    Frames(2);  // Home, then the enemies' start
  }
  std::vector<MonsterAI*> Enemies() {
    std::vector<MonsterAI*> out;
    for (auto& e : LiveMap()->listActualMonsterAI) out.push_back(e.Get());
    return out;
  }
  void KillAll() {
    for (MonsterAI* e : Enemies()) {
      LiveMap()->RemoveMonster(e);
      Engine::Destroy(&e->gameObject());
    }
  }
};

TEST_F(MapTest, EachLevelPlaysItsTemplateInTurn) {
  StartAt(1);
  EXPECT_EQ(LiveMapName(), "Map0");
  EXPECT_EQ(LiveMap()->gameObject().transform().parent(), &game->transform());
  struct Case {
    int level;
    const char* map;
  };
  for (Case c : {Case{1, "Map0"}, Case{2, "Map1"}, Case{4, "Map3"}, Case{5, "Map0"},
                 Case{9, "Map0"}, Case{10, "Map1"}}) {
    SCOPED_TRACE(c.level);
    SetSavedLevel(c.level);
    maps->mapLast(nullptr);
    ASSERT_NE(maps->GetMap(), nullptr);
    EXPECT_EQ(maps->GetMap()->name(), c.map);
    EXPECT_EQ(maps->mapLast(), maps->GetMap());
  }
}

TEST_F(MapTest, ALostLevelIsReplayedOnItsMapAndAWinMovesOn) {
  StartAt(7);
  EXPECT_EQ(LiveMapName(), "Map2");
  Map* first = LiveMap();

  game->state(States::Playing);
  hero->xp = 42;
  game->Lose();
  EXPECT_EQ(store.store->GetInt("MONSTER_PEX_hero1", 0), 42) << "the loss saves the monster";
  game->state(States::Home);
  Frames(1);
  EXPECT_EQ(LiveMapName(), "Map2");
  EXPECT_NE(LiveMap(), first) << "a fresh copy, the old one destroyed";
  EXPECT_EQ(world->FindObjectsOfType<Map>().size(), 1u);

  game->state(States::Playing);
  hero->xp = 43;
  game->Win();
  EXPECT_EQ(store.store->GetInt("MONSTER_PEX_hero1", 0), 43) << "and so does the win";
  game->state(States::Home);
  Frames(1);
  EXPECT_EQ(KPBehaviour::DATAMANAGER->GetLevel(), 8);
  EXPECT_EQ(LiveMapName(), "Map3");
}

TEST_F(MapTest, TheEmptyListWinsNormalLevelsOnlyAndAtOnce) {
  struct Case {
    int level;
    bool wins;
  };
  bool first = true;
  for (Case c : {Case{11, true}, Case{10, false}, Case{5, false}}) {
    SCOPED_TRACE(c.level);
    if (!first) {
      TearDown();
      SetUp();
    }
    first = false;
    StartAt(c.level, 2);
    ASSERT_EQ(Enemies().size(), 2u);
    game->state(States::Playing);
    Frames(3);
    EXPECT_EQ(game->state(), States::Playing) << "enemies still alive";
    KillAll();
    Frames(1);
    EXPECT_EQ(game->state(), c.wins ? States::Win : States::Playing);
  }
}

TEST_F(MapTest, AMapWithoutEnemiesWinsInItsFirstFrameOfPlay) {
  StartAt(3, 0);
  EXPECT_EQ(game->state(), States::Home) << "Home never wins";
  game->state(States::Playing);
  Frames(1);
  EXPECT_EQ(game->state(), States::Win);
}

TEST_F(MapTest, After15SecondsOfPlayEveryEnemyHuntsThePlayerOnce) {
  StartAt(10, 2);  // a boss level, so the empty list below does not end it
  Map* map = LiveMap();
  EXPECT_FLOAT_EQ(map->_shortSessionTimer, 15.0f);
  Frames(120);  // Home does not run the timer
  EXPECT_FLOAT_EQ(map->_shortSessionTimer, 15.0f);

  game->state(States::Playing);
  world->time().timeScale = 0;  // an ad on screen: the clock stands
  Frames(60);
  EXPECT_FLOAT_EQ(map->_shortSessionTimer, 15.0f);
  world->time().timeScale = 1;

  Frames(14 * 60);
  for (MonsterAI* e : Enemies()) EXPECT_FALSE(e->target) << "not before 15 s";
  Frames(62);
  EXPECT_TRUE(map->_setTargetPlayer);
  for (MonsterAI* e : Enemies()) EXPECT_EQ(e->target.Get(), &player->transform());

  // Once sent, an enemy that picks another target keeps it.
  Enemies()[0]->target = &hero->transform();
  Frames(5);
  EXPECT_EQ(Enemies()[0]->target.Get(), &hero->transform());
}

TEST_F(MapTest, AnEmptyListAtTheTimeoutSendsNobodyAndTheCheckRepeats) {
  StartAt(10, 1);
  Map* map = LiveMap();
  KillAll();
  game->state(States::Playing);
  Frames(16 * 60);
  EXPECT_FALSE(map->_setTargetPlayer);

  // An enemy that joins later is sent at once.
  GameObject* late = world->CreateObject("Late", &map->transform());
  auto* ai = late->AddComponent<MonsterAI>();
  Frames(2);
  EXPECT_TRUE(map->_setTargetPlayer);
  EXPECT_EQ(ai->target.Get(), &player->transform());
}

TEST_F(MapTest, HomeRestartsTheTimerAndAContinueResumesIt) {
  StartAt(10, 1);
  Map* map = LiveMap();
  game->state(States::Playing);
  Frames(5 * 60);
  float left = map->_shortSessionTimer;
  EXPECT_NEAR(left, 10.0f, 0.05f);
  game->Lose();
  Frames(60);
  game->state(States::Playing);  // the rewarded continue
  EXPECT_FLOAT_EQ(map->_shortSessionTimer, left);

  game->state(States::Home);
  Frames(1);
  EXPECT_FLOAT_EQ(LiveMap()->_shortSessionTimer, 15.0f);
  EXPECT_FALSE(LiveMap()->_setTargetPlayer);
}

TEST_F(MapTest, EveryMapStartsThePlayerOnItsStandAliveWhereverTheLastLevelEnded) {
  RegisterMap(0, 1);
  // The second map's stand is off its origin; the first has none and starts at its origin.
  GameObject* map1 = RegisterMap(1, 1);
  world->CreateObject("Stand", &map1->transform())->transform().localPosition({2, 0, -1});
  SetSavedLevel(1);
  BuildCore(2);
  Frames(2);

  // A long level ends far beyond the end of the next map, and the monster died there.
  game->state(States::Playing);
  player->transform().position({0, 0, 46});
  hero->hp(1);
  player->TakeDamage(999);
  ASSERT_EQ(game->state(), States::Lose);
  ASSERT_EQ(hero->hp(), 0);
  game->state(States::Home);
  EXPECT_EQ(player->transform().position(), (Vec3{0, 0, 0}));
  EXPECT_EQ(hero->hp(), 1) << "back with one hit point, as after a restart";
  EXPECT_EQ(store.store->GetInt("MONSTER_HP_hero1", -1), 1);
  game->state(States::Playing);
  EXPECT_EQ(hero->hp(), 1);

  player->transform().position({5, 0, 40});
  game->Win();
  game->state(States::Home);
  Frames(1);
  ASSERT_EQ(LiveMapName(), "Map1");
  EXPECT_EQ(player->transform().position(), (Vec3{2, 0, -1}));
}

TEST_F(MapTest, AMapOnItsWayOutNeverWins) {
  StartAt(1, 2);
  game->state(States::Playing);
  KillAll();
  Frames(1);
  ASSERT_EQ(game->state(), States::Win);
  // Next and Play in one frame: the old map, empty and still there until the frame ends, sees
  // Playing again.
  game->state(States::Home);
  game->state(States::Playing);
  Frames(1);
  EXPECT_EQ(game->state(), States::Playing);
  EXPECT_EQ(KPBehaviour::DATAMANAGER->GetLevel(), 2);
}

TEST_F(MapTest, TheHealGroupIsHiddenWhenTheMapIsBuilt) {
  GameObject* map0 = RegisterMap(0);
  GameObject* heals = world->CreateObject("Heals", &map0->transform());
  map0->GetComponent<Map>()->healsRoot = heals;
  BuildCore(1);
  Frames(1);
  GameObject* copy = LiveMap()->healsRoot.Get();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, heals);
  EXPECT_FALSE(copy->activeSelf());
  EXPECT_TRUE(heals->activeSelf()) << "the template is left alone";
}

TEST_F(MapTest, AMissingTemplateIsReportedAndTheGameGoesOn) {
  SetSavedLevel(300);
  BuildCore(1000);  // Map299 exists nowhere
  logs.Clear();
  Frames(1);
  EXPECT_EQ(game->state(), States::Home);
  EXPECT_EQ(LiveMap(), nullptr);
  EXPECT_TRUE(logs.ContainsFragment("Maps/Map299 not found"));
  EXPECT_TRUE(logs.ContainsFragment("No map template for level 300"));
  game->state(States::Playing);
  Frames(2);
  EXPECT_EQ(game->state(), States::Playing);
}

}  // namespace
}  // namespace Tarvio::testing
