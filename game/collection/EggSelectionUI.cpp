/*
 * Keeps the egg controls in step with the collection and the player's followers. ScanEggs rebuilds
 * eggPos from the saved records, picks the link to show and refreshes the counter; it runs when
 * the screen is enabled and after each ItemEggUI::onBuyEgg. The browser then steps through eggPos
 * and hands the chosen collection index to CharacterSelectionUI, while equipping and unequipping
 * act on that screen's current monster and ask it to redraw. Follower, at the end, is independent
 * of the controls and only moves its own transform toward a target.
 */
#include "game/collection/EggSelectionUI.h"

#include <algorithm>
#include <string>

#include "game/collection/CharacterSelectionUI.h"
#include "game/collection/ItemEggUI.h"
#include "game/collection/MonsterCollection.h"
#include "game/combat/Monster.h"
#include "game/combat/Player.h"
#include "game/core/Game.h"
#include "platform/core/World.h"

namespace Tarvio {

namespace {

// levelToEvolve is indexed by the stage being entered: an egg at stage 0 needs levelToEvolve[1],
// so a list with a single entry gives false before it is read. The level has to equal that entry
// exactly.
bool CanHatch(const Monster& m) {
  const size_t next = static_cast<size_t>(m.levelEvolution) + 1;
  return m.CanEvolve() && next < m.levelToEvolve.size() && m.level() == m.levelToEvolve[next];
}

// Matches by monsterName rather than by address, so a follower that is a separate object from the
// collection template still counts.
bool IsFollowing(const Monster& m) {
  Player* player = KPBehaviour::PLAYER.Get();
  if (!player) return false;
  for (const auto& ref : player->listFollowingEgg)
    if (Monster* f = ref.Get(); f && f->monsterName == m.monsterName) return true;
  return false;
}

// Counts only the references that still lead to a monster, so empty entries in the list do not
// raise the number shown.
int FollowingCount() {
  Player* player = KPBehaviour::PLAYER.Get();
  if (!player) return 0;
  return static_cast<int>(std::count_if(player->listFollowingEgg.begin(),
                                        player->listFollowingEgg.end(),
                                        [](const Engine::Ref<Monster>& r) { return bool(r); }));
}

void Show(const Engine::Ref<Engine::Button>& b, bool on) {
  if (Engine::Button* button = b.Get()) button->gameObject().SetActive(on);
}

void Show(const Engine::Ref<Engine::GameObject>& o, bool on) {
  if (Engine::GameObject* go = o.Get()) go->SetActive(on);
}

}  // namespace

void EggSelectionUI::ScanEggs() {
  eggPos.clear();
  anyReady_ = false;
  Game* game = GAME.Get();
  if (MonsterCollection* collection = game ? game->monsterCollection.Get() : nullptr) {
    for (Monster* egg : collection->GetEggs()) {
      eggPos.push_back(collection->GetIndexByMonster(egg));
      anyReady_ = anyReady_ || CanHatch(*egg);
    }
  }
  // A hatch shrinks the list: the browser's place stays inside it.
  if (currentEggIndex >= static_cast<int>(eggPos.size()))
    currentEggIndex = eggPos.empty() ? -1 : static_cast<int>(eggPos.size()) - 1;
  // The three conditions exclude each other, so one link is on at a time: no eggs gives the shop,
  // three eggs with none ready gives linkToEggs, and one ready among them gives linkToEggsEvolve.
  Show(linkToShop, eggPos.empty());
  Show(linkToEggs, !eggPos.empty() && !anyReady_);
  Show(linkToEggsEvolve, !eggPos.empty() && anyReady_);
  UpdateEggCounter();
}

// Hides all six buttons first, so each branch below only has to turn on its own and nothing stays
// from the monster shown before. A null `shown` leaves them all hidden.
void EggSelectionUI::CheckEggs(Monster* shown) {
  for (const auto* b :
       {&buyEggButton, &eggButton, &eggButtonUnequip, &trainButton, &buyMonsterButton, &playButton})
    Show(*b, false);
  if (!shown) return;
  if (shown->isUnlocked) {
    if (IsFollowing(*shown)) {
      Show(eggButtonUnequip, true);
      Show(trainButton, true);
    } else if (shown->levelEvolution != 0 || shown->skinEvolution.size() < 2) {
      // Past stage 0, or with fewer than two skins, an unlocked monster is no egg by the rule of
      // MonsterCollection::IsEgg, so it can be played.
      Show(playButton, true);
    } else {
      Show(eggButton, true);
      Show(trainButton, true);
    }
  } else if (!shown->isLegendary || shown->skinEvolution.size() >= 2) {
    Show(buyEggButton, true);
  } else {
    Show(buyMonsterButton, true);
  }
}

void EggSelectionUI::EquipEggToPlayer() {
  PlayEffect("SelectOk", 1.0f, RandomPitch(0.8f, 1.2f));
  CharacterSelectionUI* selection = characterSelectionUI.Get();
  Monster* shown = selection ? selection->currentMonster.Get() : nullptr;
  // Only an unlocked monster still at its egg stage may follow; a null or any other monster ends
  // here, after the click sound but before the player is touched.
  if (!shown || !MonsterCollection::IsEgg(*shown)) return;
  if (Player* player = Require(PLAYER, "Player", "equipping an egg"))
    player->AddEggFollower(*shown);
  selection->UpdateUIMonster();
  UpdateEggCounter();
}

void EggSelectionUI::UnequipEggToPlayer() {
  PlayEffect("SelectBack", 1.0f, RandomPitch(0.8f, 1.2f));
  CharacterSelectionUI* selection = characterSelectionUI.Get();
  Monster* shown = selection ? selection->currentMonster.Get() : nullptr;
  if (!shown) return;
  if (Player* player = Require(PLAYER, "Player", "unequipping an egg"))
    player->RemoveEggFollower(*shown);
  selection->UpdateUIMonster();
  UpdateEggCounter();
}

void EggSelectionUI::ShowUnequipEgg() {
  if (eggPos.empty()) return;
  CharacterSelectionUI* selection = characterSelectionUI.Get();
  if (!selection) return;
  // Wraps around: with three eggs, -1 goes to 0 and 2 goes back to 0. The empty list was turned
  // away above, since a remainder by zero is undefined.
  currentEggIndex = (currentEggIndex + 1) % static_cast<int>(eggPos.size());
  // The index is also a visited field, so it may start below -1: -5 with three eggs gives -4 % 3 =
  // -1, which becomes 0 here.
  if (currentEggIndex < 0) currentEggIndex = 0;
  const int index = eggPos[static_cast<size_t>(currentEggIndex)];
  // eggPos and monstersPos both hold collection indexes, but the selection screen also needs the
  // place within its own list, hence the search by value.
  auto it = std::find(selection->monstersPos.begin(), selection->monstersPos.end(), index);
  if (it == selection->monstersPos.end()) {
    // The screen's list may predate a newly bought egg, so it is rebuilt once before giving up.
    selection->ScanMonsters();
    it = std::find(selection->monstersPos.begin(), selection->monstersPos.end(), index);
    if (it == selection->monstersPos.end()) return;
  }
  selection->currentMonsterIndex = static_cast<int>(it - selection->monstersPos.begin());
  selection->SwitchMonster(index);
}

void EggSelectionUI::UpdateEggCounter() {
  if (Engine::TextBase* counter = eggCounter.Get())
    counter->text(std::to_string(FollowingCount()) + " / 2");
}

void EggSelectionUI::VisitFields(Engine::FieldVisitor& v) {
  v("eggPos", eggPos);
  v("currentEggIndex", currentEggIndex);
  v("linkToShop", linkToShop);
  v("linkToEggs", linkToEggs);
  v("linkToEggsEvolve", linkToEggsEvolve);
  v("buyEggButton", buyEggButton);
  v("eggButton", eggButton);
  v("eggButtonUnequip", eggButtonUnequip);
  v("trainButton", trainButton);
  v("buyMonsterButton", buyMonsterButton);
  v("playButton", playButton);
  v("eggCounter", eggCounter);
  v("characterSelectionUI", characterSelectionUI);
}

void EggSelectionUI::OnCreate() {
  KPBehaviour::OnCreate();
  // The listener captures this, so the subscription is kept and reset in OnDestroy; otherwise the
  // event could call into a destroyed object.
  buyEggSubscription_ = ItemEggUI::onBuyEgg.Subscribe([this] { ScanEggs(); });
}

void EggSelectionUI::OnStart() {
  if (Engine::Button* b = eggButton.Get()) b->onClick().AddListener([this] { EquipEggToPlayer(); });
  if (Engine::Button* b = eggButtonUnequip.Get())
    b->onClick().AddListener([this] { UnequipEggToPlayer(); });
  // The links browse the eggs; training goes back to the monster the player plays, whose
  // Play button then starts the level with the eggs following.
  for (const auto* link : {&linkToEggs, &linkToEggsEvolve})
    if (Engine::GameObject* o = link->Get())
      if (Engine::Button* b = o->GetComponent<Engine::Button>())
        b->onClick().AddListener([this] { ShowUnequipEgg(); });
  if (Engine::Button* b = trainButton.Get())
    b->onClick().AddListener([this] {
      if (CharacterSelectionUI* selection = characterSelectionUI.Get())
        selection->GoToLastMonsterPlayable();
    });
}

void EggSelectionUI::OnEnable() {
  Game* game = GAME.Get();
  if (!game || game->state() == Game::States::None) return;
  ScanEggs();
}

void EggSelectionUI::OnDestroy() {
  buyEggSubscription_.Reset();
  KPBehaviour::OnDestroy();
}

// --- Follower ------------------------------------------------------------------------------------

void Follower::VisitFields(Engine::FieldVisitor& v) {
  v("target", target);
  v("followDistance", followDistance);
}

void Follower::OnCreate() {
  KPBehaviour::OnCreate();
  // A target set beforehand wins; the player is only the default.
  if (!target)
    if (Player* player = PLAYER.Get()) target = &player->transform();
}

void Follower::OnUpdate() {
  Engine::Transform* to = target.Get();
  if (!to) return;
  // Each update covers a share of the gap, 3 * deltaTime: a gap of 2 at 0.02 s moves 0.12, so the
  // follower slows as it nears and stops moving once within followDistance.
  Engine::Vec3 gap = to->position() - transform().position();
  if (gap.Magnitude() > followDistance)
    transform().position(transform().position() + gap * (3.0f * world().time().deltaTime));
}

}  // namespace Tarvio
