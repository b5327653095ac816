/*
 * Moves, turns and scrolls scene objects a little on each frame, and gives world-space canvases
 * their camera. The spinning and drifting effects scale their rates by the frame's delta time,
 * while the texture scroll is computed from total time. The two facing effects copy the rotation
 * of the rig's camera, looked up anew on each update, and do nothing while there is none. The
 * canvas component works from events instead: once on creation, then whenever play begins.
 */
#include "game/core/VisualBehaviours.h"

#include <cstring>

#include "game/combat/Cam.h"
#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"

namespace Tarvio {

using Engine::Quat;
using Engine::Vec3;

namespace {

// Multiplying a per-second rate by this makes the motion independent of the frame rate.
float FrameSeconds(const Engine::Component& c) {
  return c.world().time().deltaTime;
}

/// The rig's game camera, or null.
Engine::Camera* RigCamera() {
  Cam* rig = KPBehaviour::CAM.Get();
  return rig ? rig->kpCamera.Get() : nullptr;
}

}  // namespace

// ---- MaterialMover ----

void MaterialMover::VisitFields(Engine::FieldVisitor& v) {
  v("scrollSpeed", scrollSpeed);
}

void MaterialMover::OnCreate() {
  rend = gameObject().GetComponent<Engine::MeshRenderer>();
}

void MaterialMover::OnLateUpdate() {
  Engine::MeshRenderer* r = rend.Get();
  Engine::Material* m = r ? r->material() : nullptr;
  if (!m) return;
  // Taken from total time rather than summed per frame, so no error builds up: speed 0.5 at 10
  // seconds gives offset 5.
  float v = static_cast<float>(world().time().time) * scrollSpeed;
  m->SetTextureOffset("_MainTex", {0, v});
}

// ---- spinning ----

void Rotator::VisitFields(Engine::FieldVisitor& v) {
  v("speed", speed);
}

void Rotator::OnUpdate() {
  transform().Rotate(Vec3::Up() * (speed * FrameSeconds(*this)), Engine::Space::Self);
}

void WheelController::VisitFields(Engine::FieldVisitor& v) {
  v("rotateDirection", rotateDirection);
  v("rotateSpeed", rotateSpeed);
  v("isRotating", isRotating);
}

void WheelController::OnUpdate() {
  if (!isRotating) return;
  transform().Rotate(rotateDirection * (rotateSpeed * FrameSeconds(*this)), Engine::Space::Self);
}

void CameraRotation::VisitFields(Engine::FieldVisitor& v) {
  v("Speed", Speed);
}

void CameraRotation::OnUpdate() {
  transform().Rotate(Speed * FrameSeconds(*this), Engine::Space::Self);
}

// ---- Floating ----

void Floating::VisitFields(Engine::FieldVisitor& v) {
  v("PositionMult", PositionMult);
  v("PositionDirection", PositionDirection);
}

void Floating::OnStart() {
  // The drift starts from where the object stands, so the first update causes no jump.
  positionTemp = transform().position();
}

void Floating::OnUpdate() {
  float dt = FrameSeconds(*this);
  positionTemp = positionTemp + PositionDirection * dt;
  // PositionMult acts as an acceleration: it changes the drift velocity after this frame's step
  // has used the old one.
  PositionDirection = PositionDirection + PositionMult * dt;
  Vec3 p = transform().position();
  // The object covers half of its remaining gap to the drifting point, so a gap of 2 becomes 1.
  // This smooths the motion but leaves the object trailing the point.
  transform().position(p + (positionTemp - p) * 0.5f);
}

// ---- facing the camera ----

void BillboardFX::OnStart() {
  originalRotation = transform().rotation();
}

void BillboardFX::OnUpdate() {
  // The starting rotation is applied first and the camera's on top, so the object keeps its
  // authored tilt relative to the view.
  if (Engine::Camera* camera = RigCamera())
    transform().rotation(camera->transform().rotation() * originalRotation);
}

void LookCamera::OnUpdate() {
  Engine::Camera* camera = RigCamera();
  if (!camera) return;
  Quat view = camera->transform().rotation();
  // LookAt(position + forward) with the position read once, not twice.
  Vec3 at = transform().position();
  Vec3 d = (at + view * Vec3::Forward()) - at;
  // A direction of almost no length defines no facing, so the old rotation stays.
  if (d.Magnitude() <= Engine::kEpsilon) return;
  Vec3 up = view * Vec3::Up();
  // A bar on an enemy that stands still under a still camera asks the same every frame.
  // Bit for bit: -0 and 0 compare equal but need not give the same rotation.
  auto same = [](Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; };
  if (!looked_ || !same(d, lastDirection_) || !same(up, lastUp_)) {
    looked_ = true;
    lastDirection_ = d;
    lastUp_ = up;
    lastLook_ = Quat::LookRotation(d, up);
  }
  // Written even when the cached value is reused, because something else may have turned the
  // object since the last frame.
  transform().rotation(lastLook_);
}

// ---- GetWorldSpaceCamera ----

void GetWorldSpaceCamera::OnCreate() {
  KPBehaviour::OnCreate();
  Engine::Canvas* canvas = gameObject().GetComponent<Engine::Canvas>();
  Cam* rig = CAM.Get();
  // A camera already set on the canvas is kept here; only the switch to Playing replaces it.
  if (canvas && !canvas->worldCamera() && rig) canvas->worldCamera(rig->cameraWorldUI.Get());
  if (Game* g = GAME.Get())
    stateSubscription_ = g->onStateChanged.Subscribe([this](Game::States s) { OnStateChanged(s); });
}

void GetWorldSpaceCamera::OnDestroy() {
  // The handler captures a bare this, so the subscription must end before the object goes.
  stateSubscription_.Reset();
  KPBehaviour::OnDestroy();
}

void GetWorldSpaceCamera::OnStateChanged(Game::States state) {
  if (state != Game::States::Playing) return;
  Engine::Canvas* canvas = gameObject().GetComponent<Engine::Canvas>();
  Cam* rig = CAM.Get();
  if (canvas && rig) canvas->worldCamera(rig->cameraWorldUI.Get());
}

}  // namespace Tarvio
