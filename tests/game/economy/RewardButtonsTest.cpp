// The reward buttons: a currency button in each of its three modes, the coin reward button, and
// amounts that content may not set negative.

#include <climits>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "game/core/AdOffers.h"
#include "game/core/Game.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/RewardButtons.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tests/game/GameTestSupport.h"

namespace Tarvio::testing {
namespace {

using Type = CurrencyManager::CurrencyType;
using Mode = CurrencyButton::ObtainableBy;
using Engine::GameObject;

/// Ads on demand: a test decides whether one is shown and how it ends.
class ScriptedAds : public AdOffers::Service {
 public:
  // With nothing to show, the callback runs before the call returns false. Otherwise it is parked
  // in interstitialUp, and the ad counts as open until the test runs it.
  bool ShowInterstitial(std::function<void()> done) override {
    if (!interstitialShows) {
      done();
      return false;
    }
    interstitialUp = std::move(done);
    return true;
  }
  // Counts every request, also one that finds no ad. Such a request reports an unearned reward at
  // once, while a shown ad leaves the outcome to the test.
  bool ShowRewarded(std::function<void(bool)> done) override {
    ++rewardedRequests;
    if (!rewardedReady) {
      done(false);
      return false;
    }
    rewardedUp = std::move(done);
    return true;
  }
  bool IsRewardedAdReady() override { return rewardedReady; }

  bool interstitialShows = false;
  bool rewardedReady = true;
  int rewardedRequests = 0;
  // Tests take a parked callback out with std::exchange, which leaves the slot empty. Running it a
  // second time by mistake then throws instead of granting twice.
  std::function<void()> interstitialUp;
  std::function<void(bool)> rewardedUp;
};

// Builds a small world by hand, with one Game object that holds the currency manager, and replaces
// the ad service with a scripted one. Tests create a button, press it, end the ad by running the
// parked callback, and then read the balance. The scripted service has to be in place before a
// button is pressed, and buttons need the currency manager to be alive when they are activated.
class RewardButtonsTest : public ::testing::Test {
 protected:
  RewardButtonsTest() {
    AdOffers::Use(&ads);
    GameObject* go = world.CreateObject("Game");
    // The object stays inactive while it is put together, so that its components start up only
    // after their fields and the link to the manager are set.
    go->SetActive(false);
    // One CurrencyItem per currency. The Gem sprite given here is the one a button priced in Gems
    // is later expected to show.
    for (auto [type, icon] : {std::pair{Type::Gold, "Sprites/Coin"}, {Type::Gem, "Sprites/Gem"}}) {
      auto* item = go->AddComponent<CurrencyItem>();
      item->currencyType = type;
      item->iconCurrency = icon;
    }
    manager = go->AddComponent<CurrencyManager>();
    game = go->AddComponent<Game>();
    game->currencyManager = manager;
    go->SetActive(true);
    // Both balances start from a known 0, whatever the manager sets up by itself.
    manager->SetCurrency(Type::Gold, 0);
    manager->SetCurrency(Type::Gem, 0);
  }

  struct Parts {
    CurrencyButton* button;
    Engine::Text* value;
    Engine::Text* price;
    Engine::Image* rewardedIcon;
    Engine::Image* currencyIcon;
  };
  /// A currency button as content builds it: labels and icons on child objects.
  Parts Make(Mode mode, Type earned, int value, Type needed = Type::Gem, int price = 0) {
    // Like the Game object, the button is activated last. Its labels, icons and mode must be
    // filled in by then, since tests read the result without running a frame.
    GameObject* go = world.CreateObject("CurrencyButton");
    go->SetActive(false);
    go->AddComponent<Engine::Button>();
    auto child = [&](const char* name) { return world.CreateObject(name, &go->transform()); };
    // Braces evaluate their entries from left to right, so the button component is added first and
    // the children follow in the order of the fields of Parts.
    Parts p{go->AddComponent<CurrencyButton>(), child("Value")->AddComponent<Engine::Text>(),
            child("Price")->AddComponent<Engine::Text>(),
            child("RewardedIcon")->AddComponent<Engine::Image>(),
            child("CurrencyIcon")->AddComponent<Engine::Image>()};
    p.button->obtainableBy = mode;
    p.button->typeEarned = earned;
    p.button->value = value;
    p.button->typeNeeded = needed;
    p.button->priceCurrency = price;
    p.button->textValue = p.value;
    p.button->priceText = p.price;
    p.button->rewardedIcon = p.rewardedIcon;
    p.button->currencyIcon = p.currencyIcon;
    go->SetActive(true);
    return p;
  }
  // Looks at the object's own flag only, so a hidden parent would not make a part count as hidden.
  static bool Shown(Engine::Component* c) { return c->gameObject().activeSelf(); }
  static void Click(CurrencyButton* b) { b->button()->Press(); }

