/*
 * Turns one parsed JSON document into a live object tree in two passes. Build walks the JSON depth
 * first, creating objects and components on the way and queueing each non-null reference together
 * with its field path. ResolveRefs runs afterwards, because a reference may name an object that
 * appears later in the file. Most faults are recorded and the walk goes on, so a non-null tree
 * does not mean success: Finish gives the verdict, and it has to come last to count the faults of
 * both passes. Each PushPath needs its PopPath, since error lines and queued references take their
 * location from the current path.
 */
#include "platform/resources/TemplateLoader.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/World.h"

namespace Tarvio::Engine {

namespace {

// Reference targets name component types by their mangled name; errors show the readable one.
std::string ShownTypeName(const RefTarget& target) {
  // Only component targets carry a mangled name; for the other kinds typeName is shown as it
  // stands.
  if (target.kind != RefTarget::Kind::Component) return target.typeName;
  int status = 0;
  // The demangler returns a malloc'd buffer, which is why it is released with free below; on
  // failure it returns null, the mangled name is shown and free(nullptr) does nothing.
  char* raw = abi::__cxa_demangle(target.typeName, nullptr, nullptr, &status);
  std::string name = (status == 0 && raw) ? raw : target.typeName;
  std::free(raw);
  // Erases every occurrence, not just a leading one, so qualifiers inside template arguments go
  // too: "Tarvio::Engine::Mover" becomes "Mover".
  for (std::string_view prefix : {"Tarvio::Engine::", "(anonymous namespace)::"})
    for (size_t at; (at = name.find(prefix)) != std::string::npos;) name.erase(at, prefix.size());
  return name;
}

std::string Quoted(const std::string& s) {
  // Dumping as JSON adds the quotes and escapes line breaks, which keeps an error on one line. The
  // replace handler matters because dump would otherwise throw on invalid UTF-8 in a name taken
  // from code or content.
  return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

TemplateLoader::TemplateLoader(World& world, std::string fileLabel, const ResourceLimits& limits,
                               ErrorSink sink)
    : world_(world), label_(std::move(fileLabel)), limits_(limits), sink_(std::move(sink)) {}

void TemplateLoader::Error(const std::string& message) {
  ErrorAt(Path(), message);
}

void TemplateLoader::ErrorAt(const std::string& fieldPath, const std::string& message) {
  // The count keeps rising past the cap. With a cap of 20 and 23 faults, 20 lines reach the sink
  // and Finish adds "3 more errors".
  if (++errorCount_ > limits_.maxErrorsPerFile) return;
  sink_(label_ + ": " + (fieldPath.empty() ? "" : fieldPath + ": ") + message);
}

bool TemplateLoader::Finish() {
  if (errorCount_ > limits_.maxErrorsPerFile)
    sink_(label_ + ": " + std::to_string(errorCount_ - limits_.maxErrorsPerFile) + " more errors");
  return errorCount_ == 0;
}

void TemplateLoader::DeferRef(const Json& given, const RefTarget& target,
                              std::function<void(Object*)> assign) {
  // Null needs no lookup, so it is assigned at once and never enters the pending list.
  if (given.is_null()) {
    assign(nullptr);
    return;
  }
  // The path is captured now because the path stack has moved on by the time ResolveRefs reports a
  // fault.
  PendingRef ref{Path(), {}, {}, target, std::move(assign)};
  if (given.is_string()) {
    ref.objectPath = given.get<std::string>();
  } else if (given.is_object() && given.size() == 1 && given.contains("template") &&
             given["template"].is_string() &&
             !given["template"].get_ref<const std::string&>().empty()) {
    // An empty template name is refused by the condition above, since ResolveRefs takes an empty
    // templatePath to mean an object path within this tree.
    ref.templatePath = given["template"].get<std::string>();
  } else {
    detail::ReadError(*this, "object path, {\"template\": \"...\"} or null", given);
    return;
  }
  pending_.push_back(std::move(ref));
}

GameObject* TemplateLoader::Build(const Json& json, const std::string& defaultName) {
  if (!json.is_object()) {
    detail::ReadError(*this, "template object", json);
    return nullptr;
  }
  return BuildObject(json, nullptr, 0, defaultName);
}

GameObject* TemplateLoader::BuildObject(const Json& json, Transform* parent, int depth,
                                        const std::string& defaultName) {
  if (!json.is_object()) {
    detail::ReadError(*this, "object", json);
    return nullptr;
  }
  // The root has depth 0, so with a limit of 64 an object at depth 64 is still built and one at 65
  // is refused.
  if (depth > limits_.maxObjectDepth) {
    Error("objects nest deeper than " + std::to_string(limits_.maxObjectDepth) + " levels");
    return nullptr;
  }
  // Counted across the whole tree. The flag makes this fault appear once and also ends the
  // children loops at every level above.
  if (++objectCount_ > limits_.maxTemplateObjects) {
    if (!tooManyObjects_)
      Error("more than " + std::to_string(limits_.maxTemplateObjects) + " objects in one template");
    tooManyObjects_ = true;
    return nullptr;
  }

  GameObject* go = nullptr;
  std::string name = defaultName;
  std::string tag = "Untagged";
  bool active = true;
  Vec3 position{};
  Quat rotation{};
  Vec3 scale = Vec3::One();
  if (json.contains("prefab")) {
    if (!parent) {
      PushPath("prefab");
      Error("the root of a template cannot be a copy of another template");
      PopPath();
      return nullptr;
    }
    // The copy's own values replace the defaults above before the fields are read, so a key the
    // JSON leaves out keeps what the copy had.
    go = CopyPrefab(json, *parent);
    if (!go) return nullptr;
    name = go->name();
    tag = go->tag();
    active = go->activeSelf();
    position = go->transform().localPosition();
    rotation = go->transform().localRotation();
    scale = go->transform().localScale();
  }
  // The keys in the last argument are handled outside this visitor; naming them here keeps them
  // from counting as unknown fields.
  ReadFields(
      [&](FieldVisitor& v) {
        v("name", name);
        v("tag", tag);
        v("active", active);
        v("position", position);
        v("rotation", rotation);
        v("scale", scale);
      },
      json, *this, {"components", "children", "prefab"});
  // FindByPath splits on '/', so an object with a slash in its name could never be reached by a
  // reference. The object is still built, which lets faults below it be reported in the same load.
  if (name.find('/') != std::string::npos) {
    PushPath("name");
    Error("object names cannot contain '/', got " + Quoted(name));
    PopPath();
  }

  // A copy already exists under its parent and only needs its name set; otherwise the object is
  // created here, as a template root when there is no parent.
  if (go)
    go->name(name);
  else
    go = parent ? world_.CreateObject(name, parent) : world_.CreateTemplate(name);
  go->tag(tag);
  go->SetActive(active);
  Transform& t = go->transform();
  t.localPosition(position);
  t.localRotation(rotation);
  t.localScale(scale);

  if (auto it = json.find("components"); it != json.end()) {
    PushPath("components");
    BuildComponents(*go, *it);
    PopPath();
  }
  if (auto it = json.find("children"); it != json.end()) {
    PushPath("children");
    if (!it->is_array()) {
      detail::ReadError(*this, "array", *it);
    } else {
      for (size_t i = 0; i < it->size() && !tooManyObjects_; ++i) {
        PushPath("[" + std::to_string(i) + "]");
        // The result is not needed: a child that fails has recorded its error, and its siblings
        // are still read.
        BuildObject((*it)[i], &t, depth + 1, "GameObject");
        PopPath();
      }
    }
    PopPath();
  }
  return go;
}

GameObject* TemplateLoader::CopyPrefab(const Json& json, Transform& parent) {
  PushPath("prefab");
  const Json& given = json["prefab"];
  GameObject* copy = nullptr;
  if (!given.is_string() || given.get_ref<const std::string&>().empty()) {
    detail::ReadError(*this, "template path", given);
  } else if (!prefabLookup_) {
    Error("nested templates are not available here");
  } else {
    std::string why;
    // The lookup fills `why` when it returns null, and that text becomes the error at the "prefab"
    // key.
    GameObject* original = prefabLookup_(given.get<std::string>(), why);
    if (!original)
      Error(why);
    else
      copy = world_.Instantiate(*original, &parent);
    if (original && !copy) Error("could not copy " + Quoted(given.get<std::string>()));
  }
  PopPath();
  return copy;
}

void TemplateLoader::BuildComponents(GameObject& go, const Json& list) {
  if (!list.is_array()) {
    detail::ReadError(*this, "array", list);
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string index = "[" + std::to_string(i) + "]";
    const Json& c = list[i];
    // Name the type in the path once known: "components[0] (Spawner).count".
    auto type = c.is_object() ? c.find("type") : c.end();
    // A missing, non-string or unregistered type leaves the bare index in the path; BuildComponent
    // then reports what is wrong with it.
    bool typed = c.is_object() && type != c.end() && type->is_string() &&
                 ComponentRegistry::Has(type->get_ref<const std::string&>());
    PushPath(typed ? index + " (" + type->get<std::string>() + ")" : index);
    BuildComponent(go, c);
    PopPath();
  }
}

void TemplateLoader::BuildComponent(GameObject& go, const Json& json) {
  if (!json.is_object()) {
    detail::ReadError(*this, "component object", json);
    return;
  }
  auto type = json.find("type");
  if (type == json.end()) {
    Error("missing \"type\"");
    return;
  }
  if (!type->is_string()) {
    PushPath("type");
    detail::ReadError(*this, "component type name", *type);
    PopPath();
    return;
  }
  std::unique_ptr<Component> made = ComponentRegistry::Create(type->get<std::string>());
  if (!made) {
    Error("unknown component type " + type->dump());
    return;
  }
  // Ownership passes to the object before any field is read, so the raw pointer is used from here
  // on and a bad field still leaves the component attached.
  Component* c = go.AddComponent(std::move(made));
  // Handled apart from VisitFields; without the key the component's enabled flag is not touched.
  if (auto enabled = json.find("enabled"); enabled != json.end()) {
    bool value = true;
    PushPath("enabled");
    FieldTraits<bool>::Read(value, *enabled, *this);
    PopPath();
    c->enabled(value);
  }
  // Reference fields met during this visit arrive in DeferRef and stay unset until ResolveRefs,
  // except for null ones.
  ReadFields([c](FieldVisitor& v) { c->VisitFields(v); }, json, *this, {"type", "enabled"});
}

// Goes down one level per name. For "Body/Head" the first round matches "Body" among the root's
// children and sets start to 5; the second finds no further slash and returns "Head".
GameObject* TemplateLoader::FindByPath(GameObject& root, const std::string& path,
                                       std::string& why) const {
  if (path.empty() || path == ".") return &root;
  GameObject* at = &root;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    size_t end = slash == std::string::npos ? path.size() : slash;
    std::string_view part(path.data() + start, end - start);
    GameObject* next = nullptr;
    int matches = 0;
    for (Transform* child : at->transform().children()) {
      GameObject& g = child->gameObject();
      // Destroyed children can neither match nor make a name ambiguous.
      if (g.destroyed() || g.name() != part) continue;
      if (!next) next = &g;
      ++matches;
    }
    if (matches == 0) {
      why = "no object at " + Quoted(path) + " in this template";
      return nullptr;
    }
    if (matches > 1) {
      // Shows the path only up to the ambiguous name: with two objects called Body, "Body/Head" is
      // reported as "Body" names 2 objects.
      why = Quoted(path.substr(0, end)) + " names " + std::to_string(matches) + " objects";
      return nullptr;
    }
    at = next;
    if (slash == std::string::npos) return at;
    start = slash + 1;
  }
}

void TemplateLoader::ResolveRefs(GameObject& root, const TemplateLookup& lookup) {
  // Taken out first: a lookup loads other files, never this one's pending list, but keep the
  // walk independent of anything it could do.
  std::vector<PendingRef> pending = std::move(pending_);
  pending_.clear();
  for (PendingRef& ref : pending) {
    std::string why;
    Object* found = nullptr;
    if (!ref.templatePath.empty()) {
      GameObject* other = lookup(ref.templatePath, why);
      if (!other) {
        ErrorAt(ref.fieldPath, why);
        continue;
      }
      // A reference to another template can only reach that template's root, so no path walk is
      // needed here.
      found = detail::ResolveRefFor(other, ref.target);
      if (!found) {
        ErrorAt(ref.fieldPath, "template " + Quoted(ref.templatePath) + " has no " +
                                   ShownTypeName(ref.target) + " on its root");
        continue;
      }
    } else {
      GameObject* go = FindByPath(root, ref.objectPath, why);
      if (!go) {
        ErrorAt(ref.fieldPath, why);
        continue;
      }
      found = detail::ResolveRefFor(go, ref.target);
      if (!found) {
        ErrorAt(ref.fieldPath, Quoted(ref.objectPath) + " has no " + ShownTypeName(ref.target));
        continue;
      }
    }
    // Reached only with a target of the right type; a failed reference skips its assign and the
    // loop goes on, so one pass reports them all.
    ref.assign(found);
  }
}

}  // namespace Tarvio::Engine
