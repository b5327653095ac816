#pragma once
// Chooses the map template of the current level and keeps the loaded templates.

#include <string_view>
#include <vector>

#include "game/core/KPBehaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace Tarvio {

class ResourcesManager : public KPBehaviour {
  TARVIO_COMPONENT(ResourcesManager)
 public:
  /// Resource folder of the map templates Map0, Map1, ...
  static constexpr std::string_view PATH_MAP = "Maps/";

  /// How many map templates exist, numbered from 0 without gaps; at least 1.
  int numberMaps = 1;
  /// Designer aids kept with the scene; the running game does not read them.
  Engine::Ref<Engine::GameObject> forceMap;
  int ignoreFirstMapRandom = 0;

  /// The template (root object) chosen for the current level, or null; kept until the level is
  /// won so that a lost level is replayed on the same map.
  Engine::GameObject* mapLast() const { return mapLast_.Get(); }
  void mapLast(Engine::GameObject* value) { mapLast_ = value; }

  /// The map template of the current level: mapLast when set, else template
  /// (level - 1) modulo numberMaps, which becomes mapLast. Null when it cannot be loaded.
  Engine::GameObject* GetMap();
  /// The template with index `num` modulo numberMaps, loaded on first use; null when missing.
  Engine::GameObject* _GetMap(int num);

  void VisitFields(Engine::FieldVisitor& v) override {
    v("numberMaps", numberMaps);
    v("forceMap", forceMap);
    v("ignoreFirstMapRandom", ignoreFirstMapRandom);
  }
  void OnCreate() override;

 private:
  Engine::Ref<Engine::GameObject> mapLast_;
  std::vector<Engine::Ref<Engine::GameObject>> maps_;  // cache by map number, filled on demand
};

}  // namespace Tarvio
