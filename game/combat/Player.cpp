/*
 * Holds the player's controlled monster and its egg followers, and takes the hits meant for the
 * player. SwitchMonster and AddEggFollower work alike: they instantiate a copy of the monster
 * passed in, call LoadMonster on it and hide its own health bar. TakeDamage passes a hit to the
 * current monster and then sets off the feedback. Both save methods skip monsters whose record was
 * not loaded, and the pause and quit handlers call them once the game has left the None state.
 */
#include "game/combat/Player.h"

#include <string>

#include "game/combat/Bonus.h"
#include "game/combat/Cam.h"
#include "game/combat/Monster.h"
#include "game/combat/MonsterAnimation.h"
#include "game/combat/PlayerMovement.h"
#include "game/core/Game.h"
#include "game/core/Healthbar.h"
#include "game/core/MenuGame.h"
#include "game/core/PlayerUI.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"

namespace Tarvio {

namespace {

void HideHealthbar(Monster& monster) {
  if (Healthbar* bar = monster.gameObject().GetComponentInChildren<Healthbar>(true))
    bar->gameObject().SetActive(false);
}

}  // namespace

PlayerMovement* Player::playerMovement() const {
  return playerMovement_.Get();
}
PlayerAction* Player::playerAction() const {
  return playerAction_.Get();
}
PlayerBonus* Player::playerBonus() const {
  return playerBonus_.Get();
}

// --- The controlled monster ----------------------------------------------------------------------

void Player::SwitchMonster(const Monster& monsterTemplate) {
  if (Monster* old = currentMonster.Get()) Engine::Destroy(&old->gameObject());
  // Cleared before the copy is made, so a failed copy leaves no monster instead of one about to be
  // destroyed. Users of currentMonster therefore have to check for null.
  currentMonster = nullptr;
  transform().localRotation(Engine::Quat::Identity());

  Engine::Transform* parent = Require(parentOfModel, "Player.parentOfModel", "placing the monster");
  Engine::GameObject* copy = Engine::Instantiate(
      monsterTemplate.gameObject(), transform().position(), Engine::Quat::Identity(), parent);
  Monster* monster = copy ? copy->GetComponent<Monster>() : nullptr;
  if (!monster) return;
  currentMonster = monster;
  monster->LoadMonster();
  monster->enabled(true);
  // Heal, ZoneBoss and ChestBoss compare the entering collider's object with this tag, so an
  // untagged copy would set off none of them.
  copy->tag("Player");
  HideHealthbar(*monster);  // the player's hit points show in the HUD
  copy->transform().localRotation(Engine::Quat::Identity());
  SetFollower();
}

void Player::HidePlayer(bool hide) {
  for (const auto& ref : hiddenObject)
    if (Engine::GameObject* go = ref.Get()) go->SetActive(!hide);
}

// Sets both the body and the transform, so that physics does not carry the object back to its old
// pose, and clears the velocities so that earlier motion does not go on from the new place.
void Player::PlaceAt(Engine::Vec3 position) {
  if (Engine::Rigidbody* rb = gameObject().GetComponent<Engine::Rigidbody>()) {
    rb->position(position);
    rb->rotation(Engine::Quat::Identity());
    rb->velocity({0, 0, 0});
    rb->angularVelocity({0, 0, 0});
  }
  transform().position(position);
  transform().rotation(Engine::Quat::Identity());
}

void Player::TakeDamage(int spellDamage) {
  Monster* monster = currentMonster.Get();
  if (!monster) return;
  // Only a level in play hurts: a spell still flying when the level ended (or left for Home)
  // must not take the hit point the monster came back with.
  if (Game* game = GAME.Get(); game && game->state() != Game::States::Playing) return;
  // An active reducer replaces this raw value; without one the hit is passed on in full.
  int damage = spellDamage;
  PlayerBonus* bonus = playerBonus();
  if (DamageReducer* reducer = bonus ? bonus->damageReducer.Get() : nullptr)
    if (reducer->isActive) damage = reducer->GetDamageWithDivider(spellDamage);

  monster->Damage(damage);
  if (MonsterAnimation* model = monster->currentMonsterAnimation.Get()) model->TriggerGetDamage();
  if (PlayerMovement* movement = playerMovement()) movement->PushPlayerBack();
  if (Cam* cam = Require(CAM, "Cam", "the camera shake")) cam->CamShake(2.5f, 0.25f);
  Game* game = GAME.Get();
  MenuGame* menu = game ? game->menuGame.Get() : nullptr;
  if (PlayerUI* hud = menu ? menu->playerUI.Get() : nullptr)
    hud->BlinkHPSlider();
  else
    ReportMissing("MenuGame.playerUI", "the health slider blink");
  // A fatal hit loses the level, but the monster object stays: the feedback still plays.
  StartRoutine(monster->BlinkHit());
  monster->HitRotateScale();
}

void Player::SaveCurrentMonster() {
  // A monster that never read its record (the scene's own, hidden at home before it started)
  // would write a fresh monster over the saved one.
  if (Monster* monster = currentMonster.Get(); monster && monster->recordLoaded())
    monster->SaveMonster();
}

// --- Egg followers -------------------------------------------------------------------------------

void Player::SaveCurrentFollowingEgg() {
  for (const auto& ref : listFollowingEgg)
    if (Monster* egg = ref.Get(); egg && egg->recordLoaded()) egg->SaveMonster();
}

// Detaches the egg slots with their world pose kept, so they no longer move or turn with the
// player's transform. Calling it again on detached slots changes nothing.
void Player::SetFollower() {
  for (const auto& ref : positionEggTab)
    if (Engine::Transform* slot = ref.Get()) slot->SetParent(nullptr, true);
}

// Leaves at most two followers: with A and B following, A is removed and C joins B. Empty entries
// have to go before the loop, because they would count towards the size and the loop dereferences
// the first entry.
void Player::AddEggFollower(Monster& egg) {
  // Entries whose egg went some other way count for nothing.
  std::erase_if(listFollowingEgg, [](const Engine::Ref<Monster>& r) { return !r; });
  while (listFollowingEgg.size() > 1) RemoveEggFollower(*listFollowingEgg[0]);
  transform().localRotation(Engine::Quat::Identity());

  Engine::Transform* slot = nullptr;
  for (const auto& ref : positionEggTab)
    if (Engine::Transform* t = ref.Get(); t && t->childCount() == 0) {
      slot = t;
      break;
    }
  // With no slot free of children, no follower is added.
  if (!slot) return;

  Engine::GameObject* copy =
      Engine::Instantiate(egg.gameObject(), slot->position(), Engine::Quat::Identity(), slot);
  Monster* follower = copy ? copy->GetComponent<Monster>() : nullptr;
  if (!follower) return;
  follower->LoadMonster();
  HideHealthbar(*follower);
  copy->transform().localRotation(Engine::Quat::Identity());
  listFollowingEgg.emplace_back(follower);
}

// Matches by name, so the argument need not be the follower itself. Among eggs of one name the
// first in the list goes; without a match nothing changes.
void Player::RemoveEggFollower(Monster& egg) {
  const std::string name = egg.monsterName;  // `egg` may be the follower about to go
  std::vector<Engine::Ref<Monster>> followers = listFollowingEgg;
  for (size_t i = 0; i < followers.size(); ++i) {
    Monster* follower = followers[i].Get();
    if (!follower || follower->monsterName != name) continue;
    listFollowingEgg.erase(listFollowingEgg.begin() + static_cast<std::ptrdiff_t>(i));
    // At once, so that its slot is free for the next egg.
    world().DestroyImmediate(&follower->gameObject());
    return;
  }
}

// --- Lifecycle -----------------------------------------------------------------------------------

void Player::VisitFields(Engine::FieldVisitor& v) {
  v("currentMonster", currentMonster);
  v("positionEggTab", positionEggTab);
  v("parentOfModel", parentOfModel);
  v("hiddenObject", hiddenObject);
}

void Player::OnCreate() {
  KPBehaviour::OnCreate();
  playerMovement_ = gameObject().GetComponent<PlayerMovement>();
  playerAction_ = gameObject().GetComponentInChildren<PlayerAction>(true);
  playerBonus_ = gameObject().GetComponentInChildren<PlayerBonus>(true);
}

// The flag is ignored, so pausing and resuming both save. Saving here matters on phones, where a
// paused app can be killed without a quit call.
void Player::OnApplicationPause(bool /*paused*/) {
  Game* game = GAME.Get();
  if (!game || game->state() == Game::States::None) return;
  SaveCurrentMonster();
  SaveCurrentFollowingEgg();
}

void Player::OnApplicationQuit() {
  KPBehaviour::OnApplicationQuit();
  Game* game = GAME.Get();
  if (!game || game->state() == Game::States::None) return;
  SaveCurrentMonster();
  SaveCurrentFollowingEgg();
}

}  // namespace Tarvio
