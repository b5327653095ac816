// The full-screen menus on a small world: Play through the interstitial offer and the bonus
// popup, Back with its save, the win screen's progress map, the lose screen's rewarded continue,
// the boss bar and the level-up visual.

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/collection/CharacterSelectionUI.h"
#include "game/combat/Monster.h"
#include "game/combat/MonsterBoss.h"
#include "game/combat/Player.h"
#include "game/combat/PopupBonusUI.h"
#include "game/core/AdOffers.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/MenuGame.h"
#include "game/core/MenuHome.h"
#include "game/core/MenuLose.h"
#include "game/core/MenuWin.h"
#include "game/core/PlayerUI.h"
#include "game/core/SliderLevelMap.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/core/World.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/ScriptedAds.h"

namespace Tarvio::testing {
namespace {

using Engine::GameObject;
using Tarvio::Testing::ScriptedAds;
using States = Game::States;
constexpr double kFrame = 1.0 / 60.0;

class MenuTest : public ::testing::Test {
 protected:
  void Build(int monsterSelected = 0, int level = 1) {
    if (monsterSelected >= 0) s.store->SetInt("MONSTER_SELECTED_1", monsterSelected);
    s.store->SetInt("LEVEL1", level);
    world = std::make_unique<Engine::World>();
    // A world's teardown takes the store and the ads service away with the other statics.
    Thornbell::ADataManager::Use(s.store.get());
    AdOffers::Use(&ads);
    world->CreateObject("DataManager")->AddComponent<DataManager>();
    game = world->CreateObject("Game")->AddComponent<Game>();
    player = world->CreateObject("Player")->AddComponent<Player>();
    monster = world->CreateObject("Hero")->AddComponent<Monster>();
    monster->uniqueId = "hero";
    probe = world->CreateObject("Probe")->AddComponent<ResetProbe>();

    home = Menu<MenuHome>("MenuHome");
    home->bPlay = ButtonIn(home, "Play");
    home->bSetting = ButtonIn(home, "Setting");
    home->selectFirstMonster = Child(home, "SelectFirstMonster")->AddComponent<SelectFirstMonster>();
    home->sliderLevelMap = ProgressMap(home);

    inLevel = Menu<MenuGame>("MenuGame");
    inLevel->bBack = ButtonIn(inLevel, "Back");
    inLevel->playerUI = Child(inLevel, "HUD")->AddComponent<PlayerUI>();
    GameObject* popupObj = Child(inLevel, "Popup");
    popupObj->SetActive(false);
    popup = popupObj->AddComponent<PopupBonusUI>();
    for (const char* card : {"CardGold", "CardPex"})
      popup->listBonus.emplace_back(world->CreateObject(card, &popupObj->transform()));
    inLevel->popupBonusUI = popup;
    GameObject* bossUI = Child(inLevel, "UIBoss");
    inLevel->UIBoss = bossUI;
    inLevel->sliderHPBoss =
        world->CreateObject("BossSlider", &bossUI->transform())->AddComponent<Engine::Slider>();
    GameObject* fx = world->CreateTemplate("LevelUpFX");
    inLevel->levelUpTemplate = fx;

    win = Menu<MenuWin>("MenuWin");
    win->bNext = ButtonIn(win, "Next");
    win->sliderLevelMap = ProgressMap(win);

    lose = Menu<MenuLose>("MenuLose");
    lose->bRetry = ButtonIn(lose, "Retry");
    lose->bReward = ButtonIn(lose, "Reward");
    lose->sliderLevelMap = ProgressMap(lose);

    game->menuHome = home;
    game->menuGame = inLevel;
    game->menuWin = win;
    game->menuLose = lose;
    for (AMenu* m : std::initializer_list<AMenu*>{home, inLevel, win, lose})
      m->gameObject().SetActive(true);
    Frames(1);  // enters Home
    // Made the player's monster after its first frame; its record is read once, as the game
    // does before anything saves it, and the fields below are the test's own.
    player->currentMonster = monster;
    monster->LoadRecord();
    monster->hpBase = 50;  // at level 1
    monster->SetHPMax();
    monster->hp(10);
  }

  template <class T>
  T* Menu(const char* name) {
    // Wired while inactive, so each menu's creation step sees its fields as a scene sets them.
    GameObject* o = world->CreateObject(name);
    o->SetActive(false);
    return o->AddComponent<T>();
  }
  GameObject* Child(Engine::Component* parent, const char* name) {
    return world->CreateObject(name, &parent->transform());
  }
  Engine::Button* ButtonIn(Engine::Component* menu, const char* name) {
    return Child(menu, name)->AddComponent<Engine::Button>();
  }
  SliderLevelMap* ProgressMap(Engine::Component* menu) {
    GameObject* o = Child(menu, "LevelMap");
    o->SetActive(false);
    auto* map = o->AddComponent<SliderLevelMap>();
    auto* slider = world->CreateObject("Slider", &o->transform())->AddComponent<Engine::Slider>();
    slider->maxValue(5);
    map->sliderLevel = slider;
    return map;
  }

