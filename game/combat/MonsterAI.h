#pragma once
// An enemy: a monster with a target, a chase and an attack. It stands idle until the player's
// monster enters its trigger (the aggro zone) or the map hands every enemy the player, then turns
// to the target, walks toward it and attacks within 3 units; its attack animation's hit frame
// (HitTarget) casts its first spell.

#include "game/combat/Monster.h"
#include "platform/anim/Animator.h"
#include "platform/core/Transform.h"

namespace Tarvio {

class SpiritPEX;

class MonsterAI : public Monster, public Engine::AnimationEventReceiver {
  TARVIO_COMPONENT(MonsterAI)
 public:
  static constexpr float kAttackRange = 3.0f;

  Engine::Ref<Engine::Transform> target;
  Engine::Ref<SpiritPEX> _prefabSpiritPex;
  int xpIfDie = 0;
  Engine::Ref<Engine::Animator> _animator;
  bool IsAttacking = false;
  bool _soundAlive = false;

  void SetHPMax() override;
  /// Full hit points and an initialised health bar; run once when the enemy enters play.
  void LoadMonsterAI();
  bool IsDead() override;
  /// Hit-frame event of the enemy's attack animation.
  void HitTarget();

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;
  void OnTriggerEnter(Engine::Collider& other) override;
  /// "HitTarget" from the attack clip.
  bool OnAnimationEvent(std::string_view name) override;
};

}  // namespace Tarvio
