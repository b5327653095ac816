// The game's state machine on the real main scene: start-up, the transitions and their effects,
// the Gold floor, and the shared references.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/collection/MonsterCollection.h"
#include "game/combat/Cam.h"
#include "game/combat/Player.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/MenuGame.h"
#include "game/core/MenuHome.h"
#include "game/core/MenuLose.h"
#include "game/core/MenuWin.h"
#include "game/core/ResourcesManager.h"
#include "game/economy/CurrencyManager.h"
#include "kit/core/KPDataManager.h"
#include "game/combat/Monster.h"
#include "game/combat/Spell.h"
#include "game/core/Healthbar.h"
#include "game/core/LevelGains.h"
#include "game/core/PlayerUI.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Joystick.h"
#include "tests/game/GameTestSupport.h"

namespace Tarvio::testing {
namespace {

using States = Game::States;
using Engine::GameObject;

// Drives the whole game through its state machine and compares what each change does to the menus,
// sounds, haptics, save data and hub. Build loads the scene, and the first frame then enters Home,
// so listeners have to be attached between the two. State changes collect in a list shared by the
// fixture, and a probe component counts resets. Tests that need several launches build and tear
// down a scene for each round. The last two tests do without the fixture and cover a world with no
// services and a scene that fails to load.
class GameTest : public GameWorldTest {
 protected:
  void BuildAndStart() {
    Build();
    Game* g = KPBehaviour::GAME.Get();
    ASSERT_NE(g, nullptr);
    // The handler and the probe are attached before the first frame, so both catch the start-up
    // entry into Home. Attached any later, they would miss the first state and the first reset.
    stateChanges_ = g->onStateChanged.Subscribe([this](States s) { raised.push_back(s); });
    probe = world->CreateObject("probe")->AddComponent<ResetProbe>();
    Frames(1);
  }
  Game& game() { return *KPBehaviour::GAME; }
  /// Names of the menus whose objects are active.
  std::vector<std::string> ShownMenus() {
    // Names come out in the fixed order home, game, lose, win, and a missing menu is skipped.
    // Comparing with a one-name list therefore also proves that the other menus are hidden.
    std::vector<std::string> shown;
    for (AMenu* m :
         {static_cast<AMenu*>(game().menuHome.Get()), static_cast<AMenu*>(game().menuGame.Get()),
          static_cast<AMenu*>(game().menuLose.Get()), static_cast<AMenu*>(game().menuWin.Get())})
      if (m && m->gameObject().activeSelf()) shown.push_back(m->gameObject().name());
    return shown;
  }
  int Level() { return KPBehaviour::DATAMANAGER->GetLevel(); }

  // Filled by the subscription, one entry for each raised change. It grows until a test clears it.
  std::vector<States> raised;
  // The world owns the probe, so the pointer is good only until that world is torn down. Each
  // BuildAndStart sets it again.
  ResetProbe* probe = nullptr;

