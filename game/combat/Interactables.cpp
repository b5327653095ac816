/*
 * Gives map objects their one-time reactions to hits and to the player's touch. Trees and grass
 * latch a flag in Destruct, spawn their effects under the live map's transform and then destroy
 * themselves. A pressure plate plays its own feedback first and then calls Interact on its target,
 * which for a bridge triggers the opening animation.
 */
#include "game/combat/Interactables.h"

#include <string>

#include "game/combat/Pickups.h"
#include "game/core/Game.h"
#include "game/core/Map.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"

namespace Tarvio {

using Engine::Quat;

namespace {

/// "Harvest1" ... "Harvest5".
void PlayHarvest(float volume) {
  KPBehaviour::PlayEffectVariant("Harvest", 5, volume);
}

}  // namespace

// Searches by interface, so a caller can break a tree or grass without knowing which one it hit.
IDestructible* FindDestructible(Engine::GameObject& go) {
  return go.GetComponent<IDestructible>();
}

// ---- tree ----

void Tree::VisitFields(Engine::FieldVisitor& v) {
  v("VFX_DestroyTree", VFX_DestroyTree);
  v("Currency", Currency);
}

void Tree::Destruct() {
  // Two hits in the frame of the break still break it once.
  if (broken_) return;
  broken_ = true;
  PlayHarvest(1.0f);
  Engine::Transform* parent = KPBehaviour::LiveMapTransform();
  Engine::Vec3 at = transform().position();
  if (Engine::GameObject* fx = VFX_DestroyTree.Get()) Engine::Instantiate(*fx, at, Quat(), parent);
  // Drawn before the coin prefab is looked up, so a tree without one still uses up a random
  // number.
  int coins = Engine::Random::Current().Range(1, 6);
  if (Tarvio::Currency* coin = Currency.Get()) {
    for (int i = 0; i < coins; ++i) Engine::Instantiate(coin->gameObject(), at, Quat(), parent);
  } else {
    ReportMissing("Tree.Currency", "the coins of a broken tree");
  }
  Engine::Destroy(&gameObject());
}

// ---- grass ----

void Grass::VisitFields(Engine::FieldVisitor& v) {
  v("VFX_DestroyGrass", VFX_DestroyGrass);
}

void Grass::OnTriggerEnter(Engine::Collider& other) {
  // Contact only rustles; breaking takes a call to Destruct, and broken grass stays silent.
  if (broken_ || !other.gameObject().CompareTag("Player")) return;
  PlayHarvest(0.25f);  // a rustle
}

void Grass::Destruct() {
  if (broken_) return;
  broken_ = true;
  if (Engine::GameObject* fx = VFX_DestroyGrass.Get())
    Engine::Instantiate(*fx, transform().position(), Quat(), KPBehaviour::LiveMapTransform());
  PlayHarvest(1.0f);
  Engine::Destroy(&gameObject());
}

// ---- bridge ----

void Bridge::OnCreate() {
  KPBehaviour::OnCreate();
  _animator = gameObject().GetComponentInChildren<Engine::Animator>(true);
}

void Bridge::Interact() {
  // Opens once: the component goes with its first use.
  if (opened_) return;
  opened_ = true;
  if (Engine::Animator* a = _animator.Get())
    a->SetTrigger("Actived");
  else
    ReportMissing("Bridge's Animator", "the bridge opening");
  // Removes this component only; the bridge object and its animator stay in the map.
  Engine::Destroy(this);
}

// ---- pressure plate ----

void PressurePlate::VisitFields(Engine::FieldVisitor& v) {
  v("interactible", interactible);
}

void PressurePlate::OnCreate() {
  KPBehaviour::OnCreate();
  _animator = gameObject().GetComponentInChildren<Engine::Animator>(true);
  if (Engine::GameObject* target = interactible.Get()) {
    // A target that cannot be switched is dropped once, at creation. The plate then counts as
    // having none: it gives feedback on each step and is never used up.
    if (!target->GetComponent<IInteractible>()) {
      Engine::Log::Error("Set an InteractibleObject");
      interactible = nullptr;
    }
  }
}

// Feedback only. The target is switched in OnTriggerEnter, so calling this from elsewhere opens
// nothing.
void PressurePlate::Interact() {
  PlayEffect("ButtonPush", 1.0f, RandomPitch(0.8f, 1.2f));
  if (Engine::Animator* a = _animator.Get()) a->SetTrigger("Pressure");
}

void PressurePlate::OnTriggerEnter(Engine::Collider& other) {
  if (used_ || !other.gameObject().CompareTag("Player")) return;
  Interact();
  Engine::GameObject* target = interactible.Get();
  if (!target) return;  // a plate without a target keeps giving its feedback
  if (IInteractible* switched = target->GetComponent<IInteractible>()) switched->Interact();
  used_ = true;
  Engine::Destroy(this);
}

// ---- dead zone ----

void DeadZone::OnTriggerEnter(Engine::Collider& other) {
  // The maps carry these volumes off their edges; the player falling in has no effect here.
  if (other.gameObject().CompareTag("Player")) return;
}

}  // namespace Tarvio
