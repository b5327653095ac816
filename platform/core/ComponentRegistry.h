#pragma once
// Component types by name, so content files can create them. Every type declared with
// TARVIO_COMPONENT is here from program start: the macro registers it from a static initialiser
// in each file that includes the type's header, so a type declared only in a header is known
// once any linked source includes that header (give it a .cpp of its own to be sure). Register
// adds a type by hand, under the name it gives.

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
