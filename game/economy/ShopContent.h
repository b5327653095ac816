#pragma once
// The shop's content check: priced things that cannot be sold are refused when a scene loads.

#include <string_view>

namespace Tarvio::Engine {
class GameObject;
}

namespace Tarvio {

/// Logs "<file>: <object path>: <field>: <what>" for every item, potion and legendary row under
/// `root` whose price or heal amount is unusable (negative, or an item without an id); those are
/// then never offered. Returns how many were refused.
int CheckShopContent(const Engine::GameObject& root, std::string_view file);

}  // namespace Tarvio
