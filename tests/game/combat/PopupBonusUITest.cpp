// The pre-level bonus popup: two different cards per opening, the HUD and enemies held while it
// is open, the choice through a rewarded ad, and the close when no rewarded ad is ready.

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/combat/Bonus.h"
#include "game/combat/Player.h"
#include "game/combat/PopupBonusUI.h"
#include "game/core/AdOffers.h"
#include "game/core/Game.h"
#include "game/core/MenuGame.h"
#include "game/core/PlayerUI.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "tests/support/ScriptedAds.h"

namespace Tarvio::testing {
namespace {

using Engine::GameObject;
using Tarvio::Testing::ScriptedAds;
constexpr double kFrame = 1.0 / 60.0;

// The constructor builds the scene with the popup closed, runs one frame and enters Playing. Tests
// then open the popup by activating its object and play the ad's outcome through ads.
class PopupBonusUITest : public ::testing::Test {
 protected:
  PopupBonusUITest() {
    ads.rewardedReady = true;  // a rewarded ad is always at hand unless a test says otherwise
    AdOffers::Use(&ads);
    game = world.CreateObject("Game")->AddComponent<Game>();
    GameObject* playerObj = world.CreateObject("Player");
    GameObject* bonusObj = world.CreateObject("Bonus", &playerObj->transform());
    GameObject* goldObj = world.CreateObject("Gold", &bonusObj->transform());
    // Starts inactive, so a test can see that taking the bonus switches the object on.
    goldObj->SetActive(false);
    gold = goldObj->AddComponent<GoldMultiplier>();
    PlayerBonus* bonus = bonusObj->AddComponent<PlayerBonus>();
    bonus->goldMultiplier = gold;
    playerObj->AddComponent<Player>();

    GameObject* menuObj = world.CreateObject("MenuGame");
    menu = menuObj->AddComponent<MenuGame>();
    hud = world.CreateObject("HUD", &menuObj->transform())->AddComponent<PlayerUI>();
    menu->playerUI = hud;
    GameObject* popupObj = world.CreateObject("Popup", &menuObj->transform());
    // Inactive while it is being wired: the cards and buttons are all assigned before the first
    // activation draws from them.
    popupObj->SetActive(false);
    popup = popupObj->AddComponent<PopupBonusUI>();
    // The order matters: index i in listBonus and in buttons means the same card, and the button
    // assignments below depend on it.
    for (const char* name : {"CardGold", "CardPex", "CardNoCD", "CardShield"}) {
      GameObject* card = world.CreateObject(name, &popupObj->transform());
      popup->listBonus.emplace_back(card);
      buttons.push_back(world.CreateObject(std::string("b") + name, &card->transform())
                            ->AddComponent<Engine::Button>());
    }
    popup->btnGold = buttons[0];
    popup->btnPex = buttons[1];
    popup->btnNoCD = buttons[2];
    popup->btnDamageReducer = buttons[3];
    menu->popupBonusUI = popup;
    game->menuGame = menu;
    world.RunFrames(1, kFrame);
    game->state(Game::States::Playing);  // the in-level screen is up
  }

  void Open() { popup->gameObject().SetActive(true); }
  // Reads each card's own active flag, so the result does not depend on whether the popup itself
  // is open.
  std::vector<int> ShownCards() {
    std::vector<int> shown;
    for (size_t i = 0; i < popup->listBonus.size(); ++i)
      if (popup->listBonus[i]->activeSelf()) shown.push_back(static_cast<int>(i));
    return shown;
  }
  bool IsOpen() { return popup->gameObject().activeSelf(); }

  // Declared before world and therefore destroyed after it, so the ads object outlives the scene
  // that uses it.
  ScriptedAds ads;
  Engine::World world;
  Game* game = nullptr;
  GoldMultiplier* gold = nullptr;
  MenuGame* menu = nullptr;
  PlayerUI* hud = nullptr;
  PopupBonusUI* popup = nullptr;
  std::vector<Engine::Button*> buttons;
};

TEST_F(PopupBonusUITest, EveryOpeningShowsTwoDifferentCardsAndHoldsTheLevel) {
  std::set<int> seen;
  // With two of four cards drawn evenly, a given card is missed by one opening half the time.
  // Missing it 40 times in a row has a chance of about one in 10^12, so the count of four at the
  // end is stable.
  for (int n = 0; n < 40; ++n) {
    Open();
    // Read before any frame runs, so the draw and the hold on the level must happen during
    // activation.
    std::vector<int> shown = ShownCards();
    ASSERT_EQ(shown.size(), 2u) << "opening " << n;
    seen.insert(shown.begin(), shown.end());
    EXPECT_FALSE(hud->gameObject().activeSelf());
    EXPECT_TRUE(game->inBonusSelection);
    world.RunFrames(1, kFrame);
    EXPECT_TRUE(IsOpen());  // a rewarded ad is ready: it stays
    // Closed directly and not through a button, so bringing back the HUD and clearing the flag
    // must be tied to deactivation.
    popup->gameObject().SetActive(false);
    EXPECT_TRUE(hud->gameObject().activeSelf());
    EXPECT_FALSE(game->inBonusSelection);
  }
  EXPECT_EQ(seen.size(), 4u);  // every card comes up
}

TEST_F(PopupBonusUITest, WithNoRewardedAdReadyItClosesInItsFirstFrame) {
  ads.rewardedReady = false;
  Open();
  // Opening still holds the level; the missing ad is noticed in the frame that follows, which must
  // release it again.
  EXPECT_TRUE(game->inBonusSelection);
  world.RunFrames(1, kFrame);
  EXPECT_FALSE(IsOpen());
  EXPECT_TRUE(hud->gameObject().activeSelf());
  EXPECT_FALSE(game->inBonusSelection);
  world.RunFrames(3, kFrame);
  EXPECT_FALSE(IsOpen());  // and stays closed
}

TEST_F(PopupBonusUITest, AChoiceTakesItsBonusOnlyWhenTheAdRewards) {
  Open();
  world.RunFrames(1, kFrame);
  // Whatever cards came up, the gold button stands for the gold bonus.
  popup->listBonus[0]->SetActive(true);

  buttons[0]->Press();
  // The ad ends without a reward: no bonus is given and the popup stays open for another try.
  ads.CloseRewarded(false);
  EXPECT_FALSE(gold->isActive);
  EXPECT_TRUE(IsOpen());

  buttons[0]->Press();
  EXPECT_TRUE(IsOpen());  // while the ad is up
  ads.CloseRewarded(true);
  EXPECT_TRUE(gold->isActive);
  EXPECT_TRUE(gold->gameObject().activeSelf());
  EXPECT_FALSE(IsOpen());
  EXPECT_TRUE(hud->gameObject().activeSelf());
  EXPECT_FALSE(game->inBonusSelection);
  // Both presses must have asked for an ad, so the unrewarded one did not block the second.
  EXPECT_EQ(ads.rewardedRequests, 2);
}

TEST_F(PopupBonusUITest, FewerThanTwoCardsIsReportedInsteadOfDrawingForever) {
  // Created before the popup opens, because the message is logged during the opening.
  Engine::LogCapture logs;
  // With one card left, a draw that repeats until it finds a different second card would never
  // end.
  popup->listBonus.resize(1);
  Open();
  // The remaining card is still shown, and reaching this line at all proves that opening returned.
  EXPECT_EQ(ShownCards(), std::vector<int>{0});
  bool reported = false;
  for (const auto& l : logs.lines())
    reported |= l.text == "PopupBonusUI.listBonus needs at least two cards, has 1";
  EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace Tarvio::testing
