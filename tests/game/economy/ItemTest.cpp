// Consumable items: buying with Gold, the stock in the save store, and content that is refused.

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/Game.h"
#include "game/economy/ItemBehaviourBase.h"
#include "game/economy/ItemBehaviourPotion.h"
#include "game/economy/ShopContent.h"
#include "platform/resources/Resources.h"
#include "tests/game/GameTestSupport.h"

namespace Tarvio::testing {
namespace {

// Runs items inside a full game world whose save store lives outside that world. Each test creates
// bare items, buys or uses them, and compares the balance, the stock, the stored value, the event
// counts and the sounds played. The content tests go through CheckShopContent instead, which marks
// the items that may not be sold.
class ItemTest : public GameWorldTest {
 protected:
  void SetUp() override {
    PrepareAssets();
    for (const char* clip : {"Cash", "SelectOk", "SelectBack", "Heal"})
      WriteSilentWav(assets / "Sounds" / "Effects" / (std::string(clip) + ".wav"));
    Build();
    Frames(1);
    // The events belong to the class, not to one item, so a single counter covers whichever item a
    // test creates. Tests reset the counter before the step they measure.
    bought_ = ItemBehaviourBase::onBuyItem.Subscribe([this](ItemBehaviourBase*) { ++buys; });
    used_ = ItemBehaviourBase::onUseItem.Subscribe([this](ItemBehaviourBase*) { ++uses; });
  }
  // The object takes the id as its name too, which is why a refusal message can be matched by a
  // path such as Shelf/cursed.
  ItemBehaviourBase* NewItem(const std::string& id, int cost) {
    auto* item = world->CreateObject(id)->AddComponent<ItemBehaviourBase>();
    item->uniqueId = id;
    item->itemCost = cost;
    return item;
  }
  Game& game() { return *KPBehaviour::GAME; }
  // Reads the raw key, past the item's own code. The default of -1 tells "never written" apart
  // from a stored 0.
  int Stored(const std::string& id) {
    return store.store->GetInt("ITEM_ID_" + id + "ITEM_QUANTITY_1", -1);
  }

  int buys = 0, uses = 0;

