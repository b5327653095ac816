#pragma once
// Creates the kit's hub when the app starts, before the first scene is built.

namespace Tarvio::Engine {
class World;
}

namespace Tarvio::Thornbell {

class KPManager;

class KPBootstrapper {
 public:
  KPBootstrapper() = delete;

  /// Copies the template "KPManager" into `world`, unless a hub is already live. The live hub, or null (with an error) when the template is
  /// missing or broken.
  static KPManager* ExecuteKPManager(Engine::World& world);
  /// The same in the current world.
  static KPManager* ExecuteKPManager();
};

}  // namespace Tarvio::Thornbell