 private:
  Engine::Subscription stateChanges_;
};

TEST_F(GameTest, StartUpBuildsTheHubFirstAndEntersHomeOnTheFirstFrame) {
  BuildAndStart();
  // The hub announces itself before the scene exists; Home comes with the first frame.
  int hubLine = -1, homeLine = -1;
  // The guard on hubLine keeps its first match, while homeLine ends on the last one.
  for (size_t i = 0; i < logs.lines().size(); ++i) {
    const std::string& t = logs.lines()[i].text;
    if (t == "[Thornbell] KPManager : Initialize !" && hubLine < 0) hubLine = static_cast<int>(i);
    if (t == "[Game] State None -> Home") homeLine = static_cast<int>(i);
  }
  // This has to stop the test: with hubLine still at -1, the comparison below would pass for any
  // Home line, even if the hub had never logged.
  ASSERT_GE(hubLine, 0);
  EXPECT_GT(homeLine, hubLine);

  EXPECT_EQ(game().state(), States::Home);
  EXPECT_EQ(raised, (std::vector<States>{States::Home}));
  EXPECT_EQ(probe->resets, 1);
  EXPECT_EQ(ShownMenus(), (std::vector<std::string>{"MenuHome"}));
  EXPECT_EQ(hub->GetPlayerLaunchCount(), 1);
  EXPECT_EQ(game().Currency(), 500);

  // Every shared reference points into the scene.
  EXPECT_NE(KPBehaviour::DATAMANAGER.Get(), nullptr);
  EXPECT_NE(KPBehaviour::RESOURCESMANAGER.Get(), nullptr);
  EXPECT_NE(KPBehaviour::PLAYER.Get(), nullptr);
  EXPECT_NE(KPBehaviour::CAM.Get(), nullptr);
  EXPECT_EQ(KPBehaviour::KPMANAGER.Get(), hub);
  EXPECT_NE(game().monsterCollection.Get(), nullptr);
  EXPECT_EQ(game().currencyManager.Get(), CurrencyManager::Instance.Get());
  for (const auto& line : logs.lines()) EXPECT_NE(line.level, Engine::LogLevel::Error) << line.text;
}

// One transition and everything it must (and must not) do.
struct TransitionCase {
  const char* name;
  std::vector<States> path;  // states set before the step, from Home
  std::function<void(Game&)> step;
  States to;
  std::vector<States> raised;  // onStateChanged during the step
  bool levelOpenAfter;         // the hub has a level open
  int gamesCounted;            // new level records in the hub
  // Change in the saved level across the step, not the level itself.
  int levelAdvance;
  std::vector<std::string> sounds;
  // Number of heavy impacts that the step causes.
  int haptics;
  std::vector<std::string> menus;
  // Resets heard by the probe during the step. In the table they come with entering Home from
  // another state, and Home to Home gives 0.
  int resets;
};

TEST_F(GameTest, TransitionsHaveExactlyTheirEffects) {
  const auto win = [](Game& g) { g.Win(); };
  const auto lose = [](Game& g) { g.Lose(); };
  // The second call finds the state already at Win, so the table expects one sound, one haptic and
  // one level advance.
  const auto twice = [](Game& g) {
    g.Win();
    g.Win();
  };
  // The returned step captures s by value, because it runs long after this call's parameter is
  // gone.
  const auto to = [](States s) { return [s](Game& g) { g.state(s); }; };
  // clang-format off
  const std::vector<TransitionCase> cases = {
    // name                       path to the start     step                to
    //   raised             open  games level sounds    haptics menus        resets
    {"Home -> Playing",            {},                   to(States::Playing), States::Playing,
       {States::Playing},  true,  1,    0,    {},       0,      {"MenuGame"}, 0},
    {"Playing -> Win",             {States::Playing},    win,                 States::Win,
       {States::Win},      false, 0,    1,    {"Win"},  1,      {"MenuWin"},  0},
    {"Playing -> Lose",            {States::Playing},    lose,                States::Lose,
       {States::Lose},     false, 0,    0,    {"Lose"}, 1,      {"MenuLose"}, 0},
    {"Lose -> Playing (continue)", {States::Playing, States::Lose}, to(States::Playing),
                                                                              States::Playing,
       {States::Playing},  true,  1,    0,    {},       0,      {"MenuGame"}, 0},
    {"Lose -> Home",               {States::Playing, States::Lose}, to(States::Home), States::Home,
       {States::Home},     false, 0,    0,    {},       0,      {"MenuHome"}, 1},
    {"Win -> Home",                {States::Playing, States::Win},  to(States::Home), States::Home,
       {States::Home},     false, 0,    0,    {},       0,      {"MenuHome"}, 1},
    {"Playing -> Home (back)",     {States::Playing},    to(States::Home),    States::Home,
       {States::Home},     false, 0,    0,    {},       0,      {"MenuHome"}, 1},
    {"Home -> Home is nothing",    {},                   to(States::Home),    States::Home,
       {},                 false, 0,    0,    {},       0,      {"MenuHome"}, 0},
    {"two Win() in one frame",     {States::Playing},    twice,               States::Win,
       {States::Win},      false, 0,    1,    {"Win"},  1,      {"MenuWin"},  0},
    {"Win() outside Playing",      {},                   win,                 States::Home,
       {},                 false, 0,    0,    {},       0,      {"MenuHome"}, 0},
    {"Lose() after a win",         {States::Playing, States::Win},  lose,     States::Win,
       {},                 false, 0,    0,    {},       0,      {"MenuWin"},  0},
  };
  // clang-format on
  for (const TransitionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own scene, so no state carries over from the case before. The save
    // counters are compared as differences, so their starting values don't matter.
    BuildAndStart();
    for (States s : c.path) {
      if (s == States::Win)
        game().Win();
      else if (s == States::Lose)
        game().Lose();
      else
        game().state(s);
    }
    Frames(6);  // past every repeat window of the path's own sounds
    // Draining the sounds and impacts here leaves just those of the step. Without it, "Lose ->
    // Home" would still hold the path's own "Lose" sound and fail against its empty list.
    TakeSounds();
    TakeHeavyImpacts();
    raised.clear();
    int resetsBefore = probe->resets;
    int gamesBefore = Thornbell::KPDataManager::GetPlayerGameCount();
    int levelBefore = Level();

    c.step(game());

    // These checks come before any frame runs, so the state, the hub's level and the save data
    // must change inside the call itself. Sounds, haptics and menus are read one frame later.
    EXPECT_EQ(game().state(), c.to);
    EXPECT_EQ(raised, c.raised);
    EXPECT_EQ(hub->HasGameStarted(), c.levelOpenAfter);
    EXPECT_EQ(Thornbell::KPDataManager::GetPlayerGameCount() - gamesBefore, c.gamesCounted);
    EXPECT_EQ(Level() - levelBefore, c.levelAdvance);
    Frames(1);
    EXPECT_EQ(TakeSounds(), c.sounds);
    EXPECT_EQ(TakeHeavyImpacts(), c.haptics);
    EXPECT_EQ(ShownMenus(), c.menus);
    EXPECT_EQ(probe->resets - resetsBefore, c.resets);
    // Ends this case's world before the next build. gtest calls TearDown again after the body, so
    // it has to cope with a second call.
    TearDown();
  }
}

TEST_F(GameTest, ALevelShowsTheMonstersOwnNumbersAndOnlyPlayShowsTheWorldBarsAndJoystick) {
  BuildAndStart();
  Player& player = *KPBehaviour::PLAYER;
  Monster& m = *player.currentMonster;
  PlayerUI& hud = *game().menuGame->playerUI;
  // A level-3 monster that came back with 1 HP (a restart after a loss).
  m.level(3);
  // The HP is set last, so the 1 stands whatever the two calls before it do to it.
  m.SetHPMax();
  m.hp(1);
  // Counts bars with an enabled Canvas on their own object. A bar without one counts as hidden.
  auto worldBarsShown = [&] {
    int shown = 0;
    for (Healthbar* bar : world->FindObjectsOfType<Healthbar>())
      if (auto* c = bar->gameObject().GetComponent<Engine::Canvas>(); c && c->enabled()) ++shown;
    return shown;
  };
  // Answers false both when no joystick is found and when the one found is inactive.
  auto stickShown = [&] {
    auto* stick = game().gameObject().GetComponentInChildren<Engine::Joystick>(true);
    return stick && stick->gameObject().activeInHierarchy();
  };
  Frames(1);
  EXPECT_EQ(worldBarsShown(), 0) << "Home";
  EXPECT_FALSE(stickShown()) << "Home";

  game().state(States::Playing);
  Frames(1);
  EXPECT_EQ(hud.textHP->text(), "1 / " + std::to_string(m.hpMax()));
  EXPECT_EQ(hud.textXP->text(), "Lvl. 3");
  // The slider carries the HP itself, not a share of it: with a maximum above 1, the fraction 1 /
  // hpMax would be below 1.
  EXPECT_FLOAT_EQ(hud.sliderHP->value(), 1.0f);
  // Level 3 opens the second spell: its lock is gone, and every button shows its spell.
  ASSERT_NE(hud.BlockSpell.Get(), nullptr);
  EXPECT_FALSE(hud.BlockSpell->activeSelf());
  EXPECT_EQ(hud.iconSpell->sprite(), m.spellList[0]->iconSpell);
  EXPECT_EQ(hud.iconSpell_blast->sprite(), m.spellList[1]->iconSpell);
  EXPECT_GT(worldBarsShown(), 0) << "the enemies' bars in play";
  EXPECT_TRUE(stickShown());

  game().Lose();
  Frames(1);
  EXPECT_EQ(worldBarsShown(), 0) << "DEFEAT";
  EXPECT_FALSE(stickShown()) << "DEFEAT";
}

TEST_F(GameTest, ResultScreensCountUpTheLevelsGoldAndXp) {
  BuildAndStart();
  game().state(States::Playing);
  // The gains are added straight to the level's counters, so the test needs no fight to get known
  // totals.
  Game::AddGain(game().levelGold, 120);
  Game::AddGain(game().levelXp, 300);
  game().Lose();
  LevelGains* lose = game().menuLose->gameObject().GetComponentInChildren<LevelGains>();
  ASSERT_NE(lose, nullptr);
  Frames(6);
  // Six frames in, the count must have left 0 without reaching 120. The 60 frames that follow must
  // be enough to finish it.
  EXPECT_GT(lose->shownGold(), 0);
  EXPECT_LT(lose->shownGold(), 120) << "counting up, not there at once";
  Frames(60);
  EXPECT_EQ(lose->textGold->text(), "+120");
  EXPECT_EQ(lose->textXp->text(), "+300 XP");

  // A continue keeps the level's count; a new start from Home begins again at 0.
  game().state(States::Playing);
  Game::AddGain(game().levelGold, 5);
  game().Win();
  LevelGains* win = game().menuWin->gameObject().GetComponentInChildren<LevelGains>();
  ASSERT_NE(win, nullptr);
  Frames(60);
  // 120 from before the loss plus 5 after the continue. The win screen has its own LevelGains, so
  // the total must come from the game, not from the lose screen.
  EXPECT_EQ(win->textGold->text(), "+125");
  // The counter already holds 125, so a plain sum would overflow the int. AddGain has to stop at
  // the maximum.
  Game::AddGain(game().levelGold, INT32_MAX);
  EXPECT_EQ(game().levelGold, INT32_MAX) << "saturates";
  // The detour through Home is what clears the counters. Going from Lose straight to Playing kept
  // them above.
  game().state(States::Home);
  game().state(States::Playing);
  EXPECT_EQ(game().levelGold, 0);
  EXPECT_EQ(game().levelXp, 0);
}

TEST_F(GameTest, PlayingReportsTheSavedLevelAndAWinClearsTheMapChoice) {
  BuildAndStart();
  KPBehaviour::DATAMANAGER->NextLevel();
  KPBehaviour::DATAMANAGER->NextLevel();  // level 3
  GameObject* chosen = world->CreateTemplate("Map2");
  // Only the pointer matters here: the test checks whether the same object is still remembered
  // after a loss and forgotten after a win.
  KPBehaviour::RESOURCESMANAGER->mapLast(chosen);
  game().state(States::Playing);
  EXPECT_EQ(hub->currentLevel(), 3);
  game().Lose();
  EXPECT_EQ(KPBehaviour::RESOURCESMANAGER->mapLast(), chosen);  // a lost level keeps its map
  game().state(States::Playing);
  game().Win();
  EXPECT_EQ(KPBehaviour::RESOURCESMANAGER->mapLast(), nullptr);
  // The win moves level 3 to 4. It is read once through DataManager and once from the raw key, so
  // the advance must have reached the store.
  EXPECT_EQ(Level(), 4);
  EXPECT_EQ(store.store->GetInt("LEVEL1", 0), 4);
}

TEST_F(GameTest, GoldIsRaisedTo500AtEveryLaunch) {
  struct Case {
    std::optional<int> stored;
    int expected;
  };
  // The result is the larger of the stored amount and 500: -40 and 120 rise to 500, while 501
  // stays. An empty optional means that no key is stored at all.
  for (Case c : {Case{std::nullopt, 500}, Case{120, 500}, Case{-40, 500}, Case{500, 500},
                 Case{501, 501}, Case{2000000, 2000000}}) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "fresh install");
    // The store lives on across the rounds, so the last amount has to go. The new one must be in
    // place before Build, which is where the floor is applied.
    store.store->DeleteAll();
    if (c.stored) store.store->SetInt("CURRENCYGOLD1", *c.stored);
    Build();
    // The fallback of -1 tells an absent key from a stored amount.
    EXPECT_EQ(store.store->GetInt("CURRENCYGOLD1", -1), c.expected);  // before the first frame
    TearDown();
  }
}

