#pragma once
// Builds a scene from its template. Every component type the scene names is registered by its
// own TARVIO_COMPONENT line.

#include <string_view>

namespace Tarvio::Engine {
class World;
}

namespace Tarvio {

class SceneLoader {
 public:
  static constexpr std::string_view kMainScene = "Scenes/Main";

  /// Builds the scene template at `path` into `world`: the template's children become the
  /// scene's root objects (references between them kept), their components created in order.
  /// False, with an error naming the file, when the template is missing or broken.
  static bool Load(Engine::World& world, std::string_view path = kMainScene);
};

}  // namespace Tarvio
