#pragma once
// Components of the animated models. MonsterAnimation sits on every stage's model of a player
// monster: it relays the attack animation's hit frame to the player's caster, plays the hit
// sound, and maps the Space key to a plain attack. SoundMonster plays footsteps from walk cycles.

#include <string_view>

#include "game/core/KPBehaviour.h"
#include "platform/anim/Animator.h"

namespace Tarvio {

class MonsterAnimation : public KPBehaviour, public Engine::AnimationEventReceiver {
  TARVIO_COMPONENT(MonsterAnimation)
 public:
  /// The animator of this object, kept for whoever drives the model.
  Engine::Ref<Engine::Animator> animator;

  /// Hit frame of the player monster's attack animations.
  void HitTarget();
  /// The hit sound: "Punch" + 1..3.
  void TriggerGetDamage();

  void OnCreate() override;
  void OnUpdate() override;
  bool OnAnimationEvent(std::string_view name) override;
};

class SoundMonster : public KPBehaviour, public Engine::AnimationEventReceiver {
  TARVIO_COMPONENT(SoundMonster)
 public:
  /// "Footstep_Grass" + 1..4 at volume 0.1.
  void SoundFootstep();
  bool OnAnimationEvent(std::string_view name) override;
};

}  // namespace Tarvio
