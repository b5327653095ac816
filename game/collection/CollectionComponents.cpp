/*
 * Enters the collection's component types in the engine's ComponentRegistry through one function,
 * with one Register call per type. Each type is passed as a template argument, so a class added to
 * the list also needs the header that declares it among the includes above.
 */
#include "game/collection/CharacterSelectionUI.h"
#include "game/collection/EggProgress.h"
#include "game/collection/EggRewarded.h"
#include "game/collection/EggSelectionUI.h"
#include "game/collection/ItemEggUI.h"
#include "game/collection/MonsterCollection.h"
#include "game/core/GameComponents.h"
#include "platform/core/ComponentRegistry.h"

namespace Tarvio {

void RegisterCollectionComponents() {
  using Engine::ComponentRegistry;
  ComponentRegistry::Register<MonsterCollection>();
  ComponentRegistry::Register<CharacterSelectionUI>();
  ComponentRegistry::Register<SelectFirstMonster>();
  ComponentRegistry::Register<StarterButton>();
  ComponentRegistry::Register<EggSelectionUI>();
  ComponentRegistry::Register<Follower>();
  ComponentRegistry::Register<EggProgress>();
  ComponentRegistry::Register<ItemEggUI>();
  ComponentRegistry::Register<EggRewarded>();
}

}  // namespace Tarvio
