#include "platform/core/Object.h"

namespace Tarvio::Engine {

Object::Object() : handle_(detail::objectTable.Insert(this)) {}

Object::~Object() { ReleaseHandle(); }

void Object::ReleaseHandle() {
  if (!handle_.IsNull()) detail::objectTable.Remove(handle_);
  handle_ = {};
}

}  // namespace Tarvio::Engine