TEST_F(GameTest, ALateComponentFindsTheSharedReferencesAndHearsTheReset) {
  BuildAndStart();
  Game* g = &game();
  // Added after the first frame, when start-up is over, so it can't have heard the first reset.
  auto* late = world->CreateObject("late")->AddComponent<ResetProbe>();
  EXPECT_EQ(late->game(), g);
  EXPECT_EQ(late->dataManager(), KPBehaviour::DATAMANAGER.Get());
  EXPECT_EQ(late->resourcesManager(), KPBehaviour::RESOURCESMANAGER.Get());
  EXPECT_EQ(late->kpManager(), hub);
  EXPECT_EQ(late->player(), KPBehaviour::PLAYER.Get());
  EXPECT_EQ(late->cam(), KPBehaviour::CAM.Get());

  game().state(States::Playing);
  game().state(States::Home);
  // One return to Home since it was added. The probe also heard the start-up one, hence 2.
  EXPECT_EQ(late->resets, 1);
  EXPECT_EQ(probe->resets, 2);

  // A destroyed component no longer hears it.
  world->DestroyImmediate(&late->gameObject());
  // From here late points to a destroyed component, so only the probe may be read. Its third reset
  // shows that the remaining listeners are still served.
  game().state(States::Playing);
  game().state(States::Home);
  EXPECT_EQ(probe->resets, 3);
}

