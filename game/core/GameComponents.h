#pragma once
// Makes the game's component types known to content files and loads scenes.

#include <string_view>

namespace Tarvio::Engine {
class World;
}

namespace Tarvio {

/// Registers every component type content may name (engine, kit and game) with the registry
/// (idempotent).
void RegisterGameComponents();

// Each area registers its own types; RegisterGameComponents calls them all.
void RegisterUnitComponents();   // monsters, enemies, player, bonuses
void RegisterSpellComponents();  // spells and floating texts
void RegisterWorldComponents();  // maps, camera rig, pickups, visual behaviours
void RegisterBossComponents();   // boss encounter and map interactables
void RegisterHudComponents();    // menus, HUD, health bars, level progress map, bonus popup
void RegisterCollectionComponents();  // collection, selection, evolution, eggs
void RegisterShopComponents();   // shop, items, legendary monsters, names

class SceneLoader {
 public:
  static constexpr std::string_view kMainScene = "Scenes/Main";

  /// Builds the scene template at `path` into `world`: the template's children become the
  /// scene's root objects (references between them kept), their components created in order.
  /// False, with an error naming the file, when the template is missing or broken.
  static bool Load(Engine::World& world, std::string_view path = kMainScene);
};

}  // namespace Tarvio
