/*
 * Runs a boss fight from set-up to win. The switch to Playing resets the boss and sizes it to the
 * player's monster; ZoneBoss then sets bossActivated, which lets OnUpdate count towards the next
 * pattern. PlayRandomPatern picks an index and starts the animation, whose events come back
 * through MonsterBossAnimation: SpawnSpell casts the chosen spell, and EndPatern must follow,
 * since _inPatern holds the timer until then. Previews and spells hang under the _trash object, so
 * one destroy clears both. Damage leads to CheckDead, which leaves a ChestBoss, and opening that
 * chest ends in Game::Win.
 */
#include "game/combat/MonsterBoss.h"

#include <algorithm>

#include "game/combat/Cam.h"
#include "game/combat/Monster.h"
#include "game/combat/Pickups.h"
#include "game/combat/Player.h"
#include "game/combat/Spell.h"
#include "game/core/Map.h"
#include "game/core/MenuGame.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/tween/Tweens.h"

namespace Tarvio {

using Engine::GameObject;
using Engine::Quat;
using Engine::Vec3;

namespace {

constexpr float kTurnSeconds = 1.5f;
// Each pattern's wait is drawn between the current one and this much more.
constexpr float kPatternWaitGrowth = 3.0f;
constexpr float kChestRise = 1.0f;
constexpr float kChestPopSeconds = 1.0f;
constexpr float kWinDelaySeconds = 2.0f;

Map* CurrentMap() {
  Game* game = KPBehaviour::GAME.Get();
  return game ? game->map.Get() : nullptr;
}

// Null when either link is missing, so callers treat the menu as optional and the fight goes on
// without its bar.
MenuGame* InLevelMenu(std::string_view what) {
  Game* game = KPBehaviour::Require(KPBehaviour::GAME, "Game", what);
  if (!game) return nullptr;
  return KPBehaviour::Require(game->menuGame, "Game.menuGame", what);
}

// Turns `self` about the vertical only to face the player.
void TurnToPlayer(Engine::Transform& self) {
  Player* player = KPBehaviour::PLAYER.Get();
  if (!player) return;
  Vec3 target = player->transform().position();
  // Aiming at the boss's own height keeps the turn level; a player standing higher or lower would
  // otherwise tilt the whole model.
  target.y = self.position().y;
  Engine::Tweens::LookAt(self, target, kTurnSeconds);
}

}  // namespace

// ---- boss ------------------------------------------------------------------------------------

void MonsterBoss::VisitFields(Engine::FieldVisitor& v) {
  v("paternSpell", paternSpell);
  v("previewPatern", previewPatern);
  v("transformPatern", transformPatern);
  v("hpBase", hpBase);
  v("chest", chest);
  v("_timeBeforePatern", _timeBeforePatern);
  v("xpOnDie", xpOnDie);
}

void MonsterBoss::OnCreate() {
  KPBehaviour::OnCreate();
  ClearTrash();
  _animator = gameObject().GetComponentInChildren<Engine::Animator>(true);
  if (Game* game = Require(GAME, "Game", "the boss set-up"))
    stateSubscription_ =
        game->onStateChanged.Subscribe([this](Game::States s) { OnStateChanged(s); });
}

void MonsterBoss::OnDestroy() {
  // The subscribed callback holds a bare this, so a state change after destruction would call into
  // a dead object.
  stateSubscription_.Reset();
  KPBehaviour::OnDestroy();
}

// Each entry to Playing puts the boss back to inactive, alive and at full hit points. The level is
// that of the player's current monster: level 5 with hpBase 10 gives 50 hit points. Without a
// monster the level keeps its earlier value, 1 by default.
void MonsterBoss::OnStateChanged(Game::States state) {
  if (state != Game::States::Playing) return;
  if (Map* map = Require(GAME->map, "Game.map", "the boss registration")) map->monsterBoss = this;
  _inPatern = false;
  bossActivated = false;
  Player* player = Require(PLAYER, "Player", "the boss level");
  Monster* monster = player ? player->currentMonster.Get() : nullptr;
  if (monster)
    level = monster->level();
  else if (player)
    ReportMissing("Player.currentMonster", "the boss level");
  hpMax_ = static_cast<float>(level * hpBase);
  _hp = hpMax_;
  dead_ = false;
}

void MonsterBoss::OnUpdate() {
  if (!bossActivated || _inPatern) return;
  // Time counts only between patterns, as the check above returns while one runs. Later waits are
  // therefore measured from EndPatern, not from the start of a pattern.
  _timer += world().time().deltaTime;
  if (_timer < _timeBeforePatern) return;
  TurnToPlayer(transform());
  PlayRandomPatern();
  // The drawn value is also the lower bound of the next draw, so waits do not shrink: from 2 s the
  // next lies between 2 and 5, and if 4 comes out, the one after lies between 4 and 7.
  _timeBeforePatern =
      Engine::Random::Current().Range(_timeBeforePatern, _timeBeforePatern + kPatternWaitGrowth);
  _inPatern = true;
  _timer = 0;
}

// One index ties a pattern together: it picks the spell, the preview, the spawn point and the
// animator's PaternTree value, so the lists must keep the same order. The spell is only stored
// here; the cast waits for the animation's event.
void MonsterBoss::PlayRandomPatern() {
  if (paternSpell.empty()) {
    ReportMissing("MonsterBoss.paternSpell", "the boss pattern");
    return;
  }
  randomPatern = Engine::Random::Current().Range(0, static_cast<int>(paternSpell.size()));
  SpawnPreview();
  _currentSpell = paternSpell[static_cast<size_t>(randomPatern)];
  if (Engine::Animator* animator = _animator.Get()) {
    animator->SetTrigger("PlayPatern");
    animator->SetFloat("PaternTree", static_cast<float>(randomPatern));
  }
}

void MonsterBoss::SpawnPreview() {
  const auto i = static_cast<size_t>(randomPatern);
  if (i >= previewPatern.size()) return;
  GameObject* preview = previewPatern[i].Get();
  if (!preview) return;
  if (!_trash) ClearTrash();
  Engine::Instantiate(*preview, transform().position(), transform().rotation(),
                      &_trash->transform());
}

// Casts from the pattern's own point, or from the boss's position when there is none for this
// index. The owner is set on the copy, not on the prefab.
void MonsterBoss::SpawnSpell() {
  Spell* spell = _currentSpell.Get();
  if (!spell) return;
  const auto i = static_cast<size_t>(randomPatern);
  Engine::Transform* at = i < transformPatern.size() ? transformPatern[i].Get() : nullptr;
  if (!at) ReportMissing("MonsterBoss.transformPatern", "the pattern's spawn point");
  const Vec3 position = at ? at->position() : transform().position();
  if (!_trash) ClearTrash();
  GameObject* copy = Engine::Instantiate(spell->gameObject(), position, transform().rotation(),
                                         &_trash->transform());
  if (!copy) return;
  if (Spell* cast = copy->GetComponent<Spell>()) {
    cast->monsterBossOwner(this);
    cast->tagOwner("Boss");
  }
}

void MonsterBoss::EndPatern() {
  _inPatern = false;
  Engine::Log::Info("end pattern");
  ClearTrash();
  TurnToPlayer(transform());
}

void MonsterBoss::ClearTrash() {
  // The holder is replaced, not emptied: the old one goes with all its children and a new one is
  // made at once. Being a child of the boss, it also goes when the boss does.
  if (GameObject* old = _trash.Get()) Engine::Destroy(old);
  _trash = world().CreateObject("_trash", &transform());
}

void MonsterBoss::Damage(float damage) {
  if (dead_) return;
  // The clamp stops a negative hit from healing and limits one hit to a full bar: with hpMax_ 50,
  // a hit of 80 takes 50 and one of -5 takes 0. std::max is there because std::clamp needs an
  // upper bound no smaller than the lower.
  _hp -= std::clamp(damage, 0.0f, std::max(hpMax_, 0.0f));
  if (MenuGame* menu = InLevelMenu("the boss bar")) menu->UpdateSliderBoss(this, false);
  CheckDead();
}

bool MonsterBoss::CheckDead() {
  if (dead_) return true;
  if (_hp > 0) return false;
  dead_ = true;
  // The bar's holder: the next boss fight shows it again when its zone opens the boss UI.
  if (MenuGame* menu = InLevelMenu("hiding the boss bar"))
    if (GameObject* bar = menu->UIBoss.Get()) bar->SetActive(false);
  // The chest hangs under the live map and not under the boss, which is destroyed below. Its XP
  // grows with the level: level 5 and xpOnDie 100 give 500.
  if (ChestBoss* prefab = Require(chest, "MonsterBoss.chest", "the boss chest")) {
    GameObject* copy =
        Engine::Instantiate(prefab->gameObject(), transform().position() + Vec3{0, kChestRise, 0},
                            Quat::Identity(), KPBehaviour::LiveMapTransform());
    if (ChestBoss* dropped = copy ? copy->GetComponent<ChestBoss>() : nullptr)
      dropped->xpIfDie = level * xpOnDie;
  }
  Engine::Destroy(&gameObject());
  return true;
}

// ---- animation events ------------------------------------------------------------------------

void MonsterBossAnimation::OnCreate() {
  KPBehaviour::OnCreate();
  boss = gameObject().GetComponentInParent<MonsterBoss>(true);
}

bool MonsterBossAnimation::OnAnimationEvent(std::string_view name) {
  if (name == "SpawnSpell") {
    SpawnSpell();
    return true;
  }
  if (name == "EndPatern") {
    EndPatern();
    return true;
  }
  return false;
}

void MonsterBossAnimation::SpawnSpell() {
  if (MonsterBoss* b = boss.Get()) b->SpawnSpell();
}

void MonsterBossAnimation::EndPatern() {
  if (MonsterBoss* b = boss.Get()) b->EndPatern();
}

// ---- zone ------------------------------------------------------------------------------------

void ZoneBoss::VisitFields(Engine::FieldVisitor& v) {
  v("boss", boss);
}

void ZoneBoss::OnStart() {
  if (Map* map = CurrentMap())
    if (MonsterBoss* found = map->gameObject().GetComponentInChildren<MonsterBoss>()) boss = found;
}

void ZoneBoss::OnTriggerEnter(Engine::Collider& other) {
  if (entered_ || !other.gameObject().CompareTag("Player")) return;
  entered_ = true;
  if (Cam* rig = Require(CAM, "Cam", "the boss camera")) rig->SwitchCamBoss();
  MenuGame* menu = InLevelMenu("the boss bar");
  if (menu) menu->OpenBossUI();
  if (MonsterBoss* b = boss.Get()) {
    if (!b->bossActivated) PlayEffect("Encounter", 1.0f, 1.0f, 0.03f, "");
    b->bossActivated = true;
    if (menu) menu->UpdateSliderBoss(b, true);
  } else {
    ReportMissing("ZoneBoss.boss", "the boss fight");
  }
  Engine::Destroy(&gameObject());
}

// ---- chest -----------------------------------------------------------------------------------

void ChestBoss::VisitFields(Engine::FieldVisitor& v) {
  v("_prefabSpiritPex", _prefabSpiritPex);
  v("xpIfDie", xpIfDie);
  v("prefabPoof", prefabPoof);
  v("prefabCurrency", prefabCurrency);
  v("fxOpen", fxOpen);
}

void ChestBoss::OnCreate() {
  KPBehaviour::OnCreate();
  if (GameObject* fx = fxOpen.Get()) fx->SetActive(false);
  _selfAnimator = gameObject().GetComponentInChildren<Engine::Animator>(true);
  transform().localScale(Vec3{0, 0, 0});
}

void ChestBoss::OnStart() {
  Engine::Tweens::ScaleTo(transform(), Vec3{1, 1, 1}, kChestPopSeconds)
      .SetEase(Engine::Ease::OutBounce);
}

void ChestBoss::OnTriggerEnter(Engine::Collider& other) {
  if (other.gameObject().CompareTag("Player")) OpenChest();
}

void ChestBoss::OpenChest() {
  if (GameObject* fx = fxOpen.Get()) fx->SetActive(true);
  if (Engine::Animator* animator = _selfAnimator.Get()) animator->SetTrigger(OPEN);
  Engine::Transform* map = KPBehaviour::LiveMapTransform();
  const Vec3 at = transform().position();
  if (GameObject* poof = prefabPoof.Get())
    Engine::Instantiate(*poof, at, FlatOnGround(), map);
  // The coin keeps its prefab's amount; only the spirit below is given the chest's XP.
  if (Currency* coin = prefabCurrency.Get())
    Engine::Instantiate(coin->gameObject(), at, Quat::Identity(), map);
  if (SpiritPEX* spirit = _prefabSpiritPex.Get()) {
    GameObject* copy = Engine::Instantiate(spirit->gameObject(), at, Quat::Identity(), map);
    if (SpiritPEX* dropped = copy ? copy->GetComponent<SpiritPEX>() : nullptr)
      dropped->amount = xpIfDie;
  }
  StartRoutine(WinDelay());
}

Engine::Routine ChestBoss::WinDelay() {
  // Waits on real time, so a slowed or paused game clock does not delay the win.
  co_await Engine::WaitForRealSeconds{kWinDelaySeconds};
  if (Game* game = Require(GAME, "Game", "the boss level win")) game->Win();
}

}  // namespace Tarvio
