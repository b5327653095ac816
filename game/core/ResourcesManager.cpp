#include "game/core/ResourcesManager.h"

#include <algorithm>

namespace Tarvio {

void ResourcesManager::OnCreate() {
  KPBehaviour::OnCreate();
  maps_.assign(static_cast<size_t>(std::max(numberMaps, 0)), {});
}

}  // namespace Tarvio
