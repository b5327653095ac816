/*
 * Offers two randomly drawn bonus cards and grants the chosen bonus once its rewarded ad reports
 * it as earned. Enabling the popup hides the HUD, draws the cards and raises the game's
 * inBonusSelection flag, while disabling it restores the HUD and clears the flag. Closing is
 * therefore just deactivating the object, whether by the close button, after an earned ad or from
 * the update that finds no ad ready.
 */
#include "game/combat/PopupBonusUI.h"

#include <string>

#include "game/combat/Player.h"
#include "game/core/AdOffers.h"
#include "game/core/Game.h"
#include "game/core/MenuGame.h"
#include "game/core/PlayerUI.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace Tarvio {

void PopupBonusUI::VisitFields(Engine::FieldVisitor& v) {
  v("listBonus", listBonus);
  v("btnGold", btnGold);
  v("btnPex", btnPex);
  v("btnNoCD", btnNoCD);
  v("btnDamageReducer", btnDamageReducer);
  v("btnClose", btnClose);
}

// Listeners are added here and not in OnEnable, which runs at each reopening and would stack them
// until one click started several ads.
void PopupBonusUI::OnStart() {
  Engine::Ref<PopupBonusUI> self(this);
  auto bind = [&](Engine::Button* b, BonusType type) {
    if (!b) return;
    b->onClick().AddListener([self, type] {
      if (PopupBonusUI* popup = self.Get()) popup->Choose(type);
    });
  };
  bind(btnGold.Get(), BonusType::GOLD);
  bind(btnPex.Get(), BonusType::PEX);
  bind(btnNoCD.Get(), BonusType::NO_CD);
  bind(btnDamageReducer.Get(), BonusType::DAMAGE_REDUCER);
  // With ads ready the popup would otherwise hold the player, HUD hidden, until one is watched.
  if (Engine::Button* close = btnClose.Get()) {
    close->onClick().AddListener([self] {
      if (PopupBonusUI* popup = self.Get()) popup->gameObject().SetActive(false);
    });
  }
}

void PopupBonusUI::OnEnable() {
  // The cards drawn at an earlier opening are still active, so all are hidden before a new draw.
  for (const auto& card : listBonus)
    if (Engine::GameObject* c = card.Get()) c->SetActive(false);
  ShowHUD(false);
  RandomTwoBonus();
  if (Game* g = GAME.Get()) g->inBonusSelection = true;
}

void PopupBonusUI::OnDisable() {
  ShowHUD(true);
  if (Game* g = GAME.Get()) g->inBonusSelection = false;
}

void PopupBonusUI::OnUpdate() {
  // Every offer needs a rewarded ad: with none ready there is nothing to choose, so the level
  // starts at once.
  gameObject().SetActive(AdOffers::IsRewardedAdReady());
}

void PopupBonusUI::RandomTwoBonus() {
  const int count = static_cast<int>(listBonus.size());
  if (count < 2) {
    // Two different cards cannot be drawn: show what there is rather than draw forever.
    Engine::Log::Error("PopupBonusUI.listBonus needs at least two cards, has " +
                       std::to_string(count));
    if (count == 1)
      if (Engine::GameObject* c = listBonus[0].Get()) c->SetActive(true);
    return;
  }
  Engine::Random& random = Engine::Random::Current();
  int i = random.Range(0, count);
  // The upper bound is excluded, so four cards give indices 0 to 3. A draw of i = 2 and j = 2
  // repeats j until it differs.
  int j = random.Range(0, count);
  while (j == i) j = random.Range(0, count);
  if (Engine::GameObject* c = listBonus[static_cast<size_t>(i)].Get()) c->SetActive(true);
  if (Engine::GameObject* c = listBonus[static_cast<size_t>(j)].Get()) c->SetActive(true);
}

void PopupBonusUI::Choose(BonusType type) {
  // The ad may end after the popup is gone, so the callback keeps a handle and not a raw this.
  Engine::Ref<PopupBonusUI> self(this);
  AdOffers::ShowRewarded([self, type](bool earned) {
    // An ad that was not earned changes nothing: no bonus is given and the popup is not closed
    // from here.
    if (!earned) return;
    Player* p = Require(PLAYER, "Player", "the level bonus");
    PlayerBonus* bonus = p ? p->playerBonus() : nullptr;
    if (bonus)
      bonus->ActiveBonus(type);
    else
      ReportMissing("Player.playerBonus", "the level bonus");
    // Closes even if the bonus could not be applied, and comes last because the bonus does not
    // need the popup to exist.
    if (PopupBonusUI* popup = self.Get()) popup->gameObject().SetActive(false);
  });
}

void PopupBonusUI::ShowHUD(bool show) {
  Game* g = GAME.Get();
  MenuGame* menu = g ? g->menuGame.Get() : nullptr;
  if (PlayerUI* hud = menu ? menu->playerUI.Get() : nullptr) hud->gameObject().SetActive(show);
}

}  // namespace Tarvio
