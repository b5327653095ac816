// Gold and Gem balances, their displays and the Gold label.

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/Game.h"
#include "game/economy/CurrencyDisplay.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/CurrencyTextBehaviour.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/game/GameTestSupport.h"

namespace Tarvio::testing {
namespace {

using Type = CurrencyManager::CurrencyType;
using Engine::GameObject;

// Runs the currency manager, its displays and the Gold label against a real preference store.
// Tests write a balance straight into the store, act through the manager or a component, and read
// back the stored value, the label texts and the announced changes. A write to the store announces
// nothing, so labels stay as they were until something refreshes them. No frame is run during
// construction, so the manager's start is still to come when a test begins.
class CurrencyTest : public ::testing::Test {
 protected:
  CurrencyTest() {
    GameObject* go = world.CreateObject("Currencies");
    // Items first: the manager collects the items already on its object when it is created.
    AddItem(go, Type::Gold, "Sprites/IconGold");
    AddItem(go, Type::Gem, "Sprites/IconGem");
    manager = go->AddComponent<CurrencyManager>();
    changes_ = CurrencyManager::onCurrencyValueChange.Subscribe(
        [this](Type t) { announced.push_back(t); });
  }
  static void AddItem(GameObject* go, Type type, std::string icon) {
    auto* item = go->AddComponent<CurrencyItem>();
    item->currencyType = type;
    item->iconCurrency = std::move(icon);
  }
  /// A display of `type` with the labels asked for, on an object under `parent` (or a root).
  CurrencyDisplay* AddDisplay(Type type, bool plain, bool rich, bool active = true) {
    GameObject* go = world.CreateObject("Display");
    go->SetActive(false);
    auto* display = go->AddComponent<CurrencyDisplay>();
    display->currencyType = type;
    if (plain) display->textDisplay = go->AddComponent<Engine::Text>();
    if (rich) display->tmpDisplay = go->AddComponent<Engine::TextLabel>();
    display->currencyIcon = go->AddComponent<Engine::Image>();
    go->SetActive(active);
    return display;
  }
  Engine::PrefStore& store() { return *s.store; }

  StoreFixture s;
  Engine::LogCapture logs;
  Engine::World world;
  CurrencyManager* manager = nullptr;
  std::vector<Type> announced;

