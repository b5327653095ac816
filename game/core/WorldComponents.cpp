/*
 * Enters the world's component types, from the map and camera rig to pickups, interactables and
 * visual effects, in the engine's component registry through a single function.
 */
#include "game/core/GameComponents.h"

#include "game/combat/Cam.h"
#include "game/combat/Interactables.h"
#include "game/combat/Pickups.h"
#include "game/core/Map.h"
#include "game/core/VisualBehaviours.h"
#include "platform/core/ComponentRegistry.h"

namespace Tarvio {

// Register takes the type itself as its template argument, so a component added to this list also
// needs its header included above.
void RegisterWorldComponents() {
  using Engine::ComponentRegistry;
  ComponentRegistry::Register<Map>();
  ComponentRegistry::Register<Cam>();
  ComponentRegistry::Register<Currency>();
  ComponentRegistry::Register<SpiritPEX>();
  ComponentRegistry::Register<PlayerAttraction>();
  ComponentRegistry::Register<Heal>();
  ComponentRegistry::Register<Tree>();
  ComponentRegistry::Register<Grass>();
  ComponentRegistry::Register<Bridge>();
  ComponentRegistry::Register<PressurePlate>();
  ComponentRegistry::Register<DeadZone>();
  ComponentRegistry::Register<MaterialMover>();
  ComponentRegistry::Register<Rotator>();
  ComponentRegistry::Register<WheelController>();
  ComponentRegistry::Register<CameraRotation>();
  ComponentRegistry::Register<Floating>();
  ComponentRegistry::Register<BillboardFX>();
  ComponentRegistry::Register<LookCamera>();
  ComponentRegistry::Register<GetWorldSpaceCamera>();
}

}  // namespace Tarvio
