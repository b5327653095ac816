#include "game/core/SceneLoader.h"

#include <string>

#include "game/economy/ShopContent.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"

namespace Tarvio {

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
