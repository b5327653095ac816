/*
 * Enters the base spell, the spell kinds and the floating damage number into the engine's
 * component registry through a single call.
 */
#include "game/combat/Spell.h"
#include "game/combat/SpellKinds.h"
#include "game/core/FloatingText.h"
#include "game/core/GameComponents.h"
#include "platform/core/ComponentRegistry.h"

namespace Tarvio {

// Each line registers exactly one type, so the entry for Spell does not cover its subclasses; a
// new kind needs its own line here.
void RegisterSpellComponents() {
  using Engine::ComponentRegistry;
  ComponentRegistry::Register<Spell>();
  ComponentRegistry::Register<BaseProjectileSpell>();
  ComponentRegistry::Register<BaseBlastSpell>();
  ComponentRegistry::Register<ChargeLighting>();
  ComponentRegistry::Register<BaseSpell>();
  ComponentRegistry::Register<SpellBoomerang>();
  ComponentRegistry::Register<ShockWave>();
  ComponentRegistry::Register<FireBreath>();
  ComponentRegistry::Register<HeadButt>();
  ComponentRegistry::Register<KnifeLeaf>();
  ComponentRegistry::Register<LightingFlip>();
  ComponentRegistry::Register<Whirlwind>();
  ComponentRegistry::Register<SpikeStone>();
  ComponentRegistry::Register<StoneHit>();
  ComponentRegistry::Register<FloatingText>();
}

}  // namespace Tarvio
