/*
 * Maps type names to factories in one program-wide table, which static initialisers fill at
 * start-up and content loading later queries. Creating by name runs the stored factory, and the
 * caller owns the result.
 */
#include "platform/core/ComponentRegistry.h"

#include <map>

#include "platform/core/Log.h"

namespace Tarvio::Engine {

namespace {
// A function-local static is built on first use, so a registration from another source file's
// static initialiser cannot reach the map before it exists.
std::map<std::string, std::function<std::unique_ptr<Component>()>, std::less<>>& Types() {
  static std::map<std::string, std::function<std::unique_ptr<Component>()>, std::less<>> t;
  return t;
}
}  // namespace

void ComponentRegistry::Register(std::string_view name,
                                 std::function<std::unique_ptr<Component>()> factory) {
  // Assignment makes a repeated name replace the earlier factory.
  Types()[std::string(name)] = std::move(factory);
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
  auto it = Types().find(name);
  return it == Types().end() ? nullptr : it->second();
}

namespace detail {
bool RegisterComponentType(std::string_view name, Component* (*make)()) {
  ComponentRegistry::Register(name, [make] { return std::unique_ptr<Component>(make()); });
  return true;
}
}  // namespace detail

bool ComponentRegistry::Has(std::string_view name) {
  return Types().count(name) > 0;
}

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> out;
  for (auto& [n, f] : Types()) out.push_back(n);
  return out;
}

}  // namespace Tarvio::Engine
