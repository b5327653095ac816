#pragma once
// The kinds of spell: how a spell moves, when its effect shows and how it hits.

#include "game/combat/Spell.h"
#include "platform/core/Coroutine.h"
#include "platform/math/Math.h"
#include "platform/physics/Collider.h"

namespace Tarvio {

/// Rises one unit, flies forward at `speed` and explodes over an area on the first enemy contact.
class BaseProjectileSpell : public Spell {
  TARVIO_COMPONENT(BaseProjectileSpell)
 public:
  Engine::Ref<Engine::SphereCollider> sphereCollider;
  float speed = 10;
  Engine::Ref<Engine::GameObject> prefabFXExplosion;

  void Explosion();
  void Die(bool instant) override;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  void OnTriggerEnter(Engine::Collider& other) override;

 private:
  bool exploded_ = false;
};

/// Shows its effect on every monster or boss it touches instead of at the cast point.
class BaseBlastSpell : public Spell {
  TARVIO_COMPONENT(BaseBlastSpell)
 public:
  void PlayFX(Engine::Vec3 position);
  void OnStart() override;
  void OnTriggerEnter(Engine::Collider& other) override;
};

/// Behaves as the blast.
class ChargeLighting : public Spell {
  TARVIO_COMPONENT(ChargeLighting)
 public:
  void PlayFX(Engine::Vec3 position);
  void OnStart() override;
  void OnTriggerEnter(Engine::Collider& other) override;
};

class BaseSpell : public Spell {
  TARVIO_COMPONENT(BaseSpell)
};

/// Flies `powerForward` out over `durationForward` seconds, then back to the player.
class SpellBoomerang : public BaseSpell {
  TARVIO_COMPONENT(SpellBoomerang)
 public:
  float powerForward = 2;
  float durationForward = 5;

  void CreateSpell() override;
  Engine::Routine BackToPlayer();
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnTriggerEnter(Engine::Collider& other) override;

 private:
  /// Starts BackToPlayer unless a return is already under way.
  void StartReturn();
  bool returning_ = false;
};

/// Hurts the player at most once: its collider goes off after the first player hit.
class ShockWave : public Spell {
  TARVIO_COMPONENT(ShockWave)
 public:
  void OnTriggerEnter(Engine::Collider& other) override;
};

// Plain kinds: everything that sets them apart is template data.
class FireBreath : public Spell {
  TARVIO_COMPONENT(FireBreath)
};
class HeadButt : public Spell {
  TARVIO_COMPONENT(HeadButt)
};
class KnifeLeaf : public Spell {
  TARVIO_COMPONENT(KnifeLeaf)
};
class LightingFlip : public Spell {
  TARVIO_COMPONENT(LightingFlip)
};
class Whirlwind : public Spell {
  TARVIO_COMPONENT(Whirlwind)
};
class SpikeStone : public Spell {
  TARVIO_COMPONENT(SpikeStone)
};
class StoneHit : public Spell {
  TARVIO_COMPONENT(StoneHit)
};

}  // namespace Tarvio