 private:
  // Declared last so that it is destroyed first: the callback writes to announced and must not
  // outlive it.
  Engine::Subscription changes_;
};

// The sum is held between 0 and INT_MAX. INT_MAX - 5 plus 10 would overflow an int, as would
// INT_MIN twice, so the sum cannot be taken in plain int. A stored -20 becomes 0 even when nothing
// is added.
TEST_F(CurrencyTest, AddingKeepsTheBalanceWithinZeroAndTheLargestValue) {
  struct Case {
    int stored, added, expected;
  };
  for (Case c :
       {Case{100, 50, 150}, Case{100, -101, 0}, Case{-20, 0, 0}, Case{INT_MAX - 5, 10, INT_MAX},
        Case{INT_MAX, INT_MAX, INT_MAX}, Case{0, INT_MIN, 0}, Case{INT_MIN, INT_MIN, 0}}) {
    SCOPED_TRACE(std::to_string(c.stored) + " + " + std::to_string(c.added));
    store().SetInt("CURRENCYGOLD1", c.stored);
    announced.clear();
    manager->AddCurrency(Type::Gold, c.added);
    EXPECT_EQ(store().GetInt("CURRENCYGOLD1", -1), c.expected);
    // One announcement per call, even when the balance ends where it began, as with 0 plus
    // INT_MIN.
    EXPECT_EQ(announced, std::vector<Type>{Type::Gold});
  }
  manager->SetCurrency(Type::Gem, -7);  // a direct write is stored as given
  EXPECT_EQ(store().GetInt("CURRENCYGEM1", 0), -7);
  EXPECT_EQ(manager->GetCurrency(Type::Gem), -7);
}

// The change is negative for a price, and the answer is whether balance plus change is at least 0:
// 300 - 300 passes and 300 - 301 does not. The extreme cases guard the sum: -1 plus INT_MIN would
// wrap to a large positive int and wrongly allow the purchase.
TEST_F(CurrencyTest, CanBuyTestsTheSignedChange) {
  struct Case {
    int balance, change;
    bool can;
  };
  for (Case c : {Case{300, -300, true}, Case{300, -301, false}, Case{0, 0, true},
                 Case{INT_MAX, INT_MAX, true}, Case{-1, INT_MIN, false}, Case{5, 10, true}}) {
    SCOPED_TRACE(std::to_string(c.balance) + " " + std::to_string(c.change));
    store().SetInt("CURRENCYGEM1", c.balance);
    EXPECT_EQ(manager->CanBuy(Type::Gem, c.change), c.can);
  }
}

TEST_F(CurrencyTest, IconsComeFromTheItemsAndAMissingOneIsReported) {
  EXPECT_EQ(manager->GetCurrencyIcon(Type::Gem), "Sprites/IconGem");
  // No item was added for None, so the lookup gives nullopt and logs an error.
  EXPECT_EQ(manager->GetCurrencyIcon(Type::None), std::nullopt);
  EXPECT_TRUE(logs.Contains(Engine::LogLevel::Error,
                            "There isn't currency item : None on the currency manager component"));
  EXPECT_EQ(AddDisplay(Type::Gold, true, false)->currencyIcon->sprite(), "Sprites/IconGold");
}

// The balances must be written before the first frame, because that is when the manager starts.
// Storing again goes through the same lower limit as adding, so -3 becomes 0 while 12 is kept, and
// each currency is announced once, Gold before Gem.
TEST_F(CurrencyTest, TheFirstStartReStoresEveryBalanceOnce) {
  store().SetInt("CURRENCYGOLD1", -3);
  store().SetInt("CURRENCYGEM1", 12);
  world.RunFrames(1);
  EXPECT_EQ(store().GetInt("CURRENCYGOLD1", -1), 0);
  EXPECT_EQ(store().GetInt("CURRENCYGEM1", -1), 12);
  EXPECT_EQ(announced, (std::vector<Type>{Type::Gold, Type::Gem}));
}

TEST_F(CurrencyTest, ASecondManagerGivesWayAndLosesItsObject) {
  GameObject* other = world.CreateObject("Other");
  // Held as a Ref, which turns false when the component is destroyed; a raw pointer could not be
  // tested after that.
  Engine::Ref<CurrencyManager> second = other->AddComponent<CurrencyManager>();
  EXPECT_TRUE(
      logs.Contains(Engine::LogLevel::Warning, "A singleton can only be instantiated once!"));
  // The warning comes at creation, but the object is only checked for removal after a frame.
  world.RunFrames(1);
  EXPECT_FALSE(second);
  EXPECT_EQ(CurrencyManager::Instance.Get(), manager);
  // Destroying the real manager has to clear Instance, otherwise it would point at a dead object.
  world.DestroyImmediate(&manager->gameObject());
  EXPECT_EQ(CurrencyManager::Instance.Get(), nullptr);
}

TEST_F(CurrencyTest, DisplaysShowThePlainAndTheCompactForm) {
  store().SetInt("CURRENCYGOLD1", 1500);
  CurrencyDisplay* both = AddDisplay(Type::Gold, true, true);
  EXPECT_EQ(both->textDisplay->text(), "1500");
  EXPECT_EQ(both->tmpDisplay->text(), "1.5k");

  // Enabling one display refreshes every display of its currency, and only those.
  CurrencyDisplay* gem = AddDisplay(Type::Gem, true, false);
  // Kept inactive so that the store can change first; enabling it is then the only cause of the
  // refresh.
  CurrencyDisplay* second = AddDisplay(Type::Gold, false, true, false);
  store().SetInt("CURRENCYGOLD1", 2500000);
  store().SetInt("CURRENCYGEM1", 4);
  // The Gem balance in the store is now 4, but its display was not asked to refresh, so the old
  // text must remain.
  std::string gemBefore = gem->textDisplay->text();
  second->gameObject().SetActive(true);
  EXPECT_EQ(second->tmpDisplay->text(), "2.5M");
  EXPECT_EQ(both->textDisplay->text(), "2500000");
  EXPECT_EQ(gem->textDisplay->text(), gemBefore);

  // 2500000 - 2499100 leaves 900, which the compact form shows as 0.9k and not as a plain number.
  // This time the change goes through the manager, and its announcement updates both displays.
  manager->AddCurrency(Type::Gold, -2499100);
  EXPECT_EQ(both->tmpDisplay->text(), "0.9k");
  EXPECT_EQ(second->tmpDisplay->text(), "0.9k");
}

TEST_F(CurrencyTest, WithoutAManagerADisplayReportsAndSwitchesOff) {
  world.DestroyImmediate(&manager->gameObject());
  CurrencyDisplay* display = AddDisplay(Type::Gold, true, false);
  EXPECT_TRUE(logs.Contains(Engine::LogLevel::Error, "There is no Currency manager in this scene"));
  // The component switches itself off, while its object stays active.
  EXPECT_FALSE(display->enabled());
  EXPECT_EQ(display->textDisplay->text(), "");
}

TEST_F(CurrencyTest, TheGoldLabelRefreshesWhenEnabledAndWhenAsked) {
  Game* game = world.CreateObject("Game")->AddComponent<Game>();
  game->currencyManager = manager;
  store().SetInt("CURRENCYGOLD1", 1200);
  GameObject* go = world.CreateObject("Label");
  auto* label = go->AddComponent<CurrencyTextBehaviour>();
  label->currencyText = go->AddComponent<Engine::TextLabel>();
  // The component was already live when currencyText was assigned, so it is switched off and on to
  // run its enabling step with a label in place.
  label->enabled(false);
  label->enabled(true);
  EXPECT_EQ(label->currencyText->text(), "1.2k");

  // It does not follow balance changes on its own...
  game->Currency(45000);
  EXPECT_EQ(label->currencyText->text(), "1.2k");
  // ...only the refresh event, and only while it is active and enabled.
  CurrencyTextBehaviour::updateCurrencyText.Invoke();
  EXPECT_EQ(label->currencyText->text(), "45k");
  label->enabled(false);
  game->Currency(7);
  CurrencyTextBehaviour::updateCurrencyText.Invoke();
  EXPECT_EQ(label->currencyText->text(), "45k");
}

}  // namespace
}  // namespace Tarvio::testing
