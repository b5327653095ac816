#include "game/core/ResourcesManager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/core/DataManager.h"
#include "kit/core/AResourcesManager.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

namespace Tarvio {

void ResourcesManager::OnCreate() {
  KPBehaviour::OnCreate();
  maps_.assign(static_cast<size_t>(std::max(numberMaps, 0)), {});
}

Engine::GameObject* ResourcesManager::GetMap() {
  if (Engine::GameObject* last = mapLast_.Get()) return last;
  DataManager* data = Require(DATAMANAGER, "DataManager", "the map choice");
  int num = (data ? data->GetLevel() : 1) - 1;
  Engine::GameObject* chosen = _GetMap(num);
  mapLast_ = chosen;
  return chosen;
}

Engine::GameObject* ResourcesManager::_GetMap(int num) {
  if (numberMaps < 1) {
    Engine::Log::Error("ResourcesManager.numberMaps is " + std::to_string(numberMaps) +
                       ": at least one map template is needed");
    return nullptr;
  }
  // The count is a data field: follow a change made after creation.
  if (maps_.size() != static_cast<size_t>(numberMaps)) maps_.resize(static_cast<size_t>(numberMaps));
  int i = num % numberMaps;
  if (i < 0) i += numberMaps;  // a stored level below 1 still names a template
  Engine::Ref<Engine::GameObject>& slot = maps_[static_cast<size_t>(i)];
  if (!slot) {
    std::string path = std::string(PATH_MAP) + "Map" + std::to_string(i);
    slot = Thornbell::AResourcesManager::Load<Engine::GameObject>(world(), path);
    if (!slot) {
      // A file that is there but does not load has had its faults (file, line, field) logged by
      // the loader; "not found" would send the designer looking for the wrong problem.
      const std::vector<std::string>& faults = Engine::Resources::Of(world()).errors();
      if (faults.empty())
        Engine::Log::Error("Map template " + path + " not found");
      else
        Engine::Log::Error("Map template " + path + " failed to parse: " + faults.back());
    }
  }
  return slot.Get();
}

}  // namespace Tarvio
