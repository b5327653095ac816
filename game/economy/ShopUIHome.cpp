/*
 * Runs the home shop panel and the rows that sell items. Enabling the panel reloads the monsters'
 * records, adds the egg rows that are due, decides whether the egg tab shows and then settles the
 * page; disabling it refreshes the stand. The tab buttons all lead to SelectTab, which activates
 * one page and deactivates the others. Purchases come back as events, onBuyEgg for the panel and
 * onBuyItem for the item rows, so the display follows a sale wherever it was made.
 */
#include "game/economy/ShopUIHome.h"

#include "game/collection/CharacterSelectionUI.h"
#include "game/collection/ItemEggUI.h"
#include "game/collection/MonsterCollection.h"
#include "game/combat/Monster.h"
#include "game/core/Game.h"
#include "game/economy/ExtensionMethods.h"
#include "game/economy/ItemBehaviourBase.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/tween/Tweens.h"

namespace Tarvio {

namespace {

MonsterCollection* Collection() {
  Game* game = KPBehaviour::GAME.Get();
  return game ? game->monsterCollection.Get() : nullptr;
}

Engine::Image* TabImage(Engine::Button* b) {
  return b ? b->gameObject().GetComponent<Engine::Image>() : nullptr;
}

}  // namespace

void ShopUIHome::VisitFields(Engine::FieldVisitor& v) {
  v("prefabItemEggUI", prefabItemEggUI);
  v("eggsContentChild", eggsContentChild);
  v("EggsContent", EggsContent);
  v("PotionContent", PotionContent);
  v("MonsterContent", MonsterContent);
  v("EggBtn", EggBtn);
  v("PotionBtn", PotionBtn);
  v("MonsterBtn", MonsterBtn);
}

void ShopUIHome::OnCreate() {
  KPBehaviour::OnCreate();
  Engine::Ref<ShopUIHome> self(this);
  // A sold egg can change which monsters are locked, so the tab's visibility and the stacking of
  // the rows are worked out again.
  buyEggSubscription_ = ItemEggUI::onBuyEgg.Subscribe([self] {
    if (ShopUIHome* s = self.Get()) s->CheckPanelEgg();
  });
  // One guarded listener serves all three tabs through a member pointer; a button that is not set
  // is skipped.
  auto bind = [self](Engine::Button* b, void (ShopUIHome::*select)()) {
    if (!b) return;
    b->onClick().AddListener([self, select] {
      if (ShopUIHome* s = self.Get()) (s->*select)();
    });
  };
  bind(EggBtn.Get(), &ShopUIHome::SwitchPanelEggs);
  bind(PotionBtn.Get(), &ShopUIHome::SwitchPanelPotion);
  bind(MonsterBtn.Get(), &ShopUIHome::SwitchPanelMonster);
}

void ShopUIHome::OnDestroy() {
  KPBehaviour::OnDestroy();
  buyEggSubscription_.Reset();
}

void ShopUIHome::OnEnable() {
  EggOnPanel();
  CheckPanelEgg();
  // Comes last because it reads the egg page's active state, which CheckPanelEgg has just set.
  CheckAllPanel();
}

void ShopUIHome::OnDisable() {
  // During shutdown other objects may already be destroyed, so the stand is left alone.
  if (isQuitting) return;
  // Purchases show on the stand once the shop closes.
  if (CharacterSelectionUI* selection = CharacterSelectionUI::Current()) {
    selection->LoadMonsterOnTemplateMap();
    selection->UpdateUIMonster();
  }
}

bool ShopUIHome::EggRowTemplateUsable() {
  ItemEggUI* row = prefabItemEggUI.Get();
  std::string problem = !row          ? "prefabItemEggUI: no egg row template"
                        : row->price < 0 ? "price: a price must be 0 or more, got " +
                                               std::to_string(row->price)
                                         : "";
  if (problem.empty()) return true;
  // This is asked for each monster that is due a row, so the flag keeps a bad template to one log
  // line per panel.
  if (!eggTemplateReported_) {
    eggTemplateReported_ = true;
    Engine::Log::Error("ShopUIHome: egg rows are not offered: " +
                       (row ? row->gameObject().name() + ": " : std::string()) + problem);
  }
  return false;
}

std::vector<ItemEggUI*> ShopUIHome::EggRows() const {
  std::vector<ItemEggUI*> rows;
  Engine::Transform* content = eggsContentChild.Get();
  if (!content) return rows;
  // Child order is kept, and ArrangeEggRows stacks by it. Inactive children are left out, while a
  // row with no monster still counts as selling.
  for (int i = 0; i < content->childCount(); ++i) {
    Engine::GameObject& child = content->GetChild(i)->gameObject();
    ItemEggUI* row = child.GetComponent<ItemEggUI>();
    // A bought row goes at the end of the frame; its monster is already unlocked.
    Monster* m = row ? row->monsterRef.Get() : nullptr;
    if (row && child.activeSelf() && !(m && m->isUnlocked)) rows.push_back(row);
  }
  return rows;
}

// Reads isUnlocked as it stands, so the monster's record must be loaded beforehand, as EggOnPanel
// does.
void ShopUIHome::AddItemEggOnContentShop(Monster& monster) {
  Engine::Transform* content = eggsContentChild.Get();
  if (!content || monster.isUnlocked || monster.isLegendary) return;
  // EggOnPanel runs each time the panel is enabled; this search keeps a second pass from adding
  // the same egg twice.
  for (ItemEggUI* row : EggRows())
    if (row->monsterRef.Get() == &monster) return;
  // Tested only once a row is really due, so a bad template is not reported when there is nothing
  // to add.
  if (!EggRowTemplateUsable()) return;
  Engine::GameObject* copy = world().Instantiate(prefabItemEggUI->gameObject(), content);
  if (!copy) return;
  // The copy may start inactive like its template, and EggRows counts active rows only.
  copy->SetActive(true);
  ItemEggUI* row = copy->GetComponent<ItemEggUI>();
  if (!row) return;
  row->SetEgg(monster);
  if (Engine::Button* b = copy->GetComponent<Engine::Button>()) {
    Engine::Ref<ItemEggUI> ref(row);
    b->onClick().AddListener([ref] {
      if (ItemEggUI* r = ref.Get()) r->BuyEgg();
    });
  }
}

void ShopUIHome::ArrangeEggRows() {
  // y is the top edge of the next row, and each row is placed half its height below it. Two rows
  // 100 high with a gap of 24 land at -50 and -174, since y moves to -124 after the first.
  float y = 0;
  for (ItemEggUI* row : EggRows()) {
    auto* rect = row->gameObject().GetComponent<Engine::RectTransform>();
    if (!rect) continue;
    const float h = rect->sizeDelta().y;
    rect->anchoredPosition({0, y - 0.5f * h});
    y -= h + kEggRowGap;
  }
}

void ShopUIHome::EggOnPanel() {
  MonsterCollection* collection = Collection();
  if (!collection) return;
  for (const auto& ref : collection->collectionMonsters) {
    Monster* m = ref.Get();
    if (!m) continue;
    // The saved record has to be read before the call below tests isUnlocked.
    m->LoadRecord();
    AddItemEggOnContentShop(*m);
  }
  ArrangeEggRows();
}

void ShopUIHome::CheckPanelEgg() {
  MonsterCollection* collection = Collection();
  // Stays false without a collection, which hides the egg tab and its page.
  bool anyLocked = false;
  if (collection) {
    for (const auto& ref : collection->collectionMonsters) {
      Monster* m = ref.Get();
      if (!m) continue;
      m->LoadRecord();
      // The loop does not stop at the first locked monster, so the records of the later ones are
      // reloaded too.
      anyLocked = anyLocked || !m->isUnlocked;
    }
  }
  // Follows the reload because EggRows drops rows whose monster is now unlocked, and the rest must
  // close up.
  ArrangeEggRows();
  if (EggsContent) EggsContent->SetActive(anyLocked);
  if (EggBtn) EggBtn->gameObject().SetActive(anyLocked);
}

void ShopUIHome::CheckAllPanel() {
  const bool eggs = EggsContent && EggsContent->activeSelf();
  const bool legendary = MonsterContent && MonsterContent->activeSelf();
  if (!(eggs && legendary)) SwitchPanelPotion();
}

void ShopUIHome::CloseTheMonsterPanel() {
  if (MonsterBtn) MonsterBtn->gameObject().SetActive(false);
  if (MonsterContent) MonsterContent->SetActive(false);
}

void ShopUIHome::SwitchPanelEggs() {
  SelectTab(Tab::Eggs);
}

void ShopUIHome::SwitchPanelPotion() {
  SelectTab(Tab::Potion);
}

void ShopUIHome::SwitchPanelMonster() {
  SelectTab(Tab::Monster);
}

void ShopUIHome::SelectTab(Tab tab) {
  PlayEffect("SelectMove", 1, RandomPitch());
  const struct {
    Tab tab;
    Engine::GameObject* page;
    Engine::Button* button;
  } tabs[] = {{Tab::Eggs, EggsContent.Get(), EggBtn.Get()},
              {Tab::Potion, PotionContent.Get(), PotionBtn.Get()},
              {Tab::Monster, MonsterContent.Get(), MonsterBtn.Get()}};
  for (const auto& t : tabs)
    if (t.page) t.page->SetActive(t.tab == tab);
  Engine::TweenManager& tweens = Engine::Tweens::Of(world());
  for (const auto& t : tabs) {
    Engine::Image* image = TabImage(t.button);
    if (!image) continue;
    // Ends a tint still running from the last switch; otherwise two tweens would write the same
    // colour. The SetTarget call below ties the new tween to the image so that this can find it.
    Engine::Tweens::KillTweensOf(*image);
    // The chosen tab goes to full white and the others to half grey.
    Engine::Color end = t.tab == tab ? Engine::Color{1, 1, 1, 1} : Engine::Color{0.5f, 0.5f, 0.5f, 1};
    // The tween runs on after this method returns, so its callbacks hold a Ref and check it: with
    // the image gone, reads give white and writes do nothing.
    Engine::Ref<Engine::Image> ref(image);
    tweens
        .To([ref] { return ref ? ref->color() : Engine::Color::White(); },
            [ref](Engine::Color c) {
              if (ref) ref->color(c);
            },
            end, kTabTintSeconds)
        .SetTarget(Engine::Ref<Engine::Object>(image));
  }
}

// --- Potion rows ---------------------------------------------------------------------------------

void ItemShopRow::VisitFields(Engine::FieldVisitor& v) {
  v("item", item);
  v("buyButton", buyButton);
  v("iconImage", iconImage);
  v("priceText", priceText);
  v("stockText", stockText);
}

void ItemShopRow::OnCreate() {
  KPBehaviour::OnCreate();
  Engine::Ref<ItemShopRow> self(this);
  buySubscription_ = ItemBehaviourBase::onBuyItem.Subscribe([self](ItemBehaviourBase* bought) {
    ItemShopRow* row = self.Get();
    // The event is shared by all items, so each row reacts only to its own.
    if (row && bought == row->item.Get()) row->Refresh();
  });
  if (Engine::Button* b = buyButton.Get()) {
    b->onClick().AddListener([self] {
      if (ItemShopRow* row = self.Get()) row->Buy();
    });
  }
}

void ItemShopRow::OnEnable() {
  // The stock may have changed while the row was hidden, so it is read again each time the row
  // appears.
  Refresh();
}

void ItemShopRow::OnDestroy() {
  KPBehaviour::OnDestroy();
  buySubscription_.Reset();
}

void ItemShopRow::Refresh() {
  ItemBehaviourBase* it = item.Get();
  // An item the content check refused is not offered.
  if (!it || !it->offered()) {
    gameObject().SetActive(false);
    return;
  }
  if (iconImage) iconImage->sprite(it->icon);
  if (priceText) priceText->text(ExtensionMethods::ConvertFloat(static_cast<float>(it->itemCost)));
  if (stockText) stockText->text("X" + std::to_string(it->GetQuantity()));
}

void ItemShopRow::Buy() {
  ItemBehaviourBase* it = item.Get();
  if (!it) return;
  const double now = world().time().unscaledTime;
  // After a purchase at 10.0 s a click at 10.2 s is dropped and one at 10.4 s goes through. The
  // first click passes because lastPurchase_ starts far in the past.
  if (now - lastPurchase_ < kRepeatGuardSeconds) return;
  // BuyItem returns nothing, so a sale is recognised by the changed stock. A refused purchase does
  // not start the guard time, and the next click is tried at once.
  const int before = it->GetQuantity();
  it->BuyItem();
  if (it->GetQuantity() != before) lastPurchase_ = now;
}

}  // namespace Tarvio