// Without the scene's services the state machine still runs; each missing piece is reported once.
TEST(GameWithoutSceneTest, MissingSharedObjectsAreReportedOnceAndSkipped) {
  StoreFixture store;
  // Declared outside the world's scope, so the counts below also cover messages logged while the
  // world is destroyed.
  Engine::LogCapture logs;
  {
    Engine::World world;
    GameObject* root = world.CreateObject("Game");
    Game* g = root->AddComponent<Game>();
    auto* late = world.CreateObject("Cam")->AddComponent<Cam>();
    EXPECT_EQ(KPBehaviour::CAM.Get(), late);  // a later component repeats the search
    world.RunFrames(1);
    // Two rounds reach each missing piece more than once. Playing is entered twice a round, four
    // times in all, yet the level start report may be logged as skipped just once.
    for (int round = 0; round < 2; ++round) {
      g->state(Game::States::Playing);
      g->Win();
      g->state(Game::States::Home);
      g->state(Game::States::Playing);
      g->Lose();
    }
    // Each round ends with Lose(), so this state shows that the transitions went through without
    // the services.
    EXPECT_EQ(g->state(), Game::States::Lose);
  }
  EXPECT_EQ(logs.Count("KPManager is missing: the level start report skipped"), 1);
  EXPECT_EQ(logs.Count("DataManager is missing: the level advance skipped"), 1);
  EXPECT_EQ(logs.Count("Game.currencyManager is missing: the Gold floor skipped"), 1);
  EXPECT_EQ(logs.Count("Game.menuHome is missing: showing the menu skipped"), 1);
}

