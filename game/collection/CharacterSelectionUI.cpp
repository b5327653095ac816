/*
 * Shows one monster at a time on the home screen's stand and lets the player browse, play, boost
 * or evolve it; a small panel at the end handles the first starter pick. monstersPos maps a
 * browsing position to a collection index: currentMonsterIndex is a position, while shownIndex_
 * and the saved selection are collection indices. Init must find the stand before SwitchMonster
 * can clone a template onto it, load its record and refresh the labels. Evolving runs as a routine
 * on a separate staging copy, and isEvolve holds back the view, play and boost until it ends.
 */
#include "game/collection/CharacterSelectionUI.h"

#include <algorithm>
#include <memory>
#include <string>

#include "game/collection/EggSelectionUI.h"
#include "game/collection/ItemEggUI.h"
#include "game/collection/MonsterCollection.h"
#include "game/combat/Cam.h"
#include "game/combat/Monster.h"
#include "game/combat/Player.h"
#include "game/combat/Spell.h"
#include "game/core/AdOffers.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/Healthbar.h"
#include "game/core/Map.h"
#include "game/core/MenuGame.h"
#include "game/core/MenuHome.h"
#include "game/core/PlayerUI.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/Tweens.h"

namespace Tarvio {

namespace {

constexpr float kButtonGrowSeconds = 0.5f;
constexpr float kHpSlideSeconds = 0.5f;
// One way of the flash; BlackScreen plays it there and back, so a whole flash takes 0.5 s.
constexpr float kFlashHalfSeconds = 0.25f;

/// The player's body, which stays in the world (hidden) while the home screen shows the stand.
Engine::Rigidbody* PlayerBody() {
  Player* player = KPBehaviour::PLAYER.Get();
  return player ? player->gameObject().GetComponent<Engine::Rigidbody>() : nullptr;
}

MonsterCollection* Collection() {
  Game* game = KPBehaviour::GAME.Get();
  return game ? game->monsterCollection.Get() : nullptr;
}

int SavedSelection() {
  DataManager* data = KPBehaviour::DATAMANAGER.Get();
  return data ? data->GetMonsterSelected() : -1;
}

// Compares the squared distance from scale 1 with 1e-10, so a tween that stops within about
// 0.00001 of full size still counts. A scale of 0.999 on all axes gives 0.000003 and does not.
// Null counts as not grown.
bool AtFullScale(const Engine::GameObject* o) {
  if (!o) return false;
  Engine::Vec3 d = o->transform().localScale() - Engine::Vec3{1, 1, 1};
  return d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f;
}

/// The Monster on a template's skin `stage`, or null.
const Monster* StageMonster(const Monster& m, int stage) {
  // Stage is signed and may be one past the last skin, as when the evolution asks for stage + 1,
  // so both ends are checked before indexing.
  if (stage < 0 || static_cast<size_t>(stage) >= m.skinEvolution.size()) return nullptr;
  const Engine::GameObject* skin = m.skinEvolution[static_cast<size_t>(stage)].Get();
  return skin ? skin->GetComponentInChildren<Monster>(true) : nullptr;
}

// The star's first child is its filling, so only that child is switched and the empty star stays
// visible. A null star or one without children is ignored.
void SetFilled(Engine::GameObject* star, bool filled) {
  if (!star || star->transform().childCount() == 0) return;
  star->transform().GetChild(0)->gameObject().SetActive(filled);
}

void PlaySelectEffect(std::string_view name) {
  KPBehaviour::PlayEffect(name, 1.0f, KPBehaviour::RandomPitch(0.8f, 1.2f));
}

}  // namespace

// Null as soon as one link from the game to the home menu to this screen is missing.
CharacterSelectionUI* CharacterSelectionUI::Current() {
  Game* game = GAME.Get();
  MenuHome* home = game ? game->menuHome.Get() : nullptr;
  return home ? home->characterSelection.Get() : nullptr;
}

// --- Browsing ------------------------------------------------------------------------------------

void CharacterSelectionUI::ScanMonsters() {
  // The order GetMonsters returns becomes the browsing order, and each entry is the collection
  // index that SwitchMonster and the save use.
  monstersPos.clear();
  if (MonsterCollection* collection = Collection()) {
    for (Monster* m : collection->GetMonsters())
      monstersPos.push_back(collection->GetIndexByMonster(m));
  } else {
    ReportMissing("Game.monsterCollection", "the monster list");
  }
  RelocateShown();
}

void CharacterSelectionUI::RelocateShown() {
  // The list may have grown before the shown monster: keep pointing at the one on screen, so
  // Play, Evolve and the boost act on what the player sees.
  if (shownIndex_ < 0) return;
  // With collection index 7 shown, a list growing from {2, 7} to {2, 5, 7} moves
  // currentMonsterIndex from 1 to 2. If the shown monster is not in the list, the position is left
  // alone.
  auto it = std::find(monstersPos.begin(), monstersPos.end(), shownIndex_);
  if (it != monstersPos.end()) currentMonsterIndex = static_cast<int>(it - monstersPos.begin());
}

// Returns a position in monstersPos, not a collection index: a saved 7 in {2, 5, 7} gives 2. The
// result is -1 only when the list is empty, so callers need just that one check before indexing.
int CharacterSelectionUI::SelectedPosition() const {
  if (monstersPos.empty()) return -1;
  int selected = SavedSelection();
  auto it = std::find(monstersPos.begin(), monstersPos.end(), selected);
  if (it != monstersPos.end()) return static_cast<int>(it - monstersPos.begin());
  // The saved monster is not selectable (any more): the first one that can be played.
  if (MonsterCollection* collection = Collection())
    for (size_t i = 0; i < monstersPos.size(); ++i)
      if (Monster* m = collection->GetMonsterByIndex(monstersPos[i]);
          m && MonsterCollection::IsPlayable(*m))
        return static_cast<int>(i);
  // Nothing here is playable, so the first entry is returned; a caller that needs a playable
  // monster has to test it again.
  return 0;
}

void CharacterSelectionUI::Init() {
  // -1 means no starter has been picked yet. ChoseMonster saves its pick before calling Init for
  // this reason.
  if (SavedSelection() == -1) return;
  ScanMonsters();
  currentMonsterIndex = SelectedPosition();
  if (Player* p = Require(PLAYER, "Player", "hiding the player at home")) p->HidePlayer(true);
  Game* game = GAME.Get();
  Map* map = game ? game->map.Get() : nullptr;
  Engine::GameObject* stand = map ? map->gameObject().FindDescendant("TemplateMonster") : nullptr;
  // Has to be set before SwitchMonster below, which returns without doing anything when there is
  // no stand.
  _transformTemplateMonster = stand ? &stand->transform() : nullptr;
  if (!stand) {
    Engine::Log::Error("[CharacterSelectionUI] The map has no TemplateMonster: no monster shown");
    return;
  }
  currentMonster = nullptr;
  // Nothing counts as shown until SwitchMonster succeeds; meanwhile RelocateShown leaves the
  // position alone.
  shownIndex_ = -1;
  if (currentMonsterIndex >= 0)
    SwitchMonster(monstersPos[static_cast<size_t>(currentMonsterIndex)]);
  if (Cam* rig = CAM.Get())
    if (Engine::VirtualCamera* home = rig->vcamHome.Get()) {
      home->follow(&stand->transform());
      home->lookAt(&stand->transform());
    }
}

// Takes a collection index, not a browsing position. The template and the stand are checked before
// the old instance is destroyed, so a bad index leaves the present monster in place. The template
// itself is only cloned, never placed on the stand.
void CharacterSelectionUI::SwitchMonster(int index) {
  if (index == -1) return;
  MonsterCollection* collection = Collection();
  Monster* tmpl = collection ? collection->GetMonsterByIndex(index) : nullptr;
  Engine::Transform* stand = _transformTemplateMonster.Get();
  if (!tmpl || !stand) return;
  // The instance goes at once, so the stand holds exactly the shown monster.
  if (Monster* old = currentMonster.Get(); old && old->transform().parent() == stand)
    world().DestroyImmediate(&old->gameObject());
  else if (old && stand->childCount() > 0)
    world().DestroyImmediate(&stand->GetChild(0)->gameObject());

  Engine::GameObject* copy =
      Engine::Instantiate(tmpl->gameObject(), stand->position(), Engine::Quat::Identity(), stand);
  Monster* shown = copy ? copy->GetComponent<Monster>() : nullptr;
  if (!shown) return;
  // Both are set before UpdateUIMonster, which reads currentMonster, and before the listeners run,
  // so they find the new monster.
  currentMonster = shown;
  shownIndex_ = index;
  // Local values, so the copy sits exactly on the stand, unrotated and at half the stand's scale.
  copy->transform().localPosition({0, 0, 0});
  copy->transform().localRotation(Engine::Quat::Identity());
  copy->transform().localScale({0.5f, 0.5f, 0.5f});
  // The record has to be loaded first, because the refresh below reads level, health, stage and
  // the unlocked flag from this copy.
  shown->LoadMonster();
  UpdateUIMonster();
  onSwitchMonster.Invoke();
}

void CharacterSelectionUI::Browse(int step) {
  PlaySelectEffect("SelectMove");
  if (monstersPos.empty()) return;
  // Signed on purpose: with a size_t count, the -1 of LeftSwitch would turn into a huge unsigned
  // number in the sum below.
  const int n = static_cast<int>(monstersPos.size());
  // The remainder of a negative number is negative in C++, hence the second + n. With n = 5,
  // stepping left from 0 gives (-1 + 5) % 5 = 4, and stepping right from 4 gives 0.
  currentMonsterIndex = ((currentMonsterIndex + step) % n + n) % n;
  SwitchMonster(monstersPos[static_cast<size_t>(currentMonsterIndex)]);
}

void CharacterSelectionUI::LeftSwitch() {
  Browse(-1);
}

void CharacterSelectionUI::RightSwitch() {
  Browse(1);
}

// Goes to the saved monster, or to SelectedPosition's fallback when that one is no longer in the
// list.
void CharacterSelectionUI::GoToLastMonsterPlayable() {
  PlaySelectEffect("SelectMove");
  int pos = SelectedPosition();
  if (pos < 0) return;
  currentMonsterIndex = pos;
  SwitchMonster(monstersPos[static_cast<size_t>(pos)]);
}

// Hands the shown monster over to the player: clears the stand, places and reveals the player
// there, saves the choice and fills the spell buttons. Does nothing on an empty stand or during an
// evolution.
void CharacterSelectionUI::PlayCurrentMonster() {
  Monster* shown = currentMonster.Get();
  if (!shown || isEvolve) return;
  if (!MonsterCollection::IsPlayable(*shown)) {
    // An egg or a locked monster cannot be played: back to the one the player plays.
    int pos = SelectedPosition();
    if (pos < 0) return;
    currentMonsterIndex = pos;
    SwitchMonster(monstersPos[static_cast<size_t>(pos)]);
    shown = currentMonster.Get();
    // SelectedPosition may have fallen back to an entry that is not playable, and SwitchMonster
    // may have failed, so the result is tested again.
    if (!shown || !MonsterCollection::IsPlayable(*shown)) return;
  }
  PlaySelectEffect("SelectOk");
  Player* player = Require(PLAYER, "Player", "playing the chosen monster");
  if (!player) return;
  // The copy is still read below by player->SwitchMonster, so this must not become
  // DestroyImmediate, which would leave shown dangling.
  Engine::Destroy(&shown->gameObject());
  if (Engine::Transform* stand = _transformTemplateMonster.Get())
    player->transform().position(stand->position());
  // Placed, not thrown: whatever speed the hidden body had is gone.
  if (Engine::Rigidbody* body = PlayerBody()) {
    body->velocity({0, 0, 0});
    body->angularVelocity({0, 0, 0});
  }
  player->SwitchMonster(*shown);
  player->HidePlayer(false);
  // shownIndex_ already follows a switch made above, so what is saved is the monster really
  // played, not the egg the player was looking at.
  if (DataManager* data = DATAMANAGER.Get()) data->SetMonsterSelected(shownIndex_);
  // With no current monster the view methods return early. shownIndex_ stays, so a later rescan
  // can still find the position.
  currentMonster = nullptr;

  // The HUD is filled from the player's own monster, not from shown, which is on its way out.
  Monster* played = player->currentMonster.Get();
  Game* game = GAME.Get();
  MenuGame* menu = game ? game->menuGame.Get() : nullptr;
  if (PlayerUI* hud = menu ? menu->playerUI.Get() : nullptr; hud && played) {
    // The first two spells' icons on the spell and blast buttons.
    Spell* first = played->spellList.size() > 0 ? played->spellList[0].Get() : nullptr;
    // A monster with fewer than two spells leaves the blast button's icon as it was.
    Spell* second = played->spellList.size() > 1 ? played->spellList[1].Get() : nullptr;
    if (Engine::Image* icon = hud->iconSpell.Get(); icon && first) icon->sprite(first->iconSpell);
    if (Engine::Image* icon = hud->iconSpell_blast.Get(); icon && second)
      icon->sprite(second->iconSpell);
    hud->UpdateButtonSpell();
    hud->CheckSpellRestriction();
    hud->UpdateSliderHP(played->hp(), true);
  }
  if (played) played->SoundMonster(true, played->IdNumber);
}

// Reads the record again for the monster on the stand and then refreshes the view in that order;
// an empty stand is left alone.
void CharacterSelectionUI::LoadMonsterOnTemplateMap() {
  if (Monster* shown = currentMonster.Get()) {
    shown->LoadMonster();
    UpdateUIMonster();
  }
}

// Copies of one monster are matched by uniqueId, and the source is skipped. The played copy is
// loaded in full, while each following egg only takes the record.
void CharacterSelectionUI::ReloadCopiesOf(const Monster& source) {
  Player* player = PLAYER.Get();
  if (!player) return;
  if (Monster* played = player->currentMonster.Get();
      played && played != &source && played->uniqueId == source.uniqueId)
    played->LoadMonster();
  for (const auto& ref : player->listFollowingEgg)
    if (Monster* egg = ref.Get(); egg && egg != &source && egg->uniqueId == source.uniqueId)
      egg->LoadRecord();
}

// --- The monster's view --------------------------------------------------------------------------

void CharacterSelectionUI::UpdateUIMonster() {
  Monster* shown = currentMonster.Get();
  // While the evolution plays the screen is hidden and its labels belong to the sequence.
  if (!shown || isEvolve) return;
  if (Engine::TextBase* name = monsterName.Get()) name->text(shown->monsterName);
  if (Engine::TextBase* lvl = monsterLvl.Get()) lvl->text(std::to_string(shown->level()));
  // The stand has its own health slider, so the bar that comes with the monster is hidden.
  if (Healthbar* bar = shown->gameObject().GetComponentInChildren<Healthbar>(true))
    bar->gameObject().SetActive(false);
  UpdateSliderHP(shown->hp(), false);
  UpdateItems();
  EvolveStars();
  EvolveXP();
  if (!isEvolve)
    if (EggSelectionUI* eggs = eggSelectionUI.Get()) eggs->CheckEggs(shown);
  if (Engine::Image* lock = imgLockedMonster.Get())
    lock->gameObject().SetActive(!shown->isUnlocked);
  // Only switches the object on or off. Whether the button can be seen also depends on its scale,
  // which EvolveXP sets, so both must agree.
  if (Engine::GameObject* boost = boostXp.Get()) boost->SetActive(shown->isUnlocked);
}

void CharacterSelectionUI::UpdateSliderHP(int value, bool instant) {
  Monster* shown = currentMonster.Get();
  if (!shown) return;
  if (Engine::Slider* slider = sliderHp.Get()) {
    slider->maxValue(static_cast<float>(shown->hpMax()));
    if (instant) {
      slider->value(static_cast<float>(value));
    } else {
      // A slide still running from the last refresh would go on writing to the same slider and
      // pull against the new one.
      Engine::Tweens::KillTweensOf(*slider);
      Engine::Tweens::ValueTo(*slider, static_cast<float>(value), kHpSlideSeconds);
    }
  }
  // The text takes the final numbers at once while the bar may still be sliding.
  if (Engine::TextBase* hp = monsterHp.Get())
    hp->text(std::to_string(shown->hp()) + " / " + std::to_string(shown->hpMax()));
}

void CharacterSelectionUI::UpdateItems() {
  Monster* shown = currentMonster.Get();
  if (!shown) return;
  // A quarter or less counts as low: with a maximum of 80, 20 shows the items and 21 hides them.
  const bool low = static_cast<float>(shown->hpMax()) * 0.25f >= static_cast<float>(shown->hp());
  for (const auto& ref : potionsItemsToShop)
    if (Engine::GameObject* o = ref.Get()) o->SetActive(low);
}

// --- Evolution -----------------------------------------------------------------------------------

void CharacterSelectionUI::EvolveStars() {
  Monster* shown = currentMonster.Get();
  if (!shown) return;
  // Both lists are cleared first, because the monster shown before may have used the other one.
  for (auto* list : {&stars1Evolve, &stars2Evolve})
    for (const auto& ref : *list)
      if (Engine::GameObject* o = ref.Get()) o->SetActive(false);
  // The number of skins decides the row: three skins have two evolutions and use stars2Evolve, two
  // skins use the first star of stars1Evolve, and any other number shows no stars.
  const size_t skins = shown->skinEvolution.size();
  const int stage = shown->levelEvolution;
  if (skins == 3) {
    for (const auto& ref : stars2Evolve)
      if (Engine::GameObject* o = ref.Get()) o->SetActive(true);
    Engine::GameObject* first = stars2Evolve.size() > 0 ? stars2Evolve[0].Get() : nullptr;
    Engine::GameObject* second = stars2Evolve.size() > 1 ? stars2Evolve[1].Get() : nullptr;
    // Stage 1 of three skins fills the first star only, stage 2 fills both. A stage outside 0 to 2
    // leaves the fillings untouched.
    if (stage >= 0 && stage <= 2) {
      SetFilled(first, stage >= 1);
      SetFilled(second, stage >= 2);
    }
  } else if (skins == 2) {
    Engine::GameObject* first = stars1Evolve.empty() ? nullptr : stars1Evolve[0].Get();
    if (first) {
      first->SetActive(true);
      SetFilled(first, stage >= 1);
    }
  }
}

void CharacterSelectionUI::SetScale(Engine::GameObject* o, float s) {
  if (o) o->transform().localScale({s, s, s});
}

// Shrinks both buttons before growing one, so they are not offered together; null leaves both
// hidden. It stops no running tweens, which EvolveXP does before calling it.
void CharacterSelectionUI::GrowButton(Engine::GameObject* wanted) {
  SetScale(boostXp.Get(), 0);
  SetScale(evolveButton.Get(), 0);
  wantedButton_ = wanted;
  if (wanted) Engine::Tweens::ScaleTo(wanted->transform(), {1, 1, 1}, kButtonGrowSeconds);
}

// True from the moment the evolve button starts growing, not just at full size. The check of
// wantedButton_ rules out a button that has some scale but was not the one chosen.
bool CharacterSelectionUI::evolveOffered() const {
  Engine::GameObject* evolve = evolveButton.Get();
  if (!evolve || !evolve->activeInHierarchy()) return false;
  return evolve->transform().localScale().x > 0 && wantedButton_.Get() == evolve;
}

void CharacterSelectionUI::EvolveXP() {
  Monster* shown = currentMonster.Get();
  if (!shown) return;
  Engine::GameObject* boost = boostXp.Get();
  Engine::GameObject* evolve = evolveButton.Get();
  // Stopped before anything is decided; otherwise a growth begun for the previous monster could
  // bring back a button this one should not have.
  if (boost) Engine::Tweens::KillTweensOf(boost->transform());
  if (evolve) Engine::Tweens::KillTweensOf(evolve->transform());
  if (Engine::RectTransform* panel = panelLevel.Get())
    Engine::Tweens::KillTweensOf(panel->gameObject().transform());
  // Entry s of levelToEvolve is the level needed for stage s. With three entries, stage 1 looks at
  // entry 2, while stage 2 has no entry 3 and so no next evolution.
  const bool hasNext = shown->CanEvolve() &&
                       static_cast<size_t>(shown->levelEvolution) + 1 < shown->levelToEvolve.size();
  if (!hasNext) {
    if (Engine::GameObject* panel = evolvePanel.Get()) panel->SetActive(false);
    if (Engine::RectTransform* level = panelLevel.Get())
      Engine::Tweens::ScaleTo(level->gameObject().transform(), {1, 1, 1}, 0.25f);
    SetScale(boost, 0);
    SetScale(evolve, 0);
    wantedButton_ = nullptr;
    return;
  }
  if (Engine::GameObject* panel = evolvePanel.Get()) panel->SetActive(true);
  const int target = shown->levelToEvolve[static_cast<size_t>(shown->levelEvolution) + 1];
  // The level must equal the target, not just reach it. CallEvolve applies the same test, and the
  // two have to stay in step or the button would show and do nothing.
  const bool ready = shown->level() == target;
  Engine::GameObject* wanted = ready ? evolve : boost;
  // Many refreshes pass through here, so a button already chosen and fully grown is left alone
  // rather than animated again.
  if (!AtFullScale(wanted) || wantedButton_.Get() != wanted) {
    // A button already grown stays as it is; otherwise the right one grows in again (also
    // finishing a growth that was stopped above).
    if (AtFullScale(wanted) && wantedButton_.Get() == nullptr) {
      // The button was at full size although none had been chosen, so it is taken over without a
      // new growth.
      wantedButton_ = wanted;
    } else {
      GrowButton(wanted);
    }
  }
  if (Engine::Slider* bar = sliderEvolve.Get()) {
    int max = shown->GetXPToEvolveMAX();
    int current = shown->GetXPToEvolveCurrent();
    bar->maxValue(static_cast<float>(max));
    Engine::Tweens::KillTweensOf(*bar);
    Engine::Tweens::ValueTo(*bar, static_cast<float>(current), 0.5f);
    if (Engine::TextBase* label = monsterEvolve.Get())
      label->text(std::to_string(current) + "/" + std::to_string(max));
  }
}

// When a monster is shown and no evolution runs, UpdateUIMonster goes on to EvolveXP, which stops
// this growth and picks the button again from the shown monster's level. If the event came from
// another monster, the boost button can therefore win.
void CharacterSelectionUI::ChangeUIToEvolve() {
  if (EggSelectionUI* eggs = eggSelectionUI.Get()) eggs->ScanEggs();
  GrowButton(evolveButton.Get());
  UpdateUIMonster();
}

void CharacterSelectionUI::CallBoostXP() {
  Monster* shown = currentMonster.Get();
  if (!shown || isEvolve || !shown->isUnlocked) return;
  // Holds a Ref rather than the pointer, so the callback can tell that the monster has been
  // destroyed in the meantime.
  Engine::Ref<Monster> target(shown);
  AdOffers::ShowRewarded([target](bool earned) {
    // The stand may have moved on while the ad played: only the monster it was asked for.
    if (Monster* m = target.Get(); earned && m) m->BoostXP();
  });
}

void CharacterSelectionUI::BlackScreen() {
  Engine::Image* black = blackScreen.Get();
  if (!black) return;
  black->gameObject().SetActive(true);
  // The tween's getter and setter run on later frames, so they go through a Ref that tests false
  // once the image is gone.
  Engine::Ref<Engine::Image> ref(black);
  // Two Yoyo loops fade the alpha to 1 and back to where it started. EvolveSequence makes its
  // visible changes 0.15 s or more after starting a flash, when the screen is already darkened.
  Engine::Tweens::Of(world())
      .FadeTo([ref] { return ref ? ref->color() : Engine::Color{}; },
              [ref](Engine::Color c) {
                if (ref) ref->color(c);
              },
              1.0f, kFlashHalfSeconds)
      .SetTarget(Engine::Ref<Engine::Object>(black))
      .SetLoops(2, Engine::LoopType::Yoyo);
}

void CharacterSelectionUI::CallEvolve() {
  // One evolution at a time: a second tap while it runs would evolve twice.
  if (isEvolve) return;
  Monster* shown = currentMonster.Get();
  if (!shown || !shown->isUnlocked || !shown->CanEvolve()) return;
  const size_t next = static_cast<size_t>(shown->levelEvolution) + 1;
  // Repeats the test behind the button, since the monster may have changed after the button was
  // shown.
  if (next >= shown->levelToEvolve.size() || shown->level() != shown->levelToEvolve[next]) return;
  if (shownIndex_ < 0) return;
  isEvolve = true;
  // The index is passed by value, so the sequence keeps to this monster even if shownIndex_
  // changes while it waits.
  StartRoutine(EvolveSequence(shownIndex_));
}

// Darkens the screen, moves to the staging, shrinks the copy, changes its skin, grows it back,
// shows the new name, then restores the home screen and saves the result. Each way out must clear
// isEvolve, or the view, play, boost and evolve calls would stay blocked.
Engine::Routine CharacterSelectionUI::EvolveSequence(int index) {
  BlackScreen();
  PlayEffect("EvolutionMoment", 0.5f, 1.0f);
  co_await Engine::WaitForRealSeconds{0.15f};
  co_await Engine::NextFrame{};

  MonsterCollection* collection = Collection();
  Monster* tmpl = collection ? collection->GetMonsterByIndex(index) : nullptr;
  Engine::GameObject* staging = mapEvolve.Get();
  Engine::Transform* holder =
      staging && staging->transform().childCount() > 0 ? staging->transform().GetChild(0) : nullptr;
  if (!tmpl || !holder) {
    Engine::Log::Error("[CharacterSelectionUI] No staging for the evolution: evolving in place");
    if (Monster* shown = currentMonster.Get()) shown->Evolve();
    // Cleared before SwitchMonster, whose UpdateUIMonster returns early while the flag is set and
    // would leave the old labels.
    isEvolve = false;
    SwitchMonster(index);
    co_return;
  }
  staging->SetActive(true);
  Engine::GameObject* copy =
      Engine::Instantiate(tmpl->gameObject(), holder->position(), Engine::Quat::Identity(), holder);
  Monster* evolving = copy ? copy->GetComponent<Monster>() : nullptr;
  if (!evolving) {
    staging->SetActive(false);
    isEvolve = false;
    co_return;
  }
  // From here currentMonster is the staging copy. The old one stays on the stand, goes dark with
  // the map that holds it, and is removed near the end.
  currentMonster = evolving;
  evolving->LoadMonster();
  Game* game = GAME.Get();
  // The level map goes dark for the staging; the player's hidden body must not fall meanwhile.
  Engine::Ref<Engine::Rigidbody> body(PlayerBody());
  // Remembered so the body gets back the state it had, not simply a non-kinematic one.
  const bool wasKinematic = body && body->isKinematic();
  if (body) body->isKinematic(true);
  if (Map* map = game ? game->map.Get() : nullptr) map->gameObject().SetActive(false);
  // Read before the shrink begins; this is the size the new skin grows back to.
  saveScaleToEvolve = copy->transform().localScale();
  copy->transform().localPosition({0, 0, 0});
  if (Cam* rig = CAM.Get()) rig->SwitchCamEvolve();
  for (const auto& ref : hideWhenEvolve)
    if (Engine::GameObject* o = ref.Get()) o->SetActive(false);
  co_await Engine::WaitForRealSeconds{0.25f};
  co_await Engine::NextFrame{};

  // Shrink away spinning, change skin, grow back spinning.
  Engine::Ref<Monster> ev(evolving);
  // Tween callbacks may outlive this routine (it goes with its owner): they share the flag.
  // The waits poll it frame by frame rather than awaiting a condition object.
  auto flag = std::make_shared<bool>(false);
  // A reference to the shared bool, so writing done here and *flag in a callback changes the same
  // value.
  bool& done = *flag;
  Engine::Tweens::ScaleTo(copy->transform(), {0, 0, 0}, 3.0f);
  // 3600 degrees in 3 s is ten full turns, timed to end with the shrink.
  Engine::Tweens::LocalRotateBy(copy->transform(), {0, 3600, 0}, 3.0f).OnComplete([flag] {
    *flag = true;
  });
  while (!*flag && ev) co_await Engine::NextFrame{};
  // Should the evolving copy go before its time, the staging still ends and the screen comes
  // back (without the evolution).
  const int stage = ev ? ev->levelEvolution : -1;
  if (ev) {
    // Going from stage 0, skin 0 is switched off and skin 1 on. Only the look changes here;
    // levelEvolution still says 0 until Evolve runs near the end.
    if (stage >= 0 && static_cast<size_t>(stage) < ev->skinEvolution.size())
      if (Engine::GameObject* s = ev->skinEvolution[static_cast<size_t>(stage)].Get())
        s->SetActive(false);
    if (static_cast<size_t>(stage) + 1 < ev->skinEvolution.size())
      if (Engine::GameObject* s = ev->skinEvolution[static_cast<size_t>(stage) + 1].Get())
        s->SetActive(true);
    Engine::Transform& t = ev->transform();
    t.localScale({0, 0, 0});
    Engine::Tweens::ScaleTo(t, saveScaleToEvolve, 3.0f);
    PlayEffect("ExplosionEvolution", 0.5f, 1.0f);
    // Sounds half a second before the 3 s growth is complete. The copy may be gone by then, hence
    // the check.
    InvokeCallback(2.5f, [ev] {
      if (ev) ev->SoundMonster(true, ev->IdNumber);
    });
    // The flag is still true from the first spin; without this the next wait would end at once.
    done = false;
    Engine::Tweens::LocalRotateBy(t, {0, 3600, 0}, 3.0f).OnComplete([flag] { *flag = true; });
    while (!*flag && ev) co_await Engine::NextFrame{};
  }
  if (ev) {
    PlayEffect("EvolutionSuccess", 1.0f, 1.0f);
    // The copy has not advanced yet, so the new name comes from the Monster on the next skin.
    if (const Monster* next = StageMonster(*ev, stage + 1))
      if (Engine::TextBase* name = monsterName.Get()) name->text(next->monsterName);
    if (Engine::GameObject* frame = parentMonsterName.Get()) frame->SetActive(true);
    // Set in advance so the wait below is skipped when there is no name label to animate.
    done = true;
    if (Engine::TextBase* name = monsterName.Get()) {
      name->gameObject().SetActive(true);
      done = false;
      name->transform().localScale({0, 0, 0});
      Engine::Tweens::ScaleTo(name->transform(), {1, 1, 1}, 1.0f).OnComplete([flag] {
        *flag = true;
      });
    }
    while (!*flag) co_await Engine::NextFrame{};
    // A second flash covers the change from the staging back to the home camera.
    BlackScreen();
    co_await Engine::WaitForRealSeconds{0.15f};
  }

  // What the waits may have outlived is looked up again.
  staging = mapEvolve.Get();
  holder =
      staging && staging->transform().childCount() > 0 ? staging->transform().GetChild(0) : nullptr;
  collection = Collection();
  game = GAME.Get();
  if (staging) staging->SetActive(false);
  if (Cam* rig = CAM.Get()) rig->SwitchCamHome();
  if (ev) ev->Evolve();  // advances and saves the record; the copies take it
  if (Map* map = game ? game->map.Get() : nullptr) map->gameObject().SetActive(true);
  if (Engine::Rigidbody* b = body.Get()) {
    b->isKinematic(wasKinematic);
    // Drops any speed left over, so the body does not drift when physics takes hold of it again.
    b->velocity({0, 0, 0});
  }
  // Everything in the list is switched on, including objects that were already off before the
  // evolution.
  for (const auto& ref : hideWhenEvolve)
    if (Engine::GameObject* o = ref.Get()) o->SetActive(true);
  // Must come before the SwitchMonster below, so that its view refresh is not skipped.
  isEvolve = false;
  saveScaleToEvolve = {1, 1, 1};
  // The stand shows the evolved monster freshly loaded.
  currentMonster = nullptr;
  // With currentMonster null, SwitchMonster removes nothing itself, so the staging copy and the
  // old monster on the stand are both cleared here.
  while (holder && holder->childCount() > 0)
    world().DestroyImmediate(&holder->GetChild(holder->childCount() - 1)->gameObject());
  if (Engine::Transform* stand = _transformTemplateMonster.Get(); stand && stand->childCount() > 0)
    world().DestroyImmediate(&stand->GetChild(0)->gameObject());
  SwitchMonster(index);

  // A hatched egg stops following: followers carry the name of the egg skin.
  Player* player = PLAYER.Get();
  if (player && collection)
    if (Monster* m = collection->GetMonsterByIndex(index); m && !m->skinEvolution.empty())
      if (const Monster* egg = StageMonster(*m, 0)) {
        // Loops over a copy, so it does not matter what RemoveEggFollower does to the player's own
        // list.
        std::vector<Engine::Ref<Monster>> followers = player->listFollowingEgg;
        for (const auto& ref : followers)
          if (Monster* f = ref.Get(); f && f->monsterName == egg->monsterName) {
            // Stops after one: of two followers with the same egg name, only the first leaves.
            player->RemoveEggFollower(*f);
            break;
          }
      }
  if (EggSelectionUI* eggs = eggSelectionUI.Get()) {
    eggs->ScanEggs();
    eggs->UpdateEggCounter();
  }
  // Runs after ScanEggs, so the egg view is matched against the fresh list.
  if (Monster* shown = currentMonster.Get())
    if (EggSelectionUI* eggs = eggSelectionUI.Get()) eggs->CheckEggs(shown);
}

// --- Lifecycle -----------------------------------------------------------------------------------

void CharacterSelectionUI::VisitFields(Engine::FieldVisitor& v) {
  // Each key ties a name to its field for the visitor, so the strings should stay as they are even
  // if a member is renamed. Working state such as shownIndex_, wantedButton_ and the stand is not
  // visited.
  v("currentMonster", currentMonster);
  v("eggSelectionUI", eggSelectionUI);
  v("monsterName", monsterName);
  v("monsterLvl", monsterLvl);
  v("monsterHp", monsterHp);
  v("panelLevel", panelLevel);
  v("sliderHp", sliderHp);
  v("stars1Evolve", stars1Evolve);
  v("stars2Evolve", stars2Evolve);
  v("imgLockedMonster", imgLockedMonster);
  v("sliderEvolve", sliderEvolve);
  v("monsterEvolve", monsterEvolve);
  v("evolveButton", evolveButton);
  v("boostXp", boostXp);
  v("evolvePanel", evolvePanel);
  v("blackScreen", blackScreen);
  v("mapEvolve", mapEvolve);
  v("hideWhenEvolve", hideWhenEvolve);
  v("parentMonsterName", parentMonsterName);
  v("monstersPos", monstersPos);
  v("currentMonsterIndex", currentMonsterIndex);
  v("potionsItemsToShop", potionsItemsToShop);
  v("isEvolve", isEvolve);
  v("bLeft", bLeft);
  v("bRight", bRight);
  v("bMyMonster", bMyMonster);
}

void CharacterSelectionUI::OnCreate() {
  KPBehaviour::OnCreate();
  // Both handlers capture this, so their subscriptions must end before the object does; OnDestroy
  // resets them.
  evolveSubscription_ = Monster::onEnoughtXPToEvolve.Subscribe([this] { ChangeUIToEvolve(); });
  // A bought egg can change the list. The rescan keeps the position on the monster being shown.
  buyEggSubscription_ = ItemEggUI::onBuyEgg.Subscribe([this] { ScanMonsters(); });
}

void CharacterSelectionUI::OnStart() {
  if (Engine::Button* b = bLeft.Get()) b->onClick().AddListener([this] { LeftSwitch(); });
  if (Engine::Button* b = bRight.Get()) b->onClick().AddListener([this] { RightSwitch(); });
  if (Engine::Button* b = bMyMonster.Get())
    b->onClick().AddListener([this] { GoToLastMonsterPlayable(); });
  if (Engine::GameObject* o = evolveButton.Get())
    if (Engine::Button* b = o->GetComponent<Engine::Button>())
      b->onClick().AddListener([this] { CallEvolve(); });
  if (Engine::GameObject* o = boostXp.Get())
    if (Engine::Button* b = o->GetComponent<Engine::Button>())
      b->onClick().AddListener([this] { CallBoostXP(); });
}

void CharacterSelectionUI::OnEnable() {
  // Both buttons start hidden, and with no wanted button EvolveXP grows the right one in again
  // each time the screen opens.
  SetScale(boostXp.Get(), 0);
  SetScale(evolveButton.Get(), 0);
  wantedButton_ = nullptr;
  Game* game = GAME.Get();
  if (!game || game->state() == Game::States::None) return;
  ScanMonsters();
  // Nothing has been shown yet, so browsing starts from the saved monster; otherwise ScanMonsters
  // has already kept the position.
  if (shownIndex_ < 0 && SavedSelection() != -1) currentMonsterIndex = SelectedPosition();
  // The buttons come back through the monster's view.
  UpdateUIMonster();
}

void CharacterSelectionUI::OnDestroy() {
  // Released before the base class cleans up, so no event can reach a half-destroyed screen.
  evolveSubscription_.Reset();
  buyEggSubscription_.Reset();
  KPBehaviour::OnDestroy();
}

// --- The first-launch panel ----------------------------------------------------------------------

void SelectFirstMonster::ChoseMonster(int index) {
  DataManager* data = Require(DATAMANAGER, "DataManager", "the starter pick");
  if (!data) return;
  // The panel shrinks for a moment after a pick: a second tap picks nothing more.
  if (data->GetMonsterSelected() != -1) return;
  Game* game = GAME.Get();
  MonsterCollection* collection = game ? game->monsterCollection.Get() : nullptr;
  // Looked up before anything is saved, so a wrong index leaves the player without a selection and
  // free to pick again.
  Monster* tmpl = collection ? collection->GetMonsterByIndex(index) : nullptr;
  if (!tmpl) {
    Engine::Log::Error("[SelectFirstMonster] No monster at collection index " +
                       std::to_string(index));
    return;
  }
  data->SetMonsterSelected(index);
  // This copy only serves to write the starter's record; it is hidden afterwards, and Init puts a
  // separate copy on the stand.
  Engine::GameObject* copy = Engine::Instantiate(tmpl->gameObject(), transform().position(),
                                                 Engine::Quat::Identity(), &transform());
  if (Monster* starter = copy ? copy->GetComponent<Monster>() : nullptr) {
    // The order matters: the stored record is loaded first so that it cannot overwrite the
    // evolution and the unlock, and the save comes last to keep both.
    starter->LoadRecord();
    starter->EvolveStarter();
    starter->isUnlocked = true;
    starter->SaveMonster();
    copy->SetActive(false);
  }
  Game* g = GAME.Get();
  if (MenuHome* home = g ? g->menuHome.Get() : nullptr) {
    if (Engine::Button* play = home->bPlay.Get()) play->gameObject().SetActive(true);
    if (CharacterSelectionUI* selection = home->characterSelection.Get()) {
      selection->gameObject().SetActive(true);
      // Runs after the selection and the starter's record are saved, since it reads the first and
      // loads the second through SwitchMonster.
      selection->Init();
    }
  }
  HideSelectFirst(false);
}

void SelectFirstMonster::HideSelectFirst(bool instant) {
  if (instant) {
    gameObject().SetActive(false);
    return;
  }
  // The animated way only shrinks the panel to nothing; unlike the instant way, it leaves the
  // object active.
  Engine::Tweens::ScaleTo(transform(), {0, 0, 0}, 0.15f);
}

void SelectFirstMonster::OnStart() {
  for (StarterButton* starter : gameObject().GetComponentsInChildren<StarterButton>(true))
    if (Engine::Button* b = starter->gameObject().GetComponent<Engine::Button>()) {
      // The index is read through the Ref at the moment of the click, and a button that no longer
      // exists picks nothing.
      Engine::Ref<StarterButton> ref(starter);
      b->onClick().AddListener([this, ref] {
        if (ref) ChoseMonster(ref->index);
      });
    }
}

void StarterButton::VisitFields(Engine::FieldVisitor& v) {
  // The collection index handed to ChoseMonster, not the button's place on the panel.
  v("index", index);
}

}  // namespace Tarvio
