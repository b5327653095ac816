/*
 * Runs the life of one spell: starting it plays its effect and sounds, updates count its lifetime
 * down, and a trigger contact works out the damage and schedules the hit. The caster has to set
 * the owner tag and the owning monster or boss before the first contact, since these decide who is
 * spared and how hard the spell hits. Hits run as routines on the spell itself, which is why a
 * dying spell first loses its colliders and is destroyed later.
 */
#include "game/combat/Spell.h"

#include <string>

#include "game/combat/Interactables.h"
#include "game/combat/Monster.h"
#include "game/combat/MonsterBoss.h"
#include "game/combat/Player.h"
#include "game/core/FloatingText.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace Tarvio {

using Engine::Collider;
using Engine::GameObject;
using Engine::Ref;

namespace {
// Seconds a dying spell lingers so its particles and delayed sounds can finish.
constexpr float kLingerSeconds = 2.0f;
constexpr float kKnockBack = 1.5f;
constexpr float kSoundRepeatWindow = 0.03f;
}  // namespace

void Spell::StructSounds::VisitFields(Engine::FieldVisitor& v) {
  v("nameSound", nameSound);
  v("time", time);
  v("overrideSound", overrideSound);
  v("volumeSound", volumeSound);
  v("minPitch", minPitch);
  v("maxPitch", maxPitch);
  v("severalSound", severalSound);
  v("numberSound", numberSound);
}

// The owner tag, owner handles and computed damage are left out: they belong to one cast, not to
// the template.
void Spell::VisitFields(Engine::FieldVisitor& v) {
  v("spellDamageBase", spellDamageBase);
  v("coolDown", coolDown);
  v("levelRestriction", levelRestriction);
  v("timeBeforeDie", timeBeforeDie);
  v("WorldSpell", WorldSpell);
  v("prefabSpellFX", prefabSpellFX);
  v("_prefabTextFloat", _prefabTextFloat);
  v("iconSpell", iconSpell);
  v("structSounds", structSounds);
}

Monster* Spell::monsterOwner() const {
  return monsterOwner_.Get();
}
void Spell::monsterOwner(Monster* value) {
  monsterOwner_ = value;
}
MonsterBoss* Spell::monsterBossOwner() const {
  return monsterBossOwner_.Get();
}
void Spell::monsterBossOwner(MonsterBoss* value) {
  monsterBossOwner_ = value;
}

void Spell::OnStart() {
  // Virtual call: a kind that overrides CreateSpell but not OnStart still starts through here.
  CreateSpell();
}

void Spell::OnUpdate() {
  if (!_isActive) return;
  timeBeforeDie -= world().time().deltaTime;
  if (timeBeforeDie <= 0) {
    // The lifetime ends once: later frames must not push the destruction back again.
    _isActive = false;
    Die(false);
  }
}

void Spell::OnTriggerEnter(Collider& other) {
  // Must come before the contact rule, which copies the result. Computing it at contact means the
  // owner's current level counts, not the level at the cast.
  SetDamage();
  ApplyContactRule(other);
}

void Spell::CreateSpell() {
  PlayFX();
  PlaySound();
  _isActive = true;
}

// With the colliders off, the lingering object makes no new contacts, while hits already scheduled
// can still run. An instant death skips the linger.
void Spell::Die(bool instant) {
  for (Collider* c : gameObject().GetComponents<Collider>()) c->enabled(false);
  Engine::Destroy(&gameObject(), instant ? 0.0f : kLingerSeconds);
}

// A monster owner takes precedence over a boss. Bosses deal half, and the fraction is lost in the
// int: base 5 at level 3 gives 15 / 2 = 7. With neither owner, the bare base applies.
void Spell::SetDamage() {
  if (Monster* m = monsterOwner())
    spellDamage_ = m->level() * spellDamageBase;
  else if (MonsterBoss* b = monsterBossOwner())
    spellDamage_ = (spellDamageBase * b->level) / 2;
  else
    spellDamage_ = spellDamageBase;
}

void Spell::PlayFX() {
  GameObject* fx = prefabSpellFX.Get();
  if (!fx) return;
  Engine::Transform& self = transform();
  // Read from the template because the copy's pose is reset below. The x tested there is a
  // quaternion component, not an angle: for a pure turn about the x axis, 0.1 is about 11.5
  // degrees.
  const Engine::Quat templateRotation = fx->transform().rotation();
  const Engine::Vec3 templateScale = fx->transform().localScale();
  GameObject* copy = Engine::Instantiate(*fx, self.position(), self.rotation(), &self);
  if (!copy) return;
  Engine::Transform& t = copy->transform();
  t.localPosition(Engine::Vec3{});
  t.localRotation(Engine::Quat::Identity());
  t.localScale(Engine::Vec3{1, 1, 1});
  // Effects authored tilted keep their tilt.
  if (templateRotation.x < -0.1f || templateRotation.x > 0.1f) t.rotation(templateRotation);
  if (auto* sphere = gameObject().GetComponent<Engine::SphereCollider>()) {
    Engine::Vec3 c = sphere->center();
    // The sphere's centre is given along the spell's own axes, so each part is turned into world
    // space to put the effect in the middle of the hit area.
    t.position(t.position() + self.right() * c.x + self.up() * c.y + self.forward() * c.z);
  }
  t.localScale(templateScale);
}

