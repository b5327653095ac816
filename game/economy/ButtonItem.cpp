/*
 * Runs an item button in one of two modes, chosen by shopItem: a use button that spends an item on
 * the shown monster, or a prompt that appears when stock is out. CheckActive decides visibility
 * and is run again on enabling, on buying or using the linked item, and on a change of monster. A
 * use button hides by shrinking to zero scale, a prompt by deactivating its object. OnClick
 * repeats the usability check before it spends anything.
 */
#include "game/economy/ButtonItem.h"

#include "game/collection/CharacterSelectionUI.h"
#include "game/combat/Monster.h"
#include "game/core/Game.h"
#include "game/economy/ItemBehaviourBase.h"
#include "platform/core/GameObject.h"
#include "platform/tween/Tweens.h"

namespace Tarvio {

void ButtonItem::VisitFields(Engine::FieldVisitor& v) {
  v("itemLink", itemLink);
  v("activeButton", activeButton);
  v("imageItem", imageItem);
  v("textQuantity", textQuantity);
  v("shopItem", shopItem);
}

void ButtonItem::OnCreate() {
  KPBehaviour::OnCreate();
  // The callbacks hold a Ref rather than this, so one that runs after the button is destroyed
  // finds null and does nothing.
  Engine::Ref<ButtonItem> self(this);
  buySubscription_ = ItemBehaviourBase::onBuyItem.Subscribe([self](ItemBehaviourBase* item) {
    if (ButtonItem* b = self.Get()) b->OnItemEvent(item);
  });
  useSubscription_ = ItemBehaviourBase::onUseItem.Subscribe([self](ItemBehaviourBase* item) {
    if (ButtonItem* b = self.Get()) b->OnItemEvent(item);
  });
  switchSubscription_ = CharacterSelectionUI::onSwitchMonster.Subscribe([self] {
    if (ButtonItem* b = self.Get()) b->CheckActive();
  });
  if (ItemBehaviourBase* item = itemLink.Get(); item && imageItem) imageItem->sprite(item->icon);
  if (Engine::Button* b = activeButton.Get()) {
    b->onClick().AddListener([self] {
      if (ButtonItem* button = self.Get()) button->OnClick();
    });
  }
}

void ButtonItem::OnEnable() {
  CheckActive();
}

void ButtonItem::OnDestroy() {
  KPBehaviour::OnDestroy();
  buySubscription_.Reset();
  useSubscription_.Reset();
  switchSubscription_.Reset();
}

void ButtonItem::OnItemEvent(ItemBehaviourBase* item) {
  // The events cover every item, so those for other items are ignored; the null test keeps an
  // empty link from matching a null item.
  if (item && item == itemLink.Get()) CheckActive();
}

Monster* ButtonItem::Shown() {
  CharacterSelectionUI* selection = CharacterSelectionUI::Current();
  return selection ? selection->currentMonster.Get() : nullptr;
}

bool ButtonItem::Usable(const Monster& shown) {
  ItemBehaviourBase* item = itemLink.Get();
  return item && item->offered() && shown.isUnlocked && shown.hp() < shown.hpMax() &&
         item->GetQuantity() > 0;
}

void ButtonItem::CheckActive() {
  Game* game = GAME.Get();
  Monster* shown = Shown();
  // With no running game or no monster on show, the button keeps its present look.
  if (!game || game->state() == Game::States::None || !shown) return;
  ItemBehaviourBase* item = itemLink.Get();
  if (shopItem) {
    // A quarter of full health or less counts as hurt: of 100, 25 qualifies and 26 does not.
    const bool hurt = static_cast<double>(shown->hpMax()) * 0.25 >= shown->hp();
    const bool show = item && item->offered() && !shown->isLegendary &&
                      shown->levelEvolution > 0 && item->GetQuantity() == 0 && hurt;
    // The subscriptions last from OnCreate to OnDestroy, so a prompt that has switched itself off
    // can still be brought back by an event.
    gameObject().SetActive(show);
    return;
  }
  Engine::Transform& t = transform();
  if (!Usable(*shown)) {
    // A grow tween still running would bring the hidden button back.
    Engine::Tweens::KillTweensOf(t);
    t.localScale({0, 0, 0});
    return;
  }
  // Usable has already ruled out a null item.
  if (textQuantity) textQuantity->text("X" + std::to_string(item->quantity));
  // Grows only from about zero scale, so a refresh does not restart the animation of a button
  // already on show.
  if (t.localScale().SqrMagnitude() < 1e-10f)
    Engine::Tweens::ScaleTo(t, {1, 1, 1}, kTweenSeconds);
}

void ButtonItem::OnClick() {
  if (shopItem) return;
  ItemBehaviourBase* item = itemLink.Get();
  Monster* shown = Shown();
  // Nothing to use it on (the stand monster went with the map, or it is locked or unhurt):
  // the click must not spend an item.
  if (!item || !shown || !Usable(*shown)) {
    CheckActive();
    return;
  }
  item->UseItem();
  Engine::Transform& t = transform();
  Engine::Tweens::KillTweensOf(t);
  t.localScale({1, 1, 1});
  Engine::Ref<ButtonItem> self(this);
  Engine::Tweens::ScaleTo(t, {0.75f, 0.75f, 0.75f}, kTweenSeconds).OnComplete([self] {
    ButtonItem* b = self.Get();
    if (!b) return;
    Monster* m = Shown();
    // Judged when the press lands, since the use may have taken the last item or healed the
    // monster fully: back to full size if another use is possible, otherwise shrink away.
    Engine::Vec3 end = m && b->Usable(*m) ? Engine::Vec3{1, 1, 1} : Engine::Vec3{0, 0, 0};
    Engine::Tweens::ScaleTo(b->transform(), end, kTweenSeconds);
  });
}

}  // namespace Tarvio
