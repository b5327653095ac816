#pragma once
// The boss of every fifth level: float hit points, no movement, patterns (preview, animation,
// spell at the animation's spawn event, clean-up at its end event). Its zone starts the fight and
// its chest, left where it dies, wins the level two seconds after it is opened.

#include <vector>

#include "game/core/Game.h"
#include "game/core/KPBehaviour.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace Tarvio {

class Spell;
class SpiritPEX;
class Currency;
class ChestBoss;

class MonsterBoss : public KPBehaviour {
  TARVIO_COMPONENT(MonsterBoss)
 public:
  std::vector<Engine::Ref<Spell>> paternSpell;
  std::vector<Engine::Ref<Engine::GameObject>> previewPatern;
  std::vector<Engine::Ref<Engine::Transform>> transformPatern;
  int level = 1;
  int hpBase = 10;
  bool bossActivated = false;
  Engine::Ref<ChestBoss> chest;
  float _timeBeforePatern = 2;
  int xpOnDie = 100;
  Engine::Ref<Engine::Animator> _animator;
  Engine::Ref<Spell> _currentSpell;
  bool _inPatern = false;
  float _timer = 0;
  Engine::Ref<Engine::GameObject> _trash;
  int randomPatern = 0;

  /// level × hpBase, set when the boss is activated.
  float hpMax() const { return hpMax_; }
  float hp() const { return _hp; }
  void Damage(float damage);
  virtual bool CheckDead();
  void PlayRandomPatern();
  void SpawnPreview();
  void SpawnSpell();
  void EndPatern();
  void ClearTrash();

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;
  void OnUpdate() override;

 private:
  void OnStateChanged(Game::States state);
  float hpMax_ = 0;
  float _hp = 0;
  /// Set once the chest was dropped: later hits of the same frame must not drop another.
  bool dead_ = false;
  Engine::Subscription stateSubscription_;
};

/// On the boss's animated model: turns the pattern animations' events into boss calls.
class MonsterBossAnimation : public KPBehaviour, public Engine::AnimationEventReceiver {
  TARVIO_COMPONENT(MonsterBossAnimation)
 public:
  Engine::Ref<MonsterBoss> boss;
  void SpawnSpell();
  void EndPatern();
  void OnCreate() override;
  bool OnAnimationEvent(std::string_view name) override;
};

/// The trigger where the fight starts; gone once entered.
class ZoneBoss : public KPBehaviour {
  TARVIO_COMPONENT(ZoneBoss)
 public:
  Engine::Ref<MonsterBoss> boss;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnTriggerEnter(Engine::Collider& other) override;

 private:
  /// The zone is destroyed at the end of the frame; a second collider of the player entering in
  /// the same step must not start the fight again.
  bool entered_ = false;
};

class ChestBoss : public KPBehaviour {
  TARVIO_COMPONENT(ChestBoss)
 public:
  Engine::Ref<SpiritPEX> _prefabSpiritPex;
  int xpIfDie = 0;
  Engine::Ref<Engine::GameObject> prefabPoof;
  Engine::Ref<Currency> prefabCurrency;
  Engine::Ref<Engine::Animator> _selfAnimator;
  Engine::Ref<Engine::GameObject> fxOpen;
  /// The animator trigger "Open".
  static constexpr std::string_view OPEN = "Open";

  void OpenChest();
  /// Two real seconds, then the win.
  Engine::Routine WinDelay();

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnStart() override;
  void OnTriggerEnter(Engine::Collider& other) override;
};

}  // namespace Tarvio
