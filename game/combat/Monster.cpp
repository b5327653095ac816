/*
 * Keeps a monster's stats, saved progress, evolution and death in step with the HUD and the home
 * screen. LoadMonster reads the record, derives the limits and, for the player's or home monster,
 * copies the current stage's values from its skin. XP gains go through GainXP; a level change
 * during play raises OnLevelUp, and for the player's monster onLevelUp refreshes the limits, heals
 * and redraws. Outside play the caller must refresh the limits itself. Damage ends in IsDead,
 * which loses the level for the player's monster and destroys other ones.
 */
#include "game/combat/Monster.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "game/collection/CharacterSelectionUI.h"
#include "game/combat/MonsterAnimation.h"
#include "game/combat/Pickups.h"
#include "game/combat/Player.h"
#include "game/combat/Spell.h"
#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/Healthbar.h"
#include "game/core/Map.h"
#include "game/core/MenuGame.h"
#include "game/core/MenuHome.h"
#include "game/core/PlayerUI.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/tween/Tweens.h"

namespace Tarvio {

namespace {

// Without a Game this is false for whichever state is asked, so callers take their not-playing
// path.
bool IsState(Game::States s) {
  Game* game = KPBehaviour::GAME.Get();
  return game && game->state() == s;
}

/// The in-level HUD, or null (reported once) when the scene has none.
PlayerUI* Hud(std::string_view effect) {
  Game* game = KPBehaviour::Require(KPBehaviour::GAME, "Game", effect);
  if (!game) return nullptr;
  MenuGame* menu = KPBehaviour::Require(game->menuGame, "Game.menuGame", effect);
  if (!menu) return nullptr;
  return KPBehaviour::Require(menu->playerUI, "MenuGame.playerUI", effect);
}

/// a × b, held at the ends of the int range instead of overflowing.
int SaturatedProduct(int64_t a, int64_t b) {
  int64_t p = a * b;  // both factors fit in 32 bits
  return static_cast<int>(std::clamp<int64_t>(p, INT32_MIN, INT32_MAX));
}

int SaturatedSum(int a, int b) {
  return static_cast<int>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}

/// Levels from 1 to `level`, each counted as `xpBase` XP: (L × L + L) / 2 × xpBase.
int TriangleXP(int level, int xpBase) {
  // Widened before squaring, since an int would overflow from level 46341 up. Level 4 with xpBase
  // 100 gives (16 + 4) / 2 = 10, times 100 = 1000.
  int64_t l = level;
  return SaturatedProduct(std::clamp<int64_t>((l * l + l) / 2, INT32_MIN, INT32_MAX), xpBase);
}

/// `value` brought into [low, high], with a warning naming what was read when it was outside.
int Sound(int value, int low, int high, std::string_view what) {
  int sound = std::clamp(value, low, high);
  if (sound != value)
    Engine::Log::Warning("[Monster] stored " + std::string(what) + " " + std::to_string(value) +
                         " read as " + std::to_string(sound));
  return sound;
}

}  // namespace

// --- Properties ----------------------------------------------------------------------------------

void Monster::hp(int value) {
  // Only the lower end is held here. Callers that add hit points, such as Heal, must cap the value
  // at hpMax_ themselves.
  hp_ = std::max(0, value);
  if (Healthbar* bar = healthbar.Get()) bar->UpdateSlider(hp_);
}

void Monster::level(int value) {
  int old = level_;
  // Stored before the event is raised, because onLevelUp computes the new limits from level_.
  level_ = value;
  if (value != old && IsState(Game::States::Playing)) OnLevelUp.Invoke();
}

bool Monster::IsPlayerMonster() const {
  Player* player = PLAYER.Get();
  return player && player->currentMonster.Get() == this;
}

// Compares instances and not uniqueId, so another copy of the same monster does not count as the
// home monster.
bool Monster::IsHomeMonster() const {
  CharacterSelectionUI* selection = CharacterSelectionUI::Current();
  return selection && selection->currentMonster.Get() == this;
}

bool Monster::HasNextStage() const {
  // The negative test must come first: -1 cast to size_t and increased by 1 wraps to 0 and would
  // pass both size checks. With three skins and three levels, stages 0 and 1 have a next stage and
  // stage 2 has none.
  return levelEvolution >= 0 && static_cast<size_t>(levelEvolution) + 1 < skinEvolution.size() &&
         static_cast<size_t>(levelEvolution) + 1 < levelToEvolve.size();
}

Engine::Transform* Monster::MapTransform(std::string_view effect) const {
  Game* game = Require(GAME, "Game", effect);
  if (!game) return nullptr;
  Map* map = Require(game->map, "Game.map", effect);
  return map ? &map->transform() : nullptr;
}

// --- Save data -----------------------------------------------------------------------------------

void Monster::LoadRecord() {
  DataManager* data = Require(DATAMANAGER, "DataManager", "loading a monster");
  if (!data) return;
  MonsterSave saved = data->LoadMonster(uniqueId, hpBase);
  // Level and hit points are written to the fields directly, so neither OnLevelUp nor a health bar
  // reacts. The limits hpMax_ and xpMax_ are not recomputed here.
  level_ = saved.level;
  levelEvolution = saved.levelEvolution;
  xp = saved.xp;
  hp_ = std::max(0, saved.hp);
  isUnlocked = saved.isUnlocked;
  recordLoaded_ = true;
}

void Monster::LoadMonster() {
  if (DataManager* data = Require(DATAMANAGER, "DataManager", "loading a monster")) {
    MonsterSave saved = data->LoadMonster(uniqueId, hpBase);
    // A damaged or edited store: every value is brought into its sound range.
    level(Sound(saved.level, 1, kMaxLevel, uniqueId + " level"));
    levelEvolution = saved.levelEvolution;
    xp = Sound(saved.xp, 0, INT32_MAX, uniqueId + " XP");
    // Set after the level, because a level change during play can run onLevelUp, whose heal would
    // otherwise alter the loaded hit points.
    hp(Sound(saved.hp, 0, INT32_MAX, uniqueId + " hit points"));
    isUnlocked = saved.isUnlocked;
    recordLoaded_ = true;
  }
  // Runs even when no DataManager was found, so the monster still gets limits from its template
  // values.
  SetXPMax();
  SetHPMax();
  // A monster stored with no hit points comes back with 1 instead of being dead on load.
  if (hp_ == 0) hp(1);

  if (IsPlayerMonster() || IsHomeMonster()) {
    // Passing false keeps the loaded hit points while the stage's base stats replace the root's
    // and the limits are derived again.
    SetStatsFromEvo(false);
    UpdateBar();
    CheckUnlockSpell();
    // Checked after the stage copy, which may have replaced the root's name.
    if (monsterName.empty()) {
      Engine::Log::Error("Name not setup " + gameObject().name());
      monsterName = "PlaceHolder";
    }
    if (skinEvolution.size() != levelToEvolve.size())
      Engine::Log::Error("Not same price for evolve " + gameObject().name());
    return;
  }
  if (gameObject().GetComponentInChildren<Healthbar>(false)) {
    healthbar = gameObject().GetComponentInChildren<Healthbar>(true);
    healthbar->Init(hpMax_);
  }
}

void Monster::SaveMonster() {
  DataManager* data = Require(DATAMANAGER, "DataManager", "saving a monster");
  if (!data) return;
  // The limits are not stored, since loading derives them again from the base stats and the level.
  MonsterSave s;
  s.level = level_;
  s.levelEvolution = levelEvolution;
  s.xp = xp;
  s.hp = hp_;
  s.isUnlocked = isUnlocked;
  data->SaveMonster(uniqueId, s);
  // Other live copies of this monster (the player's, a following egg) would write their older
  // record back on the next pause or level end: they take this one now.
  if (IsHomeMonster())
    if (CharacterSelectionUI* selection = CharacterSelectionUI::Current())
      selection->ReloadCopiesOf(*this);
}

// --- Stats ---------------------------------------------------------------------------------------

void Monster::SetHPMax() {
  // hpBase 10 at level 7 gives 70. Only the limit moves; hp_ keeps its value until a caller
  // changes it.
  hpMax_ = SaturatedProduct(hpBase, level_);
}

void Monster::SetXPMax() {
  xpMax_ = SaturatedProduct(xpBase, level_);
}

void Monster::SetStatsFromEvo(bool fromEvolve) {
  if (levelEvolution < 0 || static_cast<size_t>(levelEvolution) >= skinEvolution.size()) {
    // A stored stage this template does not have (an old save or changed content).
    if (!skinEvolution.empty())
      Engine::Log::Error("Monster " + gameObject().name() + " has no stage " +
                         std::to_string(levelEvolution));
    return;
  }
  Engine::GameObject* skin = skinEvolution[static_cast<size_t>(levelEvolution)].Get();
  Monster* stage = skin ? skin->GetComponentInChildren<Monster>(true) : nullptr;
  // Without a separate Monster on the skin there is nothing to copy, so the stats and the active
  // skin stay as they are.
  if (!stage || stage == this) return;

  monsterName = stage->monsterName;
  spellList = stage->spellList;
  hpBase = stage->hpBase;
  xpBase = stage->xpBase;
  currentMonsterAnimation = stage->gameObject().GetComponentInChildren<MonsterAnimation>(true);

  // The limits need the copied base stats, and the refill needs the new limit. In another order,
  // evolving would fill up only to the former stage's maximum.
  SetHPMax();
  SetXPMax();
  if (fromEvolve) hp(hpMax_);

  // The skins are switched off first, so the previous stage does not stay visible beside the new
  // one.
  for (const auto& s : skinEvolution)
    if (Engine::GameObject* go = s.Get()) go->SetActive(false);
  skin->SetActive(true);
  if (IsHomeMonster())
    if (CharacterSelectionUI* selection = CharacterSelectionUI::Current())
      selection->UpdateUIMonster();
}

void Monster::UpdateBar() {
  Game* game = GAME.Get();
  if (!game) return;
  switch (game->state()) {
    case Game::States::Home:
      if (IsHomeMonster())
        if (CharacterSelectionUI* selection = CharacterSelectionUI::Current())
          selection->UpdateSliderHP(hp_, false);
      break;
    case Game::States::Playing:
      // The level may have changed since the last refresh, so the spell locks are checked again
      // along with the bars.
      CheckUnlockSpell();
      SetupColorMonster();
      if (PlayerUI* hud = Hud("the HUD's monster display")) {
        hud->UpdateSliderHP(hp_, true);
        hud->UpdateSliderXP(xp);
        hud->UpdateLevel(level_);
      }
      break;
    default:
      break;
  }
}

void Monster::CheckUnlockSpell() {
  if (PlayerUI* hud = Hud("the spell level locks")) {
    hud->CheckSpellRestriction();
    hud->UpdateButtonSpell();
  }
}

// --- Damage and death ----------------------------------------------------------------------------

void Monster::Damage(int damageTaken) {
  if (Healthbar* bar = healthbar.Get())
    if (Engine::Slider* slider = bar->sliderHealth.Get()) slider->gameObject().SetActive(true);
  // Negative damage counts as 0 and cannot heal. With 5 hit points, 8 damage passes -3 to the
  // setter, which stores 0.
  hp(hp_ - std::max(0, damageTaken));
  Player* player = PLAYER.Get();
  // Shows the hit points of the player's monster and not of this one, so a hit on an enemy does
  // not put the enemy's value on the HUD.
  if (player && player->currentMonster)
    if (PlayerUI* hud = Hud("the HUD's health slider"))
      hud->UpdateSliderHP(player->currentMonster->hp(), false);
  // Comes last because it may request this object's destruction. The call is virtual, so an enemy
  // runs its own death.
  IsDead();
}

void Monster::DropOnDeath() {
  SoundMonster(false, IdNumber);
  Engine::Vec3 at = transform().position();
  Engine::Transform* map = MapTransform("a monster's drops");
  if (Engine::GameObject* poof = prefabPoof.Get())
    Engine::Instantiate(*poof, at, FlatOnGround(), map);
  if (Currency* coin = prefabCurrency.Get())
    Engine::Instantiate(coin->gameObject(), at, Engine::Quat::Identity(), map);
}

bool Monster::IsDead() {
  if (hp_ > 0) return false;
  if (IsPlayerMonster()) {
    // Dead already: the level is lost and further hits drop nothing more.
    if (!IsState(Game::States::Playing)) return true;
    // The player's monster is not destroyed here, so the guard against a repeated death is the
    // game state and not dying_.
    DropOnDeath();
    if (Game* game = Require(GAME, "Game", "losing the level")) game->Lose();
    return true;
  }
  // A second hit in the frame of the death finds it already on its way out: one set of drops.
  if (dying_) return true;
  dying_ = true;
  DropOnDeath();
  Engine::Destroy(&gameObject());
  return true;
}

// --- XP and levels -------------------------------------------------------------------------------

bool Monster::GainXP(int amount) {
  // With levelToEvolve[1] = 5, a stage 0 monster at level 5 is refused further XP until it evolves
  // to stage 1.
  if (HasNextStage() && level_ >= levelToEvolve[static_cast<size_t>(levelEvolution) + 1])
    return false;  // at the evolution level: nothing more until it evolves
  // Summed in 64 bits, so a huge gain cannot wrap before it is compared with the limit.
  int64_t total = static_cast<int64_t>(xp) + amount;
  // One call raises at most one level and the surplus is lost: 250 XP plus 100 against a limit of
  // 300 gives the next level with 0 XP, not 50.
  if (total >= xpMax_ && level_ < kMaxLevel) {
    // Reset before the level changes, because that can redraw the HUD at once and would show the
    // old XP.
    xp = 0;
    level(level_ + 1);
  } else if (total >= xpMax_) {
    xp = xpMax_;  // at the cap: the bar stays full
  } else {
    xp = static_cast<int>(total);
  }
  return true;
}

// Adds to the XP by the rule in GainXP, despite the name; the slider is redrawn even when the gain
// was refused.
void Monster::SetXP(int amount) {
  GainXP(amount);
  if (PlayerUI* hud = Hud("the HUD's XP slider")) hud->UpdateSliderXP(xp);
}

// The same gain without the HUD, so an egg's XP does not replace the value on the slider.
void Monster::SetXPEgg(int amount) {
  GainXP(amount);
}

void Monster::onLevelUp() {
  if (!IsPlayerMonster()) return;
  SetXPMax();
  SetHPMax();
  // Heals a third of the new maximum, so the limits must be refreshed first. With hpBase 10,
  // reaching level 4 gives a maximum of 40 and a heal of 13: 20 becomes 33, and 30 stops at 40.
  hp(std::min(SaturatedSum(hp_, hpMax_ / 3), hpMax_));
  UpdateBar();
  UpdateBar();
  Game* game = GAME.Get();
  if (MenuGame* menu = game ? game->menuGame.Get() : nullptr)
    menu->LevelUp();
  else
    ReportMissing("Game.menuGame", "the level-up feedback");
}

void Monster::Heal(int healPoint) {
  // The sum is held at the end of the int range before the cap, so a huge heal ends at hpMax_
  // instead of wrapping to a negative value.
  hp(std::min(SaturatedSum(hp_, healPoint), hpMax_));
  UpdateBar();
}

void Monster::HealMax() {
  hp(hpMax_);
  UpdateBar();
}

// --- Evolution -----------------------------------------------------------------------------------

bool Monster::CanEvolve() const {
  // Asks only whether another skin exists. Whether the required level has been reached is for the
  // caller to check.
  return levelEvolution + 1 < static_cast<int>(skinEvolution.size());
}

int Monster::GetXPToEvolveMAX() const {
  if (!HasNextStage()) {
    Engine::Log::Error("no more evolve");
    return -1;
  }
  int target = levelToEvolve[static_cast<size_t>(levelEvolution) + 1];
  return TriangleXP(target, xpBase);
}

int Monster::GetXPToEvolveCurrent() const {
  if (!HasNextStage()) {
    Engine::Log::Error("no more evolve");
    return -1;
  }
  int target = levelToEvolve[static_cast<size_t>(levelEvolution) + 1];
  int current = SaturatedSum(xp, TriangleXP(level_, xpBase));
  // With target level 5 and xpBase 100 the maximum is 1500. Level 3 with 50 XP gives 600 + 50 -
  // 100 = 550, while level 5 with 0 XP gives the full 1500 because nothing is subtracted at the
  // target.
  return level_ == target ? current : SaturatedSum(current, -xpBase);
}

void Monster::Evolve() {
  if (!CanEvolve()) {
    // Past the last stage the stored stage would name a skin that does not exist.
    Engine::Log::Error("no more evolve");
    return;
  }
  xp = 0;
  ++levelEvolution;
  // During play this can run onLevelUp with the old stage's base stats. SetStatsFromEvo must
  // follow to replace them and refill the hit points, and the save comes last to store the result.
  level(std::min(level_ + 1, kMaxLevel));
  SetStatsFromEvo(true);
  SaveMonster();
}

void Monster::EvolveStarter() {
  // A starter without an egg skin starts on its only skin.
  levelEvolution = skinEvolution.size() >= 2 ? 1 : 0;
  xp = 0;
  // SetStatsFromEvo may return early, for example when the skin has no Monster of its own. The
  // limit is then already in place for the refill below.
  SetHPMax();
  SetStatsFromEvo(false);
  hp(hpMax_);
  SaveMonster();
}

void Monster::BoostXP() {
  StartRoutine(AnimBoostXP());
}

Engine::Routine Monster::AnimBoostXP() {
  // The instance can be destroyed while the routine waits, so this reference is tested before
  // members are used again.
  Engine::Ref<Monster> self(this);
  if (!HasNextStage()) co_return;
  // Asks for all the XP still missing, but GainXP grants one level per call. From level 3 with 50
  // XP, target 5 and xpBase 100, this adds 1500 - 550 = 950 and reaches level 4; the next pass
  // adds 1500 - 900 = 600 and reaches level 5.
  SetXP(GetXPToEvolveMAX() - GetXPToEvolveCurrent());
  // Outside play the level property does not refresh the level's stats.
  SetXPMax();
  SetHPMax();
  // Each step is kept at once: a switch away mid-boost destroys this instance.
  SaveMonster();
  if (IsHomeMonster())
    if (CharacterSelectionUI* selection = CharacterSelectionUI::Current())
      selection->UpdateUIMonster();
  co_await Engine::WaitForRealSeconds{0.75f};
  if (!self) co_return;
  if (HasNextStage()) {
    int target = levelToEvolve[static_cast<size_t>(levelEvolution) + 1];
    // Each pass awaits the next, so only the innermost one finds the level equal to the target and
    // raises the event.
    if (level_ < target)
      co_await AnimBoostXP();
    else if (level_ == target)
      onEnoughtXPToEvolve.Invoke();
  }
  // The nested pass or a listener of the event may have led to the destruction of this instance.
  if (!self) co_return;
  SaveMonster();
  co_await Engine::NextFrame{};
}

// --- Feedback ------------------------------------------------------------------------------------

void Monster::SetupColorMonster() {
  // Colours are stored flat, renderer by renderer and material by material. Renderers with 2 and 1
  // materials fill indices 0, 1 and 2, and BlinkHit relies on that order to restore them.
  originalColors.clear();
  meshRenderers.clear();
  for (Engine::MeshRenderer* r : gameObject().GetComponentsInChildren<Engine::MeshRenderer>(true)) {
    meshRenderers.emplace_back(r);
    for (const Engine::Material& m : r->materials) {
      Engine::Color c = m.color;
      m.GetColor("_Color", c);
      originalColors.push_back(c);
    }
  }
}

Engine::Routine Monster::BlinkHit() {
  // The routine may belong to another object (the player): the monster can go mid-flash.
  Engine::Ref<Monster> self(this);
  if (meshRenderers.empty()) SetupColorMonster();
  for (const auto& ref : meshRenderers)
    if (Engine::MeshRenderer* r = ref.Get())
      for (Engine::Material& m : r->materials) m.SetColor("_Color", Engine::Color::White());
  co_await Engine::WaitForSeconds{0.15f};
  if (!self) co_return;
  for (const auto& ref : meshRenderers) {
    Engine::MeshRenderer* r = ref.Get();
    if (!r) continue;
    for (Engine::Material& m : r->materials) {
      if (originalColorIndex >= static_cast<int>(originalColors.size())) break;
      m.SetColor("_Color", originalColors[static_cast<size_t>(originalColorIndex)]);
      ++originalColorIndex;
    }
  }
  // The index is a member and outlives the routine; without this reset the next flash would start
  // past the stored colours and restore none.
  originalColorIndex = 0;
}

void Monster::HitRotateScale() {
  Engine::Ref<Engine::Transform> t(&transform());
  // Uses the scale stored at creation and not the current one, so hits during a running tween do
  // not enlarge the monster step by step.
  Engine::Vec3 scale = originalScale;
  Engine::Tweens::LocalRotateTo(transform(), Engine::Quat::Euler(-25, 0, 0), 0.15f)
      .OnComplete([t] {
        if (t) Engine::Tweens::LocalRotateTo(*t, Engine::Quat::Identity(), 0.25f);
      });
  Engine::Tweens::ScaleTo(transform(), scale * 1.35f, 0.1f).OnComplete([t, scale] {
    if (t) Engine::Tweens::ScaleTo(*t, scale, 0.25f);
  });
}

void Monster::SoundMonster(bool isAlive, int ID) {
  // One effect per monster serves both cases: raised in pitch for the living voice, lowered for
  // the death.
  float pitch = isAlive ? RandomPitch(1.0f, 1.2f) : RandomPitch(0.6f, 0.8f);
  PlayEffect("Monster" + std::to_string(ID), 1.0f, pitch, 2.5f, "");
}

// --- Lifecycle -----------------------------------------------------------------------------------

void Monster::VisitFields(Engine::FieldVisitor& v) {
  v("uniqueId", uniqueId);
  v("monsterName", monsterName);
  v("IdNumber", IdNumber);
  v("hpBase", hpBase);
  v("xpBase", xpBase);
  v("isLegendary", isLegendary);
  v("hpMax", hpMax_);
  v("spellList", spellList);
  v("prefabPoof", prefabPoof);
  v("prefabCurrency", prefabCurrency);
  v("healthbar", healthbar);
  v("levelEvolution", levelEvolution);
  v("skinEvolution", skinEvolution);
  v("levelToEvolve", levelToEvolve);
  v("currentMonsterAnimation", currentMonsterAnimation);
  v("iconEgg", iconEgg);
  v("iconMonster", iconMonster);
  v("isUnlocked", isUnlocked);
  v("xp", xp);
  v("xpMax", xpMax_);
  v("hp", hp_);
  v("level", level_);
}

void Monster::OnCreate() {
  KPBehaviour::OnCreate();
  levelUpSubscription_ = OnLevelUp.Subscribe([this] { onLevelUp(); });
  // Taken at creation, before a hit tween can change the scale, as the size to return to.
  originalScale = transform().localScale();
}

void Monster::OnStart() {
  // Enemies and other copies leave here without reading a save; MonsterAI::OnStart sets up its own
  // hit points afterwards.
  if (!IsPlayerMonster() && !IsHomeMonster()) return;
  if (IsPlayerMonster() && IsState(Game::States::Playing)) SetupColorMonster();
  LoadMonster();
}

void Monster::OnDestroy() {
  // The handler captures this, so it must not stay subscribed once the object is torn down.
  levelUpSubscription_.Reset();
  KPBehaviour::OnDestroy();
}

}  // namespace Tarvio
