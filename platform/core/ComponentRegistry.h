#pragma once
// Component types by name, so content files can create them.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"

namespace Tarvio::Engine {

class ComponentRegistry {
 public:
  template <class T>
  static void Register() {
    Register(T::kTypeName, [] { return std::unique_ptr<Component>(new T()); });
  }
  static void Register(std::string_view name, std::function<std::unique_ptr<Component>()> factory);
  /// A new component of the named type, or null when no such type is registered.
  static std::unique_ptr<Component> Create(std::string_view name);
  static bool Has(std::string_view name);
  static std::vector<std::string> Names();
};

}  // namespace Tarvio::Engine
