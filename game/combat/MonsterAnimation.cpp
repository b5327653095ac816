/*
 * Links the animated models to the rest of the fight. Clips call in by event name through
 * OnAnimationEvent, which handles the one name its component knows and returns false for others.
 * The player is looked up at the moment of use, not stored, so a replaced player is picked up
 * without any set-up.
 */
#include "game/combat/MonsterAnimation.h"

#include <string>

#include "game/combat/Player.h"
#include "game/combat/PlayerMovement.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace Tarvio {

// --- MonsterAnimation ----------------------------------------------------------------------------

void MonsterAnimation::OnCreate() {
  KPBehaviour::OnCreate();
  animator = gameObject().GetComponent<Engine::Animator>();
}

void MonsterAnimation::HitTarget() {
  Player* player = Require(PLAYER, "Player", "the player's hit frame");
  if (!player) return;
  if (PlayerAction* action = player->playerAction())
    action->HitTheMonster();
  else
    ReportMissing("Player.playerAction", "the player's hit frame");
}

void MonsterAnimation::TriggerGetDamage() {
  PlayEffectVariant("Punch", 3, 1.0f);
}

void MonsterAnimation::OnUpdate() {
  if (!Engine::Input::Of(world()).GetKeyDown(Engine::Key::Space)) return;
  // Straight to the animator: no attack flag, spell choice or cooldown.
  Player* player = PLAYER.Get();
  // Player, movement and animator are checked in turn, because each may be empty when the key goes
  // down; the press is then dropped and not kept for later.
  PlayerMovement* movement = player ? player->playerMovement() : nullptr;
  if (movement && movement->_animator) movement->_animator->SetTrigger("attack");
}

bool MonsterAnimation::OnAnimationEvent(std::string_view name) {
  if (name != "HitTarget") return false;
  HitTarget();
  return true;
}

// --- SoundMonster --------------------------------------------------------------------------------

void SoundMonster::SoundFootstep() {
  PlayEffectVariant("Footstep_Grass", 4, 0.1f);
}

bool SoundMonster::OnAnimationEvent(std::string_view name) {
  if (name != "SoundFootstep") return false;
  SoundFootstep();
  return true;
}

}  // namespace Tarvio
