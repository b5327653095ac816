#pragma once
// Drops and the pull that collects them: coins (Gold) and XP spirits hop to a random spot, land,
// and are pulled in by the player's attraction sphere; heal pickups refill the player's monster.

#include "game/core/Game.h"
#include "game/core/KPBehaviour.h"
#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"

namespace Tarvio {

class IPickUp {
 public:
  virtual ~IPickUp() = default;
  virtual void GetPickUp() = 0;
};

/// Shared hop, spin and landing of the two pickups.
class PickUpBase : public KPBehaviour, public IPickUp {
 public:
  int amount = 1;
  Engine::Ref<Engine::GameObject> visual;
  Engine::Ref<Engine::Collider> collider;
  bool JumpOnStart = true;
  bool OnGround = false;

  void IfOnGround();
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;

 protected:
  /// Height of the landing point: the player's for a coin, the pickup's own for a spirit.
  virtual float LandingHeight() const = 0;
  /// True the first time only: a pickup pulled in twice pays once.
  bool BeginCollect();
  /// Hides the collected pickup and destroys it 1.5 s later.
  void EndCollect();

 private:
  bool collected_ = false;
};

class Currency : public PickUpBase {
  TARVIO_COMPONENT(Currency)
 public:
  Engine::Ref<Engine::GameObject> prefabFXCoin;
  void GetPickUp() override;
  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  float LandingHeight() const override;
};

class SpiritPEX : public PickUpBase {
  TARVIO_COMPONENT(SpiritPEX)
 public:
  Engine::Ref<Engine::GameObject> prefabFXPEX;
  void GetPickUp() override;
  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  float LandingHeight() const override;
};

class PlayerAttraction : public KPBehaviour {
  TARVIO_COMPONENT(PlayerAttraction)
 public:
  float baseRadius = 4.5f;
  float winRadius = 45.0f;
  Engine::Ref<Engine::SphereCollider> _sphereCollider;

  Engine::Routine AttractionRoutine(Engine::Ref<Engine::Transform> target);

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;
  void OnTriggerEnter(Engine::Collider& other) override;

 private:
  void OnStateChanged(Game::States state);
  Engine::Subscription stateSubscription_;
};

class Heal : public KPBehaviour {
  TARVIO_COMPONENT(Heal)
 public:
  Engine::Ref<Engine::GameObject> prefabHeal;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnTriggerEnter(Engine::Collider& other) override;

 private:
  bool used_ = false;  // two contacts in one frame heal once
};

}  // namespace Tarvio
