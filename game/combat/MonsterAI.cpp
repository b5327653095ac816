/*
 * Runs an enemy from joining the map to its death. OnTriggerEnter picks the target, and OnUpdate
 * turns and walks toward it until it is in range, then starts the attack animation and latches
 * IsAttacking, which halts movement. The animation's event leads to HitTarget, which casts the
 * first spell and releases the latch.
 */
#include "game/combat/MonsterAI.h"

#include "game/combat/Pickups.h"
#include "game/combat/Player.h"
#include "game/combat/Spell.h"
#include "game/core/Game.h"
#include "game/core/Healthbar.h"
#include "game/core/Map.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"

namespace Tarvio {

void MonsterAI::SetHPMax() {
  int a = hpBase * level_;
  // Enemies get about three quarters of the normal maximum. The truncated quarter rounds the
  // result up: hpBase 10 at level 3 gives 30 - 7 = 23.
  hpMax_ = a - a / 4;
}

void MonsterAI::LoadMonsterAI() {
  SetHPMax();
  hp(hpMax_);
  if (gameObject().GetComponentInChildren<Healthbar>(false)) {
    healthbar = gameObject().GetComponentInChildren<Healthbar>(true);
    healthbar->Init(hpMax_);
  }
}

bool MonsterAI::IsDead() {
  if (hp() > 0) return false;
  if (dying_) return true;  // a second hit in the frame of the death
  dying_ = true;
  DropOnDeath();
  if (SpiritPEX* spirit = _prefabSpiritPex.Get()) {
    Engine::GameObject* drop =
        Engine::Instantiate(spirit->gameObject(), transform().position(),
                            Engine::Quat::Identity(), MapTransform("an enemy's XP spirit"));
    // The amount is written to the spawned copy, so the prefab shared with later drops keeps its
    // own value.
    if (SpiritPEX* copy = drop ? drop->GetComponent<SpiritPEX>() : nullptr)
      copy->amount = xpIfDie;
  }
  Game* game = GAME.Get();
  if (Map* map = game ? game->map.Get() : nullptr) map->RemoveMonster(this);
  Engine::Destroy(&gameObject());
  return true;
}

void MonsterAI::HitTarget() {
  Engine::Transform* t = target.Get();
  // The target is the transform of the collider that entered, which may sit below the Player, so
  // the search goes up the hierarchy.
  Player* player = t ? t->gameObject().GetComponentInParent<Player>(true) : nullptr;
  if (!player || !player->currentMonster) return;

  Spell* spell = spellList.empty() ? nullptr : spellList[0].Get();
  if (!spell) {
    ReportMissing("an enemy's spellList[0]", "the enemy's attack");
    // Releases the latch although nothing was cast; otherwise the enemy would stand still from
    // here on.
    IsAttacking = false;
    return;
  }
  Engine::Transform* parent = nullptr;
  // A spell that is not a world spell becomes a child of the player and moves with it; a world
  // spell gets no parent.
  if (!spell->WorldSpell) {
    Player* shared = Require(PLAYER, "Player", "an enemy's attack");
    parent = shared ? &shared->transform() : nullptr;
  }
  Engine::GameObject* copy = Engine::Instantiate(spell->gameObject(), transform().position(),
                                                 transform().rotation(), parent);
  IsAttacking = false;
  if (Spell* cast = copy ? copy->GetComponent<Spell>() : nullptr) {
    cast->tagOwner("Monster");
    cast->monsterOwner(this);
  }
}

void MonsterAI::VisitFields(Engine::FieldVisitor& v) {
  Monster::VisitFields(v);
  v("target", target);
  v("_prefabSpiritPex", _prefabSpiritPex);
  v("xpIfDie", xpIfDie);
}

void MonsterAI::OnCreate() {
  Monster::OnCreate();
  _animator = gameObject().GetComponent<Engine::Animator>();
  IsAttacking = false;
}

void MonsterAI::OnStart() {
  Monster::OnStart();
  Game* game = Require(GAME, "Game", "joining the map's enemies");
  if (Map* map = game ? Require(game->map, "Game.map", "joining the map's enemies") : nullptr) {
    map->listActualMonsterAI.emplace_back(this);
    int count = static_cast<int>(map->listActualMonsterAI.size());
    // Keeps the largest count seen. If five have joined, two die and one joins, the list holds 4
    // and this stays 5.
    if (count > map->countListAtStart) map->countListAtStart = count;
  }
  // Into play with full hit points and a ready health bar.
  LoadMonsterAI();
}

void MonsterAI::OnUpdate() {
  Game* game = GAME.Get();
  Engine::Animator* animator = _animator.Get();
  if (!game || game->state() != Game::States::Playing || game->inBonusSelection) {
    // Stops the walk animation while the enemy is held in place, including during a bonus
    // selection.
    if (animator) animator->SetBool("walk", false);
    return;
  }
  Engine::Transform* t = target.Get();
  if (!t || IsAttacking) return;

  Engine::Vec3 goal = t->position();
  Engine::Vec3 from = transform().position();
  // LookAt(goal) without reading the world position a second time.
  if (Engine::Vec3 d = goal - from; d.Magnitude() > Engine::kEpsilon)
    transform().rotation(Engine::Quat::LookRotation(d, Engine::Vec3::Up()));
  if (Engine::Vec3::Distance(from, goal) <= kAttackRange) {
    if (animator) {
      animator->SetTrigger("attack");
      animator->SetBool("walk", false);
    }
    // Keeps the trigger from being set again each frame while the attack plays.
    IsAttacking = true;
    return;
  }
  // Voiced once, on the first step toward a target; an enemy already in range attacks without it.
  if (!_soundAlive) {
    SoundMonster(true, IdNumber);
    _soundAlive = true;
  }
  if (animator) {
    // Drops an attack trigger not yet consumed, so it cannot fire while the enemy walks.
    animator->ResetTrigger("attack");
    animator->SetBool("walk", true);
  }
  // A fixed share of the remaining gap per second: the enemy slows as it closes in.
  transform().position(from + (goal - from) * (0.4f * world().time().deltaTime));
  IsAttacking = false;
}

void MonsterAI::OnDestroy() {
  Monster::OnDestroy();
}

void MonsterAI::OnTriggerEnter(Engine::Collider& other) {
  // Nothing here clears the target when the player leaves the trigger, so the pursuit goes on at a
  // distance.
  if (other.gameObject().CompareTag("Player")) target = &other.transform();
}

bool MonsterAI::OnAnimationEvent(std::string_view name) {
  // The attack animation must send this name, because OnUpdate does not release IsAttacking by
  // itself.
  if (name != "HitTarget") return false;
  HitTarget();
  return true;
}

}  // namespace Tarvio
