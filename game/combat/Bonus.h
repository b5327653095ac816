#pragma once
// The level bonuses taken from the pre-level popup: each stays active for the level it was taken
// on and `nbMapBeforeDie` further map loads.

#include <cstdint>
#include <vector>

#include "game/core/KPBehaviour.h"

namespace Tarvio {

enum class BonusType : int32_t { GOLD = 0, PEX = 1, NO_CD = 2, DAMAGE_REDUCER = 3 };

class Bonus : public KPBehaviour {
  TARVIO_COMPONENT(Bonus)
 public:
  bool isActive = false;
  int nbMapBeforeDie = 0;
  int _iterationMap = 0;

  void ActiveBonus();
  void ResetBonusIfActive();
  void CheckIfUnactive();
  void VisitFields(Engine::FieldVisitor& v) override;
};

class DamageReducer : public Bonus {
  TARVIO_COMPONENT(DamageReducer)
 public:
  int dividerDamage = 2;
  /// actualDamage / dividerDamage, truncating; a divider of 0 gives 0.
  int GetDamageWithDivider(int actualDamage) const;
  void VisitFields(Engine::FieldVisitor& v) override;
};

class GoldMultiplier : public Bonus {
  TARVIO_COMPONENT(GoldMultiplier)
 public:
  int multiplier = 2;
  int GetGoldWithMultiplier(int actualGoldRewarded) const;
  void VisitFields(Engine::FieldVisitor& v) override;
};

class PexMultiplier : public Bonus {
  TARVIO_COMPONENT(PexMultiplier)
 public:
  int multiplier = 2;
  int GetPexWithMultiplier(int actualPexRewarded) const;
  void VisitFields(Engine::FieldVisitor& v) override;
};

class NoCoolDown : public Bonus {
  TARVIO_COMPONENT(NoCoolDown)
};

class PlayerBonus : public KPBehaviour {
  TARVIO_COMPONENT(PlayerBonus)
 public:
  Engine::Ref<GoldMultiplier> goldMultiplier;
  Engine::Ref<PexMultiplier> pexMultiplier;
  Engine::Ref<DamageReducer> damageReducer;
  Engine::Ref<NoCoolDown> noCoolDown;
  /// Scene entries, then every Bonus among the children (inactive ones included).
  std::vector<Engine::Ref<Bonus>> _listBonus;

  /// Takes the bonus of `type`; a value outside the enumeration is refused (error naming
  /// "_type") and changes nothing. Returns whether it was taken.
  bool ActiveBonus(BonusType type);
  void CheckAllBonus();

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
};

}  // namespace Tarvio
