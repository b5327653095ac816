/*
 * Computes the pose of each virtual camera and chooses which one is live. UpdateState follows the
 * target with damping, turns towards the look-at target, then adds noise to the published state.
 * VirtualCameras holds the enabled cameras of a world, updates them at most once per frame and
 * picks the live one by priority; OnEnable and OnDisable keep that list current.
 */
#include "platform/camera/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace Tarvio::Engine {

namespace {
// ln(0.01): a damping time is the time to close all but 1 % of a gap.
constexpr float kLogResidual = -4.605170186f;

// Returns the part of the gap to close in this step. With dampTime 1 and dt 0.5, a tenth of the
// gap remains; a second such step leaves 1 %, the same as one step of 1 second, so the frame rate
// does not change how fast a still target is reached.
float Damp(float gap, float dampTime, float dt) {
  if (dampTime <= 0.0f) return gap;
  return gap * (1.0f - std::exp(kLogResidual * dt / dampTime));
}

uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// Value in [-1, 1] at a lattice point of one noise channel.
float Lattice(uint32_t seed, uint32_t channel, int64_t i) {
  // Both halves of the index go into the hash, so the noise depends on seed, channel and position
  // alone and can be repeated.
  uint32_t h = Hash(seed ^ Hash(channel * 0x9E3779B9U ^ static_cast<uint32_t>(i) ^
                                Hash(static_cast<uint32_t>(i >> 32))));
  return static_cast<float>(h) / 2147483647.5f - 1.0f;
}

// Smooth 1-D value noise in [-1, 1], continuous with a continuous slope.
float ValueNoise(uint32_t seed, uint32_t channel, double x) {
  // Floor rather than a plain cast keeps the fraction in [0, 1) for negative x: -0.25 gives cell
  // -1 and fraction 0.75.
  double fl = std::floor(x);
  auto i = static_cast<int64_t>(fl);
  auto f = static_cast<float>(x - fl);
  // This weight has zero slope at both ends of a cell, which makes neighbouring cells join
  // smoothly.
  float u = f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
  return Mathf::LerpUnclamped(Lattice(seed, channel, i), Lattice(seed, channel, i + 1), u);
}

// Two octaves, so the shake does not look like a slow wobble at low frequencies.
float Shake(uint32_t seed, uint32_t channel, double t) {
  // The offset of 16 gives the second octave channels apart from the 0 to 5 used below. Dividing
  // by 1.5, the sum of the weights, keeps the result in [-1, 1].
  return (ValueNoise(seed, channel, t) + 0.5f * ValueNoise(seed, channel + 16, t * 2.13)) / 1.5f;
}
}  // namespace

void VirtualCamera::priority(int value) {
  priority_ = value;
  // A disabled camera just stores the number; Add raises it on enabling.
  if (isActiveAndEnabled()) VirtualCameras::Of(world()).Raise(*this);
}

void VirtualCamera::follow(Transform* target) {
  follow_ = Ref<Transform>(target);
  // Makes the next UpdateState jump to the new target instead of gliding there from the old place.
  snap_ = true;
}

void VirtualCamera::damping(Vec3 seconds) {
  auto clean = [](float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; };
  damping_ = {clean(seconds.x), clean(seconds.y), clean(seconds.z)};
}

void VirtualCamera::fieldOfView(float degrees) {
  if (std::isfinite(degrees)) fieldOfView_ = Mathf::Clamp(degrees, 1.0f, 179.0f);
}

bool VirtualCamera::IsLive() const {
  return isActiveAndEnabled() && VirtualCameras::Of(world()).Live() == this;
}

Vec3 VirtualCamera::NoisePosition() const {
  auto seed = static_cast<uint32_t>(noiseSeed_);
  return {noisePosition_.x * Shake(seed, 0, noiseTime_),
          noisePosition_.y * Shake(seed, 1, noiseTime_),
          noisePosition_.z * Shake(seed, 2, noiseTime_)};
}

Vec3 VirtualCamera::NoiseRotation() const {
  auto seed = static_cast<uint32_t>(noiseSeed_);
  return {noiseRotation_.x * Shake(seed, 3, noiseTime_),
          noiseRotation_.y * Shake(seed, 4, noiseTime_),
          noiseRotation_.z * Shake(seed, 5, noiseTime_)};
}

