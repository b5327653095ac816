// The monster collection, the home stand, evolution and eggs on the real main scene: what a
// player does on the home screen and what the store keeps of it.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/collection/CharacterSelectionUI.h"
#include "game/collection/EggProgress.h"
#include "game/collection/EggRewarded.h"
#include "game/collection/EggSelectionUI.h"
#include "game/collection/ItemEggUI.h"
#include "game/collection/MonsterCollection.h"
#include "game/combat/Monster.h"
#include "game/combat/Player.h"
#include "game/core/AdOffers.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/core/MenuHome.h"
#include "game/core/MenuWin.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/ScriptedAds.h"

namespace Tarvio::testing {
namespace {

using States = Game::States;

// Collection indexes of the shipped scene.
constexpr int kSproutle = 0, kEmberpup = 1, kAquafin = 2, kGaleowl = 5, kFrostfang = 6,
              kSolaris = 7;

class CollectionTest : public GameWorldTest {
 protected:
  void Start() {
    Build();
    ads.rewardedReady = true;
    AdOffers::Use(&ads);
    Frames(1);
  }
  /// The app closes and is launched again on the same store.
  void Restart() {
    world->SendApplicationQuit();
    world.reset();
    Start();
  }
  Game& game() { return *KPBehaviour::GAME; }
  DataManager& data() { return *KPBehaviour::DATAMANAGER; }
  CharacterSelectionUI& sel() { return *CharacterSelectionUI::Current(); }
  EggSelectionUI& eggs() { return *sel().eggSelectionUI; }
  Player& player() { return *KPBehaviour::PLAYER; }
  MonsterCollection& collection() { return *game().monsterCollection; }
  MonsterSave Saved(int index) {
    return data().LoadMonster(collection().collectionMonsters[index]->uniqueId, 1);
  }
  void Store(int index, MonsterSave s) {
    data().SaveMonster(collection().collectionMonsters[index]->uniqueId, s);
  }
  void Pick(int index) { game().menuHome->selectFirstMonster->ChoseMonster(index); }
  /// Through a level and back: the reset rebuilds the map and the stand.
  void BackHome() {
    game().state(States::Playing);
    game().state(States::Home);
    Frames(1);
  }
  /// Runs the staged evolution of the shown monster to its end; a second tap while it runs
  /// starts nothing.
  void Evolve() {
    sel().CallEvolve();
    ASSERT_TRUE(sel().isEvolve);
    Frames(60);
    sel().CallEvolve();
    Frames(60);
    EXPECT_EQ(sel().mapEvolve->transform().GetChild(0)->childCount(), 1);
    for (int i = 0; i < 60 * 20 && sel().isEvolve; ++i) Frames(1);
    ASSERT_FALSE(sel().isEvolve);
  }

