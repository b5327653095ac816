#include "game/core/GameComponents.h"

#include <string>

#include "game/core/AMenu.h"
#include "game/core/DataManager.h"
#include "game/core/EffectLifetime.h"
#include "game/core/Game.h"
#include "game/core/PhysicsLayers.h"
#include "game/core/ResourcesManager.h"
#include "game/economy/CurrencyDisplay.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/CurrencyTextBehaviour.h"
#include "game/economy/ShopComponents.h"
#include "kit/core/KPBootstrapper.h"
#include "platform/EngineComponents.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"

namespace Tarvio {

using Engine::ComponentRegistry;

void RegisterGameComponents() {
  // The scene names engine and kit types too.
  Engine::RegisterEngineComponents();
  Thornbell::RegisterKitComponents();
  ComponentRegistry::Register<Game>();
  ComponentRegistry::Register<DataManager>();
  ComponentRegistry::Register<ResourcesManager>();
  ComponentRegistry::Register<AMenu>();
  ComponentRegistry::Register<CurrencyManager>();
  ComponentRegistry::Register<CurrencyItem>();
  ComponentRegistry::Register<CurrencyDisplay>();
  ComponentRegistry::Register<CurrencyTextBehaviour>();
  ComponentRegistry::Register<EffectLifetime>();
  ComponentRegistry::Register<PhysicsLayers>();
  RegisterUnitComponents();
  RegisterSpellComponents();
  RegisterWorldComponents();
  RegisterBossComponents();
  RegisterHudComponents();
  RegisterCollectionComponents();
  RegisterShopComponents();
}

bool SceneLoader::Load(Engine::World& world, std::string_view path) {
  Engine::Resources& resources = Engine::Resources::Of(world);
  Engine::GameObject* scene = resources.LoadTemplate(path);
  if (!scene) {
    std::string why = resources.lastError();
    Engine::Log::Error("Cannot load the scene " + std::string(path) + ": " +
                       (why.empty() ? std::string(path) + ".json not found" : why));
    return false;
  }
  // Priced content that cannot be sold is refused here, where the file is known.
  CheckShopContent(*scene, std::string(path) + ".json");
  // One copy of the whole tree keeps the references between its parts inside the copy; the
  // parts then stand as roots of their own, in the template's order.
  Engine::GameObject* copy = world.Instantiate(*scene);
  if (!copy) return false;
  copy->transform().DetachChildren();
  world.DestroyImmediate(copy);
  return true;
}

}  // namespace Tarvio
