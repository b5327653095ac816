#pragma once
// Every monster the player can own, in collection order (the order is part of the save format:
// the chosen monster is stored as an index into it). Sits on the Game object.

#include <vector>

#include "game/core/KPBehaviour.h"
#include "platform/core/Object.h"

namespace Tarvio {

class Monster;

class MonsterCollection : public KPBehaviour {
  TARVIO_COMPONENT(MonsterCollection)
 public:
  /// Templates; a monster's position here is its collection index.
  std::vector<Engine::Ref<Monster>> collectionMonsters;

  /// Unlocked, at stage 0, with an egg skin and a later one.
  static bool IsEgg(const Monster& m);
  /// Unlocked, or legendary (shown locked so that it can be bought).
  static bool IsSelectable(const Monster& m);
  /// Unlocked and past its egg: a monster that can be played.
  static bool IsPlayable(const Monster& m);

  // Each read first reloads the saved progress of the templates it looks at.
  /// The selectable monsters, in collection order.
  std::vector<Monster*> GetMonsters();
  /// The eggs, in collection order.
  std::vector<Monster*> GetEggs();
  /// The template at `index`; null outside the list.
  Monster* GetMonsterByIndex(int index);
  /// The template's collection index; -1 when it is not in the collection.
  int GetIndexByMonster(const Monster* monster) const;
  /// The index of the collection template whose uniqueId `monster` carries (a copy's
  /// template); -1 when none does.
  int GetIndexByUniqueId(const Monster& monster) const;

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;

 private:
  void ReloadAll();
};

}  // namespace Tarvio
