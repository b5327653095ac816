#include "platform/core/Object.h"

namespace Tarvio::Engine {

namespace {
// Process-wide: a handle stays meaningful (as null) after its world is gone.
SlotTable<Object>& Table() {
  static SlotTable<Object> table;
  return table;
}
}  // namespace

Object::Object() : handle_(Table().Insert(this)) {}

Object::~Object() { ReleaseHandle(); }

void Object::ReleaseHandle() {
  if (!handle_.IsNull()) Table().Remove(handle_);
  handle_ = {};
}

Object* Object::Resolve(HandleId id) { return Table().Get(id); }

}  // namespace Tarvio::Engine
