/*
 * Gives a lost level two exits: Retry goes to the home state after an interstitial, and the reward
 * button refills the current monster and returns the game to Playing. The progress map is
 * activated at creation and refreshed on each Display.
 */
#include "game/core/MenuLose.h"

#include "game/combat/Monster.h"
#include "game/combat/Player.h"
#include "game/core/AdOffers.h"
#include "game/core/Game.h"
#include "game/core/SliderLevelMap.h"

namespace Tarvio {

void MenuLose::VisitFields(Engine::FieldVisitor& v) {
  v("bRetry", bRetry);
  v("bReward", bReward);
  v("sliderLevelMap", sliderLevelMap);
}

void MenuLose::OnCreate() {
  AMenu::OnCreate();
  if (SliderLevelMap* map = sliderLevelMap.Get()) map->gameObject().SetActive(true);
}

void MenuLose::OnStart() {
  if (Engine::Button* retry = bRetry.Get()) {
    retry->onClick().AddListener([] {
      AdOffers::ShowInterstitial([] {
        if (Game* g = Require(GAME, "Game", "returning home")) g->state(Game::States::Home);
      });
    });
  }
  if (Engine::Button* reward = bReward.Get()) {
    reward->onClick().AddListener([] {
      AdOffers::ShowRewarded([](bool earned) {
        // Without an earned reward nothing changes, and the lose screen stays up with both
        // choices.
        if (!earned) return;
        Game* g = Require(GAME, "Game", "the rewarded continue");
        // The continue picks the level up where it stopped, so only from the lose screen.
        if (!g || g->state() != Game::States::Lose) return;
        Player* p = Require(PLAYER, "Player", "the rewarded continue");
        Monster* m = p ? p->currentMonster.Get() : nullptr;
        if (!m) return;
        // Health and its bar are restored before the state changes, so play resumes with a full
        // monster: with hpMax 120, hp is 120 by then.
        m->hp(m->hpMax());
        m->UpdateBar();
        g->state(Game::States::Playing);
      });
    });
  }
}

void MenuLose::Display() {
  AMenu::Display();
  if (SliderLevelMap* map = sliderLevelMap.Get()) map->UpdateSlider();
}

}  // namespace Tarvio
