/*
 * Varies the base spell in how it travels, where its effect appears and when its hit lands.
 * Projectiles fly forward and deal their damage at once in a single blast, without the
 * end-of-frame contact rule. Blast and lightning keep that rule but show their effect on the
 * monsters and bosses they touch, not on themselves. The boomerang flies out on a tween and
 * returns on a routine, and the shock wave stops colliding once it has touched the player. A kind
 * whose OnStart skips CreateSpell must set _isActive itself, or its lifetime never counts down.
 */
#include "game/combat/SpellKinds.h"

#include <vector>

#include "game/combat/Interactables.h"
#include "game/combat/Monster.h"
#include "game/combat/MonsterBoss.h"
#include "game/combat/Player.h"
#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/core/PhysicsLayers.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tweens.h"

namespace Tarvio {

using Engine::Collider;
using Engine::GameObject;
using Engine::Ref;
using Engine::Vec3;

namespace {

constexpr float kLingerSeconds = 2.0f;
// How far beyond the projectile's own sphere the explosion reaches.
constexpr float kExplosionMargin = 2.0f;

// Whether `go` is on a side the caster `owner` may hurt ("Destructible" is on nobody's side).
bool IsOpponent(const GameObject& go, const std::string& owner) {
  return (go.CompareTag("Player") && owner != "Player") ||
         (go.CompareTag("Monster") && owner != "Monster") ||
         (go.CompareTag("Boss") && owner != "Boss");
}

// The effect of a blast on a target: at the target, turned as the spell, under the map.
void PlayFXAt(Spell& spell, Vec3 position) {
  GameObject* fx = spell.prefabSpellFX.Get();
  if (!fx) return;
  const Engine::Quat templateRotation = fx->transform().rotation();
  const Vec3 templateScale = fx->transform().localScale();
  GameObject* copy =
      Engine::Instantiate(*fx, position, spell.transform().rotation(), KPBehaviour::LiveMapTransform());
  if (!copy) return;
  if (templateRotation.x < -0.1f || templateRotation.x > 0.1f)
    copy->transform().rotation(templateRotation);
  copy->transform().localScale(templateScale);
}

}  // namespace

// ---- projectile ------------------------------------------------------------------------------

void BaseProjectileSpell::VisitFields(Engine::FieldVisitor& v) {
  Spell::VisitFields(v);
  v("sphereCollider", sphereCollider);
  v("speed", speed);
  v("prefabFXExplosion", prefabFXExplosion);
}

void BaseProjectileSpell::OnStart() {
  // OnUpdate moves the projectile only along its forward axis, so this lift of one unit carries
  // through the whole flight.
  transform().position(transform().position() + Vec3::Up());
  CreateSpell();
}

void BaseProjectileSpell::OnUpdate() {
  Spell::OnUpdate();
  // The base update may just have ended the lifetime, and Die deactivates the object; the check
  // prevents one more move in that frame.
  if (!gameObject().activeInHierarchy()) return;
  Engine::Transform& t = transform();
  t.position(t.position() + t.forward() * (speed * world().time().deltaTime));
}

void BaseProjectileSpell::OnTriggerEnter(Collider& other) {
  if (exploded_) return;
  // Explosion reads spellDamage_ for its targets, so the value must be ready before it runs.
  SetDamage();
  GameObject& go = other.gameObject();
  if (IsOpponent(go, tagOwner())) {
    Explosion();
  } else if (go.CompareTag("Destructible")) {
    // A destructible is broken in passing: the projectile does not explode on it and flies on.
    PlayHitSound();
    if (IDestructible* d = FindDestructible(go)) d->Destruct();
  }
}

void BaseProjectileSpell::Explosion() {
  if (exploded_) return;
  // Set before any hit is dealt, so a contact arriving during or after the blast cannot set off a
  // second one.
  exploded_ = true;
  Engine::SphereCollider* sphere = sphereCollider.Get();
  if (!sphere) sphere = gameObject().GetComponent<Engine::SphereCollider>();
  // A sphere of radius 0.5 reaches 2.5 units; without a sphere the margin alone gives 2.
  const float radius = (sphere ? sphere->radius() : 0.0f) + kExplosionMargin;
  const Vec3 centre = transform().position();

  // Handles: a hit may take down what a later collider of the list belongs to. The enemies'
  // aggro spheres are left out: no hit is for them, and in a crowd they are most of what the
  // blast overlaps.
  constexpr uint32_t kTargets =
      Engine::Physics::kAllLayers & ~(1u << PhysicsLayers::kAggroSpheres);
  std::vector<Ref<Collider>> found;
  for (Collider* c : Engine::Physics::Of(world()).OverlapSphere(centre, radius, kTargets))
    found.emplace_back(c);
  const std::string& owner = tagOwner();
  for (const Ref<Collider>& ref : found) {
    Collider* c = ref.Get();
    if (!c) continue;
    GameObject& go = c->gameObject();
    if (go.CompareTag("Player") && owner != "Player") {
      if (Player* p = Require(PLAYER, "Player", "a projectile hit")) p->TakeDamage(spellDamage_);
      PlayHitSound();
    } else if (go.CompareTag("Monster") && owner != "Monster") {
      Monster* m = go.GetComponent<Monster>();
      if (!m) continue;
      // Held as a handle because Damage may destroy the monster, and the knock-back and number
      // need its transform afterwards.
      Ref<Engine::Transform> where(&m->transform());
      PlayHitSound();
      m->Damage(spellDamage_);
      if (Engine::Transform* w = where.Get()) TextDamage(*w);
    } else if (go.CompareTag("Boss") && owner != "Boss") {
      PlayHitSound();
      Ref<Engine::Transform> where(&go.transform());
      MonsterBoss* boss = go.GetComponent<MonsterBoss>();
      if (!boss) boss = go.GetComponentInParent<MonsterBoss>();
      if (boss) boss->Damage(static_cast<float>(spellDamage_));
      if (Engine::Transform* w = where.Get()) TextDamage(*w);
    } else if (go.CompareTag("Destructible")) {
      PlayHitSound();
      if (IDestructible* d = FindDestructible(go)) d->Destruct();
    }
  }
  // Created without a parent: as a child of the projectile it would vanish when Die deactivates
  // the object.
  if (GameObject* fx = prefabFXExplosion.Get())
    Engine::Instantiate(*fx, centre, Engine::Quat::Identity(), nullptr);
  Die(false);
}

// An expired lifetime also ends here, through the base update, and then no explosion takes place.
void BaseProjectileSpell::Die(bool /*instant*/) {
  // Whatever the caller asks: the object goes dark at once and lingers for its delayed sounds.
  _isActive = false;
  if (Engine::SphereCollider* sphere = sphereCollider.Get()) sphere->enabled(false);
  gameObject().SetActive(false);
  Engine::Destroy(&gameObject(), kLingerSeconds);
}

// ---- blast and lightning ---------------------------------------------------------------------

void BaseBlastSpell::OnStart() {
  // CreateSpell is not used because it would also play the effect on the spell itself; here the
  // effect waits for a target.
  PlaySound();
  _isActive = true;
}

void BaseBlastSpell::OnTriggerEnter(Collider& other) {
  // The base call only schedules the damage for the end of the frame, so the effect below is
  // created before the hit lands.
  Spell::OnTriggerEnter(other);
  GameObject& go = other.gameObject();
  if (go.CompareTag("Monster") || go.CompareTag("Boss")) PlayFX(go.transform().position());
}

void BaseBlastSpell::PlayFX(Vec3 position) {
  PlayFXAt(*this, position);
}

void ChargeLighting::OnStart() {
  // Starts without an effect of its own, as BaseBlastSpell does, and leaves it to the contact.
  PlaySound();
  _isActive = true;
}

void ChargeLighting::OnTriggerEnter(Collider& other) {
  Spell::OnTriggerEnter(other);
  GameObject& go = other.gameObject();
  if (go.CompareTag("Monster") || go.CompareTag("Boss")) PlayFX(go.transform().position());
}

void ChargeLighting::PlayFX(Vec3 position) {
  PlayFXAt(*this, position);
}

// ---- boomerang -------------------------------------------------------------------------------

void SpellBoomerang::VisitFields(Engine::FieldVisitor& v) {
  Spell::VisitFields(v);
  v("powerForward", powerForward);
  v("durationForward", durationForward);
}

void SpellBoomerang::OnStart() {
  CreateSpell();
  // Replaces the template's lifetime with the time for both legs: a durationForward of 0.8 gives
  // 1.6 s. A wall met after 0.3 s ends the flight sooner, at about 0.3 + 0.8 = 1.1 s.
  timeBeforeDie = 2 * durationForward;
}

void SpellBoomerang::CreateSpell() {
  PlayFX();
  PlaySound();
  _isActive = true;
  Engine::Transform& t = transform();
  // Linear easing keeps the speed constant: a powerForward of 8 over 0.8 s is 10 units per second.
  Engine::Tweens::MoveTo(t, t.position() + t.forward() * powerForward, durationForward)
      .SetEase(Engine::Ease::Linear)
      .OnComplete([this] { StartReturn(); });
}

void SpellBoomerang::OnTriggerEnter(Collider& other) {
  Spell::OnTriggerEnter(other);
  if (!other.gameObject().CompareTag("Wall")) return;
  // The outward tween has to stop first, or it would keep writing the position against the return
  // routine.
  Engine::Tweens::KillTweensOf(transform());
  StartReturn();
}

void SpellBoomerang::StartReturn() {
  // One return at a time: a wall met on the way back must not start a second path that fights
  // the first for the position.
  if (returning_) return;
  returning_ = true;
  StartRoutine(BackToPlayer());
}

Engine::Routine SpellBoomerang::BackToPlayer() {
  const Vec3 start = transform().position();
  Vec3 target = start;
  float t = 0;
  while (t < durationForward) {
    // The target is read again on each pass while the start stays fixed, so the path bends towards
    // a moving player: at t = 0.4 of 0.8 the spell is halfway between the two. If the player is
    // gone, the last known position is used.
    if (Player* p = PLAYER.Get()) target = p->transform().position();
    transform().position(start + (target - start) * Engine::Mathf::Clamp01(t / durationForward));
    t += world().time().deltaTime;
    co_await Engine::NextFrame{};
  }
  // The return is complete, so the object goes without the linger. A durationForward of zero skips
  // the loop and comes straight here.
  Die(true);
}

// ---- shock wave ------------------------------------------------------------------------------

void ShockWave::OnTriggerEnter(Collider& other) {
  Spell::OnTriggerEnter(other);
  // One touch of the player uses up the wave, so it cannot hit again by leaving and re-entering.
  // The hit scheduled by the base call still runs, because only the colliders are switched off. A
  // wave cast by the player keeps its colliders.
  if (other.gameObject().CompareTag("Player") && tagOwner() != "Player")
    for (Collider* c : gameObject().GetComponents<Collider>()) c->enabled(false);
}

}  // namespace Tarvio
