/*
 * Moves fields between objects and JSON, and turns a found object into the kind a reference field
 * wants. Reading and writing both pass a visitor to the caller's visit function, which hands over
 * each field's name, address and type-specific operations; those operations convert the value.
 * Problems go to the FieldReader under the path of the key in hand, so one bad value is reported
 * while the other fields are still read.
 */
#include "platform/core/Fields.h"

#include <algorithm>
#include <set>

#include "platform/core/GameObject.h"

namespace Tarvio::Engine {

namespace detail {

// Stores the pointers as given, so the name, the field and its ops must all outlive the entry.
void FieldAddressRecorder::Spill(const char* name, void* ptr, const FieldOps& ops) {
  overflow_.push_back({name, ptr, &ops});
  ++size_;
}

// Compares the text, since equal names need not share one address.
bool FieldCopier::SameName(const char* a, const char* b) {
  return std::string_view(a) == b;
}

void ReadError(FieldReader& reader, const char* expected, const Json& got) {
  std::string shown = got.dump();
  // A dump of 61 characters or more becomes 57 plus the dots, so the message shows 60 at most.
  if (shown.size() > 60) shown = shown.substr(0, 57) + "...";
  reader.Error(std::string("expected ") + expected + ", got " + shown);
}

bool ReadFloats(const Json& j, float* out, int n, FieldReader& r, const char* what) {
  // Length and element types are checked before anything is written, so [1, 2, "x"] leaves all of
  // `out` untouched.
  if (!j.is_array() || j.size() != static_cast<size_t>(n) ||
      !std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); })) {
    ReadError(r, what, j);
    return false;
  }
  for (int i = 0; i < n; ++i) out[i] = j[static_cast<size_t>(i)].get<float>();
  return true;
}

bool IsGameObject(const Object* o) {
  return dynamic_cast<const GameObject*>(o) != nullptr;
}
bool IsTransform(const Object* o) {
  return dynamic_cast<const Transform*>(o) != nullptr;
}

// Climbs from a component or transform to its game object, then picks what the target asks for
// from there. Null means nothing on that object fits.
Object* ResolveRefFor(Object* found, const RefTarget& target) {
  if (!found) return nullptr;
  GameObject* go = dynamic_cast<GameObject*>(found);
  if (!go) {
    if (auto* t = dynamic_cast<Transform*>(found))
      go = &t->gameObject();
    else if (auto* c = dynamic_cast<Component*>(found))
      go = &c->gameObject();
  }
  switch (target.kind) {
    case RefTarget::Kind::GameObject:
      return go;
    case RefTarget::Kind::Transform:
      return go ? &go->transform() : nullptr;
    case RefTarget::Kind::Component:
      // The found object itself comes first, so a reference to the second of two matching
      // components is not redirected to the first.
      if (target.accepts(found)) return found;
      if (!go) return nullptr;
      for (Component* c : go->components())
        if (target.accepts(c)) return c;
      return nullptr;
  }
  return nullptr;
}

}  // namespace detail

void FieldTraits<Quat>::Read(Quat& v, const Json& j, FieldReader& r) {
  if (j.is_array()) {
    float e[3];
    if (detail::ReadFloats(j, e, 3, r, "[x, y, z] Euler degrees"))
      v = Quat::Euler(e[0], e[1], e[2]);
    return;
  }
  if (j.is_object() && j.size() == 4 && j.contains("x") && j.contains("y") && j.contains("z") &&
      j.contains("w") && j["x"].is_number() && j["y"].is_number() && j["z"].is_number() &&
      j["w"].is_number()) {
    // Normalising keeps the result a rotation: {0, 0, 0, 2} is read as {0, 0, 0, 1}.
    v = Quat{j["x"].get<float>(), j["y"].get<float>(), j["z"].get<float>(), j["w"].get<float>()}
            .Normalized();
    return;
  }
  detail::ReadError(r, "[x, y, z] Euler degrees or {x, y, z, w}", j);
}

