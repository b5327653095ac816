/*
 * Gives each saved value a key and a default and passes it to the kit's static store. Both level
 * steps start from GetLevel, so they replace a damaged stored level with a sound one. Items and
 * monsters have keys built from their id, and a monster is five separate entries that SaveMonster
 * and LoadMonster must name alike.
 */
#include "game/core/DataManager.h"

#include <cstdint>

#include "kit/core/ADataManager.h"
#include "platform/core/Log.h"

namespace Tarvio {

using Thornbell::ADataManager;

namespace {
std::string Concat(std::string_view a, std::string_view b, std::string_view c = {}) {
  std::string s;
  s.reserve(a.size() + b.size() + c.size());
  s.append(a).append(b).append(c);
  return s;
}
}  // namespace

// The parts join without separators: "potion" gives "ITEM_ID_potionITEM_QUANTITY_". Changing the
// form would orphan quantities already saved.
std::string DataManager::ItemQuantityKey(std::string_view uniqueID) {
  return Concat(ITEM_ID_, uniqueID, ITEM_QUANTITY_);
}

std::string DataManager::MonsterKey(std::string_view prefix, std::string_view uniqueId) {
  return Concat(prefix, uniqueId);
}

// Only reads: the damaged value stays stored until a level is next written. reportedLevel_ starts
// at DEFAULT_LEVEL, which no damaged value can equal, so the first one is reported.
int DataManager::GetLevel() const {
  int level = ADataManager::GetInt(LEVEL, DEFAULT_LEVEL);
  if (level >= DEFAULT_LEVEL) return level;
  // A damaged or edited store: play from level 1 (said once per stored value, not per read).
  if (level != reportedLevel_) {
    reportedLevel_ = level;
    Engine::Log::Warning("[DataManager] stored " + ADataManager::GetKey(LEVEL) + " is " +
                         std::to_string(level) + "; read as " + std::to_string(DEFAULT_LEVEL));
  }
  return DEFAULT_LEVEL;
}

int DataManager::NextLevel() {
  int level = GetLevel();
  // A stored value at the top of the range stays there rather than wrapping negative.
  if (level < INT32_MAX) ++level;
  ADataManager::SetInt(LEVEL, level);
  return level;
}

// Level 3 becomes 2; level 1 stays 1 and is still written.
int DataManager::PrevLevel() {
  int current = GetLevel();
  int level = current > DEFAULT_LEVEL ? current - 1 : DEFAULT_LEVEL;
  ADataManager::SetInt(LEVEL, level);
  return level;
}

int DataManager::GetItemQuantity(std::string_view uniqueID) const {
  return ADataManager::GetInt(ItemQuantityKey(uniqueID), 0);
}

// Takes the new total, not a change: setting 3 and then 5 reads back as 5.
void DataManager::SetItemQuantity(std::string_view uniqueID, int quantity) {
  ADataManager::SetInt(ItemQuantityKey(uniqueID), quantity);
}

int DataManager::GetMonsterSelected() const {
  return ADataManager::GetInt(MONSTER_SELECTED_, -1);
}

void DataManager::SetMonsterSelected(int index) {
  ADataManager::SetInt(MONSTER_SELECTED_, index);
}

void DataManager::SaveMonster(std::string_view uniqueId, const MonsterSave& monster) {
  ADataManager::SetInt(MonsterKey(MONSTER_LEVEL_, uniqueId), monster.level);
  ADataManager::SetInt(MonsterKey(MONSTER_LEVELEVOLUTION_, uniqueId), monster.levelEvolution);
  ADataManager::SetInt(MonsterKey(MONSTER_PEX_, uniqueId), monster.xp);
  ADataManager::SetInt(MonsterKey(MONSTER_HP_, uniqueId), monster.hp);
  ADataManager::SetBool(MonsterKey(MONSTER_UNLOCKED_, uniqueId), monster.isUnlocked);
  Engine::Log::Info(MonsterKey(MONSTER_HP_, uniqueId) + " " + std::to_string(monster.hp));
}

// Each entry falls back on its own. Only an absent hit point entry gives hpBase; a stored 0 comes
// back as 0, so a monster saved without hit points does not load healed.
MonsterSave DataManager::LoadMonster(std::string_view uniqueId, int hpBase) const {
  MonsterSave m;
  m.level = ADataManager::GetInt(MonsterKey(MONSTER_LEVEL_, uniqueId), 1);
  m.levelEvolution = ADataManager::GetInt(MonsterKey(MONSTER_LEVELEVOLUTION_, uniqueId), 0);
  m.xp = ADataManager::GetInt(MonsterKey(MONSTER_PEX_, uniqueId), 0);
  m.hp = ADataManager::GetInt(MonsterKey(MONSTER_HP_, uniqueId), hpBase);
  m.isUnlocked = ADataManager::GetBool(MonsterKey(MONSTER_UNLOCKED_, uniqueId), false);
  return m;
}

std::string DataManager::GetPseudo() const {
  return ADataManager::GetString(PSEUDO, "Player");
}

void DataManager::SetPseudo(std::string_view pseudo) {
  ADataManager::SetString(PSEUDO, pseudo);
}

// Absent reads as -1 because 0 is itself a character number.
int DataManager::GetNumCharacter() const {
  return ADataManager::GetInt(NUMCHARACTER, -1);
}

void DataManager::SetNumCharacter(int num) {
  ADataManager::SetInt(NUMCHARACTER, num);
}

// The number is appended to the key that holds the chosen character, so character 3 is marked
// under "NUMCHARACTER3" and the bare key is left alone.
void DataManager::UnlockNumCharacter(int num) {
  ADataManager::SetInt(Concat(NUMCHARACTER, std::to_string(num)), 1);
}

// Every query writes to the store. On an empty store 0 answers true, while 2 answers false until
// UnlockNumCharacter(2).
bool DataManager::IsUnlockNumCharacter(int num) {
  UnlockNumCharacter(0);
  return ADataManager::GetInt(Concat(NUMCHARACTER, std::to_string(num)), 0) == 1;
}

int DataManager::GetCurrency() const {
  return ADataManager::GetInt(CURRENCY, 0);
}

void DataManager::SetCurrency(int value) {
  ADataManager::SetInt(CURRENCY, value);
}

int DataManager::GetDamageOverall() const {
  return ADataManager::GetInt(DAMAGE_OVERALL, 0);
}

void DataManager::SetDamageOverall(int value) {
  ADataManager::SetInt(DAMAGE_OVERALL, value);
}

int DataManager::GetRankOverall() const {
  return ADataManager::GetInt(RANK_OVERALL, 11509);
}

void DataManager::SetRankOverall(int value) {
  ADataManager::SetInt(RANK_OVERALL, value);
}

}  // namespace Tarvio
