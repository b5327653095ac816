#pragma once
// Virtual cameras: poses a real camera can take, one of which is live at a time. A CameraBrain
// on the real camera copies the live one's pose each frame and blends when the live one changes.
//
// The live camera is the enabled one with the highest priority; among equal priorities the one
// raised last, where setting the priority (to any value) and enabling both count as raising.
//
// Each frame (once, from the brain's late update) every enabled virtual camera works out its
// pose: its position follows `follow` plus `followOffset` with per-axis damping (world axes;
// the time to close 99 % of a gap, 0 = rigid), its rotation looks at `lookAt`, and both are
// written to its own transform (without noise, so damping never integrates the shake). Without
// a follow target it keeps its transform's position, without a look-at target its rotation.
// Noise adds a smooth deterministic shake on top: position and rotation amplitudes scaled by
// `amplitudeGain` (0 = still), at `noiseFrequency` × `frequencyGain` Hz, seeded per camera.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/core/WorldSystem.h"
#include "platform/math/Math.h"

namespace Tarvio::Engine {

class World;

struct CameraPose {
  Vec3 position;
  Quat rotation;
  float fieldOfView = 60.0f;  // vertical, degrees
};

class VirtualCamera : public Component {
  TARVIO_COMPONENT(VirtualCamera)

 public:
  int priority() const { return priority_; }
  /// Sets the priority and counts as raising this camera among those of equal priority.
  void priority(int value);

  Transform* follow() const { return follow_.Get(); }
  void follow(Transform* target);
  Transform* lookAt() const { return lookAt_.Get(); }
  void lookAt(Transform* target) { lookAt_ = Ref<Transform>(target); }
  Vec3 followOffset() const { return followOffset_; }
  void followOffset(Vec3 offset) { followOffset_ = offset; }
  /// Per-axis follow damping in seconds (not negative); 0 on an axis follows rigidly.
  Vec3 damping() const { return damping_; }
  void damping(Vec3 seconds);

  /// Vertical field of view in degrees, kept within [1, 179].
  float fieldOfView() const { return fieldOfView_; }
  void fieldOfView(float degrees);

  float amplitudeGain() const { return amplitudeGain_; }
  void amplitudeGain(float gain) { amplitudeGain_ = gain; }
  float frequencyGain() const { return frequencyGain_; }
  void frequencyGain(float gain) { frequencyGain_ = gain; }
  /// Noise at gain 1: position amplitude in world units per axis, rotation in degrees.
  Vec3 noisePositionAmplitude() const { return noisePosition_; }
  void noisePositionAmplitude(Vec3 units) { noisePosition_ = units; }
  Vec3 noiseRotationAmplitude() const { return noiseRotation_; }
  void noiseRotationAmplitude(Vec3 degrees) { noiseRotation_ = degrees; }
  /// Base noise frequency in Hz.
  float noiseFrequency() const { return noiseFrequency_; }
  void noiseFrequency(float hz) { noiseFrequency_ = hz; }
  /// Seed of this camera's noise; 0 draws one from the world's random source on creation.
  int noiseSeed() const { return noiseSeed_; }
  void noiseSeed(int seed) { noiseSeed_ = seed; }

  /// Blend time in seconds when this camera goes live; negative uses the brain's default.
  float blendInTime() const { return blendInTime_; }
  void blendInTime(float seconds) { blendInTime_ = seconds; }

  /// The pose worked out in the last update, noise included.
  const CameraPose& state() const { return state_; }
  /// Whether this is the live camera of its world.
  bool IsLive() const;
  /// The next update places the camera on its target at once, without damping.
  void SnapToTarget() { snap_ = true; }

  /// Works out this frame's pose from `dt` seconds since the last one.
  void UpdateState(float dt);

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class VirtualCameras;
  Vec3 NoisePosition() const;
  Vec3 NoiseRotation() const;

  int priority_ = 10;
  Ref<Transform> follow_;
  Ref<Transform> lookAt_;
  Vec3 followOffset_{};
  Vec3 damping_{1, 1, 1};
  float fieldOfView_ = 60.0f;
  float amplitudeGain_ = 0.0f;
  float frequencyGain_ = 1.0f;
  Vec3 noisePosition_{0.05f, 0.05f, 0.05f};
  Vec3 noiseRotation_{0.6f, 0.6f, 0.3f};
  float noiseFrequency_ = 8.0f;
  int noiseSeed_ = 0;
  float blendInTime_ = -1.0f;

  CameraPose state_;
  double noiseTime_ = 0;
  uint64_t raisedStamp_ = 0;
  bool snap_ = true;
};

/// The enabled virtual cameras of one world and the live-camera rule.
class VirtualCameras final : public WorldSystem {
 public:
  static VirtualCameras& Of(World& world);

  /// The live camera, or null when none is enabled.
  VirtualCamera* Live() const;
  /// Enabled cameras, in the order they were enabled.
  const std::vector<VirtualCamera*>& cameras() const { return cameras_; }
  /// Updates every enabled camera once per frame; later calls in the same frame do nothing.
  void UpdateCameras(World& world, float dt);

 private:
  friend class VirtualCamera;
  void Add(VirtualCamera* camera);
  void Remove(VirtualCamera* camera);
  void Raise(VirtualCamera& camera) { camera.raisedStamp_ = ++stamp_; }

  std::vector<VirtualCamera*> cameras_;
  uint64_t stamp_ = 0;
  int64_t updatedFrame_ = -1;
};

}  // namespace Tarvio::Engine
