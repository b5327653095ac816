/*
 * Registers the monster, player and bonus component types with the engine's ComponentRegistry in
 * one call.
 */
#include "game/combat/Bonus.h"
#include "game/combat/Monster.h"
#include "game/combat/MonsterAI.h"
#include "game/combat/MonsterAnimation.h"
#include "game/combat/Player.h"
#include "game/combat/PlayerMovement.h"
#include "game/core/GameComponents.h"
#include "platform/core/ComponentRegistry.h"

namespace Tarvio {

// Register takes the type alone, with no name or instance, so a further unit component needs its
// own line here and an include of the header that defines it.
void RegisterUnitComponents() {
  using Engine::ComponentRegistry;
  ComponentRegistry::Register<Monster>();
  ComponentRegistry::Register<MonsterAI>();
  ComponentRegistry::Register<MonsterAnimation>();
  ComponentRegistry::Register<SoundMonster>();
  ComponentRegistry::Register<Player>();
  ComponentRegistry::Register<PlayerMovement>();
  ComponentRegistry::Register<PlayerAction>();
  ComponentRegistry::Register<Bonus>();
  ComponentRegistry::Register<DamageReducer>();
  ComponentRegistry::Register<GoldMultiplier>();
  ComponentRegistry::Register<PexMultiplier>();
  ComponentRegistry::Register<NoCoolDown>();
  ComponentRegistry::Register<PlayerBonus>();
}

}  // namespace Tarvio
