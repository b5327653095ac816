#include "game/economy/ItemBehaviourPotion.h"

#include <algorithm>
#include <cstdint>

#include "game/collection/CharacterSelectionUI.h"
#include "game/combat/Monster.h"
#include "game/combat/Player.h"

namespace Tarvio {

namespace {

// min(hp + heal, hpMax) without overflowing; a monster already above its maximum keeps its hp.
void HealBy(Monster& m, int healPoint) {
  int64_t healed = std::min<int64_t>(static_cast<int64_t>(m.hp()) + healPoint, m.hpMax());
  m.hp(static_cast<int>(std::max<int64_t>(healed, m.hp())));
  m.UpdateBar();
}

}  // namespace

void ItemBehaviourPotion::VisitFields(Engine::FieldVisitor& v) {
  ItemBehaviourBase::VisitFields(v);
  v("healPoint", healPoint);
}

void ItemBehaviourPotion::OnCreate() {
  ItemBehaviourBase::OnCreate();
  itemType = ItemType::Potion;
  GetQuantity();
}

std::string ItemBehaviourPotion::ContentProblem() const {
  std::string base = ItemBehaviourBase::ContentProblem();
  if (!base.empty()) return base;
  if (healPoint < 0)
    return "healPoint: a heal amount must be 0 or more, got " + std::to_string(healPoint);
  return "";
}

void ItemBehaviourPotion::UseItem() {
  if (!TakeOne()) return;
  PlayEffect("Heal", 1, RandomPitch());
  Player* player = PLAYER.Get();
  Monster* played = player ? player->currentMonster.Get() : nullptr;
  // Before the first level the player holds the scene's placeholder, never loaded from the
  // store: it is neither healed nor saved over the real record.
  if (played && !(played->isUnlocked && played->hpMax() > 0)) played = nullptr;
  if (played) HealBy(*played, healPoint);
  // The stand's instance is destroyed when a monster is played: it is looked up afresh.
  CharacterSelectionUI* selection = CharacterSelectionUI::Current();
  Monster* shown = selection ? selection->currentMonster.Get() : nullptr;
  if (shown && shown != played) {
    HealBy(*shown, healPoint);
    shown->SaveMonster();
  }
  // Both monsters were healed: the played one is saved too, or the next level would start from
  // its old hit points (and save them over the stand's).
  if (played) played->SaveMonster();
  if (selection) selection->UpdateUIMonster();
  // Raised once the monsters are healed, so that item buttons see the new hit points.
  onUseItem.Invoke(this);
}

}  // namespace Tarvio