 private:
  Engine::Subscription bought_, used_;
};

TEST_F(ItemTest, BuyingSpendsGoldOnlyWhenItCoversThePrice) {
  struct Case {
    int gold, cost;
    // The rows sit on the boundary: 250 for 250 is paid and leaves 0, 249 for 250 is one short,
    // and a free item sells even with no Gold.
    bool bought;
  } cases[] = {{250, 250, true}, {1000, 100, true}, {249, 250, false}, {0, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.gold) + " for " + std::to_string(c.cost));
    // Each row needs its own id, such as item250_250, because stock is kept by id and every row
    // expects to start from none.
    const std::string id = "item" + std::to_string(c.gold) + "_" + std::to_string(c.cost);
    ItemBehaviourBase* item = NewItem(id, c.cost);
    game().Currency(c.gold);
    Frames(3);  // past the sound repeat window of the case before
    // Empties the record, so that the comparison below sees this purchase alone.
    TakeSounds();
    buys = 0;
    item->BuyItem();
    EXPECT_EQ(game().Currency(), c.bought ? c.gold - c.cost : c.gold);
    EXPECT_EQ(item->GetQuantity(), c.bought ? 1 : 0);
    EXPECT_EQ(Stored(id), c.bought ? 1 : -1);  // a refused purchase writes nothing
    EXPECT_EQ(buys, c.bought ? 1 : 0);
    const std::vector<std::string> sounds =
        c.bought ? std::vector<std::string>{"Cash", "SelectOk"} : std::vector<std::string>{"SelectBack"};
    EXPECT_EQ(TakeSounds(), sounds);
  }
}

TEST_F(ItemTest, StockSurvivesARestartAndAnEmptyStockUsesNothing) {
  game().Currency(1000);
  ItemBehaviourBase* item = NewItem("elixir", 100);
  item->BuyItem();
  item->BuyItem();
  item->UseItem();
  EXPECT_EQ(uses, 1);
  // The old item dies with its world, so it must not be touched after this. Only the store carries
  // the stock over: two bought less one used leaves 1.
  world.reset();  // the app is closed ...
  Build();        // ... and started again on the same store
  Frames(1);
  ItemBehaviourBase* again = NewItem("elixir", 100);
  EXPECT_EQ(again->GetQuantity(), 1);
  // Takes the last one, so the counter and the sounds are cleared after it and before the use that
  // must do nothing.
  again->UseItem();
  uses = 0;
  TakeSounds();
  again->UseItem();  // empty: no change, no sound, no event
  EXPECT_EQ(again->GetQuantity(), 0);
  EXPECT_EQ(Stored("elixir"), 0);
  EXPECT_EQ(uses, 0);
  EXPECT_TRUE(TakeSounds().empty());
}

TEST_F(ItemTest, NegativePricesAreRefusedWithTheFileAndFieldNamed) {
  Engine::GameObject* root = world->CreateObject("Root");
  Engine::GameObject* shelf = world->CreateObject("Shelf", &root->transform());
  ItemBehaviourBase* bad = NewItem("cursed", -50);
  bad->transform().SetParent(&shelf->transform());
  ItemBehaviourBase* good = NewItem("fine", 10);
  good->transform().SetParent(&shelf->transform());
  // The result counts refused items, here one of two. The path in the message starts below the
  // root, so Root itself is not in it.
  EXPECT_EQ(CheckShopContent(*root, "Scenes/Test.json"), 1);
  EXPECT_TRUE(logs.ContainsFragment(
      "Scenes/Test.json: Shelf/cursed: ItemBehaviourBase.itemCost: a price must be 0 or more, "
      "got -50"));
  EXPECT_FALSE(bad->offered());
  EXPECT_TRUE(good->offered());
  // A refused item is never sold: the Gold stays, even though the "price" would add Gold.
  game().Currency(100);
  bad->BuyItem();
  EXPECT_EQ(game().Currency(), 100);
  EXPECT_EQ(bad->GetQuantity(), 0);
}

// Content files: a price that is not a number fails the file with its field named; a negative
// heal amount is refused for that item only.
TEST_F(ItemTest, ContentWithABadPriceOrHealAmountIsRefused) {
  fs::create_directories(assets / "Bad");
  // Both values go into the JSON as they are, so a caller that wants a string must bring its own
  // quotes.
  auto write = [&](const char* name, const char* heal, const char* cost) {
    std::ofstream(assets / "Bad" / name)
        << R"({"name": "Shelf", "children": [{"name": "Potion", "components": [)"
        << R"({"type": "ItemBehaviourPotion", "uniqueId": "p", "itemCost": )" << cost
        << R"(, "healPoint": )" << heal << "}]}]}";
  };
  write("Text.json", "10", "\"cheap\"");
  write("Negative.json", "-3", "20");
  Engine::Resources& resources = Engine::Resources::Of(*world);
  EXPECT_EQ(resources.LoadTemplate("Bad/Text"), nullptr);
  EXPECT_NE(resources.lastError().find("Bad/Text.json"), std::string::npos)
      << resources.lastError();
  EXPECT_NE(resources.lastError().find("itemCost"), std::string::npos) << resources.lastError();
  // A negative number is still a number, so this file loads, and only the check that follows
  // refuses the potion.
  Engine::GameObject* shelf = resources.LoadTemplate("Bad/Negative");
  ASSERT_NE(shelf, nullptr);
  EXPECT_EQ(CheckShopContent(*shelf, "Bad/Negative.json"), 1);
  EXPECT_TRUE(logs.ContainsFragment("Bad/Negative.json: Potion: ItemBehaviourPotion.healPoint: "
                                    "a heal amount must be 0 or more, got -3"));
  EXPECT_FALSE(shelf->GetComponentInChildren<ItemBehaviourPotion>(true)->offered());
}

}  // namespace
}  // namespace Tarvio::testing
