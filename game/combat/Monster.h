#pragma once
// Every monster of the game: the one the player controls, the one on the home stand, the egg
// followers and (through MonsterAI) every enemy. A template is a root with this component and one
// child "skin" per evolution stage, each skin carrying its own Monster with that stage's name,
// spells and base stats; the root copies the current stage's values (SetStatsFromEvo).
//
// All stat arithmetic is 32-bit integer arithmetic, division truncating toward zero; products and
// sums of stored values are held at the ends of the range instead of overflowing.

#include <string>
#include <string_view>
#include <vector>

#include "game/core/KPBehaviour.h"
#include "platform/core/Coroutine.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "platform/render/MeshRenderer.h"

namespace Tarvio {

class Spell;
class Healthbar;
class MonsterAnimation;
class Currency;

class Monster : public KPBehaviour {
  TARVIO_COMPONENT(Monster)
 public:
  /// The highest level a monster reaches; a stored level is read into 1 … kMaxLevel.
  static constexpr int kMaxLevel = 999;

  // --- Template data ---
  /// Key suffix of this monster's saved data; one per monster of the collection.
  std::string uniqueId;
  std::string monsterName;
  /// Number of the voice effect: "Monster" followed by this number.
  int IdNumber = 0;
  int hpBase = 10;
  int xpBase = 100;
  bool isLegendary = false;
  /// Slot 0 the basic attack, 1 the big attack, 2 the evolved attack.
  std::vector<Engine::Ref<Spell>> spellList{3};
  Engine::Ref<Engine::GameObject> prefabPoof;
  Engine::Ref<Currency> prefabCurrency;
  Engine::Ref<Healthbar> healthbar;
  /// Current evolution stage: index into skinEvolution.
  int levelEvolution = 0;
  std::vector<Engine::Ref<Engine::GameObject>> skinEvolution;
  /// levelToEvolve[k]: the level a stage k-1 monster must reach to evolve into stage k.
  std::vector<int> levelToEvolve;
  Engine::Ref<MonsterAnimation> currentMonsterAnimation;
  /// Sprite resource names.
  std::string iconEgg;
  std::string iconMonster;

  // --- Run-time state ---
  std::vector<Engine::Color> originalColors;
  std::vector<Engine::Ref<Engine::MeshRenderer>> meshRenderers;
  /// Raised when the level changes during play.
  Engine::Event<> OnLevelUp;
  int originalColorIndex = 0;
  Engine::Vec3 originalScale{1, 1, 1};
  bool isUnlocked = false;
  int xp = 0;

  /// Raised when an XP boost brings a monster exactly to its evolution level.
  static inline Engine::Event<> onEnoughtXPToEvolve;

  /// The most hit points this monster can have: hpBase × level (SetHPMax; enemies derive their
  /// own). Read-only: change the base or the level and call SetHPMax.
  int hpMax() const { return hpMax_; }
  /// The XP that completes the current level: xpBase × level (SetXPMax). Read-only: change the
  /// base or the level and call SetXPMax.
  int xpMax() const { return xpMax_; }
  int hp() const { return hp_; }
  /// Stores max(0, value); a health bar tweens its slider to it over 0.15 s.
  void hp(int value);
  int level() const { return level_; }
  /// Stores the value; raises OnLevelUp when it changed while the game is Playing.
  void level(int value);

  void LoadMonster();
  /// Reads the saved record into the fields and nothing else: for collection templates, which
  /// have no display of their own.
  void LoadRecord();
  void SaveMonster();
  /// Whether this copy has read its saved record (LoadMonster or LoadRecord) since it was made.
  bool recordLoaded() const { return recordLoaded_; }
  virtual void SetHPMax();
  void SetXPMax();
  void Damage(int damageTaken);
  /// Runs the death when hp <= 0 and says whether it did.
  virtual bool IsDead();
  void SetXP(int amount);
  void SetXPEgg(int amount);
  void Heal(int healPoint);
  void HealMax();
  void UpdateBar();
  void CheckUnlockSpell();
  void SetupColorMonster();
  /// The hit flash; the caller starts it as a routine.
  Engine::Routine BlinkHit();
  void HitRotateScale();
  void SoundMonster(bool isAlive, int ID);
  bool CanEvolve() const;
  int GetXPToEvolveMAX() const;
  int GetXPToEvolveCurrent() const;
  void Evolve();
  void EvolveStarter();
  void SetStatsFromEvo(bool fromEvolve);
  void BoostXP();
  Engine::Routine AnimBoostXP();

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 protected:
  /// This is the monster the player controls.
  bool IsPlayerMonster() const;
  /// This is the monster on the home screen's stand (or evolving in its staging).
  bool IsHomeMonster() const;
  /// A next stage exists and levelToEvolve names its level.
  bool HasNextStage() const;
  /// The live map's transform, the parent of drops; null (reported) without one.
  Engine::Transform* MapTransform(std::string_view effect) const;
  /// Death voice, puff and coin where the monster stands.
  void DropOnDeath();

  int level_ = 1;
  int hpMax_ = 0;
  int xpMax_ = 0;
  /// The death ran and the object is on its way out.
  bool dying_ = false;

 private:
  void onLevelUp();
  /// The XP rule shared by SetXP and SetXPEgg; false when capped at the evolution level.
  bool GainXP(int amount);
  int hp_ = 0;
  bool recordLoaded_ = false;
  Engine::Subscription levelUpSubscription_;
};

}  // namespace Tarvio
