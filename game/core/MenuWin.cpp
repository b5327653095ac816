#include "game/core/MenuWin.h"

#include <string>

#include "game/combat/Monster.h"
#include "game/combat/Player.h"
#include "game/core/AdOffers.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/SliderLevelMap.h"
#include "platform/core/Log.h"

namespace Tarvio {

void MenuWin::VisitFields(Engine::FieldVisitor& v) {
  v("bNext", bNext);
  v("sliderLevelMap", sliderLevelMap);
}

void MenuWin::OnStart() {
  if (Engine::Button* next = bNext.Get()) {
    next->onClick().AddListener([] {
      AdOffers::ShowInterstitial([] {
        Player* p = Require(PLAYER, "Player", "saving the monster");
        if (Monster* m = p ? p->currentMonster.Get() : nullptr) m->SaveMonster();
        if (Game* g = Require(GAME, "Game", "returning home")) g->state(Game::States::Home);
      });
    });
  }
}

void MenuWin::Display() {
  AMenu::Display();
  DataManager* data = Require(DATAMANAGER, "DataManager", "the win screen's progress map");
  if (!data) return;
  // The win already advanced the level, so this is the step just made within its block.
  int p = (data->GetLevel() - 1) % 5;
  Engine::Log::Info("Slider " + std::to_string(p));
  SliderLevelMap* map = sliderLevelMap.Get();
  if (!map) return;
  // After a boss level the block is complete and a new one starts: nothing to show.
  map->gameObject().SetActive(p != 0);
  if (p != 0) map->UpdateSlider();
}

}  // namespace Tarvio
