/*
 * Fills the egg panel each time it is enabled and swaps a full egg's progress display for its
 * evolve button. OnEnable hides every row, then starts the counts from the player's following
 * eggs; when a count ends, CheckFullEggs reads the eggs again and decides which buttons appear. A
 * button's click leads through an interstitial to the home state.
 */
#include "game/collection/EggProgress.h"

#include <string>

#include "game/combat/Monster.h"
#include "game/combat/Player.h"
#include "game/core/AdOffers.h"
#include "game/core/Game.h"
#include "platform/tween/Tweens.h"

namespace Tarvio {

namespace {

// Gives null both past the end of the list and for an empty reference, so a panel with fewer
// widgets than eggs just leaves those out.
template <class T>
T* At(const std::vector<Engine::Ref<T>>& list, size_t i) {
  return i < list.size() ? list[i].Get() : nullptr;
}

template <class T>
void ShowObject(T* c, bool on) {
  if (c) c->gameObject().SetActive(on);
}

// Empty references are dropped, so an index here is a position among the remaining eggs and may
// differ from the one in listFollowingEgg. OnEnable and CheckFullEggs both use it to pick the row.
std::vector<Monster*> FollowingEggs() {
  std::vector<Monster*> eggs;
  if (Player* player = KPBehaviour::PLAYER.Get())
    for (const auto& ref : player->listFollowingEgg)
      if (Monster* egg = ref.Get()) eggs.push_back(egg);
  return eggs;
}

}  // namespace

void EggProgress::OnEnable() {
  for (size_t i = 0; i < eggParent.size(); ++i)
    if (Engine::GameObject* o = eggParent[i].Get()) o->SetActive(false);
  for (const auto* list : {&iconEgg})
    for (const auto& r : *list) ShowObject(r.Get(), false);
  for (const auto& r : sliderXP) ShowObject(r.Get(), false);
  for (const auto& r : tmpXP) ShowObject(r.Get(), false);
  for (const auto& r : tmpXPAfterCounter) ShowObject(r.Get(), false);
  for (const auto& r : evolve) ShowObject(r.Get(), false);

  std::vector<Monster*> eggs = FollowingEggs();
  for (size_t i = 0; i < eggs.size(); ++i) {
    Monster& egg = *eggs[i];
    const int max = egg.GetXPToEvolveMAX();
    const int current = egg.GetXPToEvolveCurrent();
    if (max < 0) continue;  // no next stage: nothing to show
    if (Engine::GameObject* parent = At(eggParent, i)) parent->SetActive(true);
    if (Engine::Image* icon = At(iconEgg, i)) {
      icon->gameObject().SetActive(true);
      icon->sprite(egg.iconEgg);
    }
    if (Engine::Slider* slider = At(sliderXP, i)) {
      slider->gameObject().SetActive(true);
      slider->minValue(0);
      slider->maxValue(static_cast<float>(max));
      slider->value(0);
      // The panel can be enabled again while an earlier animation still runs, and two tweens would
      // then drive the same slider.
      Engine::Tweens::KillTweensOf(*slider);
      Engine::Tweens::ValueTo(*slider, static_cast<float>(current), kCountSeconds);
    }
    if (Engine::TextBase* count = At(tmpXP, i)) {
      count->gameObject().SetActive(true);
      Engine::Tweens::KillTweensOf(*count);
      Engine::Tweens::CountTo(*count, 0, current, kCountSeconds).OnComplete([this] {
        CheckFullEggs();
      });
    }
    if (Engine::TextBase* after = At(tmpXPAfterCounter, i)) {
      after->gameObject().SetActive(true);
      after->text("/" + std::to_string(max));
    }
  }
}

void EggProgress::CheckFullEggs() {
  std::vector<Monster*> eggs = FollowingEggs();
  for (size_t i = 0; i < eggs.size(); ++i) {
    const int max = eggs[i]->GetXPToEvolveMAX();
    // Ends the whole pass, not just this row: with eggs at 50/50, 20/50 and 50/50, only the first
    // gets its button.
    if (max < 0 || eggs[i]->GetXPToEvolveCurrent() != max) return;
    ShowObject(At(sliderXP, i), false);
    ShowObject(At(tmpXP, i), false);
    ShowObject(At(tmpXPAfterCounter, i), false);
    ShowObject(At(evolve, i), true);
  }
}

void EggProgress::VisitFields(Engine::FieldVisitor& v) {
  v("eggParent", eggParent);
  v("iconEgg", iconEgg);
  v("sliderXP", sliderXP);
  v("tmpXP", tmpXP);
  v("tmpXPAfterCounter", tmpXPAfterCounter);
  v("evolve", evolve);
}

void EggProgress::OnStart() {
  for (const auto& ref : evolve)
    if (Engine::Button* b = ref.Get())
      b->onClick().AddListener([] {
        AdOffers::ShowInterstitial([] {
          Game* game = GAME.Get();
          if (!game) return;
          // Saved before the switch to the home state.
          if (Player* player = PLAYER.Get()) player->SaveCurrentMonster();
          game->state(Game::States::Home);
        });
      });
}

}  // namespace Tarvio
