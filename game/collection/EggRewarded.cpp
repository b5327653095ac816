/*
 * Turns a click into an unlocked monster by way of a rewarded ad. OnCreate hooks up the button and
 * hides it when the saved record already shows the monster as unlocked. A click starts the ad, and
 * its callback does the granting.
 */
#include "game/collection/EggRewarded.h"

#include "game/collection/ItemEggUI.h"
#include "game/combat/Monster.h"
#include "game/core/AdOffers.h"

namespace Tarvio {

void EggRewarded::OnClick() {
  Engine::Ref<EggRewarded> self(this);
  AdOffers::ShowRewarded([self](bool earned) {
    EggRewarded* me = self.Get();
    Monster* m = me ? me->monster.Get() : nullptr;
    if (!earned || !m) return;
    // Read the stored record first, so that granting the egg changes only its unlock flag.
    m->LoadRecord();
    m->isUnlocked = true;
    if (Engine::Button* b = me->bRewarded.Get()) b->interactable(false);
    me->gameObject().SetActive(false);
    // Saved before the event: EggSelectionUI answers it by reloading every record, which would
    // undo an unsaved unlock.
    m->SaveMonster();
    ItemEggUI::onBuyEgg.Invoke();
  });
}

void EggRewarded::VisitFields(Engine::FieldVisitor& v) {
  v("monster", monster);
  v("bRewarded", bRewarded);
}

void EggRewarded::OnCreate() {
  KPBehaviour::OnCreate();
  if (!bRewarded) bRewarded = gameObject().GetComponent<Engine::Button>();
  if (Engine::Button* b = bRewarded.Get()) b->onClick().AddListener([this] { OnClick(); });
  if (Monster* m = monster.Get()) {
    m->LoadRecord();
    if (m->isUnlocked) gameObject().SetActive(false);
  }
}

}  // namespace Tarvio
