/*
 * Splits map reactions into two interfaces, one for things that break and one for things that are
 * switched. A pressure plate reaches its target through IInteractible alone, so a new switchable
 * object needs no change to the plate.
 */
#pragma once
// Map objects: trees and grass that spells break, pressure plates that open bridges, and the
// dead-zone trigger volume.

#include "game/core/KPBehaviour.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"

namespace Tarvio {

class Currency;

class IDestructible {
 public:
  virtual ~IDestructible() = default;
  virtual void Destruct() = 0;
};

class IInteractible {
 public:
  virtual ~IInteractible() = default;
  virtual void Interact() = 0;
};

class Tree : public KPBehaviour, public IDestructible {
  TARVIO_COMPONENT(Tree)
 public:
  Engine::Ref<Engine::GameObject> VFX_DestroyTree;
  // The field shares its type's name, so the type is written with its namespace; inside Tree a
  // plain Currency means this field.
  Engine::Ref<Tarvio::Currency> Currency;
  void Destruct() override;
  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  bool broken_ = false;
};

class Grass : public KPBehaviour, public IDestructible {
  TARVIO_COMPONENT(Grass)
 public:
  Engine::Ref<Engine::GameObject> VFX_DestroyGrass;
  void Destruct() override;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnTriggerEnter(Engine::Collider& other) override;

 private:
  // Also silences the rustle once the grass is broken.
  bool broken_ = false;
};

class Bridge : public KPBehaviour, public IInteractible {
  TARVIO_COMPONENT(Bridge)
 public:
  Engine::Ref<Engine::Animator> _animator;
  void Interact() override;
  void OnCreate() override;

 private:
  // Covers repeat calls between the first Interact and the removal of the component.
  bool opened_ = false;
};

class PressurePlate : public KPBehaviour, public IInteractible {
  TARVIO_COMPONENT(PressurePlate)
 public:
  /// The object to switch; must carry an IInteractible component.
  Engine::Ref<Engine::GameObject> interactible;
  Engine::Ref<Engine::Animator> _animator;
  void Interact() override;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnTriggerEnter(Engine::Collider& other) override;

 private:
  // Set only once a target was there to switch, so a plate without one stays usable.
  bool used_ = false;
};

class DeadZone : public KPBehaviour {
  TARVIO_COMPONENT(DeadZone)
 public:
  void OnTriggerEnter(Engine::Collider& other) override;
};

/// The IDestructible component on `go`, or null.
IDestructible* FindDestructible(Engine::GameObject& go);

}  // namespace Tarvio
