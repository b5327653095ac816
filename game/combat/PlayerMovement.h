#pragma once
// Joystick steering of the controlled monster on every physics step while Playing: it always runs
// forward at INITIAL_SPEED and the stick only picks the heading (relative to the game camera).

#include "game/combat/Player.h"
#include "game/core/Game.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Joystick.h"

namespace Tarvio {

class Spell;

class PlayerMovement : public KPBehaviour {
  TARVIO_COMPONENT(PlayerMovement)
 public:
  static constexpr float INITIAL_SPEED = 5.0f;
  static constexpr float SMOOTH_ROT = 1000.0f;
  static constexpr float kDeadZone = 0.15f;
  static constexpr float kWalkThreshold = 0.2f;

  /// Animator of the controlled monster's model; the HUD fires the attack triggers on it.
  Engine::Ref<Engine::Animator> _animator;
  Engine::Ref<Engine::Joystick> _joystick;
  Engine::Ref<Engine::Rigidbody> _rbCharacter;

  /// A continuous force of -60 × forward for one physics step.
  void PushPlayerBack();

  void OnCreate() override;
  void OnDestroy() override;
  void OnFixedUpdate() override;

 private:
  void OnStateChanged(Game::States state);
  Engine::Subscription stateSubscription_;
  bool noJoystick_ = false;
};

class PlayerAction : public KPBehaviour {
  TARVIO_COMPONENT(PlayerAction)
 public:
  /// Template of the spell created at the next hit frame; written by the HUD.
  Engine::Ref<Spell> currentSpell;
  /// Creates currentSpell at this object's pose, owned by the player's monster.
  void HitTheMonster();
};

}  // namespace Tarvio
