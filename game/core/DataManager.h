#pragma once
// The game's save data: its key names and defaults over the kit's ADataManager, which adds the
// data version to every key. Nothing is cached; every value is written the moment it changes.

#include <string>
#include <string_view>

#include "game/core/KPBehaviour.h"

namespace Tarvio {

/// The persistent part of a monster, as stored under its unique id.
struct MonsterSave {
  int level = 1;
  int levelEvolution = 0;
  int xp = 0;
  int hp = 0;
  bool isUnlocked = false;
};

class DataManager : public KPBehaviour {
  TARVIO_COMPONENT(DataManager)
 public:
  static constexpr std::string_view PSEUDO = "PSEUDO";
  static constexpr std::string_view LEVEL = "LEVEL";
  static constexpr std::string_view NUMCHARACTER = "NUMCHARACTER";
  static constexpr int DEFAULT_LEVEL = 1;
  static constexpr std::string_view ITEM_ID_ = "ITEM_ID_";
  static constexpr std::string_view ITEM_QUANTITY_ = "ITEM_QUANTITY_";
  static constexpr std::string_view MONSTER_LEVEL_ = "MONSTER_LEVEL_";
  static constexpr std::string_view MONSTER_LEVELEVOLUTION_ = "MONSTER_LEVELEVOLUTION_";
  static constexpr std::string_view MONSTER_SHARDSEVOLUTION_ = "MONSTER_SHARDSEVOLUTION_";
  static constexpr std::string_view MONSTER_PEX_ = "MONSTER_PEX_";
  static constexpr std::string_view MONSTER_HP_ = "MONSTER_HP_";
  static constexpr std::string_view MONSTER_SELECTED_ = "MONSTER_SELECTED_";
  static constexpr std::string_view MONSTER_UNLOCKED_ = "MONSTER_UNLOCKED_";
  static constexpr std::string_view CURRENCY = "CURRENCY";
  static constexpr std::string_view DAMAGE_OVERALL = "DAMAGE_OVERALL";
  static constexpr std::string_view RANK_OVERALL = "RANK_OVERALL";

  /// The stored level; one below DEFAULT_LEVEL (a damaged store) reads as DEFAULT_LEVEL.
  int GetLevel() const;
  /// Stores the level after the current one and returns it.
  int NextLevel();
  /// Stores and returns the level before the current one, never below DEFAULT_LEVEL.
  int PrevLevel();

  int GetItemQuantity(std::string_view uniqueID) const;
  void SetItemQuantity(std::string_view uniqueID, int quantity);

  /// Collection index of the chosen monster; -1 before the first choice.
  int GetMonsterSelected() const;
  void SetMonsterSelected(int index);

  /// Writes level, stage, XP, hit points and unlock flag under `uniqueId`, in that order.
  void SaveMonster(std::string_view uniqueId, const MonsterSave& monster);
  /// The stored values of `uniqueId`; absent ones read as level 1, stage 0, XP 0, `hpBase`
  /// hit points, locked.
  MonsterSave LoadMonster(std::string_view uniqueId, int hpBase) const;

  // Kept for old saves and tools; nothing in the game reads or writes these.
  std::string GetPseudo() const;
  void SetPseudo(std::string_view pseudo);
  int GetNumCharacter() const;
  void SetNumCharacter(int num);
  void UnlockNumCharacter(int num);
  /// Marks character 0 unlocked before answering.
  bool IsUnlockNumCharacter(int num);
  int GetCurrency() const;
  void SetCurrency(int value);
  int GetDamageOverall() const;
  void SetDamageOverall(int value);
  int GetRankOverall() const;
  void SetRankOverall(int value);

  static std::string ItemQuantityKey(std::string_view uniqueID);
  static std::string MonsterKey(std::string_view prefix, std::string_view uniqueId);

 private:
  mutable int reportedLevel_ = DEFAULT_LEVEL;  // the last unsound stored level warned about
};

}  // namespace Tarvio
