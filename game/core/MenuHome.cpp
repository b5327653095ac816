/*
 * Runs the home screen, which has two forms chosen by ShowFirstLaunch: with no monster selected it
 * shows the starter panel and hides the selection view and Play, otherwise it shows the selection
 * view. The choice is made at creation and again on every Display, so it follows the saved data.
 * OnStart wires Play, which settles the monster, opens the bonus popup and then asks for the ad
 * whose callback starts the level, and the settings button, which opens the hub's window.
 */
#include "game/core/MenuHome.h"

#include "game/collection/CharacterSelectionUI.h"
#include "game/collection/MonsterLegendaryUI.h"
#include "game/combat/Player.h"
#include "game/combat/PopupBonusUI.h"
#include "game/core/AdOffers.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/MenuGame.h"
#include "game/core/SliderLevelMap.h"
#include "game/economy/ShopUIHome.h"
#include "kit/core/KPManager.h"
#include "kit/settings/SettingManager.h"

namespace Tarvio {

void MenuHome::VisitFields(Engine::FieldVisitor& v) {
  v("bPlay", bPlay);
  v("bSetting", bSetting);
  v("characterSelection", characterSelection);
  v("selectFirstMonster", selectFirstMonster);
  v("sliderLevelMap", sliderLevelMap);
  v("shopUIHome", shopUIHome);
  v("monsterLegendaryUI", monsterLegendaryUI);
}

void MenuHome::OnCreate() {
  AMenu::OnCreate();
  ShowFirstLaunch();
  if (SliderLevelMap* map = sliderLevelMap.Get()) map->gameObject().SetActive(true);
  // The shop panel is opened by the inventory button.
}

void MenuHome::ShowFirstLaunch() {
  DataManager* data = Require(DATAMANAGER, "DataManager", "the first-monster choice");
  // A selection of -1 means no monster yet. Without a DataManager this is false, so the screen
  // takes its normal form and not the starter one.
  const bool first = data && data->GetMonsterSelected() == -1;
  if (SelectFirstMonster* panel = selectFirstMonster.Get()) {
    // Scale is set to full before activation, so the panel appears at its proper size whatever
    // scale it was left with.
    if (first) panel->transform().localScale({1, 1, 1});
    panel->gameObject().SetActive(first);
  }
  if (CharacterSelectionUI* selection = characterSelection.Get())
    selection->gameObject().SetActive(!first);
  if (first) {
    if (Engine::Button* play = bPlay.Get()) play->gameObject().SetActive(false);
    // No monster is the player's yet: the stand stays empty behind the panel.
    if (Player* p = PLAYER.Get()) p->HidePlayer(true);
  }
}

void MenuHome::OnStart() {
  if (Engine::Button* play = bPlay.Get()) {
    play->onClick().AddListener([this] {
      // The level is played with the monster on the stand (the one chosen, never an egg).
      if (CharacterSelectionUI* selection = characterSelection.Get())
        selection->PlayCurrentMonster();
      // Every level begins with a bonus choice: the popup opens with the in-level screen.
      Game* g = Require(GAME, "Game", "starting a level");
      MenuGame* menu = g ? g->menuGame.Get() : nullptr;
      if (PopupBonusUI* popup = menu ? menu->popupBonusUI.Get() : nullptr)
        popup->gameObject().SetActive(true);
      else
        ReportMissing("MenuGame.popupBonusUI", "the bonus choice");
      // The state changes inside the callback, so the level does not start until the interstitial
      // step hands control back.
      AdOffers::ShowInterstitial([] {
        if (Game* game = GAME.Get()) game->state(Game::States::Playing);
        PlayEffect("SelectPlay", 1.0f, RandomPitch(0.8f, 1.2f));
      });
    });
  }
  if (Engine::Button* setting = bSetting.Get()) {
    setting->onClick().AddListener([] {
      Thornbell::KPManager* hub = Require(KPMANAGER, "KPManager", "the settings window");
      if (!hub) return;
      if (Thornbell::SettingManager* settings = hub->settingManager())
        settings->Show();
      else
        ReportMissing("KPManager.settingManager", "the settings window");
    });
  }
}

void MenuHome::Display() {
  AMenu::Display();
  ShowFirstLaunch();
  // The level may have changed since the last visit, so the progress map is refreshed on every
  // showing.
  if (SliderLevelMap* map = sliderLevelMap.Get()) map->UpdateSlider();
}

}  // namespace Tarvio
