#pragma once
// Drives the real camera of its object from the live virtual camera (see VirtualCamera.h): each
// late update it updates the virtual cameras, then sets this object's position and rotation and
// its Camera's field of view to the live camera's pose. When the live camera changes it blends
// from where the camera is to the new live camera's (moving) pose over the blend time, eased;
// a change during a blend starts a new blend from the pose reached. The first live camera, and
// any with a blend time of 0, is cut to at once. Time is the game's (a stopped clock freezes the
// camera) unless `ignoreTimeScale` is set.

#include "platform/camera/VirtualCamera.h"
#include "platform/core/Component.h"
#include "platform/tween/Easing.h"

namespace Tarvio::Engine {

class CameraBrain : public Component {
  TARVIO_COMPONENT(CameraBrain)

 public:
  /// Seconds to blend to a new live camera that does not set its own blend time; 0 cuts.
  float defaultBlend() const { return defaultBlend_; }
  void defaultBlend(float seconds);
  Ease blendEase() const { return blendEase_; }
  void blendEase(Ease ease) { blendEase_ = ease; }
  bool ignoreTimeScale() const { return ignoreTimeScale_; }
  void ignoreTimeScale(bool value) { ignoreTimeScale_ = value; }

  /// The virtual camera the brain follows or blends towards; null before the first one.
  VirtualCamera* activeVirtualCamera() const { return active_.Get(); }
  bool IsBlending() const { return blending_; }
  /// Linear blend progress in [0, 1] (1 when no blend runs).
  float blendProgress() const;
  /// The pose applied in the last update.
  const CameraPose& pose() const { return pose_; }

  /// One update by `dt` seconds; OnLateUpdate calls it with the frame's time.
  void UpdateBrain(float dt);

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnLateUpdate() override;

 private:
  void Apply(const CameraPose& pose);

  float defaultBlend_ = 0.5f;
  Ease blendEase_ = Ease::InOutCubic;
  bool ignoreTimeScale_ = false;

  Ref<VirtualCamera> active_;
  bool hasPose_ = false;
  bool blending_ = false;
  float blendElapsed_ = 0;
  float blendDuration_ = 0;
  CameraPose from_;
  CameraPose pose_;
};

}  // namespace Tarvio::Engine
