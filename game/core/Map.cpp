/*
 * Runs a map's rules while the level is played. Entering Home rearms the short-session timer; in
 * Playing, OnUpdate drops dead enemies, counts the timer down, then sends the remaining enemies
 * after the player, and calls Win when the list is empty on a normal level. The order matters,
 * since the later steps rely on a list without dead entries.
 */
#include "game/core/Map.h"

#include <algorithm>

#include "game/combat/Bonus.h"
#include "game/combat/MonsterAI.h"
#include "game/combat/Player.h"
#include "game/core/DataManager.h"
#include "platform/core/World.h"

namespace Tarvio {

namespace {
constexpr int kBossLevelEvery = 5;
}

void Map::VisitFields(Engine::FieldVisitor& v) {
  // The enemy list and the boss fill themselves in at run time.
  v("healsRoot", healsRoot);
  v("_ABShortSessionTimerBase", _ABShortSessionTimerBase);
}

void Map::OnCreate() {
  KPBehaviour::OnCreate();
  if (Engine::GameObject* heals = healsRoot.Get()) heals->SetActive(false);
  if (Player* p = Require(PLAYER, "Player", "the bonus check of a new map")) {
    if (PlayerBonus* bonus = p->playerBonus())
      bonus->CheckAllBonus();
    else
      ReportMissing("Player.playerBonus", "the bonus check of a new map");
  }
  if (Game* g = Require(GAME, "Game", "the map's state listener")) {
    stateSubscription_ = g->onStateChanged.Subscribe([this](Game::States s) { OnStateChanged(s); });
    // A map created when the state is already Home has missed that announcement, so the handler is
    // called directly.
    if (g->state() == Game::States::Home) OnStateChanged(Game::States::Home);
  }
}

void Map::OnDestroy() {
  stateSubscription_.Reset();
  KPBehaviour::OnDestroy();
}

void Map::OnStateChanged(Game::States state) {
  if (state != Game::States::Home) return;
  _setTargetPlayer = false;
  _shortSessionTimer = _ABShortSessionTimerBase;
}

Engine::Vec3 Map::StartPosition() const {
  // Only direct children are searched, and the first one named "Stand" wins.
  for (Engine::Transform* child : transform().children())
    if (child->gameObject().name() == "Stand") return child->position();
  return transform().position();
}

void Map::RemoveMonster(MonsterAI* enemy) {
  std::erase_if(listActualMonsterAI,
                [enemy](const Engine::Ref<MonsterAI>& m) { return m.Get() == enemy; });
}

void Map::OnUpdate() {
  Game* g = GAME.Get();
  if (!g || g->state() != Game::States::Playing) return;
  // A map on its way out (Home and Playing entered in one frame) is not the level in play.
  if (g->map.Get() != this) return;
  // An enemy that went away without leaving the list is no longer live.
  std::erase_if(listActualMonsterAI, [](const Engine::Ref<MonsterAI>& m) { return !m; });

  // The timer runs in game time and only in Playing. The frame that takes it to 0 or below only
  // counts down; the enemies are sent on a later update.
  if (_shortSessionTimer > 0) {
    _shortSessionTimer -= world().time().deltaTime;
  } else if (!_setTargetPlayer && !listActualMonsterAI.empty()) {
    if (Player* p = Require(PLAYER, "Player", "sending the enemies after the player")) {
      for (auto& enemy : listActualMonsterAI) enemy->target = &p->transform();
      // Set only after a player was found, so a miss is tried again next frame; after that,
      // targets are not reassigned until Home clears the flag.
      _setTargetPlayer = true;
    }
  }

  if (listActualMonsterAI.empty()) {
    DataManager* data = Require(DATAMANAGER, "DataManager", "the map's win rule");
    // Level 7 leaves remainder 2 and is won by an empty list; level 10 leaves 0, a boss level, and
    // is not won here. Win leaves Playing, so later updates return early.
    if (data && data->GetLevel() % kBossLevelEvery != 0) g->Win();
  }
}

}  // namespace Tarvio