TEST(SceneLoaderTest, ABrokenOrMissingSceneIsReportedAndLeavesNothing) {
  TempDir dir;
  fs::create_directories(dir.path() / "Scenes");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the load reads it. The field name menuHomme is misspelt on purpose to make the load
  // fail.
  std::ofstream(dir.path() / "Scenes" / "Broken.json")
      << R"({"children": [{"name": "Game", "components": [{"type": "Game", "menuHomme": null}]}]})";
  Engine::LogCapture logs;
  Engine::World world;
  // Scene names resolve against this folder, with .json added: "Scenes/Broken" becomes
  // Scenes/Broken.json.
  Engine::Resources::Of(world).SetRoot(dir.path());
  EXPECT_FALSE(SceneLoader::Load(world, "Scenes/Broken"));
  // The report has to name both the file and the offending field, so that a scene's editor can
  // find the spot.
  EXPECT_TRUE(logs.ContainsFragment("Scenes/Broken.json"));
  EXPECT_TRUE(logs.ContainsFragment("menuHomme"));
  EXPECT_FALSE(SceneLoader::Load(world, "Scenes/Nope"));
  EXPECT_TRUE(logs.Contains(Engine::LogLevel::Error,
                            "Cannot load the scene Scenes/Nope: Scenes/Nope.json not found"));
  // The broken file does describe a Game object, so a load that fails partway must take back what
  // it created, including the shared GAME reference.
  EXPECT_TRUE(world.roots().empty());
  EXPECT_EQ(KPBehaviour::GAME.Get(), nullptr);
}

}  // namespace
}  // namespace Tarvio::testing
