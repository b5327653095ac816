/*
 * Two components share this code: one turns the stick into rigidbody motion and a walk flag, the
 * other turns the chosen spell template into a live, owned spell. The movement side looks up its
 * rigidbody and joystick at creation, then acts only in the Playing state, whose arrival also
 * refreshes the cached animator. The action side holds nothing but the template, so a cast depends
 * on the player, its monster and, for world spells, the map as they are at the hit frame.
 */
#include "game/combat/PlayerMovement.h"

#include <cmath>

#include "game/combat/Cam.h"
#include "game/combat/Monster.h"
#include "game/combat/MonsterAnimation.h"
#include "game/combat/Spell.h"
#include "game/core/Map.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Tarvio {

namespace {

/// The animator of the controlled monster's current model, or null.
Engine::Animator* ModelAnimator() {
  // Any link of the chain may be null and ends the search. The model's own animator field is
  // preferred, and a lookup on the model's object covers a field left unset.
  Player* player = KPBehaviour::PLAYER.Get();
  Monster* monster = player ? player->currentMonster.Get() : nullptr;
  MonsterAnimation* model = monster ? monster->currentMonsterAnimation.Get() : nullptr;
  if (!model) return nullptr;
  if (Engine::Animator* a = model->animator.Get()) return a;
  return model->gameObject().GetComponent<Engine::Animator>();
}

}  // namespace

// --- PlayerMovement ------------------------------------------------------------------------------

void PlayerMovement::PushPlayerBack() {
  if (Engine::Rigidbody* rb = _rbCharacter.Get())
    rb->AddForce(transform().forward() * -60.0f, Engine::ForceMode::Force);
}

void PlayerMovement::OnCreate() {
  KPBehaviour::OnCreate();
  _rbCharacter = gameObject().GetComponent<Engine::Rigidbody>();
  if (Game* game = GAME.Get()) {
    for (Engine::Joystick* j : game->gameObject().GetComponentsInChildren<Engine::Joystick>(false))
      if (j->enabled()) {
        _joystick = j;
        break;
      }
    stateSubscription_ =
        game->onStateChanged.Subscribe([this](Game::States s) { OnStateChanged(s); });
  }
  // Also reached when there was no Game at creation. The flag is never cleared here, so steering
  // stays off for this component's whole life.
  if (!_joystick) {
    Engine::Log::Warning("nojoy");
    noJoystick_ = true;
  }
}

void PlayerMovement::OnDestroy() {
  // The subscription's lambda holds a raw this, so it is dropped before the rest of the teardown.
  stateSubscription_.Reset();
  KPBehaviour::OnDestroy();
}

void PlayerMovement::OnStateChanged(Game::States state) {
  // The monster may have been replaced at home.
  if (state == Game::States::Playing) _animator = ModelAnimator();
}

void PlayerMovement::OnFixedUpdate() {
  Game* game = GAME.Get();
  if (!game || game->state() != Game::States::Playing) return;
  if (noJoystick_) return;
  Player* player = PLAYER.Get();
  if (!player || !player->currentMonster) return;
  // Covers a model that was not ready when Playing began; the search repeats on later steps until
  // it finds an animator.
  if (!_animator) {
    _animator = ModelAnimator();
    if (Engine::Animator* a = _animator.Get()) a->enabled(true);
  }
  Engine::Joystick* joystick = _joystick.Get();
  Engine::Rigidbody* rb = _rbCharacter.Get();
  if (!joystick || !rb) return;

  Engine::Vec2 d = joystick->Direction();
  float length = d.Magnitude();
  if (length >= kDeadZone) {
    // Always forward at full speed: the stick only picks the heading, used from the next step.
    float dt = world().time().fixedDeltaTime;
    // With a step of 0.02 s this moves 5 × 0.02 = 0.1 units, whether the stick is pushed halfway
    // or fully.
    rb->MovePosition(rb->position() + transform().forward() * (INITIAL_SPEED * dt));

    Engine::Vec3 input{d.x, 0, d.y};
    float m = input.Magnitude();
    input = m > 1e-5f ? input / m : Engine::Vec3{0, 0, 0};
    Engine::Quat view = Engine::Quat::Identity();
    Cam* cam = Require(CAM, "Cam", "the camera-relative heading");
    if (Engine::Camera* camera = cam ? cam->kpCamera.Get() : nullptr)
      view = camera->transform().rotation();
    else if (cam)
      ReportMissing("Cam.kpCamera", "the camera-relative heading");
    // The camera's full rotation is applied, so its pitch tips the vector off the ground; using
    // only x and z for the yaw drops that tilt again.
    Engine::Vec3 w = view * input;
    float yaw = 0;
    // Yaw is measured from +z, hence x as the first argument: (0, 0, 1) gives 0 degrees and (1, 0,
    // 0) gives 90.
    if (w.x * w.x + w.z * w.z >= 1e-30f) yaw = std::atan2(w.x, w.z) * Engine::kRad2Deg;
    Engine::Quat goal = Engine::Quat::AngleAxis(yaw, Engine::Vec3::Up());
    rb->MoveRotation(Engine::Quat::RotateTowards(rb->rotation(), goal, SMOOTH_ROT));
  }
  // Outside the dead-zone block, so that releasing the stick clears the flag.
  if (Engine::Animator* a = _animator.Get()) a->SetBool("walk", length > kWalkThreshold);
}

// --- PlayerAction --------------------------------------------------------------------------------

void PlayerAction::HitTheMonster() {
  Player* player = Require(PLAYER, "Player", "the player's attack");
  if (!player) return;
  // Cleared before the exits below, so a hit frame without a spell still ends the attack.
  player->OnAttack = false;
  if (Cam* cam = Require(CAM, "Cam", "the camera shake")) cam->CamShake(2.5f, 0.25f);

  Spell* spell = currentSpell.Get();
  if (!spell) return;  // no spell chosen yet (the Space key alone)
  // A world spell hangs under the map and stays clear of the player's later movement; any other
  // spell is a child of the player and moves with it.
  Engine::Transform* parent = &player->transform();
  if (spell->WorldSpell) {
    Game* game = Require(GAME, "Game", "placing the player's spell");
    Map* map = game ? Require(game->map, "Game.map", "placing the player's spell") : nullptr;
    parent = map ? &map->transform() : nullptr;
  }
  Engine::GameObject* copy = Engine::Instantiate(spell->gameObject(), transform().position(),
                                                 transform().rotation(), parent);
  if (Spell* cast = copy ? copy->GetComponent<Spell>() : nullptr) {
    // The tag makes the spell spare the player's side, and the owner's level scales its damage, so
    // both must be set before the first contact.
    cast->tagOwner("Player");
    cast->monsterOwner(player->currentMonster.Get());
  }
}

}  // namespace Tarvio