  Testing::ScriptedAds ads;
};

TEST_F(CollectionTest, AFirstLaunchOffersTheStarterPickAndNothingElse) {
  Start();
  MenuHome& home = *game().menuHome;
  EXPECT_TRUE(home.selectFirstMonster->gameObject().activeInHierarchy());
  EXPECT_FALSE(sel().gameObject().activeInHierarchy());
  EXPECT_FALSE(home.bPlay->gameObject().activeInHierarchy());
  EXPECT_EQ(sel().currentMonster.Get(), nullptr);

  // Two taps on two starters while the panel shrinks: only the first counts.
  Pick(kEmberpup);
  Pick(kAquafin);
  EXPECT_EQ(data().GetMonsterSelected(), kEmberpup);
  MonsterSave starter = Saved(kEmberpup);
  EXPECT_TRUE(starter.isUnlocked);
  EXPECT_EQ(starter.levelEvolution, 1);
  EXPECT_EQ(starter.level, 1);
  EXPECT_EQ(starter.hp, 27);  // full: the stage-1 skin's hpBase × level 1
  EXPECT_FALSE(Saved(kAquafin).isUnlocked);

  ASSERT_NE(sel().currentMonster.Get(), nullptr);
  EXPECT_EQ(sel().shownIndex(), kEmberpup);
  EXPECT_EQ(sel().currentMonster->monsterName, "Emberpup");
  EXPECT_TRUE(home.bPlay->gameObject().activeInHierarchy());
}

TEST_F(CollectionTest, ARestartKeepsTheSelectionAndEveryStage) {
  Start();
  Pick(kAquafin);
  Store(kSproutle, {.level = 2, .levelEvolution = 0, .xp = 5, .hp = 40, .isUnlocked = true});
  Restart();
  EXPECT_FALSE(game().menuHome->selectFirstMonster->gameObject().activeInHierarchy());
  ASSERT_NE(sel().currentMonster.Get(), nullptr);
  EXPECT_EQ(sel().shownIndex(), kAquafin);
  EXPECT_EQ(sel().currentMonster->levelEvolution, 1);
  EXPECT_EQ(Saved(kSproutle).level, 2);
  EXPECT_EQ(Saved(kSproutle).xp, 5);
  // Both unlocked, the egg among them, and the two legendary monsters to buy.
  EXPECT_EQ(sel().monstersPos, (std::vector<int>{kSproutle, kAquafin, kFrostfang, kSolaris}));
}

TEST_F(CollectionTest, TheArrowsWrapOverTheSelectableMonstersOnly) {
  Start();
  Pick(kSproutle);
  ASSERT_EQ(sel().monstersPos, (std::vector<int>{kSproutle, kFrostfang, kSolaris}));
  struct Step {
    bool right;
    int shown;
  };
  for (Step s : {Step{true, kFrostfang}, Step{true, kSolaris}, Step{true, kSproutle},
                 Step{false, kSolaris}}) {
    s.right ? sel().RightSwitch() : sel().LeftSwitch();
    EXPECT_EQ(sel().shownIndex(), s.shown);
    EXPECT_EQ(sel().monstersPos[sel().currentMonsterIndex], s.shown);
    // Exactly the shown monster stands on the stand.
    EXPECT_EQ(sel()._transformTemplateMonster->childCount(), 1);
  }
  // A locked legendary monster: lock shown, no boost, a buy button instead of Play.
  EXPECT_TRUE(sel().imgLockedMonster->gameObject().activeSelf());
  EXPECT_FALSE(sel().boostXp->activeSelf());
  EXPECT_TRUE(eggs().buyMonsterButton->gameObject().activeSelf());
  EXPECT_FALSE(eggs().playButton->gameObject().activeSelf());

  sel().GoToLastMonsterPlayable();
  EXPECT_EQ(sel().shownIndex(), kSproutle);
  EXPECT_FALSE(sel().imgLockedMonster->gameObject().activeSelf());
}

TEST_F(CollectionTest, ASavedSelectionThatIsNotSelectableFallsBackToAPlayableMonster) {
  Start();
  Pick(kAquafin);
  // The chosen monster was locked again (an old save, changed content), another is owned.
  Store(kAquafin, {.isUnlocked = false});
  Store(kEmberpup, {.level = 3, .levelEvolution = 1, .hp = 10, .isUnlocked = true});
  BackHome();
  ASSERT_NE(sel().currentMonster.Get(), nullptr);
  EXPECT_EQ(sel().shownIndex(), kEmberpup);
  EXPECT_EQ(sel().monstersPos[sel().currentMonsterIndex], kEmberpup);

  // With nothing to browse the arrows do nothing.
  sel().monstersPos.clear();
  sel().LeftSwitch();
  sel().RightSwitch();
  EXPECT_EQ(sel().shownIndex(), kEmberpup);
}

TEST_F(CollectionTest, EvolvingOnTheStandSavesOneStageUpAndNoStaleCopyUndoesIt) {
  Start();
  Pick(kSproutle);
  // The player plays it once, so a copy of the old record lives on in the player.
  sel().PlayCurrentMonster();
  Frames(1);
  Store(kSproutle, {.level = 10, .levelEvolution = 1, .xp = 0, .hp = 12, .isUnlocked = true});
  BackHome();
  ASSERT_EQ(sel().shownIndex(), kSproutle);
  Frames(40);
  EXPECT_TRUE(sel().evolveOffered());

  Evolve();
  sel().CallEvolve();  // the screen is done: nothing more happens
  EXPECT_FALSE(sel().isEvolve);
  MonsterSave evolved = Saved(kSproutle);
  EXPECT_EQ(evolved.levelEvolution, 2);
  EXPECT_EQ(evolved.level, 11);
  EXPECT_EQ(evolved.hp, 36 * 11);  // full, on the new skin's hpBase
  ASSERT_NE(sel().currentMonster.Get(), nullptr);
  EXPECT_EQ(sel().currentMonster->monsterName, "Bloomtail");
  EXPECT_FALSE(sel().mapEvolve->activeSelf());
  EXPECT_TRUE(game().map->gameObject().activeSelf());
  // The hidden player did not fall while the level map was switched off for the staging.
  EXPECT_GT(player().transform().position().y, -0.5f);

  // The app is paused before the next level: the player's copy saves the new record.
  player().OnApplicationPause(true);
  EXPECT_EQ(Saved(kSproutle).levelEvolution, 2);

  sel().PlayCurrentMonster();
  Frames(1);
  ASSERT_NE(player().currentMonster.Get(), nullptr);
  EXPECT_EQ(player().currentMonster->monsterName, "Bloomtail");
  EXPECT_EQ(player().currentMonster->level(), 11);
}

TEST_F(CollectionTest, TheBoostFillsTheMissingLevelsOnlyWhenTheAdIsWatched) {
  Start();
  Pick(kSproutle);
  Store(kSproutle, {.level = 8, .levelEvolution = 1, .hp = 30, .isUnlocked = true});
  sel().LoadMonsterOnTemplateMap();
  sel().CallBoostXP();
  ads.CloseRewarded(false);
  Frames(120);
  EXPECT_EQ(Saved(kSproutle).level, 8);

  sel().CallBoostXP();
  ads.CloseRewarded(true);
  for (int i = 0; i < 60 * 3; ++i) Frames(1);
  EXPECT_EQ(Saved(kSproutle).level, 10);
  EXPECT_EQ(sel().currentMonster->level(), 10);
  Frames(40);
  EXPECT_TRUE(sel().evolveOffered());
}

TEST_F(CollectionTest, AnEggFollowsGainsTheXPOfItsSpiritsAndHatchesAtItsLevel) {
  Start();
  Pick(kSproutle);
  // Granted by a rewarded ad; its stored level is kept, only the unlock flag changes.
  Store(kGaleowl, {.level = 3, .levelEvolution = 0, .xp = 0, .hp = 20});
  Engine::GameObject* grant = world->CreateObject("EggButton");
  grant->AddComponent<Engine::Button>();
  auto* rewarded = grant->AddComponent<EggRewarded>();
  rewarded->monster = collection().collectionMonsters[kGaleowl];
  rewarded->OnClick();
  ads.CloseRewarded(false);
  EXPECT_FALSE(Saved(kGaleowl).isUnlocked);
  rewarded->OnClick();
  ads.CloseRewarded(true);
  EXPECT_TRUE(Saved(kGaleowl).isUnlocked);
  EXPECT_EQ(Saved(kGaleowl).level, 3);
  EXPECT_FALSE(grant->activeSelf());
  EXPECT_EQ(eggs().eggPos, (std::vector<int>{kGaleowl}));
  EXPECT_TRUE(eggs().linkToEggs->activeSelf());

  eggs().ShowUnequipEgg();
  ASSERT_EQ(sel().shownIndex(), kGaleowl);
  EXPECT_TRUE(eggs().eggButton->gameObject().activeSelf());
  EXPECT_FALSE(eggs().playButton->gameObject().activeSelf());
  eggs().EquipEggToPlayer();
  ASSERT_EQ(player().listFollowingEgg.size(), 1u);
  EXPECT_EQ(eggs().eggCounter->text(), "1 / 2");
  EXPECT_TRUE(eggs().eggButtonUnequip->gameObject().activeSelf());

  // Play goes with the starter, never the egg; the egg follows into the level.
  sel().PlayCurrentMonster();
  EXPECT_EQ(player().currentMonster->uniqueId, "Sproutle");
  game().state(States::Playing);
  Monster& egg = *player().listFollowingEgg[0];
  for (int i = 0; i < 100; ++i) egg.SetXPEgg(200);
  EXPECT_EQ(egg.level(), 4);  // its hatching level, and no further
  game().state(States::Win);  // the win saves the egg's progress
  Frames(1);
  EXPECT_EQ(Saved(kGaleowl).level, 4);

  game().state(States::Home);
  Frames(1);
  EXPECT_TRUE(eggs().linkToEggsEvolve->activeSelf());
  eggs().ShowUnequipEgg();
  ASSERT_EQ(sel().shownIndex(), kGaleowl);
  Frames(40);
  EXPECT_TRUE(sel().evolveOffered());
  Evolve();
  MonsterSave hatched = Saved(kGaleowl);
  EXPECT_EQ(hatched.levelEvolution, 1);
  EXPECT_EQ(hatched.level, 5);
  EXPECT_TRUE(player().listFollowingEgg.empty());
  EXPECT_TRUE(eggs().eggPos.empty());
  EXPECT_TRUE(eggs().linkToShop->activeSelf());
  EXPECT_TRUE(eggs().playButton->gameObject().activeSelf());
  EXPECT_EQ(eggs().eggCounter->text(), "0 / 2");
  // The browser's place stays inside the now empty list.
  eggs().ShowUnequipEgg();
  EXPECT_EQ(sel().shownIndex(), kGaleowl);
}

TEST_F(CollectionTest, BuyingAnEggBeforeTheShownMonsterKeepsTheShownOneDesignated) {
  Start();
  Pick(kSproutle);
  sel().RightSwitch();
  ASSERT_EQ(sel().shownIndex(), kFrostfang);
  Engine::GameObject* rowObject = world->CreateObject("Row");
  auto* row = rowObject->AddComponent<ItemEggUI>();
  row->price = 400;
  row->SetEgg(*collection().collectionMonsters[kEmberpup]);

  game().Currency(300);
  EXPECT_FALSE(row->BuyEgg());
  EXPECT_FALSE(Saved(kEmberpup).isUnlocked);

  game().Currency(500);
  EXPECT_TRUE(row->BuyEgg());
  EXPECT_EQ(game().Currency(), 100);
  EXPECT_TRUE(Saved(kEmberpup).isUnlocked);
  EXPECT_EQ(Saved(kEmberpup).levelEvolution, 0);
  EXPECT_EQ(sel().monstersPos, (std::vector<int>{kSproutle, kEmberpup, kFrostfang, kSolaris}));
  // The list grew before the shown monster: Play and Evolve still mean Frostfang.
  EXPECT_EQ(sel().monstersPos[sel().currentMonsterIndex], kFrostfang);
  EXPECT_EQ(eggs().eggPos, (std::vector<int>{kEmberpup}));
  Frames(1);
  EXPECT_EQ(world->Find("Row"), nullptr);
}

TEST_F(CollectionTest, AStarterWithOneSkinStaysOnIt) {
  Start();
  Pick(kFrostfang);
  EXPECT_EQ(Saved(kFrostfang).levelEvolution, 0);
  EXPECT_TRUE(Saved(kFrostfang).isUnlocked);
  ASSERT_NE(sel().currentMonster.Get(), nullptr);
  EXPECT_EQ(sel().currentMonster->monsterName, "Frostfang");
}

TEST_F(CollectionTest, TheEggPanelOffersHatchingOnlyUpToTheFirstEggThatIsNotFull) {
  Start();
  Pick(kSproutle);
  Store(kGaleowl, {.level = 2, .hp = 20, .isUnlocked = true});
  Store(kAquafin, {.level = 3, .hp = 20, .isUnlocked = true});
  for (int index : {kGaleowl, kAquafin}) {
    Monster* tmpl = collection().GetMonsterByIndex(index);
    player().AddEggFollower(*tmpl);
  }
  ASSERT_EQ(player().listFollowingEgg.size(), 2u);
  EggProgress* panel = game().menuWin->gameObject().GetComponentInChildren<EggProgress>(true);
  ASSERT_NE(panel, nullptr);
  game().state(States::Playing);
  game().state(States::Win);
  Frames(120);
  // Galeowl (first) is below its level 4; Aquafin (second) is full at 3, but the check stops.
  EXPECT_TRUE(panel->eggParent[0]->activeSelf());
  EXPECT_TRUE(panel->eggParent[1]->activeSelf());
  EXPECT_FALSE(panel->evolve[0]->gameObject().activeSelf());
  EXPECT_FALSE(panel->evolve[1]->gameObject().activeSelf());
  EXPECT_EQ(panel->tmpXP[1]->text(), panel->tmpXPAfterCounter[1]->text().substr(1));
}

TEST_F(CollectionTest, AFollowerSlotClosesOnThePlayerOnlyBeyondItsDistance) {
  Start();
  Follower* slot = player().positionEggTab[0]->gameObject().GetComponent<Follower>();
  ASSERT_NE(slot, nullptr);
  ASSERT_EQ(slot->target.Get(), &player().transform());
  Engine::Transform& t = slot->transform();
  auto gap = [&] { return (player().transform().position() - t.position()).Magnitude(); };
  t.position(player().transform().position() + Engine::Vec3{10, 0, 0});
  Frames(30);
  EXPECT_LT(gap(), 10.0f);
  EXPECT_GT(gap(), slot->followDistance);
  Frames(600);
  EXPECT_NEAR(gap(), slot->followDistance, 0.2f);
  const Engine::Vec3 rest = t.position();
  Frames(30);
  EXPECT_NEAR((t.position() - rest).Magnitude(), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace Tarvio::testing
