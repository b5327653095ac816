/*
 * Runs the legendary page and its rows. Enabling the page gathers the rows and hides those with
 * nothing to sell; if none remains, the shop closes the tab and moves to the potion panel. A row's
 * purchase charges the Gold, saves the unlock and withdraws the row, which makes the page count
 * again. The saved record, not the template in memory, decides whether a monster is owned.
 */
#include "game/collection/MonsterLegendaryUI.h"

#include "game/combat/Monster.h"
#include "game/core/Game.h"
#include "game/core/MenuHome.h"
#include "game/economy/ExtensionMethods.h"
#include "game/economy/ShopUIHome.h"
#include "platform/core/GameObject.h"

namespace Tarvio {

namespace {

MenuHome* Home() {
  Game* game = KPBehaviour::GAME.Get();
  return game ? game->menuHome.Get() : nullptr;
}

}  // namespace

// --- The page ------------------------------------------------------------------------------------

void MonsterLegendaryUI::OnEnable() {
  monstersInAppUis.clear();
  for (MonsterInAppUI* row : gameObject().GetComponentsInChildren<MonsterInAppUI>())
    monstersInAppUis.emplace_back(row);
  // The rows must be gathered before this check, because CheckLegendaryAvailable walks only that
  // list.
  if (monstersInAppUis.empty() || !CheckLegendaryAvailable()) {
    MenuHome* home = Home();
    ShopUIHome* shop = home ? home->shopUIHome.Get() : nullptr;
    if (!shop) return;
    shop->CloseTheMonsterPanel();
    shop->SwitchPanelPotion();
  }
}

bool MonsterLegendaryUI::CheckLegendaryAvailable() {
  int forSale = 0;
  for (const auto& ref : monstersInAppUis) {
    MonsterInAppUI* row = ref.Get();
    if (!row) continue;
    Monster* m = row->monster.Get();
    // Each row reads the saved record: a monster bought elsewhere is not sold again.
    if (m) m->LoadRecord();
    // Rows are only ever hidden here, never shown again, and a hidden row stays in the list: a
    // later count skips it because its monster is still unlocked or its content still faulty.
    if (!m || m->isUnlocked || !row->ContentProblem().empty())
      row->gameObject().SetActive(false);
    else
      ++forSale;
  }
  return forSale > 0;
}

// --- One row -------------------------------------------------------------------------------------

void MonsterInAppUI::VisitFields(Engine::FieldVisitor& v) {
  v("monster", monster);
  v("price", price);
  v("monsterIcon", monsterIcon);
  v("monsterName", monsterName);
  v("monsterPrice", monsterPrice);
  v("bBuy", bBuy);
}

std::string MonsterInAppUI::ContentProblem() const {
  if (!monster) return "monster: the row sells no monster";
  if (price < 0) return "price: a price must be 0 or more, got " + std::to_string(price);
  return "";
}

void MonsterInAppUI::OnCreate() {
  KPBehaviour::OnCreate();
  if (Engine::Button* b = bBuy.Get()) {
    // The listener goes through a Ref, so a click that arrives after the row is gone does nothing.
    Engine::Ref<MonsterInAppUI> self(this);
    b->onClick().AddListener([self] {
      if (MonsterInAppUI* row = self.Get()) row->Buy();
    });
  }
}

void MonsterInAppUI::OnEnable() {
  Monster* m = monster.Get();
  if (!m) return;
  if (monsterIcon) monsterIcon->sprite(m->iconMonster);
  if (monsterName) monsterName->text(m->monsterName);
  if (monsterPrice) monsterPrice->text(ExtensionMethods::ConvertFloat(static_cast<float>(price)));
}

void MonsterInAppUI::Withdraw() {
  gameObject().SetActive(false);
  MenuHome* home = Home();
  if (MonsterLegendaryUI* page = home ? home->monsterLegendaryUI.Get() : nullptr)
    page->CheckLegendaryAvailable();
}

void MonsterInAppUI::Buy() {
  Game* game = GAME.Get();
  Monster* m = monster.Get();
  // Refusing content problems also keeps a negative price out: subtracting -10 below would add
  // Gold.
  if (!game || !m || !ContentProblem().empty()) return;
  // The saved record first: the template may hold defaults or an older state, and an owned
  // monster (a second click, a purchase elsewhere) must not be charged again.
  m->LoadRecord();
  if (m->isUnlocked) {
    Withdraw();
    return;
  }
  // A balance equal to the price is enough: 25000 Gold buys a 25000 row and leaves 0.
  if (game->Currency() < price) {
    PlayEffect("SelectBack", 1, 1);
    return;
  }
  PlayEffect("Cash", 1, 1);
  PlayEffect("SelectOk", 1, 1);
  m->isUnlocked = true;
  game->Currency(game->Currency() - price);
  // Must come before Withdraw, whose recount reloads this record and would otherwise bring back
  // the locked state.
  m->SaveMonster();
  Withdraw();
}

}  // namespace Tarvio