void VirtualCamera::UpdateState(float dt) {
  if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
  Transform& t = transform();
  Vec3 position = t.position();
  if (Transform* target = follow_.Get()) {
    // The offset is in world axes and does not turn with the target.
    Vec3 desired = target->position() + followOffset_;
    if (snap_) {
      position = desired;
    } else {
      Vec3 gap = desired - position;
      position +=
          {Damp(gap.x, damping_.x, dt), Damp(gap.y, damping_.y, dt), Damp(gap.z, damping_.z, dt)};
    }
    t.position(position);
  }
  snap_ = false;
  Quat rotation = t.rotation();
  if (Transform* target = lookAt_.Get()) {
    // Aims from the position just reached, after damping, so the view does not lag behind the
    // move.
    Vec3 dir = target->position() - position;
    // Target and camera almost coincide below this length, leaving no direction to look in; the
    // old rotation stays.
    if (dir.SqrMagnitude() > kEpsilon * kEpsilon) {
      rotation = Quat::LookRotation(dir, Vec3::Up());
      t.rotation(rotation);
    }
  }
  // Adding up the phase lets a changed frequency alter the pace without a jump in the shake. It
  // also advances while the amplitude gain is 0.
  noiseTime_ += static_cast<double>(dt) * noiseFrequency_ * frequencyGain_;
  state_.fieldOfView = fieldOfView_;
  if (amplitudeGain_ == 0.0f) {
    state_.position = position;
    state_.rotation = rotation;
    return;
  }
  // Noise goes into state_ and not the transform; otherwise the next update would damp from a
  // shaken position and the shake would feed back. The offset is along the camera's own axes.
  state_.position = position + rotation * (NoisePosition() * amplitudeGain_);
  state_.rotation = rotation * Quat::Euler(NoiseRotation() * amplitudeGain_);
}

void VirtualCamera::VisitFields(FieldVisitor& v) {
  v("priority", priority_);
  v("follow", follow_);
  v("lookAt", lookAt_);
  v("followOffset", followOffset_);
  v("damping", damping_);
  v("fieldOfView", fieldOfView_);
  v("amplitudeGain", amplitudeGain_);
  v("frequencyGain", frequencyGain_);
  v("noisePositionAmplitude", noisePosition_);
  v("noiseRotationAmplitude", noiseRotation_);
  v("noiseFrequency", noiseFrequency_);
  v("noiseSeed", noiseSeed_);
  v("blendInTime", blendInTime_);
}

// A seed of 0 means none was chosen, so one is drawn until it is nonzero. The shift drops a bit to
// keep it within a positive int.
void VirtualCamera::OnCreate() {
  while (noiseSeed_ == 0) noiseSeed_ = static_cast<int>(world().random().NextU32() >> 1);
  damping(damping_);
  fieldOfView(fieldOfView_);
}

void VirtualCamera::OnEnable() {
  snap_ = true;
  // Gives a brain a valid pose to read even if this frame's UpdateCameras has already run.
  state_ = {transform().position(), transform().rotation(), fieldOfView_};
  VirtualCameras::Of(world()).Add(this);
}

void VirtualCamera::OnDisable() {
  VirtualCameras::Of(world()).Remove(this);
}

// ---- VirtualCameras ---------------------------------------------------------------------------

VirtualCameras& VirtualCameras::Of(World& world) {
  return world.GetOrAddSystem<VirtualCameras>();
}

// With priorities 10, 20, 20 and stamps 3, 1, 2 the third camera wins: the stamp matters just
// between equal priorities. An empty list gives null.
VirtualCamera* VirtualCameras::Live() const {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* c : cameras_)
    if (!best || c->priority_ > best->priority_ ||
        (c->priority_ == best->priority_ && c->raisedStamp_ > best->raisedStamp_))
      best = c;
  return best;
}

void VirtualCameras::UpdateCameras(World& world, float dt) {
  // With several brains in a world, the first call's dt counts for the frame; a second step would
  // advance damping and noise twice.
  if (updatedFrame_ == world.time().frameCount) return;
  updatedFrame_ = world.time().frameCount;
  // An update touches only the camera's own transform and calls no game code, so the list
  // cannot change under the loop.
  for (VirtualCamera* c : cameras_) c->UpdateState(dt);
}

void VirtualCameras::Add(VirtualCamera* camera) {
  if (std::find(cameras_.begin(), cameras_.end(), camera) == cameras_.end())
    cameras_.push_back(camera);
  Raise(*camera);
}

void VirtualCameras::Remove(VirtualCamera* camera) {
  std::erase(cameras_, camera);
}

}  // namespace Tarvio::Engine
