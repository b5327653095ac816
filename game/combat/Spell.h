#pragma once
// Every attack is a spell: a short-lived object created from a template by its caster. It deals
// damage (caster level × base) to what its trigger touches, by the side rule of tags, with the
// hit applied at the end of the frame of the contact. The kinds are in SpellKinds.h.

#include <string>
#include <vector>

#include "game/core/KPBehaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace Tarvio {

class Monster;
class MonsterBoss;

class Spell : public KPBehaviour {
  TARVIO_COMPONENT(Spell)
 public:
  struct StructSounds {
    std::string nameSound;
    float time = 0;
    bool overrideSound = false;
    float volumeSound = 1;
    float minPitch = 1;
    float maxPitch = 1;
    bool severalSound = false;
    int numberSound = 1;
    void VisitFields(Engine::FieldVisitor& v);
  };

  int spellDamageBase = 0;
  float coolDown = 1;
  int levelRestriction = 0;
  float timeBeforeDie = 1;
  bool WorldSpell = true;
  Engine::Ref<Engine::GameObject> prefabSpellFX;
  Engine::Ref<Engine::GameObject> _prefabTextFloat;
  /// Sprite resource name.
  std::string iconSpell;
  std::vector<StructSounds> structSounds;

  const std::string& tagOwner() const { return tagOwner_; }
  void tagOwner(std::string value) { tagOwner_ = std::move(value); }
  Monster* monsterOwner() const;
  void monsterOwner(Monster* value);
  MonsterBoss* monsterBossOwner() const;
  void monsterBossOwner(MonsterBoss* value);

  virtual void CreateSpell();
  virtual void Die(bool instant);
  void SetDamage();
  void PlayFX();
  void PlaySound();
  /// Knock-back and floating number on a hit target.
  void TextDamage(Engine::Transform& target);
  int spellDamage() const { return spellDamage_; }
  bool isActive() const { return _isActive; }

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  void OnTriggerEnter(Engine::Collider& other) override;

 protected:
  /// The contact rule: schedules the end-of-frame hit for the first matching tag row.
  void ApplyContactRule(Engine::Collider& other);
  /// "Punch" + 1..3, volume 1, pitch 0.8..1.2.
  void PlayHitSound();

  bool _isActive = false;
  int spellDamage_ = 0;

 private:
  std::string tagOwner_;
  Engine::Ref<Monster> monsterOwner_;
  Engine::Ref<MonsterBoss> monsterBossOwner_;
};

}  // namespace Tarvio
