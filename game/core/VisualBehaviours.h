/*
 * Declares independent components that share no state with one another; each does its work in the
 * engine's lifecycle calls. Values set by designers pass through VisitFields, while references and
 * cached rotations are filled in at run time.
 */
#pragma once
// Small motion and orientation effects that level designers put on props: scrolling textures,
// spinning, drifting, facing the camera, and world-space canvases that need the UI camera.

#include "game/core/Game.h"
#include "game/core/KPBehaviour.h"
#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/render/MeshRenderer.h"

namespace Tarvio {

class MaterialMover : public Engine::Component {
  TARVIO_COMPONENT(MaterialMover)
 public:
  // Texture offset gained per second along V; a negative value scrolls the other way.
  float scrollSpeed = 0.5f;
  Engine::Ref<Engine::MeshRenderer> rend;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnLateUpdate() override;
};

class Rotator : public Engine::Component {
  TARVIO_COMPONENT(Rotator)
 public:
  float speed = 0;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnUpdate() override;
};

// Spins about its own axes at rotateDirection times rotateSpeed per second, so a longer direction
// vector also spins it faster.
class WheelController : public Engine::Component {
  TARVIO_COMPONENT(WheelController)
 public:
  Engine::Vec3 rotateDirection{0, 0, 0};
  float rotateSpeed = 0;
  // Off by default, so the wheel stands still until this is set.
  bool isRotating = false;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnUpdate() override;
};

class CameraRotation : public Engine::Component {
  TARVIO_COMPONENT(CameraRotation)
 public:
  Engine::Vec3 Speed{0, 5, 0};
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnUpdate() override;
};

class Floating : public Engine::Component {
  TARVIO_COMPONENT(Floating)
 public:
  Engine::Vec3 PositionMult{0, 0, 0};
  // Current drift velocity; it changes on each update when PositionMult is not zero.
  Engine::Vec3 PositionDirection{0, 0, 0};
  // The point the object chases, set from its position in OnStart and not exposed through
  // VisitFields.
  Engine::Vec3 positionTemp{0, 0, 0};
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
};

class BillboardFX : public KPBehaviour {
  TARVIO_COMPONENT(BillboardFX)
 public:
  // Rotation at OnStart, kept as an offset from the camera's.
  Engine::Quat originalRotation;
  void OnStart() override;
  void OnUpdate() override;
};

class LookCamera : public Engine::Component {
  TARVIO_COMPONENT(LookCamera)
 public:
  void OnUpdate() override;

 private:
  // The last facing asked for and the rotation it gave.
  bool looked_ = false;
  // Meaningful only once looked_ is true.
  Engine::Vec3 lastDirection_, lastUp_;
  Engine::Quat lastLook_;
};

class GetWorldSpaceCamera : public KPBehaviour {
  TARVIO_COMPONENT(GetWorldSpaceCamera)
 public:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void OnStateChanged(Game::States state);
  // Held from OnCreate to OnDestroy, so state changes are heard for the component's whole life.
  Engine::Subscription stateSubscription_;
};

}  // namespace Tarvio
