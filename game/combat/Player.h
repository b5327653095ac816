#pragma once
// The person playing: owns the controlled monster, moves it (PlayerMovement), casts at the hit
// frame (PlayerAction), carries the level bonuses (PlayerBonus) and takes the hits of enemy and
// boss spells. Egg followers trail it.

#include <vector>

#include "game/core/KPBehaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace Tarvio {

class Monster;
class PlayerMovement;
class PlayerAction;
class PlayerBonus;

class Player : public KPBehaviour {
  TARVIO_COMPONENT(Player)
 public:
  Engine::Ref<Monster> currentMonster;
  std::vector<Engine::Ref<Monster>> listFollowingEgg;
  /// Anchor points of the egg followers.
  std::vector<Engine::Ref<Engine::Transform>> positionEggTab{2};
  /// Parent of the controlled monster's model.
  Engine::Ref<Engine::Transform> parentOfModel;
  /// Objects hidden while the player is hidden.
  std::vector<Engine::Ref<Engine::GameObject>> hiddenObject;
  /// An attack was started and its hit frame has not come yet.
  bool OnAttack = false;

  PlayerMovement* playerMovement() const;
  PlayerAction* playerAction() const;
  PlayerBonus* playerBonus() const;

  /// Replaces the controlled monster by a new copy of `monsterTemplate`.
  void SwitchMonster(const Monster& monsterTemplate);
  void HidePlayer(bool hide);
  /// Moves the player to `position` at once, facing forward and at rest.
  void PlaceAt(Engine::Vec3 position);
  void TakeDamage(int spellDamage);
  void SaveCurrentMonster();
  void SaveCurrentFollowingEgg();
  /// Egg followers (filled in with the egg feature): anchors, attach, detach.
  void SetFollower();
  void AddEggFollower(Monster& egg);
  void RemoveEggFollower(Monster& egg);

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  Engine::Ref<PlayerMovement> playerMovement_;
  Engine::Ref<PlayerAction> playerAction_;
  Engine::Ref<PlayerBonus> playerBonus_;
};

}  // namespace Tarvio