  // Members are destroyed in reverse order, so the world and its components go before the ads, the
  // log capture and the store declared above it.
  StoreFixture store;
  Engine::LogCapture logs;
  ScriptedAds ads;
  Engine::World world;
  CurrencyManager* manager = nullptr;
  Game* game = nullptr;
};

TEST_F(RewardButtonsTest, InterModeGrantsOnceTheGameMayGoOnShownOrNot) {
  Parts p = Make(Mode::Inter, Type::Gold, 1500);
  EXPECT_EQ(p.value->text(), "1.5k");
  EXPECT_FALSE(Shown(p.price) || Shown(p.rewardedIcon) || Shown(p.currencyIcon));
  Click(p.button);
  EXPECT_EQ(manager->GetCurrency(Type::Gold), 1500) << "no interstitial shown: granted at once";

  ads.interstitialShows = true;
  Click(p.button);
  EXPECT_EQ(manager->GetCurrency(Type::Gold), 1500) << "not while the ad is up";
  // Closes the ad: the callback is moved out of the slot and run by the trailing parentheses. The
  // second grant brings 1500 to 3000.
  std::exchange(ads.interstitialUp, nullptr)();
  EXPECT_EQ(manager->GetCurrency(Type::Gold), 3000);
}

TEST_F(RewardButtonsTest, RewardedModeReadsFreeAndGrantsOnlyAnEarnedReward) {
  Parts p = Make(Mode::Rewarded, Type::Gem, 5);
  EXPECT_TRUE(Shown(p.rewardedIcon));
  EXPECT_TRUE(Shown(p.price));
  EXPECT_EQ(p.price->text(), "FREE");
  EXPECT_FALSE(Shown(p.currencyIcon));
  // The same click is made twice. The ad given up early pays nothing and the one watched to the
  // end pays 5.
  for (bool earned : {false, true}) {
    Click(p.button);
    std::exchange(ads.rewardedUp, nullptr)(earned);
  }
  ads.rewardedReady = false;
  Click(p.button);
  EXPECT_EQ(manager->GetCurrency(Type::Gem), 5);
  // Two ads were shown and one request was turned down. The button asks even when no ad is ready,
  // and the refusal leaves the balance at 5.
  EXPECT_EQ(ads.rewardedRequests, 3);
}

TEST_F(RewardButtonsTest, CurrencyModeExchangesOnlyWhatTheBalanceCovers) {
  Parts p = Make(Mode::Currency, Type::Gold, 1500, Type::Gem, 10);
  EXPECT_EQ(p.price->text(), "10");
  EXPECT_TRUE(Shown(p.currencyIcon));
  EXPECT_EQ(p.currencyIcon->sprite(), "Sprites/Gem");
  EXPECT_FALSE(Shown(p.rewardedIcon));

  // One Gem short of the price of 10. Neither side of the exchange may move.
  manager->SetCurrency(Type::Gem, 9);
  Click(p.button);
  EXPECT_EQ(manager->GetCurrency(Type::Gem), 9) << "too little: ignored";
  EXPECT_EQ(manager->GetCurrency(Type::Gold), 0);
  manager->SetCurrency(Type::Gem, 10);
  Click(p.button);
  EXPECT_EQ(manager->GetCurrency(Type::Gem), 0) << "a price equal to the balance is paid";
  EXPECT_EQ(manager->GetCurrency(Type::Gold), 1500);
  EXPECT_EQ(ads.rewardedRequests, 0);

  // The same currency both ways: the price comes off first, then the value goes on.
  Parts same = Make(Mode::Currency, Type::Gold, 100, Type::Gold, 1500);
  // The purchase above left 1500 Gold, exactly this price, so 1500 - 1500 + 100 leaves 100.
  Click(same.button);
  EXPECT_EQ(manager->GetCurrency(Type::Gold), 100);
}

TEST_F(RewardButtonsTest, WithoutACurrencyManagerTheButtonTurnsItselfOff) {
  // Game sits on the same object as the manager, so neither the manager nor the game pointer may
  // be used once the object is gone. The frame lets the destruction finish before Instance is
  // checked.
  manager->gameObject().SetActive(false);
  world.Destroy(&manager->gameObject());
  world.RunFrames(1);
  ASSERT_FALSE(CurrencyManager::Instance);
  Parts p = Make(Mode::Rewarded, Type::Gold, 10);
  EXPECT_TRUE(logs.Contains(Engine::LogLevel::Error, "There is no Currency manager in this scene"));
  EXPECT_FALSE(p.button->enabled());
  // Pressing the Button component itself shows that the disabled currency button no longer reacts:
  // no ad is requested.
  p.button->gameObject().GetComponent<Engine::Button>()->Press();
  EXPECT_EQ(ads.rewardedRequests, 0);
}

TEST_F(RewardButtonsTest, CoinRewardedIsClickableOnlyWithAnAdReadyAndPaysItsGold) {
  GameObject* go = world.CreateObject("CoinRewarded");
  Engine::Button* button = go->AddComponent<Engine::Button>();
  auto* coins = go->AddComponent<CoinRewarded>();
  EXPECT_EQ(coins->currencyWin, 10000);
  ads.rewardedReady = false;
  // The button follows the state of the ad service as frames run, so each change of rewardedReady
  // needs a frame before it is checked.
  world.RunFrames(1);
  EXPECT_FALSE(button->interactable());
  ads.rewardedReady = true;
  world.RunFrames(1);
  EXPECT_TRUE(button->interactable());
  button->Press();
  std::exchange(ads.rewardedUp, nullptr)(false);
  EXPECT_EQ(game->Currency(), 0);
  button->Press();
  std::exchange(ads.rewardedUp, nullptr)(true);
  EXPECT_EQ(game->Currency(), 10000);
  // Adding 10000 to INT_MAX - 5 would overflow an int, so the sum has to stop at INT_MAX and not
  // wrap to a negative balance.
  manager->SetCurrency(Type::Gold, INT_MAX - 5);
  button->Press();
  std::exchange(ads.rewardedUp, nullptr)(true);
  EXPECT_EQ(game->Currency(), INT_MAX) << "the balance saturates";
}

TEST_F(RewardButtonsTest, ANegativeAmountInContentIsRefusedNamingTheFileAndField) {
  // The loader finds components by the type name in the JSON, so both types are registered before
  // any file is loaded.
  Engine::ComponentRegistry::Register<CurrencyButton>();
  Engine::ComponentRegistry::Register<CoinRewarded>();
  const fs::path root = store.dir.path() / "assets";
  fs::create_directories(root / "Buttons");
  struct Case {
    const char* file;
    const char* component;
    const char* field;
  };
  // Each file holds one component with one bad field, for example {"components": [{"type":
  // "CurrencyButton", "value": -5}]}, so an error can only come from the field under test.
  const Case cases[] = {{"BadValue", "CurrencyButton", "value"},
                        {"BadPrice", "CurrencyButton", "priceCurrency"},
                        {"BadWin", "CoinRewarded", "currencyWin"}};
  for (const Case& c : cases) {
    std::ofstream(root / "Buttons" / (std::string(c.file) + ".json"))
        << R"({"components": [{"type": ")" << c.component << R"(", ")" << c.field
        << R"(": -5}]})";
  }
  Engine::Resources& resources = Engine::Resources::Of(world);
  resources.SetRoot(root);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // A negative amount here fails the whole template, unlike a shop item's negative price, which
    // loads and is refused later for that item alone.
    EXPECT_EQ(resources.LoadTemplate(std::string("Buttons/") + c.file), nullptr);
    const std::string error = resources.lastError();
    // Checks for fragments, not the full sentence: the wording may change as long as the file, the
    // field and the word "negative" stay in it.
    EXPECT_NE(error.find(std::string(c.file) + ".json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
    EXPECT_NE(error.find("negative"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace Tarvio::testing
