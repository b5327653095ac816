#pragma once
// Builds one template tree from its JSON form. Resources drives it; game code loads templates
// through Resources and does not use this directly.
//
// The form of one object (every key optional):
//
//   {
//     "name": "Enemy",          the root defaults to the file's name, objects below to "GameObject"
//     "tag": "Monster",         default "Untagged"
//     "active": true,
//     "position": [0, 0, 0],    local pose, as on the transform
//     "rotation": [0, 90, 0],   Euler degrees, or a quaternion {"x": 0, "y": 0, "z": 0, "w": 1}
//     "scale": [1, 1, 1],
//     "components": [ {"type": "Mover", "enabled": true, "speed": 3, "target": "Body/Head"} ],
//     "children": [ { ...objects of the same form... } ]
//   }
//
// A component's "type" is its registered type name; "enabled" defaults to true; every other key
// is one of the fields its VisitFields lists (a key naming no field is an error, an absent field
// keeps the component's default). Reference fields take
//   - a path of object names from the template's root: "" or "." is the root itself,
//     "Body/Head" the object Head under Body (a name that matches two siblings is an error);
//   - {"template": "Spells/Fire"}: the root of another template, by resource path;
//   - null: no reference.
// A reference to a component type takes the first component of that type on the named object.
// Object names may not contain '/'.
//
// An object below the root may instead be a copy of another template (a nested template):
//
//   { "prefab": "Enemies/Slime", "name": "Slime1", "position": [4, 0, 9] }
//
// The copy keeps the other template's name, tag, active flag and pose unless the object gives
// them; "components" and "children" it lists are added to the copy. References into the copy
// use the names as they stand in the copy ("Slime1/Healthbar"). A template cannot contain a copy
// of itself, directly or through others.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/resources/Resources.h"

namespace Tarvio::Engine {

class TemplateLoader final : public FieldReader {
 public:
  /// Receives each finished error line ("<file>: <field path>: <what>").
  using ErrorSink = std::function<void(const std::string& line)>;
  /// Another template by resource path; null with `why` filled when there is none.
  using TemplateLookup = std::function<GameObject*(const std::string& path, std::string& why)>;

  /// `fileLabel` names the file in error lines ("Maps/Map3.json").
  TemplateLoader(World& world, std::string fileLabel, const ResourceLimits& limits, ErrorSink sink);

  /// Where "prefab" objects find their templates; without it they are an error.
  void SetPrefabLookup(TemplateLookup lookup) { prefabLookup_ = std::move(lookup); }

  /// Creates the template tree with every field read except references, which wait for
  /// ResolveRefs. Null when not even the root could be made (the error is recorded).
  GameObject* Build(const Json& json, const std::string& defaultName);
  /// Fills the references read by Build, now that the whole tree exists.
  void ResolveRefs(GameObject& root, const TemplateLookup& lookup);
  /// Reports faults past the per-file cap; true when the file had none.
  bool Finish();
  bool failed() const { return errorCount_ > 0; }

  void Error(const std::string& message) override;
  void DeferRef(const Json& given, const RefTarget& target,
                std::function<void(Object*)> assign) override;

 private:
  struct PendingRef {
    std::string fieldPath;
    std::string objectPath;    // when templatePath is empty
    std::string templatePath;  // {"template": ...}
    RefTarget target;
    std::function<void(Object*)> assign;
  };

  void ErrorAt(const std::string& fieldPath, const std::string& message);
  GameObject* BuildObject(const Json& json, Transform* parent, int depth,
                          const std::string& defaultName);
  /// The copy of the template a "prefab" object names, under `parent`; null on error.
  GameObject* CopyPrefab(const Json& json, Transform& parent);
  void BuildComponents(GameObject& go, const Json& list);
  void BuildComponent(GameObject& go, const Json& json);
  GameObject* FindByPath(GameObject& root, const std::string& path, std::string& why) const;

  World& world_;
  std::string label_;
  const ResourceLimits& limits_;
  ErrorSink sink_;
  int errorCount_ = 0;
  int objectCount_ = 0;
  bool tooManyObjects_ = false;
  std::vector<PendingRef> pending_;
  TemplateLookup prefabLookup_;
};

}  // namespace Tarvio::Engine
