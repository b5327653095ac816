/*
 * Tracks how long each level bonus lasts and does the arithmetic of those that change damage or
 * rewards. PlayerBonus picks a bonus by type, marks it active, restarts its count and shows its
 * object; CheckAllBonus later advances every listed bonus by one step until it runs out. The
 * Get...With... methods do not look at isActive, so a caller has to check it before applying their
 * result.
 */
#include "game/combat/Bonus.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace Tarvio {

// --- Bonus ---------------------------------------------------------------------------------------

void Bonus::ActiveBonus() {
  isActive = true;
}

void Bonus::ResetBonusIfActive() {
  // The count restarts only on an active bonus, so PlayerBonus::ActiveBonus has to set the flag
  // first.
  if (isActive) _iterationMap = 0;
}

void Bonus::CheckIfUnactive() {
  // With nbMapBeforeDie at 1, the first call raises the count to 1 and the second ends the bonus;
  // with 0 the first call ends it. Inactive bonuses are counted as well, as isActive is not
  // checked here.
  if (_iterationMap < nbMapBeforeDie) {
    ++_iterationMap;
    return;
  }
  isActive = false;
  gameObject().SetActive(false);
  _iterationMap = 0;
}

void Bonus::VisitFields(Engine::FieldVisitor& v) {
  v("isActive", isActive);
  v("nbMapBeforeDie", nbMapBeforeDie);
  v("_iterationMap", _iterationMap);
}

// --- The four kinds ------------------------------------------------------------------------------

int DamageReducer::GetDamageWithDivider(int actualDamage) const {
  if (dividerDamage == 0) return 0;
  // The one quotient that does not fit an int.
  if (dividerDamage == -1) return actualDamage == INT32_MIN ? INT32_MAX : -actualDamage;
  // Integer division truncates toward zero: with a divider of 2, 7 gives 3 and -7 gives -3.
  return actualDamage / dividerDamage;
}

void DamageReducer::VisitFields(Engine::FieldVisitor& v) {
  Bonus::VisitFields(v);
  v("dividerDamage", dividerDamage);
}

int GoldMultiplier::GetGoldWithMultiplier(int actualGoldRewarded) const {
  return actualGoldRewarded * multiplier;
}

void GoldMultiplier::VisitFields(Engine::FieldVisitor& v) {
  Bonus::VisitFields(v);
  v("multiplier", multiplier);
}

int PexMultiplier::GetPexWithMultiplier(int actualPexRewarded) const {
  return actualPexRewarded * multiplier;
}

void PexMultiplier::VisitFields(Engine::FieldVisitor& v) {
  Bonus::VisitFields(v);
  v("multiplier", multiplier);
}

// --- PlayerBonus ---------------------------------------------------------------------------------

bool PlayerBonus::ActiveBonus(BonusType type) {
  Bonus* bonus = nullptr;
  const char* what = "";
  switch (type) {
    case BonusType::GOLD:
      bonus = goldMultiplier.Get();
      what = "PlayerBonus.goldMultiplier";
      break;
    case BonusType::PEX:
      bonus = pexMultiplier.Get();
      what = "PlayerBonus.pexMultiplier";
      break;
    case BonusType::NO_CD:
      bonus = noCoolDown.Get();
      what = "PlayerBonus.noCoolDown";
      break;
    case BonusType::DAMAGE_REDUCER:
      bonus = damageReducer.Get();
      what = "PlayerBonus.damageReducer";
      break;
    // An enum variable can hold a value outside its enumerators, for instance after a cast from
    // int, so the default is reachable.
    default:
      Engine::Log::Error(
          "Specified argument was out of the range of valid values. (Parameter '_type')");
      return false;
  }
  // The type was valid but no bonus object is linked to it; `what` names the field to fill in the
  // scene.
  if (!bonus) {
    ReportMissing(what, "taking the bonus");
    return false;
  }
  // The restart matters even for a bonus that was not active, since CheckAllBonus may have
  // advanced its count meanwhile. Taking one that is still running gives it its full lifetime
  // again.
  bonus->ActiveBonus();
  bonus->ResetBonusIfActive();
  bonus->gameObject().SetActive(true);
  return true;
}

void PlayerBonus::CheckAllBonus() {
  // Copy: a bonus object going inactive must not disturb the walk.
  std::vector<Engine::Ref<Bonus>> bonuses = _listBonus;
  for (const auto& b : bonuses)
    if (Bonus* bonus = b.Get()) bonus->CheckIfUnactive();
}

void PlayerBonus::VisitFields(Engine::FieldVisitor& v) {
  v("goldMultiplier", goldMultiplier);
  v("pexMultiplier", pexMultiplier);
  v("damageReducer", damageReducer);
  v("noCoolDown", noCoolDown);
  v("_listBonus", _listBonus);
}

void PlayerBonus::OnCreate() {
  KPBehaviour::OnCreate();
  // A bonus listed in the scene and also found below is counted once: a second entry would
  // count every map load twice and halve its lifetime.
  for (Bonus* b : gameObject().GetComponentsInChildren<Bonus>(true)) {
    // Entries are compared by object, so two different bonuses of the same kind are both kept.
    bool listed = std::any_of(_listBonus.begin(), _listBonus.end(),
                              [b](const Engine::Ref<Bonus>& r) { return r.Get() == b; });
    if (!listed) _listBonus.emplace_back(b);
  }
}

}  // namespace Tarvio
