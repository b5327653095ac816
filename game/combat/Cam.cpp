/*
 * Chooses the live virtual camera by priority, sets the player camera's damping and times the
 * camera shake. Each SwitchCam method raises one camera and lowers others. OnReset takes the
 * damping away and the change to Playing restores the value read in OnCreate, so the camera snaps
 * at home and trails during play.
 */
#include "game/combat/Cam.h"

#include "game/combat/MonsterBoss.h"
#include "game/core/Map.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace Tarvio {

namespace {

void SetPriority(const Engine::Ref<Engine::VirtualCamera>& camera, int priority) {
  if (Engine::VirtualCamera* c = camera.Get()) c->priority(priority);
}

}  // namespace

void Cam::VisitFields(Engine::FieldVisitor& v) {
  v("kpCamera", kpCamera);
  v("cameraWorldUI", cameraWorldUI);
  v("vcam", vcam);
  v("vcamHome", vcamHome);
  v("vcamEvolve", vcamEvolve);
  v("vcamBoss", vcamBoss);
}

void Cam::OnCreate() {
  KPBehaviour::OnCreate();
  if (Game* g = Require(GAME, "Game", "the camera's state listener"))
    stateSubscription_ = g->onStateChanged.Subscribe([this](Game::States s) { OnStateChange(s); });
  // The player camera is its own follow part.
  if (Engine::VirtualCamera* follow = vcam.Get()) {
    // _framing stays empty when vcam is missing, and SetDamping then does nothing.
    _framing = follow;
    baseDamping = follow->damping();
  } else {
    ReportMissing("Cam.vcam", "the player camera's damping");
  }
}

void Cam::OnDestroy() {
  // The state listener captures this, so it has to be dropped before the object goes.
  stateSubscription_.Reset();
  KPBehaviour::OnDestroy();
}

void Cam::OnStateChange(Game::States state) {
  if (state == Game::States::Playing) SetDamping(baseDamping);
}

void Cam::OnReset() {
  // At home the player camera jumps to the new start without lag.
  SetDamping({0, 0, 0});
}

// The order of the priority writes matters: among equal priorities the one set last is live.
void Cam::SwitchCamPlayer() {
  SetPriority(vcam, kLivePriority);
  SetPriority(vcamBoss, kIdlePriority);
  SetPriority(vcamHome, kIdlePriority);
  SetPriority(vcamEvolve, kIdlePriority);
}

void Cam::SwitchCamHome() {
  SetPriority(vcamEvolve, kIdlePriority);
  SetPriority(vcam, kIdlePriority);
  SetPriority(vcamHome, kLivePriority);
}

void Cam::SwitchCamEvolve() {
  SetPriority(vcamHome, kIdlePriority);
  SetPriority(vcamEvolve, kLivePriority);
}

void Cam::SwitchCamBoss() {
  if (Engine::VirtualCamera* boss = vcamBoss.Get()) {
    Game* g = GAME.Get();
    Map* live = g ? g->map.Get() : nullptr;
    // The search includes inactive objects, so a boss that has not been switched on yet is found
    // too.
    MonsterBoss* target = live ? live->gameObject().GetComponentInChildren<MonsterBoss>(true) : nullptr;
    if (target)
      boss->lookAt(&target->transform());
    else
      ReportMissing("The live map's MonsterBoss", "the boss camera's look-at");
  }
  // The look-at is set above, before the priorities change, so the boss camera is already aimed
  // when it goes live. Without a boss the switch still happens.
  SetPriority(vcam, kIdlePriority);
  SetPriority(vcamBoss, kLivePriority);
  SetPriority(vcamHome, kIdlePriority);
  SetPriority(vcamEvolve, kIdlePriority);
}

void Cam::SetDamping(Engine::Vec3 damping) {
  if (Engine::VirtualCamera* follow = _framing.Get()) follow->damping(damping);
}

void Cam::CamShake(float intensity, float time) {
  // The player camera carries the shake unless another was set.
  if (!vcamNoise) vcamNoise = vcam;
  shakeTimerTotal = time;
  startingIntensity = intensity;
  // A new shake replaces a running one instead of adding to it.
  shakeTimer = time;
  if (Engine::VirtualCamera* noise = vcamNoise.Get())
    noise->amplitudeGain(intensity);
  else
    ReportMissing("Cam.vcam", "the camera shake");
}

void Cam::OnUpdate() {
  if (shakeTimer <= 0) return;
  // A shake of 0.05 s at 0.02 s per update leaves 0.03, 0.01, then -0.01, so the third update
  // silences it. After that the early return keeps the amplitude from being written each frame.
  shakeTimer -= world().time().deltaTime;
  if (shakeTimer <= 0)
    if (Engine::VirtualCamera* noise = vcamNoise.Get()) noise->amplitudeGain(0);
}

}  // namespace Tarvio
