/*
 * Sells and spends items whose stock lives in the save store under uniqueId. A purchase checks the
 * item and the Gold, takes the price, writes the new stock and then raises onBuyItem; use goes
 * through TakeOne, which writes the lower stock before onUseItem is raised. Both read the stock
 * again first instead of relying on the cached quantity.
 */
#include "game/economy/ItemBehaviourBase.h"

#include <cstdint>

#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "platform/core/StaticReset.h"

namespace Tarvio {

namespace {

int Gold() {
  Game* game = KPBehaviour::GAME.Get();
  return game ? game->Currency() : 0;
}

}  // namespace

void ItemBehaviourBase::VisitFields(Engine::FieldVisitor& v) {
  v("uniqueId", uniqueId);
  v("itemType", itemType);
  v("icon", icon);
  v("itemCost", itemCost);
}

void ItemBehaviourBase::OnCreate() {
  KPBehaviour::OnCreate();
  // Both events are static and shared by every item, so one reset entry clears the two together.
  Engine::StaticReset::Register(&onBuyItem, [] {
    onBuyItem.Clear();
    onUseItem.Clear();
  });
}

std::string ItemBehaviourBase::ContentProblem() const {
  if (itemCost < 0) return "itemCost: a price must be 0 or more, got " + std::to_string(itemCost);
  if (uniqueId.empty()) return "uniqueId: an item needs an id for its stock";
  return "";
}

int ItemBehaviourBase::GetQuantity() {
  DataManager* data = DATAMANAGER.Get();
  quantity = data ? data->GetItemQuantity(uniqueId) : 0;
  // A stored count below zero (a damaged or edited save) holds nothing.
  if (quantity < 0) quantity = 0;
  return quantity;
}

bool ItemBehaviourBase::CanBuy() const {
  return offered() && Gold() >= itemCost;
}

void ItemBehaviourBase::SetStock(int value) {
  if (DataManager* data = Require(DATAMANAGER, "DataManager", "saving an item's stock"))
    data->SetItemQuantity(uniqueId, value);
  quantity = value;
}

void ItemBehaviourBase::BuyItem() {
  Game* game = GAME.Get();
  if (!game || !CanBuy()) {
    PlayEffect("SelectBack", 1, RandomPitch());
    return;
  }
  DataManager* data = Require(DATAMANAGER, "DataManager", "buying an item");
  if (!data) return;
  PlayEffect("Cash", 1, 1);
  PlayEffect("SelectOk", 1, RandomPitch());
  // CanBuy has passed, so this cannot go below zero: 250 Gold at a cost of 100 leaves 150.
  game->Currency(Gold() - itemCost);
  int stock = GetQuantity();
  // The count saturates: a purchase never wraps the stock to a negative number.
  SetStock(stock < INT32_MAX ? stock + 1 : stock);
  onBuyItem.Invoke(this);
}

bool ItemBehaviourBase::TakeOne() {
  // GetQuantity refreshes `quantity`, so the subtraction below starts from the stored count.
  if (!offered() || GetQuantity() <= 0) return false;
  SetStock(quantity - 1);
  return true;
}

void ItemBehaviourBase::UseItem() {
  if (TakeOne()) onUseItem.Invoke(this);
}

}  // namespace Tarvio