  void Frames(int n) { world->RunFrames(n, kFrame); }
  /// A frame for the screen just shown to start, then a click.
  void Click(const Engine::Ref<Engine::Button>& b) {
    Frames(1);
    ASSERT_TRUE(b->IsInteractable()) << b->gameObject().name();
    b->Press();
  }
  bool SavedHero() { return s.store->HasKey("MONSTER_LEVEL_hero1"); }
  int Level() { return KPBehaviour::DATAMANAGER->GetLevel(); }
  bool Logged(const std::string& line) {
    for (const auto& l : logs.lines())
      if (l.text == line) return true;
    return false;
  }

  void TearDown() override { world.reset(); }

  StoreFixture s;
  Engine::LogCapture logs;
  ScriptedAds ads;
  std::unique_ptr<Engine::World> world;
  Game* game = nullptr;
  Player* player = nullptr;
  Monster* monster = nullptr;
  ResetProbe* probe = nullptr;
  MenuHome* home = nullptr;
  MenuGame* inLevel = nullptr;
  MenuWin* win = nullptr;
  MenuLose* lose = nullptr;
  PopupBonusUI* popup = nullptr;
};

TEST_F(MenuTest, TheHomeScreenShowsTheFirstChoiceOnlyBeforeAnyMonsterIsSelected) {
  for (int selected : {-1, 0}) {
    SCOPED_TRACE(selected);
    s.store->DeleteAll();
    Build(selected);
    EXPECT_EQ(home->selectFirstMonster->gameObject().activeSelf(), selected == -1);
    // Before the first pick the starter choice is all the screen offers.
    EXPECT_EQ(home->bPlay->gameObject().activeSelf(), selected != -1);
    EXPECT_TRUE(home->sliderLevelMap->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(home->sliderLevelMap->sliderLevel->value(), 1.0f);  // refreshed on display
    world.reset();
  }
}

TEST_F(MenuTest, PlayOpensTheBonusChoiceAndStartsTheLevelWhenTheOfferCompletes) {
  Build();
  // No ad shown: the level starts inside the click.
  Click(home->bPlay);
  EXPECT_EQ(game->state(), States::Playing);
  EXPECT_EQ(ads.interstitials, 1);
  Frames(1);
  // The popup opened with the in-level screen and, with no rewarded ad ready, closed again.
  EXPECT_FALSE(popup->gameObject().activeSelf());
  EXPECT_TRUE(inLevel->playerUI->gameObject().activeSelf());
  EXPECT_FALSE(game->inBonusSelection);

  // An ad on screen: still home, popup switched on for later, the level starts when it closes.
  game->state(States::Home);
  ads.showInterstitial = true;
  ads.rewardedReady = true;
  Click(home->bPlay);
  EXPECT_EQ(game->state(), States::Home);
  EXPECT_TRUE(popup->gameObject().activeSelf());
  ads.CloseInterstitial();
  EXPECT_EQ(game->state(), States::Playing);
  Frames(1);
  EXPECT_TRUE(popup->gameObject().activeInHierarchy());
  EXPECT_TRUE(game->inBonusSelection);
  EXPECT_FALSE(inLevel->playerUI->gameObject().activeSelf());

  // The settings button has no window to open yet: reported, nothing breaks.
  game->state(States::Home);
  Click(home->bSetting);
  EXPECT_EQ(game->state(), States::Home);
}

TEST_F(MenuTest, BackSavesTheMonsterAndReturnsHomeWhenTheOfferCompletes) {
  Build();
  game->state(States::Playing);
  ads.showInterstitial = true;
  Click(inLevel->bBack);
  // The save happens while the ad is up.
  EXPECT_TRUE(SavedHero());
  EXPECT_EQ(game->state(), States::Playing);
  ads.CloseInterstitial();
  EXPECT_EQ(game->state(), States::Home);

  s.store->DeleteKey("MONSTER_LEVEL_hero1");
  game->state(States::Playing);
  ads.showInterstitial = false;
  int resets = probe->resets;
  Click(inLevel->bBack);
  EXPECT_EQ(game->state(), States::Home);
  EXPECT_EQ(probe->resets, resets + 1);
  EXPECT_TRUE(SavedHero());
}

TEST_F(MenuTest, EscapeGoesBackOnlyWhileTheBackButtonIsShown) {
  Build();
  game->state(States::Playing);
  inLevel->bBack->gameObject().SetActive(false);  // a boss fight cannot be left
  Engine::InputInjector(*world).TapKey(Engine::Key::Escape);
  Frames(1);
  EXPECT_EQ(game->state(), States::Playing);
  inLevel->bBack->gameObject().SetActive(true);
  Engine::InputInjector(*world).TapKey(Engine::Key::Escape);
  Frames(1);
  EXPECT_EQ(game->state(), States::Home);
  EXPECT_TRUE(SavedHero());
}

TEST_F(MenuTest, TheWinScreenHidesTheProgressMapAfterABossLevel) {
  struct Case {
    int won;
    bool mapShown;
    const char* log;
  };
  for (const Case& c : {Case{5, false, "Slider 0"}, Case{6, true, "Slider 1"}}) {
    SCOPED_TRACE(c.won);
    s.store->DeleteAll();
    Build(0, c.won);
    game->state(States::Playing);
    game->state(States::Win);
    EXPECT_EQ(Level(), c.won + 1);
    EXPECT_TRUE(Logged(c.log));
    EXPECT_EQ(win->sliderLevelMap->gameObject().activeSelf(), c.mapShown);
    if (c.mapShown) {
      // The step just made: 1 to 2 over a second.
      EXPECT_FLOAT_EQ(win->sliderLevelMap->sliderLevel->value(), 1.0f);
      Frames(61);
      EXPECT_FLOAT_EQ(win->sliderLevelMap->sliderLevel->value(), 2.0f);
    }
    // Next saves the monster and goes home.
    s.store->DeleteKey("MONSTER_LEVEL_hero1");
    Frames(1);
    Click(win->bNext);
    EXPECT_TRUE(SavedHero());
    EXPECT_EQ(game->state(), States::Home);
    world.reset();
  }
}

TEST_F(MenuTest, TheRewardedContinueRestoresHealthAndResumesTheSameLevel) {
  Build(0, 9);
  game->state(States::Playing);
  game->state(States::Lose);
  Frames(1);
  EXPECT_TRUE(lose->sliderLevelMap->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(lose->sliderLevelMap->sliderLevel->value(), 4.0f);
  int resets = probe->resets;

  // No rewarded ad ready, then one refused: the lose screen stays as it is.
  Click(lose->bReward);
  EXPECT_EQ(game->state(), States::Lose);
  ads.rewardedReady = true;
  Click(lose->bReward);
  ads.CloseRewarded(false);
  EXPECT_EQ(game->state(), States::Lose);
  EXPECT_EQ(monster->hp(), 10);

  Click(lose->bReward);
  EXPECT_EQ(game->state(), States::Lose);  // while the ad is up
  ads.CloseRewarded(true);
  EXPECT_EQ(game->state(), States::Playing);
  EXPECT_EQ(monster->hp(), 50);
  EXPECT_EQ(Level(), 9);
  EXPECT_EQ(probe->resets, resets);  // no return home: the level world is untouched

  // Retry goes home through the offer.
  game->state(States::Lose);
  Frames(1);
  Click(lose->bRetry);
  EXPECT_EQ(game->state(), States::Home);
}

TEST_F(MenuTest, TheBossBarFollowsTheBossAndTheResetPutsTheBackButtonBack) {
  Build(0, 5);
  MonsterBoss* boss = world->CreateObject("Boss")->AddComponent<MonsterBoss>();
  boss->hpBase = 100;
  monster->level(3);
  game->state(States::Playing);
  ASSERT_FLOAT_EQ(boss->hpMax(), 300.0f);
  Engine::Slider* bar = inLevel->sliderHPBoss.Get();

  inLevel->UIBoss->SetActive(true);
  inLevel->UpdateSliderBoss(boss, true);
  EXPECT_TRUE(Logged("Up bare 300"));
  EXPECT_FLOAT_EQ(bar->maxValue(), 300.0f);
  EXPECT_FLOAT_EQ(bar->value(), 300.0f);

  boss->Damage(120);
  EXPECT_FLOAT_EQ(bar->value(), 300.0f);
  Frames(8);
  EXPECT_LT(bar->value(), 300.0f);
  EXPECT_GT(bar->value(), 180.0f);
  Frames(8);
  EXPECT_FLOAT_EQ(bar->value(), 180.0f);

  // Opening the boss UI hides the way out; the return home brings it back.
  inLevel->UIBoss->SetActive(false);
  inLevel->OpenBossUI();
  EXPECT_TRUE(inLevel->UIBoss->activeSelf());
  EXPECT_FALSE(inLevel->bBack->gameObject().activeSelf());
  game->state(States::Home);
  EXPECT_FALSE(inLevel->UIBoss->activeSelf());
  EXPECT_TRUE(inLevel->bBack->gameObject().activeSelf());
}

TEST_F(MenuTest, LevelUpLaysItsVisualFlatAboveThePlayer) {
  Build();
  player->transform().position({2, 0, 4});
  inLevel->LevelUp();
  GameObject* fx = nullptr;
  for (GameObject* root : world->roots())
    if (root->name().rfind("LevelUpFX", 0) == 0) fx = root;
  ASSERT_NE(fx, nullptr);
  Engine::Vec3 p = fx->transform().position();
  EXPECT_FLOAT_EQ(p.x, 2.0f);
  EXPECT_FLOAT_EQ(p.y, 1.0f);
  EXPECT_FLOAT_EQ(p.z, 4.0f);
  // Turned a quarter about x: its up axis lies flat along z.
  Engine::Vec3 up = fx->transform().rotation() * Engine::Vec3::Up();
  EXPECT_NEAR(std::fabs(up.z), 1.0f, 1e-5f);
  EXPECT_NEAR(up.y, 0.0f, 1e-5f);
}

}  // namespace
}  // namespace Tarvio::testing
