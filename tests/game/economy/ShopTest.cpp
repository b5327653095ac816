// The shop on the real main scene: egg rows, potions and their buttons beside the stand, the
// legendary page, and what the store keeps of each purchase.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/collection/CharacterSelectionUI.h"
#include "game/collection/EggSelectionUI.h"
#include "game/collection/ItemEggUI.h"
#include "game/collection/MonsterCollection.h"
#include "game/collection/MonsterLegendaryUI.h"
#include "game/combat/Monster.h"
#include "game/combat/Player.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/MenuHome.h"
#include "game/economy/ButtonItem.h"
#include "game/economy/InventoryManager.h"
#include "game/economy/ItemBehaviourPotion.h"
#include "game/economy/ShopUIHome.h"
#include "tests/game/GameTestSupport.h"

namespace Tarvio::testing {
namespace {

using States = Game::States;

// Collection indexes of the shipped scene.
constexpr int kSproutle = 0, kEmberpup = 1, kAquafin = 2, kFrostfang = 6, kSolaris = 7;

class ShopTest : public GameWorldTest {
 protected:
  void SetUp() override {
    PrepareAssets();
    for (const char* clip : {"Cash", "SelectOk", "SelectBack", "SelectMove", "Heal"})
      WriteSilentWav(assets / "Sounds" / "Effects" / (std::string(clip) + ".wav"));
  }
  /// A launch with Sproutle picked as the starter.
  void Start() {
    Build();
    Frames(1);
    if (data().GetMonsterSelected() == -1) game().menuHome->selectFirstMonster->ChoseMonster(kSproutle);
    Frames(30);
  }
  void Restart() {
    world.reset();
    Start();
  }
  Game& game() { return *KPBehaviour::GAME; }
  DataManager& data() { return *KPBehaviour::DATAMANAGER; }
  MenuHome& home() { return *game().menuHome; }
  ShopUIHome& shop() { return *home().shopUIHome; }
  CharacterSelectionUI& sel() { return *CharacterSelectionUI::Current(); }
  Monster& Template(int index) { return *game().monsterCollection->collectionMonsters[index]; }
  MonsterSave Saved(int index) { return data().LoadMonster(Template(index).uniqueId, 1); }
  void Store(int index, MonsterSave s) { data().SaveMonster(Template(index).uniqueId, s); }
  /// A record saved before the launch (collection ids are the monsters' names).
  void Preset(const std::string& id, MonsterSave m) {
    Engine::PrefStore& st = *store.store;
    st.SetInt("MONSTER_LEVEL_" + id + "1", m.level);
    st.SetInt("MONSTER_LEVELEVOLUTION_" + id + "1", m.levelEvolution);
    st.SetInt("MONSTER_PEX_" + id + "1", m.xp);
    st.SetInt("MONSTER_HP_" + id + "1", m.hp);
    st.SetInt("MONSTER_UNLOCKED_" + id + "1", m.isUnlocked ? 1 : 0);
  }
  InventoryManager& inventory() {
    return *home().gameObject().GetComponentInChildren<InventoryManager>();
  }
  void OpenShop() {
    inventory().ShowShop(true);
    Frames(1);
  }
  void CloseShop() {
    inventory().ShowShop(false);
    Frames(1);
  }
  std::vector<std::string> RowNames() {
    std::vector<std::string> names;
    for (ItemEggUI* row : shop().EggRows()) names.push_back(row->monsterRef->uniqueId);
    return names;
  }
  ItemEggUI* RowFor(int index) {
    for (ItemEggUI* row : shop().EggRows())
      if (row->monsterRef.Get() == &Template(index)) return row;
    return nullptr;
  }
  ItemBehaviourPotion& Potion(const std::string& id) {
    for (auto* p : game().gameObject().GetComponentsInChildren<ItemBehaviourPotion>())
      if (p->uniqueId == id) return *p;
    throw std::runtime_error("no potion " + id);
  }
  ButtonItem* ItemButton(bool prompt) {
    for (ButtonItem* b : home().gameObject().GetComponentsInChildren<ButtonItem>(true))
      if (b->shopItem == prompt) return b;
    return nullptr;
  }
};

TEST_F(ShopTest, OpeningBuildsOneRowPerEggForSaleInCollectionOrderOnThePotionPage) {
  Start();
  OpenShop();
  // The starter is owned and the legendary monsters are sold whole: neither has an egg row.
  const std::vector<std::string> forSale{"Emberpup", "Aquafin", "Voltmouse", "Pebblit", "Galeowl"};
  EXPECT_EQ(RowNames(), forSale);
  EXPECT_TRUE(shop().PotionContent->activeSelf());
  EXPECT_FALSE(shop().EggsContent->activeSelf());
  EXPECT_TRUE(shop().EggBtn->gameObject().activeSelf());
  // Opening again adds nothing; a row shows its egg's name and price.
  CloseShop();
  OpenShop();
  EXPECT_EQ(RowNames(), forSale);
  ItemEggUI& row = *RowFor(kEmberpup);
  EXPECT_EQ(row.textName->text(), "Emberpup Egg");
  EXPECT_EQ(row.textCount->text(), std::to_string(row.price));
  // Rows are stacked top down without overlapping.
  auto top = [](ItemEggUI* r) {
    return r->gameObject().GetComponent<Engine::RectTransform>()->anchoredPosition().y;
  };
  std::vector<ItemEggUI*> rows = shop().EggRows();
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_LT(top(rows[i]), top(rows[i - 1]) - 200);
}

TEST_F(ShopTest, BuyingAnEggUnlocksItAtStageZeroAsAnEggAndItsRowLeaves) {
  Start();
  Store(kAquafin, {4, 0, 30, 20, false});  // progress saved before (an ad egg taken back, say)
  OpenShop();
  shop().SwitchPanelEggs();
  ItemEggUI& row = *RowFor(kAquafin);
  const int price = row.price;
  game().Currency(2 * price);
  row.BuyEgg();
  row.BuyEgg();  // a second click in the same frame buys nothing more
  EXPECT_EQ(game().Currency(), price);
  MonsterSave saved = Saved(kAquafin);
  EXPECT_TRUE(saved.isUnlocked);
  EXPECT_EQ(saved.levelEvolution, 0);
  EXPECT_EQ(saved.level, 4);  // the record, not the template's defaults
  EXPECT_EQ(saved.xp, 30);
  EXPECT_EQ(RowFor(kAquafin), nullptr);
  Frames(1);
  EXPECT_EQ(RowFor(kAquafin), nullptr);
  // The egg browser knows it at once.
  std::vector<int> eggs = sel().eggSelectionUI->eggPos;
  EXPECT_NE(std::find(eggs.begin(), eggs.end(), kAquafin), eggs.end());
  // Reopening does not sell it again.
  CloseShop();
  OpenShop();
  EXPECT_EQ(RowFor(kAquafin), nullptr);
}

TEST_F(ShopTest, TooLittleGoldChangesNothing) {
  Start();
  OpenShop();
  ItemEggUI& row = *RowFor(kEmberpup);
  ItemBehaviourPotion& potion = Potion("potion_small");
  game().Currency(row.price - 1);
  const int gold = game().Currency();
  row.BuyEgg();
  if (potion.itemCost > gold) potion.BuyItem();
  Frames(1);
  EXPECT_EQ(game().Currency(), gold);
  EXPECT_FALSE(Saved(kEmberpup).isUnlocked);
  EXPECT_NE(RowFor(kEmberpup), nullptr);
}

TEST_F(ShopTest, ALegendaryMonsterIsBoughtOnceAndTheTabClosesWhenNoneIsLeft) {
  Start();
  OpenShop();
  shop().SwitchPanelMonster();
  Frames(1);
  MonsterLegendaryUI& page = *home().monsterLegendaryUI;
  ASSERT_EQ(page.monstersInAppUis.size(), 2u);
  MonsterInAppUI& frost = *page.monstersInAppUis[0];
  MonsterInAppUI& sol = *page.monstersInAppUis[1];
  EXPECT_EQ(frost.monster.Get(), &Template(kFrostfang));
  EXPECT_EQ(frost.monsterPrice->text(), "25k");

  game().Currency(frost.price + 10);
  frost.Buy();
  frost.Buy();  // a double click: owned now, never charged again
  EXPECT_EQ(game().Currency(), 10);
  EXPECT_TRUE(Saved(kFrostfang).isUnlocked);
  EXPECT_FALSE(frost.gameObject().activeSelf());
  EXPECT_TRUE(shop().MonsterContent->activeSelf());  // the page stays until shown again

  // Solaris was bought elsewhere meanwhile: its row sells nothing and the tab closes on showing.
  Store(kSolaris, {1, 0, 0, 42, true});
  game().Currency(100000);
  sol.Buy();
  EXPECT_EQ(game().Currency(), 100000);
  shop().SwitchPanelPotion();
  shop().SwitchPanelMonster();
  Frames(1);
  EXPECT_FALSE(shop().MonsterBtn->gameObject().activeSelf());
  EXPECT_FALSE(shop().MonsterContent->activeSelf());
  EXPECT_TRUE(shop().PotionContent->activeSelf());

  // The bought monster is selectable and playable from the stand.
  CloseShop();
  std::vector<int> pos = sel().monstersPos;
  EXPECT_NE(std::find(pos.begin(), pos.end(), kFrostfang), pos.end());
  sel().SwitchMonster(kFrostfang);
  EXPECT_TRUE(sel().currentMonster->isUnlocked);
}

TEST_F(ShopTest, APotionRowBuysOncePerClickAndADoubleClickOnce) {
  Start();
  OpenShop();
  ItemShopRow& row = *shop().gameObject().GetComponentInChildren<ItemShopRow>();
  ItemBehaviourBase& item = *row.item;
  game().Currency(10 * item.itemCost);
  row.buyButton->Press();
  Frames(6);  // a tenth of a second later: the same click
  row.buyButton->Press();
  EXPECT_EQ(item.GetQuantity(), 1);
  EXPECT_EQ(row.stockText->text(), "X1");
  Frames(30);  // half a second later: a second purchase
  row.buyButton->Press();
  EXPECT_EQ(item.GetQuantity(), 2);
  EXPECT_EQ(game().Currency(), 8 * item.itemCost);
}

TEST_F(ShopTest, APotionHealsTheShownAndThePlayedMonsterAndSavesBoth) {
  Preset("Emberpup", {2, 1, 0, 5, true});
  Start();
  // The monster the player comes home with from a level, hurt.
  KPBehaviour::PLAYER->SwitchMonster(Template(kSproutle));
  Monster& played = *KPBehaviour::PLAYER->currentMonster;
  played.hp(3);
  played.SaveMonster();
  sel().SwitchMonster(kEmberpup);
  Monster& shown = *sel().currentMonster;
  ASSERT_NE(&shown, &played);
  ItemBehaviourPotion& potion = Potion("potion_small");
  data().SetItemQuantity(potion.uniqueId, 1);
  potion.UseItem();
  EXPECT_EQ(potion.GetQuantity(), 0);
  const int shownHp = std::min(5 + potion.healPoint, shown.hpMax());
  EXPECT_EQ(shown.hp(), shownHp);
  EXPECT_EQ(Saved(kEmberpup).hp, shownHp);
  EXPECT_EQ(Saved(kSproutle).hp, std::min(3 + potion.healPoint, played.hpMax()));
  potion.UseItem();  // empty stock: nothing more
  EXPECT_EQ(Saved(kEmberpup).hp, shownHp);
}

TEST_F(ShopTest, ItemButtonsFollowTheShownMonsterAndTheStock) {
  Preset("Emberpup", {3, 1, 0, 1, true});  // badly hurt
  Preset("Aquafin", {1, 0, 0, 1, true});   // an egg
  Start();
  ButtonItem& use = *ItemButton(false);
  ButtonItem& prompt = *ItemButton(true);
  ItemBehaviourBase& item = *use.itemLink;
  struct Case {
    const char* what;
    int index, stock;
    bool useShown, promptShown;
  } cases[] = {
      {"hurt, none in stock", kEmberpup, 0, false, true},
      {"hurt, one in stock", kEmberpup, 1, true, false},
      {"an egg is never prompted for", kAquafin, 0, false, false},
      {"a locked legendary", kFrostfang, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    data().SetItemQuantity(item.uniqueId, c.stock);
    data().SetItemQuantity(prompt.itemLink->uniqueId, c.stock);
    sel().SwitchMonster(c.index);
    Frames(30);
    EXPECT_EQ(use.transform().localScale().x > 0.99f, c.useShown);
    EXPECT_EQ(prompt.gameObject().activeSelf(), c.promptShown);
  }
  // Using the last one on a hurt monster: healed, and the button shrinks away.
  data().SetItemQuantity(item.uniqueId, 1);
  sel().SwitchMonster(kEmberpup);
  Frames(30);
  use.activeButton->Press();
  use.activeButton->Press();  // while it shrinks: nothing left to use
  EXPECT_EQ(item.GetQuantity(), 0);
  EXPECT_GT(Saved(kEmberpup).hp, 1);
  Frames(40);
  EXPECT_LT(use.transform().localScale().x, 0.01f);
}

TEST_F(ShopTest, NothingIsSpentWhenTheStandMonsterIsGone) {
  Preset("Emberpup", {3, 1, 0, 1, true});
  Start();
  ButtonItem& use = *ItemButton(false);
  data().SetItemQuantity(use.itemLink->uniqueId, 2);
  sel().SwitchMonster(kEmberpup);
  Frames(30);
  // Playing the shown monster destroys the stand's instance; a click or a potion that comes
  // after heals the played monster and spends nothing on the one that is gone.
  sel().PlayCurrentMonster();
  Frames(1);
  ASSERT_EQ(sel().currentMonster.Get(), nullptr);
  use.OnClick();
  EXPECT_EQ(use.itemLink->GetQuantity(), 2);
  auto& potion = static_cast<ItemBehaviourPotion&>(*use.itemLink);
  potion.UseItem();
  EXPECT_EQ(potion.GetQuantity(), 1);
  EXPECT_EQ(KPBehaviour::PLAYER->currentMonster->hp(), std::min(1 + potion.healPoint, KPBehaviour::PLAYER->currentMonster->hpMax()));
}

}  // namespace
}  // namespace Tarvio::testing
