#pragma once
// The camera rig: chooses which of the four virtual cameras is live, switches the player
// camera's follow damping off at home and back on in play, and shakes the player camera.

#include "game/core/Game.h"
#include "game/core/KPBehaviour.h"
#include "platform/camera/Camera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/math/Math.h"

namespace Tarvio {

class Cam : public KPBehaviour {
  TARVIO_COMPONENT(Cam)
 public:
  static constexpr int kLivePriority = 10;
  static constexpr int kIdlePriority = 1;

  Engine::Ref<Engine::Camera> kpCamera;
  Engine::Ref<Engine::Camera> cameraWorldUI;
  Engine::Ref<Engine::VirtualCamera> vcam;
  Engine::Ref<Engine::VirtualCamera> vcamHome;
  Engine::Ref<Engine::VirtualCamera> vcamEvolve;
  Engine::Ref<Engine::VirtualCamera> vcamBoss;
  /// The follow part of vcam whose damping is switched (the virtual camera itself here).
  Engine::Ref<Engine::VirtualCamera> _framing;
  Engine::Vec3 baseDamping{0, 0, 0};
  float shakeTimer = 0;
  float shakeTimerTotal = 0;
  float startingIntensity = 0;
  Engine::Ref<Engine::VirtualCamera> vcamNoise;

  void SwitchCamPlayer();
  void SwitchCamHome();
  void SwitchCamEvolve();
  void SwitchCamBoss();
  void SetDamping(Engine::Vec3 damping);
  void CamShake(float intensity, float time);

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;
  void OnUpdate() override;
  void OnReset() override;

 private:
  void OnStateChange(Game::States state);
  Engine::Subscription stateSubscription_;
};

}  // namespace Tarvio
