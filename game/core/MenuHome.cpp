#include "game/core/MenuHome.h"

#include "game/combat/PopupBonusUI.h"
#include "game/core/AdOffers.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/MenuGame.h"
#include "game/core/SliderLevelMap.h"
#include "kit/core/KPManager.h"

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
  // The first-monster choice: its panel (with the selection feature) takes over from here.
  if (Engine::GameObject* first = selectFirstMonster.Get()) {
    DataManager* data = Require(DATAMANAGER, "DataManager", "the first-monster choice");
    first->SetActive(data && data->GetMonsterSelected() == -1);
  }
  if (SliderLevelMap* map = sliderLevelMap.Get()) map->gameObject().SetActive(true);
  // characterSelection, shopUIHome and monsterLegendaryUI stay as placed; their features show
  // and hide them.
}

void MenuHome::OnStart() {
  if (Engine::Button* play = bPlay.Get()) {
    play->onClick().AddListener([] {
      // Every level begins with a bonus choice: the popup opens with the in-level screen.
      Game* g = Require(GAME, "Game", "starting a level");
      MenuGame* menu = g ? g->menuGame.Get() : nullptr;
      if (PopupBonusUI* popup = menu ? menu->popupBonusUI.Get() : nullptr)
        popup->gameObject().SetActive(true);
      else
        ReportMissing("MenuGame.popupBonusUI", "the bonus choice");
      AdOffers::ShowInterstitial([] {
        if (Game* game = GAME.Get()) game->state(Game::States::Playing);
        PlayEffect("SelectPlay", 1.0f, RandomPitch(0.8f, 1.2f));
      });
    });
  }
  if (Engine::Button* setting = bSetting.Get()) {
    setting->onClick().AddListener([] {
      // The settings window's Show() is called here once the kit's settings service exists.
      if (Require(KPMANAGER, "KPManager", "the settings window"))
        ReportMissing("KPManager.settingManager", "the settings window");
    });
  }
}

void MenuHome::Display() {
  AMenu::Display();
  if (SliderLevelMap* map = sliderLevelMap.Get()) map->UpdateSlider();
}

}  // namespace Tarvio
