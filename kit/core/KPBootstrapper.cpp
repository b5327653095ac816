/*
 * Creates the hub by copying its template into a world, and returns the one already live if there
 * is one, so repeated calls add no second hub. Success is judged by KPManager::instance(), not by
 * the copied object, and each failure is logged and gives null.
 */
#include "kit/core/KPBootstrapper.h"

#include "kit/core/KPConfig.h"
#include "kit/core/KPDataManager.h"
#include "kit/core/KPManager.h"
#include "kit/sound/SoundManager.h"
#include "kit/vibration/VibrationManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"

namespace Tarvio::Thornbell {

KPManager* KPBootstrapper::ExecuteKPManager(Engine::World& world) {
  if (KPManager* live = KPManager::instance()) return live;
  Engine::Resources& resources = Engine::Resources::Of(world);
  Engine::GameObject* hubTemplate = resources.LoadTemplate(KPManager::kTemplatePath);
  if (!hubTemplate) {
    std::string why = resources.lastError();
    Engine::Log::Error("[Thornbell] KPBootstrapper: cannot load the hub template " +
                       std::string(KPManager::kTemplatePath) +
                       (why.empty() ? " (missing)" : ": " + why));
    return nullptr;
  }
  Engine::GameObject* copy = world.Instantiate(*hubTemplate);
  // Instantiate returns the copied object, so the hub is asked for again; this relies on the copy
  // having made itself the live instance by now.
  KPManager* hub = KPManager::instance();
  if (!hub) {
    Engine::Log::Error("[Thornbell] KPBootstrapper: the template " +
                       std::string(KPManager::kTemplatePath) + " holds no KPManager");
    // Removes the hubless copy at once, so a failed start leaves no stray object in the world.
    if (copy) world.DestroyImmediate(copy);
  }
  return hub;
}

KPManager* KPBootstrapper::ExecuteKPManager() {
  Engine::World* world = Engine::World::Current();
  if (!world) {
    Engine::Log::Error("[Thornbell] KPBootstrapper: no world to create the hub in");
    return nullptr;
  }
  return ExecuteKPManager(*world);
}

}  // namespace Tarvio::Thornbell
