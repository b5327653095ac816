#include "app/AutoplayShop.h"

#include <climits>
#include <cstdio>
#include <vector>

#include "game/collection/CharacterSelectionUI.h"
#include "game/collection/ItemEggUI.h"
#include "game/collection/MonsterCollection.h"
#include "game/combat/Monster.h"
#include "game/core/Game.h"
#include "game/core/MenuHome.h"
#include "game/economy/ButtonItem.h"
#include "game/economy/InventoryManager.h"
#include "game/economy/ItemBehaviourBase.h"
#include "game/economy/RewardButtons.h"
#include "game/economy/ShopUIHome.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

namespace Tarvio::App {

namespace {

// Clicks are this many frames apart: each one's effect (and the shop's own repeat guard)
// settles before the next.
constexpr int64_t kClickGap = 24;
// A round that needs more clicks than this is stuck; the bot goes on playing.
constexpr int kMaxClicksPerRound = 24;
constexpr int kWantedEggs = 2;

bool Clickable(Engine::Button* b) {
  return b && b->gameObject().activeInHierarchy() && b->interactable() &&
         b->transform().localScale().x > 0.99f;
}

Monster* Shown() {
  CharacterSelectionUI* selection = CharacterSelectionUI::Current();
  return selection ? selection->currentMonster.Get() : nullptr;
}

bool BadlyHurt(const Monster* m) {
  return m && m->isUnlocked && m->levelEvolution > 0 &&
         static_cast<int64_t>(m->hp()) * 3 < m->hpMax();
}

/// After a loss the monster is back at 1 HP: a player heals it well up before trying again.
bool NeedsHealAfterLoss(const Monster* m) {
  return m && m->isUnlocked && m->levelEvolution > 0 &&
         static_cast<int64_t>(m->hp()) * 10 < static_cast<int64_t>(m->hpMax()) * 8;
}

void Print(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

void ShopBot::Arm(bool eggs) {
  armed_ = true;
  eggs_ = eggs;
  clicks_ = 0;
}

bool ShopBot::Click(Engine::Button* b) {
  auto* rect = b ? b->gameObject().GetComponent<Engine::RectTransform>() : nullptr;
  if (!rect || !Clickable(b)) return false;
  input_.Click(rect->screenRect().center());
  nextClickFrame_ = world_.time().frameCount + kClickGap;
  ++clicks_;
  return true;
}

void ShopBot::Confirm() {
  Game* game = KPBehaviour::GAME.Get();
  const int gold = game ? game->Currency() : 0;
  const Pending what = pending_;
  pending_ = Pending::None;
  ItemBehaviourBase* item = pendingItem_.Get();
  char line[200] = "";
  switch (what) {
    case Pending::None:
      return;
    case Pending::BuyPotion:
      if (item && item->GetQuantity() > pendingBefore_)
        std::snprintf(line, sizeof line, "buy potion %s %d gold %d", item->uniqueId.c_str(),
                      item->itemCost, gold);
      break;
    case Pending::UsePotion:
      if (Monster* m = Shown(); item && m && item->GetQuantity() < pendingBefore_)
        std::snprintf(line, sizeof line, "use potion %s hp %d/%d", item->uniqueId.c_str(), m->hp(),
                      m->hpMax());
      break;
    case Pending::BuyEgg:
      if (Monster* egg = pendingEgg_.Get()) {
        egg->LoadRecord();
        if (egg->isUnlocked)
          std::snprintf(line, sizeof line, "buy egg %s %d gold %d", egg->uniqueId.c_str(),
                        pendingPrice_, gold);
      }
      break;
  }
  if (line[0]) Print(line);
}

bool ShopBot::Step() {
  if (!armed_) return false;
  if (world_.time().frameCount < nextClickFrame_) return true;
  Confirm();
  Game* game = KPBehaviour::GAME.Get();
  MenuHome* home = game ? game->menuHome.Get() : nullptr;
  ShopUIHome* shop = home ? home->shopUIHome.Get() : nullptr;
  InventoryManager* inventory =
      home ? home->gameObject().GetComponentInChildren<InventoryManager>() : nullptr;
  if (!game || !shop || !inventory || clicks_ >= kMaxClicksPerRound) {
    armed_ = false;
    return false;
  }
  const bool open = shop->gameObject().activeInHierarchy();
  const int gold = game->Currency();
  // A button that should be there but cannot be clicked ends the round.
  auto clickOrStop = [this](Engine::Button* b) {
    if (Click(b)) return true;
    armed_ = false;
    return false;
  };

  // A badly hurt monster first: a potion from stock through its button beside the stand, or
  // one bought from the potion page when none is held.
  Monster* shown = Shown();
  if (BadlyHurt(shown) || (!eggs_ && NeedsHealAfterLoss(shown))) {
    for (ButtonItem* b : home->gameObject().GetComponentsInChildren<ButtonItem>()) {
      ItemBehaviourBase* item = b->itemLink.Get();
      if (b->shopItem || !item || item->GetQuantity() == 0) continue;
      if (open) return clickOrStop(inventory->closeShop.Get());
      pendingBefore_ = item->quantity;
      pendingItem_ = item;
      if (Click(b->activeButton.Get())) {
        pending_ = Pending::UsePotion;
        return true;
      }
    }
    ItemShopRow* cheapest = nullptr;
    for (ItemShopRow* row : shop->gameObject().GetComponentsInChildren<ItemShopRow>(true)) {
      ItemBehaviourBase* item = row->item.Get();
      if (item && item->offered() && item->itemCost <= gold &&
          (!cheapest || item->itemCost < cheapest->item->itemCost))
        cheapest = row;
    }
    if (cheapest) {
      if (!open) return clickOrStop(inventory->openShop.Get());
      if (!shop->PotionContent->activeSelf()) return clickOrStop(shop->PotionBtn.Get());
      pendingItem_ = cheapest->item;
      pendingBefore_ = cheapest->item->GetQuantity();
      if (Click(cheapest->buyButton.Get())) {
        pending_ = Pending::BuyPotion;
        return true;
      }
    } else if (!open) {
      // Too little Gold for any potion: a player watches the free-coins ad first, then buys.
      for (CoinRewarded* coins : home->gameObject().GetComponentsInChildren<CoinRewarded>()) {
        if (Click(coins->buttonReward())) {
          std::printf("watch ad for gold %d\n", gold);
          std::fflush(stdout);
          return true;
        }
      }
    }
  }

  // Then eggs, while fewer than two are held: the cheapest row Gold covers.
  MonsterCollection* collection = game->monsterCollection.Get();
  const bool wantEgg =
      eggs_ && collection && static_cast<int>(collection->GetEggs().size()) < kWantedEggs;
  if (wantEgg) {
    if (!open) {
      // Only worth opening when some egg is for sale at a price Gold covers.
      ItemEggUI* row = shop->prefabItemEggUI.Get();
      bool forSale = false;
      for (const auto& ref : collection->collectionMonsters)
        if (Monster* m = ref.Get(); m && !m->isUnlocked && !m->isLegendary) forSale = true;
      if (row && forSale && row->price <= gold) return clickOrStop(inventory->openShop.Get());
    } else {
      ItemEggUI* cheapest = nullptr;
      for (ItemEggUI* row : shop->EggRows())
        if (row->monsterRef && row->price <= gold && (!cheapest || row->price < cheapest->price))
          cheapest = row;
      if (cheapest) {
        if (!shop->EggsContent->activeSelf()) return clickOrStop(shop->EggBtn.Get());
        pendingEgg_ = cheapest->monsterRef;
        pendingPrice_ = cheapest->price;
        if (Click(cheapest->gameObject().GetComponent<Engine::Button>())) {
          pending_ = Pending::BuyEgg;
          return true;
        }
      }
    }
  }

  // Nothing more to do: close the shop and go on.
  if (open && Click(inventory->closeShop.Get())) return true;
  armed_ = false;
  return false;
}

}  // namespace Tarvio::App
