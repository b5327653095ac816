/*
 * Holds the settings and pause flags of a sound source, computes its gain over distance and
 * forwards playback to the world's Audio, which owns the voices. Setters bring values into range,
 * and some push them to voices already playing. Fields loaded from content bypass the setters, so
 * enabling runs them through the same ranges before anything plays. Starting a sound or enabling a
 * listener adds the audio system if needed; the other calls only look it up and cope without it.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Tarvio::Engine {

// ---- curves ---------------------------------------------------------------------------------

float AudioCurve::Evaluate(float x) const {
  // A curve without keys leaves the sound at full gain.
  if (keys.empty()) return 1.0f;
  if (x <= keys.front().x) return keys.front().y;
  if (x >= keys.back().x) return keys.back().y;
  // Finds the first key beyond x, so keys must be sorted by x. The two end checks above ensure it
  // has a neighbour before it. With keys (0, 1) and (1, 0), x = 0.25 gives 0.75.
  auto hi =
      std::upper_bound(keys.begin(), keys.end(), x, [](float v, const Vec2& k) { return v < k.x; });
  auto lo = hi - 1;
  float span = hi->x - lo->x;
  return span <= 0.0f ? hi->y : Mathf::LerpUnclamped(lo->y, hi->y, (x - lo->x) / span);
}

AudioCurve AudioCurve::Linear() {
  return {{{0.0f, 1.0f}, {1.0f, 0.0f}}};
}

// With minFraction 0.1 the gain stays 1 up to x = 0.1, is about 0.316 at x = 0.316, and the last
// key is forced to 0 instead of 0.1 so the curve ends in silence. The clamp keeps the divisions
// finite.
AudioCurve AudioCurve::Logarithmic(float minFraction) {
  minFraction = Mathf::Clamp(minFraction, 0.001f, 0.999f);
  AudioCurve c;
  c.keys.push_back({0.0f, 1.0f});
  // Keys spaced geometrically from minFraction to 1, where 1/x changes fastest near the start.
  constexpr int kSteps = 12;
  for (int i = 0; i <= kSteps; ++i) {
    float x = minFraction * std::pow(1.0f / minFraction, float(i) / kSteps);
    c.keys.push_back({x, i == kSteps ? 0.0f : minFraction / x});
  }
  return c;
}

// ---- source ---------------------------------------------------------------------------------

AudioSource::~AudioSource() = default;

// Null while the world has no audio system, so changing a setting does not open a device.
Audio* AudioSource::Device() const {
  return gameObject().world().GetSystem<Audio>();
}

void AudioSource::clip(AudioClipRef value) {
  // Assigning the same clip again must not cut off its playback.
  if (value == clip_) return;
  if (Audio* audio = Device()) audio->DropMainVoice(*this);
  clip_ = std::move(value);
}

void AudioSource::volume(float value) {
  // Non-finite input is replaced before clamping, so even positive infinity gives silence, not
  // full volume.
  volume_ = Mathf::Clamp01(std::isfinite(value) ? value : 0.0f);
  if (Audio* audio = Device()) audio->Refresh(*this);
}

void AudioSource::pitch(float value) {
  pitch_ = Mathf::Clamp(std::isfinite(value) ? value : 1.0f, 0.0f, 3.0f);
  if (Audio* audio = Device()) audio->Refresh(*this);
}

void AudioSource::loop(bool value) {
  loop_ = value;
  if (Audio* audio = Device()) audio->Refresh(*this);
}

void AudioSource::mute(bool value) {
  mute_ = value;
  if (Audio* audio = Device()) audio->Refresh(*this);
}

void AudioSource::spatialBlend(float value) {
  // No Refresh here or in the distance setters: Audio::OnRender brings gains in line with the
  // distances after late update.
  spatialBlend_ = Mathf::Clamp01(std::isfinite(value) ? value : 0.0f);
}

void AudioSource::minDistance(float value) {
  minDistance_ = std::isfinite(value) ? std::max(0.0f, value) : 1.0f;
}

void AudioSource::maxDistance(float value) {
  maxDistance_ = std::isfinite(value) ? std::max(0.0f, value) : 500.0f;
}

// Evaluate's binary search relies on this order. The sort is stable, so two keys with equal x keep
// their given order and can form a step.
void AudioSource::customRolloff(AudioCurve curve) {
  std::stable_sort(curve.keys.begin(), curve.keys.end(),
                   [](const Vec2& a, const Vec2& b) { return a.x < b.x; });
  customRolloff_ = std::move(curve);
}

float AudioSource::DistanceGain(float distance) const {
  if (!(distance >= 0.0f)) distance = 0.0f;  // NaN too
  // Also catches a maximum of 0, so the divisions by maxDistance_ and by maxDistance_ - lo below
  // have a positive divisor.
  if (distance >= maxDistance_) return 0.0f;
  // A minimum set above the maximum is capped here; the stored value is left alone.
  const float lo = std::min(minDistance_, maxDistance_);
  switch (rolloffMode_) {
    // With a minimum of 1, distance 4 gives 0.25. The outer cap matters for a zero minimum: at
    // distance 0.005 the quotient is 2.
    case AudioRolloffMode::Logarithmic:
      // A zero minimum would silence everything past the listener.
      return distance <= lo ? 1.0f : std::min(1.0f, std::max(lo, 0.01f) / distance);
    case AudioRolloffMode::Linear:
      // With a minimum of 1 and a maximum of 11, distance 6 gives 0.5.
      return distance <= lo ? 1.0f : 1.0f - (distance - lo) / (maxDistance_ - lo);
    case AudioRolloffMode::Custom:
      // The curve's x is a fraction of the maximum distance, not world units.
      return Mathf::Clamp01(customRolloff_.Evaluate(distance / maxDistance_));
  }
  return 1.0f;
}

// The blend fades the distance effect in: volume 0.8, distance gain 0.25 and blend 0.5 give 0.8 *
// 0.625 = 0.5. At blend 0 distance has no effect.
float AudioSource::GainAt(float distance) const {
  if (mute_) return 0.0f;
  return volume_ * Mathf::LerpUnclamped(1.0f, DistanceGain(distance), spatialBlend_);
}

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource: '" + gameObject().name() +
                 "' cannot play while it is disabled or outside the scene");
    return;
  }
  // Audio::Of may open the device, so a refused play returns before reaching it.
  Audio::Of(world()).Play(*this);
}

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
  if (!oneShot) {
    Log::Warning("AudioSource: PlayOneShot on '" + gameObject().name() + "' was given no clip");
    return;
  }
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource: '" + gameObject().name() +
                 "' cannot play while it is disabled or outside the scene");
    return;
  }
  Audio::Of(world()).PlayOneShot(*this, oneShot, volumeScale);
}

void AudioSource::Stop() {
  if (Audio* audio = Device())
    audio->Stop(*this, true);
  else
    paused_ = false;
}

void AudioSource::Pause() {
  Audio* audio = Device();
  // With nothing playing the flag stays clear, so an UnPause that follows does nothing and records
  // nothing.
  if (!audio || !audio->HasVoices(*this)) return;
  paused_ = true;
  // ApplyHold works from the pause flags, so paused_ has to change first, here and in UnPause.
  audio->ApplyHold(*this);
  audio->Record(AudioPlayRecord::Kind::Pause, *this, clip_.get(), volume_, loop_);
}

void AudioSource::UnPause() {
  Audio* audio = Device();
  if (!audio || !paused_) return;
  paused_ = false;
  audio->ApplyHold(*this);
  audio->Record(AudioPlayRecord::Kind::UnPause, *this, clip_.get(), volume_, loop_);
}

bool AudioSource::isPlaying() const {
  Audio* audio = Device();
  return audio && audio->IsPlaying(*this);
}

float AudioSource::time() const {
  Audio* audio = Device();
  return audio ? audio->ClipTime(*this) : 0.0f;
}

// The strings are the keys used in content, so renaming one breaks existing data. The two pause
// flags are runtime state and are left out.
void AudioSource::VisitFields(FieldVisitor& v) {
  v("clip", clip_);
  v("volume", volume_);
  v("pitch", pitch_);
  v("loop", loop_);
  v("mute", mute_);
  v("playOnAwake", playOnAwake_);
  v("spatialBlend", spatialBlend_);
  v("minDistance", minDistance_);
  v("maxDistance", maxDistance_);
  v("rolloffMode", rolloffMode_);
  v("customRolloff", customRolloff_);
}

void AudioSource::OnEnable() {
  // Content may carry any numbers; the setters' ranges hold from here on.
  volume(volume_);
  pitch(pitch_);
  spatialBlend(spatialBlend_);
  minDistance(minDistance_);
  maxDistance(maxDistance_);
  customRolloff(std::move(customRolloff_));
  if (int(rolloffMode_) < 0 || int(rolloffMode_) > int(AudioRolloffMode::Custom)) {
    Log::Warning("AudioSource: '" + gameObject().name() + "' has roll-off mode " +
                 std::to_string(int(rolloffMode_)) + ", which is none; logarithmic is used");
    rolloffMode_ = AudioRolloffMode::Logarithmic;
  }
  // Comes last so that playback starts with corrected values. It runs on each enable, not only the
  // first.
  if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() {
  Audio* audio = Device();
  // The check keeps a silent source from adding a Stop record when it is disabled.
  if (audio && audio->HasVoices(*this)) audio->Stop(*this, true);
  paused_ = false;
}

// Passes false so that destruction stops the voices without adding a record.
void AudioSource::OnDestroy() {
  if (Audio* audio = Device()) audio->Stop(*this, false);
}

// Kept apart from paused_, so resuming the application does not release a source the game itself
// paused.
void AudioSource::OnApplicationPause(bool paused) {
  appPaused_ = paused;
  if (Audio* audio = Device()) audio->ApplyHold(*this);
}

// ---- listener -------------------------------------------------------------------------------

void AudioListener::OnEnable() {
  Audio::Of(world()).AddListener(this);
}

void AudioListener::OnDisable() {
  // Looks the system up instead of using Audio::Of, so a listener going away does not create one.
  if (Audio* audio = world().GetSystem<Audio>()) audio->RemoveListener(this);
}

}  // namespace Tarvio::Engine
