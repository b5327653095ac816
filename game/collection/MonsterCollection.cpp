/*
 * Sorts the collection templates into eggs, selectable and playable monsters, and maps templates
 * to their collection indexes. The list getters and GetMonsterByIndex reload saved records before
 * handing anything out, while the two index searches load nothing. Empty entries are skipped but
 * keep their place, so the other indexes do not shift.
 */
#include "game/collection/MonsterCollection.h"

#include "game/combat/Monster.h"

namespace Tarvio {

bool MonsterCollection::IsEgg(const Monster& m) {
  return m.isUnlocked && m.levelEvolution == 0 && m.skinEvolution.size() >= 2;
}

bool MonsterCollection::IsSelectable(const Monster& m) {
  return m.isUnlocked || m.isLegendary;
}

bool MonsterCollection::IsPlayable(const Monster& m) {
  // Splits the unlocked monsters in two with IsEgg: at stage 0, one with two skins is an egg, one
  // with a single skin is playable.
  return m.isUnlocked && !IsEgg(m);
}

void MonsterCollection::ReloadAll() {
  for (const auto& ref : collectionMonsters)
    if (Monster* m = ref.Get()) m->LoadRecord();
}

std::vector<Monster*> MonsterCollection::GetMonsters() {
  ReloadAll();
  std::vector<Monster*> out;
  for (const auto& ref : collectionMonsters)
    if (Monster* m = ref.Get(); m && IsSelectable(*m)) out.push_back(m);
  return out;
}

std::vector<Monster*> MonsterCollection::GetEggs() {
  ReloadAll();
  std::vector<Monster*> out;
  for (const auto& ref : collectionMonsters)
    if (Monster* m = ref.Get(); m && IsEgg(*m)) out.push_back(m);
  return out;
}

Monster* MonsterCollection::GetMonsterByIndex(int index) {
  if (index < 0 || static_cast<size_t>(index) >= collectionMonsters.size()) return nullptr;
  Monster* m = collectionMonsters[static_cast<size_t>(index)].Get();
  if (m) m->LoadRecord();
  return m;
}

int MonsterCollection::GetIndexByMonster(const Monster* monster) const {
  if (!monster) return -1;
  for (size_t i = 0; i < collectionMonsters.size(); ++i)
    if (collectionMonsters[i].Get() == monster) return static_cast<int>(i);
  return -1;
}

// Compares ids instead of addresses, so a copy finds its template; with duplicate ids the first
// entry wins.
int MonsterCollection::GetIndexByUniqueId(const Monster& monster) const {
  for (size_t i = 0; i < collectionMonsters.size(); ++i)
    if (const Monster* m = collectionMonsters[i].Get(); m && m->uniqueId == monster.uniqueId)
      return static_cast<int>(i);
  return -1;
}

void MonsterCollection::VisitFields(Engine::FieldVisitor& v) {
  v("collectionMonsters", collectionMonsters);
}

void MonsterCollection::OnCreate() {
  KPBehaviour::OnCreate();
  ReloadAll();
}

}  // namespace Tarvio
