/*
 * Registers the four boss component types with the engine's component registry; a new boss
 * component needs its own line here.
 */
#include "game/combat/MonsterBoss.h"
#include "game/core/GameComponents.h"
#include "platform/core/ComponentRegistry.h"

namespace Tarvio {

void RegisterBossComponents() {
  using Engine::ComponentRegistry;
  ComponentRegistry::Register<MonsterBoss>();
  ComponentRegistry::Register<MonsterBossAnimation>();
  ComponentRegistry::Register<ZoneBoss>();
  ComponentRegistry::Register<ChestBoss>();
}

}  // namespace Tarvio
