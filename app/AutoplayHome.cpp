/*
 * Plays the home screen as a sequence resumed on each Step call. A call first reads the game's
 * state, reports the result of an earlier click once that state shows it, then chooses the next
 * single click. What a click should lead to is kept between calls in the index fields, where -1
 * means nothing is awaited. When Step returns false, the caller is free to press Play.
 */
#include "app/AutoplayHome.h"

#include <cstdio>
#include <vector>

#include "game/collection/CharacterSelectionUI.h"
#include "game/collection/EggSelectionUI.h"
#include "game/collection/MonsterCollection.h"
#include "game/combat/Monster.h"
#include "game/combat/Player.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/MenuHome.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

namespace Tarvio::App {

namespace {

// A click waits for the screen's tweens from the last one (button growth, slider moves).
constexpr int kClickPauseFrames = 36;
// More clicks than this in one visit means the screen does not answer: go and play.
constexpr int kMaxClicksPerVisit = 80;

// An active object counts as shown only at nearly full size: one growing in at scale 0.6 is not
// clicked yet, and 0.999 leaves room for float rounding.
bool Shown(const Engine::GameObject* o) {
  if (!o || !o->activeInHierarchy()) return false;
  Engine::Vec3 s = o->transform().localScale();
  return s.x > 0.999f && s.y > 0.999f;
}

// Compares uniqueId, not addresses, so a follower matches even if it is a different object from
// the collection's entry.
bool IsFollowing(const Monster& m) {
  Player* player = KPBehaviour::PLAYER.Get();
  if (!player) return false;
  for (const auto& ref : player->listFollowingEgg)
    if (Monster* f = ref.Get(); f && f->uniqueId == m.uniqueId) return true;
  return false;
}

int FollowingCount() {
  Player* player = KPBehaviour::PLAYER.Get();
  int n = 0;
  if (player)
    for (const auto& ref : player->listFollowingEgg) n += ref ? 1 : 0;
  return n;
}

// The level must equal the threshold of the next stage. At stage 0 that is levelToEvolve[1]; with
// three entries, stage 2 gives next = 3, which is out of range, so the last stage is never ready.
bool ReadyToEvolve(const Monster& m) {
  const size_t next = static_cast<size_t>(m.levelEvolution) + 1;
  return m.isUnlocked && m.CanEvolve() && next < m.levelToEvolve.size() &&
         m.level() == m.levelToEvolve[next];
}

}  // namespace

// Both references are kept, so the world and the injector must outlive this object.
AutoplayHome::AutoplayHome(Engine::World& world, Engine::InputInjector& input)
    : world_(world), input_(input) {}

// Only the click budget starts again; an evolution or equip still awaited from the last visit is
// kept and can be reported in this one.
void AutoplayHome::Enter() {
  clicks_ = 0;
}

void AutoplayHome::Print(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// True also covers a click held back by the pause. Callers that must know whether it went out in
// this very call compare lastClickFrame_ with the current frame.
bool AutoplayHome::Click(Engine::Button* b) {
  if (!b || !b->gameObject().activeInHierarchy() || !b->interactable()) return false;
  const int64_t frame = world_.time().frameCount;
  // After a click at frame 100, frames 101 to 135 only wait and frame 136 may click again.
  if (frame - lastClickFrame_ < kClickPauseFrames) return true;  // still settling: wait
  auto* rect = b->gameObject().GetComponent<Engine::RectTransform>();
  if (!rect) return false;
  input_.Click(rect->screenRect().center());
  lastClickFrame_ = frame;
  ++clicks_;
  return true;
}

bool AutoplayHome::Step() {
  Game* game = KPBehaviour::GAME.Get();
  MenuHome* home = game ? game->menuHome.Get() : nullptr;
  DataManager* data = KPBehaviour::DATAMANAGER.Get();
  MonsterCollection* collection = game ? game->monsterCollection.Get() : nullptr;
  if (!home || !data || !collection) return false;

  // First launch: the starter panel is all there is.
  if (data->GetMonsterSelected() == -1) {
    if (pickIndex_ >= 0) return true;  // the click is on its way
    SelectFirstMonster* panel = home->selectFirstMonster.Get();
    if (!panel || !panel->gameObject().activeInHierarchy()) return false;
    for (StarterButton* s : panel->gameObject().GetComponentsInChildren<StarterButton>()) {
      if (Click(s->gameObject().GetComponent<Engine::Button>())) {
        if (world_.time().frameCount == lastClickFrame_) pickIndex_ = s->index;
        return true;
      }
    }
    return false;
  }
  // Reached once the game has a selected monster, so the line names what was really selected, not
  // what was clicked.
  if (pickIndex_ >= 0) {
    if (Monster* m = collection->GetMonsterByIndex(data->GetMonsterSelected()))
      Print("pick " + m->uniqueId);
    pickIndex_ = -1;
  }

  CharacterSelectionUI* selection = home->characterSelection.Get();
  if (!selection || !selection->gameObject().activeInHierarchy()) return false;
  if (selection->isEvolve) return true;
  // The stage is compared with the one stored at the click, so an evolution that did not happen
  // prints nothing. The index is cleared either way, which lets the search below choose the
  // monster again.
  if (evolvingIndex_ >= 0) {
    if (Monster* m = collection->GetMonsterByIndex(evolvingIndex_)) {
      if (m->levelEvolution > evolvingFrom_)
        Print(std::string(evolvingFrom_ == 0 ? "hatch " : "evolve ") + m->uniqueId + " stage " +
              std::to_string(m->levelEvolution));
    }
    evolvingIndex_ = -1;
  }
  if (equipIndex_ >= 0) {
    if (Monster* m = collection->GetMonsterByIndex(equipIndex_); m && IsFollowing(*m))
      Print("equip " + m->uniqueId);
    equipIndex_ = -1;
  }
  // Checked after the reports above, so the result of the last click is still printed when the
  // budget is spent.
  if (clicks_ >= kMaxClicksPerVisit) return false;

  // What is left to do, in order: an evolution, then an egg to equip, then back to the
  // monster the bot plays.
  int wanted = -1;
  bool toEvolve = false;
  for (int index : selection->monstersPos) {
    Monster* m = collection->GetMonsterByIndex(index);
    if (m && ReadyToEvolve(*m)) {
      wanted = index;
      toEvolve = true;
      break;
    }
  }
  // An egg is looked for only when nothing can evolve and fewer than two followers are out; one
  // already following is passed over.
  if (wanted < 0 && FollowingCount() < 2)
    for (int index : selection->monstersPos) {
      Monster* m = collection->GetMonsterByIndex(index);
      if (m && MonsterCollection::IsEgg(*m) && !IsFollowing(*m)) {
        wanted = index;
        break;
      }
    }
  const int mine = data->GetMonsterSelected();
  if (wanted < 0) {
    // Paging to other monsters moves the stand away from the bot's own, so it is brought back
    // before Play.
    if (selection->shownIndex() != mine && selection->currentMonster.Get() != nullptr)
      return Click(selection->bMyMonster.Get());
    Engine::GameObject* boost = selection->boostXp.Get();
    if (boostWanted_ && Shown(boost)) {
      if (Click(boost->GetComponent<Engine::Button>())) {
        boostWanted_ = false;
        if (Monster* m = selection->currentMonster.Get()) Print("boost " + m->uniqueId);
        return true;
      }
    }
    return false;
  }
  // One settled click moves one step. Later calls compare again until the wanted monster is shown,
  // and the click budget bounds the paging.
  if (selection->shownIndex() != wanted) return Click(selection->bRight.Get());

  if (toEvolve) {
    Engine::GameObject* evolve = selection->evolveButton.Get();
    if (!Shown(evolve)) return true;  // growing in
    Monster* m = collection->GetMonsterByIndex(wanted);
    if (Click(evolve->GetComponent<Engine::Button>())) {
      // The old stage is stored only when the click goes out, as the base for the later
      // comparison.
      if (world_.time().frameCount == lastClickFrame_ && m) {
        evolvingIndex_ = wanted;
        evolvingFrom_ = m->levelEvolution;
      }
      return true;
    }
    return false;
  }
  // Only an egg to equip is left here, and the stand already shows it.
  EggSelectionUI* eggs = selection->eggSelectionUI.Get();
  if (!eggs) return false;
  if (Click(eggs->eggButton.Get())) {
    if (world_.time().frameCount == lastClickFrame_) equipIndex_ = wanted;
    return true;
  }
  return false;
}

}  // namespace Tarvio::App