void Spell::PlaySound() {
  Engine::Random& random = Engine::Random::Current();
  for (const StructSounds& entry : structSounds) {
    std::string name = entry.nameSound;
    float volume = 1, pitch = 1, delay = 0;
    // Without the override, the entry's volume, pitch range and delay are ignored and the sound
    // plays at once.
    if (entry.overrideSound) {
      volume = entry.volumeSound;
      pitch = random.Range(entry.minPitch, entry.maxPitch);
      delay = entry.time;
    }
    // The upper bound is excluded, hence the + 1: numberSound 3 appends 1, 2 or 3 to the name.
    if (entry.severalSound) name += std::to_string(random.Range(1, entry.numberSound + 1));
    if (delay <= 0) {
      PlayEffect(name, volume, pitch, kSoundRepeatWindow, "");
    } else {
      // On the spell: a spell destroyed first drops the sound.
      InvokeCallback(delay, [name, volume, pitch] {
        PlayEffect(name, volume, pitch, kSoundRepeatWindow, "");
      });
    }
  }
}

void Spell::PlayHitSound() {
  PlayEffectVariant("Punch", 3, 1.0f, kSoundRepeatWindow);
}

void Spell::TextDamage(Engine::Transform& target) {
  // The impulse points away from the spell and grows with distance: a target 2 units off gets 2 ×
  // 1.5 = 3. The body may sit on a parent of the target.
  if (auto* body = target.gameObject().GetComponentInParent<Engine::Rigidbody>())
    body->AddForce((target.position() - transform().position()) * kKnockBack,
                   Engine::ForceMode::Impulse);
  GameObject* number = _prefabTextFloat.Get();
  if (!number) return;
  GameObject* copy =
      Engine::Instantiate(*number, target.position(), Engine::Quat::Identity(), nullptr);
  if (!copy) return;
  FloatingText* text = copy->GetComponentInChildren<FloatingText>(true);
  if (!text) {
    ReportMissing("Spell._prefabTextFloat.FloatingText", "the damage number");
    // With no text to ask, a default FloatingText supplies the lifetime, so the copy still goes
    // away.
    Engine::Destroy(copy, FloatingText{}.lifeTime);
    return;
  }
  Engine::Destroy(copy, text->lifeTime);
  text->SetText(std::to_string(spellDamage_));
}

// Each hit waits for the end of the frame: every contact of the frame is in and drawn first.
void Spell::ApplyContactRule(Collider& other) {
  GameObject& go = other.gameObject();
  // Copied now because another contact may recompute spellDamage_ before the routine resumes.
  const int damage = spellDamage_;
  Ref<GameObject> target(&go);
  if (go.CompareTag("Player")) {
    if (tagOwner_ == "Player") return;
    // The values are passed as parameters, not captured: captures live in the lambda object, which
    // is gone after this statement, while parameters are kept in the coroutine's frame.
    StartRoutine([](Spell* self, int dmg) -> Engine::Routine {
      co_await Engine::WaitForEndOfFrame{};
      Engine::Log::Info("damage" + std::to_string(dmg));
      // The damage goes to PLAYER, so the touched object needs only the tag and no Player
      // component.
      if (Player* p = Require(PLAYER, "Player", "a spell hit")) p->TakeDamage(dmg);
      self->PlayHitSound();
    }(this, damage));
    return;
  }
  if (go.CompareTag("Monster")) {
    if (tagOwner_ == "Monster") return;
    StartRoutine([](Spell* self, Ref<GameObject> t, int dmg) -> Engine::Routine {
      co_await Engine::WaitForEndOfFrame{};
      GameObject* obj = t.Get();
      if (!obj) co_return;
      Monster* m = obj->GetComponent<Monster>();
      if (!m) co_return;
      // Taken before the damage, which may destroy the monster; the knock-back and number are then
      // skipped.
      Ref<Engine::Transform> where(&m->transform());
      self->PlayHitSound();
      m->Damage(dmg);
      if (Engine::Transform* w = where.Get()) self->TextDamage(*w);
    }(this, target, damage));
    return;
  }
  if (go.CompareTag("Boss")) {
    if (tagOwner_ == "Boss") return;
    StartRoutine([](Spell* self, Ref<GameObject> t, int dmg) -> Engine::Routine {
      co_await Engine::WaitForEndOfFrame{};
      self->PlayHitSound();
      GameObject* obj = t.Get();
      if (!obj) co_return;
      MonsterBoss* boss = obj->GetComponent<MonsterBoss>();
      // The touched collider may be on a child of the boss, so the parents are searched too.
      if (!boss) boss = obj->GetComponentInParent<MonsterBoss>();
      if (boss) boss->Damage(static_cast<float>(dmg));
    }(this, target, damage));
    return;
  }
  // There is no owner check here: spells of every side break destructibles.
  if (go.CompareTag("Destructible")) {
    StartRoutine([](Spell* self, Ref<GameObject> t) -> Engine::Routine {
      co_await Engine::WaitForEndOfFrame{};
      self->PlayHitSound();
      if (GameObject* obj = t.Get())
        if (IDestructible* d = FindDestructible(*obj)) d->Destruct();
    }(this, target));
  }
}

}  // namespace Tarvio