void FieldTraits<Color>::Read(Color& v, const Json& j, FieldReader& r) {
  if (j.is_string()) {
    if (!Color::FromHex(j.get_ref<const std::string&>().c_str(), v))
      detail::ReadError(r, "\"#RRGGBB\" or \"#RRGGBBAA\"", j);
    return;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Alpha starts at 1, so [1, 0, 0] reads as opaque red.
    float c[4] = {1, 1, 1, 1};
    if (detail::ReadFloats(j, c, static_cast<int>(j.size()), r, "[r, g, b] or [r, g, b, a]"))
      v = {c[0], c[1], c[2], c[3]};
    return;
  }
  detail::ReadError(r, "[r, g, b], [r, g, b, a] or \"#RRGGBB\"", j);
}

namespace {
class JsonFieldReaderVisitor final : public FieldVisitor {
 public:
  JsonFieldReaderVisitor(const Json& json, FieldReader& reader) : json_(json), reader_(reader) {}
  void Field(const char* name, void* ptr, const FieldOps& ops) override {
    auto it = json_.find(name);
    if (it == json_.end()) return;
    // The member's address identifies it, which holds because the JSON is not modified during the
    // visit.
    matched_.push_back(&*it);
    reader_.PushPath(name);
    ops.read(ptr, *it, reader_);
    reader_.PopPath();
  }
  // How many members named a field (each once, however often a field of its name was listed),
  // and those a reserved key names besides.
  size_t Accounted(std::initializer_list<std::string_view> reservedKeys) {
    // Sorting brings repeats together for unique and allows the binary search below, which keeps a
    // reserved key that is also a field from counting twice. With fields a and b matched and
    // "type" reserved and present, the result is 3.
    std::sort(matched_.begin(), matched_.end());
    matched_.erase(std::unique(matched_.begin(), matched_.end()), matched_.end());
    size_t n = matched_.size();
    for (std::string_view key : reservedKeys) {
      auto it = json_.find(key);
      if (it != json_.end() && !std::binary_search(matched_.begin(), matched_.end(), &*it)) ++n;
    }
    return n;
  }

 private:
  const Json& json_;
  FieldReader& reader_;
  std::vector<const Json*> matched_;
};

// Only the names of the fields, for telling which keys name none.
class FieldNameVisitor final : public FieldVisitor {
 public:
  void Field(const char* name, void*, const FieldOps&) override { names.insert(name); }
  std::set<std::string, std::less<>> names;
};

class JsonFieldWriterVisitor final : public FieldVisitor {
 public:
  explicit JsonFieldWriterVisitor(const FieldWriter& w) : writer_(w) {}
  void Field(const char* name, void* ptr, const FieldOps& ops) override {
    Json v;
    ops.write(ptr, v, writer_);
    out[name] = std::move(v);
  }
  Json out = Json::object();

 private:
  const FieldWriter& writer_;
};
}  // namespace

void ReadFields(const std::function<void(FieldVisitor&)>& visit, const Json& json,
                FieldReader& reader, std::initializer_list<std::string_view> reservedKeys) {
  if (!json.is_object()) {
    detail::ReadError(reader, "object", json);
    return;
  }
  JsonFieldReaderVisitor v(json, reader);
  visit(v);
  // Every key a field's or a reserved one: nothing more to check (the usual case).
  if (v.Accounted(reservedKeys) == json.size()) return;
  FieldNameVisitor fields;
  // A second pass collects names alone, so `visit` must list the same fields each time it is
  // called.
  visit(fields);
  for (auto it = json.begin(); it != json.end(); ++it) {
    const std::string& key = it.key();
    if (fields.names.count(key)) continue;
    if (std::find(reservedKeys.begin(), reservedKeys.end(), key) != reservedKeys.end()) continue;
    reader.PushPath(key);
    reader.Error("no such field");
    reader.PopPath();
  }
}

Json WriteFields(const std::function<void(FieldVisitor&)>& visit, const FieldWriter& writer) {
  JsonFieldWriterVisitor v(writer);
  visit(v);
  // A member of a local is not moved implicitly; without the move the whole JSON tree would be
  // copied.
  return std::move(v.out);
}

}  // namespace Tarvio::Engine
