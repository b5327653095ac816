#pragma once
// The root of every map instance: its live enemies, its boss, the short-session timer that sends
// every enemy after the player, and the win rule of normal levels.

#include <vector>

#include "game/core/Game.h"
#include "game/core/KPBehaviour.h"
#include "platform/core/GameObject.h"

namespace Tarvio {

class MonsterAI;
class MonsterBoss;

class Map : public KPBehaviour {
  TARVIO_COMPONENT(Map)
 public:
  /// Live enemies; each adds itself when it starts and removes itself when it dies.
  std::vector<Engine::Ref<MonsterAI>> listActualMonsterAI;
  int countListAtStart = 0;
  /// Optional group of heal pickups, hidden when the map is created.
  Engine::Ref<Engine::GameObject> healsRoot;
  Engine::Ref<MonsterBoss> monsterBoss;
  float _ABShortSessionTimerBase = 15.0f;
  bool _setTargetPlayer = false;
  float _shortSessionTimer = 15.0f;

  /// Where the player's monster starts: the home stand, or the map's origin without one.
  Engine::Vec3 StartPosition() const;
  /// Removes `enemy` from the live list (no effect when it is not there).
  void RemoveMonster(MonsterAI* enemy);

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;
  void OnUpdate() override;

 private:
  void OnStateChanged(Game::States state);
  Engine::Subscription stateSubscription_;
};

}  // namespace Tarvio
