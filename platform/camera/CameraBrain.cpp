/*
 * Moves the object, and its Camera's field of view, to the pose of the live virtual camera,
 * cutting or blending when that camera changes. Each update first refreshes the virtual cameras,
 * then picks the live one, then applies its state or a mix with from_, the pose stored when the
 * blend began.
 */
#include "platform/camera/CameraBrain.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace Tarvio::Engine {

void CameraBrain::defaultBlend(float seconds) {
  // NaN or infinity becomes 0, which means a cut.
  defaultBlend_ = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
}

float CameraBrain::blendProgress() const {
  if (!blending_ || blendDuration_ <= 0.0f) return 1.0f;
  return Mathf::Clamp01(blendElapsed_ / blendDuration_);
}

void CameraBrain::VisitFields(FieldVisitor& v) {
  v("defaultBlend", defaultBlend_);
  v("blendEase", blendEase_);
  v("ignoreTimeScale", ignoreTimeScale_);
}

void CameraBrain::OnEnable() {
  defaultBlend(defaultBlend_);
  if (static_cast<int>(blendEase_) >= kEaseCount) blendEase_ = Ease::InOutCubic;
}

void CameraBrain::OnLateUpdate() {
  const TimeState& t = world().time();
  UpdateBrain(ignoreTimeScale_ ? t.unscaledDeltaTime : t.deltaTime);
}

void CameraBrain::UpdateBrain(float dt) {
  if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
  VirtualCameras& cams = VirtualCameras::Of(world());
  cams.UpdateCameras(world(), dt);
  VirtualCamera* live = cams.Live();
  if (!live) {
    // The object stays where it is. hasPose_ remains set, so the next live camera can be blended
    // to from there.
    blending_ = false;
    active_ = nullptr;
    return;
  }
  if (live != active_.Get()) {
    // A negative blend time on the camera selects defaultBlend_, while 0 asks for a cut.
    float duration = live->blendInTime() >= 0.0f ? live->blendInTime() : defaultBlend_;
    // The first camera is cut to: there is no pose worth blending from yet.
    bool cut = !hasPose_;
    active_ = Ref<VirtualCamera>(live);
    if (cut || duration <= 0.0f) {
      blending_ = false;
    } else {
      // Starts from the transform as it is now, so an interrupted blend continues without a jump.
      from_.position = transform().position();
      from_.rotation = transform().rotation();
      from_.fieldOfView = pose_.fieldOfView;
      if (Camera* cam = gameObject().GetComponent<Camera>()) from_.fieldOfView = cam->fieldOfView();
      blending_ = true;
      blendElapsed_ = 0.0f;
      blendDuration_ = duration;
      // This frame counts as the blend's first step, as it would for a running blend.
    }
  }
  const CameraPose& target = live->state();
  if (!blending_) {
    Apply(target);
    return;
  }
  blendElapsed_ += dt;
  if (blendElapsed_ >= blendDuration_) {
    blending_ = false;
    Apply(target);
    return;
  }
  // The target is read afresh in each update, so the blend closes on a moving camera. The
  // unclamped mixes let an ease value above 1 carry past the target.
  float w = Easing::Evaluate(blendEase_, blendElapsed_ / blendDuration_);
  Apply({Vec3::LerpUnclamped(from_.position, target.position, w),
         Quat::SlerpUnclamped(from_.rotation, target.rotation, w),
         Mathf::LerpUnclamped(from_.fieldOfView, target.fieldOfView, w)});
}

void CameraBrain::Apply(const CameraPose& pose) {
  pose_ = pose;
  hasPose_ = true;
  transform().SetPositionAndRotation(pose.position, pose.rotation);
  if (Camera* cam = gameObject().GetComponent<Camera>()) cam->fieldOfView(pose.fieldOfView);
}

}  // namespace Tarvio::Engine
