#pragma once
// A component that plays clips from its object's position.
//
//   auto* src = go->AddComponent<AudioSource>();
//   src->clip(Audio::Of(world).LoadClip("Sounds/Effects/Coin"));
//   src->volume(0.5f);
//   src->Play();                      // the source's own clip; restarts it when playing
//   src->PlayOneShot(otherClip, 0.8f);  // overlaps, never cuts what plays
//
// 2-D and 3-D: spatialBlend 0 plays at the listener, unattenuated; 1 places the sound at the
// object (followed every frame) with a gain that falls with the distance to the listener along
// the roll-off: logarithmic, linear, or a custom curve of gain over distance / maxDistance.
// Beyond maxDistance a 3-D sound is silent.
//
// Playback runs on real time (the world's unscaled clock), not game time: a sound started while
// the time scale is 0 still finishes. It holds while the application is in the background
// (OnApplicationPause) and resumes with it; disabling or destroying the component stops it.
// New sources play on awake (when enabled with a clip), as playOnAwake defaults to true.
//
// Content fields: clip (resource path), volume, pitch, loop, mute, playOnAwake, spatialBlend,
// minDistance, maxDistance, rolloffMode (0 logarithmic, 1 linear, 2 custom), customRolloff.

#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace Tarvio::Engine {

class Audio;

enum class AudioRolloffMode : int { Logarithmic = 0, Linear = 1, Custom = 2 };

/// A piecewise-linear curve of gain (y) over normalised distance (x = distance / maxDistance).
/// Keys are kept sorted by x; outside the keys the end values hold.
struct AudioCurve {
  std::vector<Vec2> keys;

  float Evaluate(float x) const;
  /// Gain 1 at the listener down to 0 at maxDistance.
  static AudioCurve Linear();
  /// minDistance / distance, sampled, with `minFraction` = minDistance / maxDistance; the last
  /// key is pulled to 0 so the sound fades out at maxDistance.
  static AudioCurve Logarithmic(float minFraction = 0.1f);

  void VisitFields(FieldVisitor& v) { v("keys", keys); }
};

class AudioSource : public Component {
  TARVIO_COMPONENT(AudioSource)
 public:
  AudioSource() = default;
  ~AudioSource() override;

  const AudioClipRef& clip() const { return clip_; }
  /// Changing the clip of a playing source stops it (as a new Play would).
  void clip(AudioClipRef value);
  /// 0..1; the gain before distance attenuation.
  float volume() const { return volume_; }
  void volume(float value);
  /// Playback speed and pitch, 0..3: 1.2 plays 1.2 times faster and ends sooner.
  float pitch() const { return pitch_; }
  void pitch(float value);
  bool loop() const { return loop_; }
  void loop(bool value);
  bool mute() const { return mute_; }
  void mute(bool value);
  /// Starts the clip when the component is enabled in a scene.
  bool playOnAwake() const { return playOnAwake_; }
  void playOnAwake(bool value) { playOnAwake_ = value; }
  /// 0 is 2-D (no attenuation, no panning), 1 fully 3-D; in between mixes the attenuation.
  float spatialBlend() const { return spatialBlend_; }
  void spatialBlend(float value);
  /// Metres; inside it a logarithmic or linear roll-off keeps full gain.
  float minDistance() const { return minDistance_; }
  void minDistance(float value);
  /// Metres; at and beyond it a 3-D sound is silent.
  float maxDistance() const { return maxDistance_; }
  void maxDistance(float value);
  AudioRolloffMode rolloffMode() const { return rolloffMode_; }
  void rolloffMode(AudioRolloffMode mode) { rolloffMode_ = mode; }
  /// The curve used by AudioRolloffMode::Custom.
  const AudioCurve& customRolloff() const { return customRolloff_; }
  void customRolloff(AudioCurve curve);

  /// Plays clip() from the start (restarting it if it plays). One-shots keep playing.
  void Play();
  /// Plays `clip` once on top of whatever plays, at volume() × volumeScale; it ignores loop().
  void PlayOneShot(const AudioClipRef& clip, float volumeScale = 1.0f);
  /// Stops the clip and every one-shot of this source.
  void Stop();
  /// Holds everything this source plays; UnPause continues where it stopped.
  void Pause();
  void UnPause();
  /// True while clip() or a one-shot is audible on its clock (paused sounds are not playing).
  bool isPlaying() const;
  /// True while paused by Pause() with something to resume.
  bool isPaused() const { return paused_; }
  /// Seconds into clip() (pitch applied), 0 when it is not playing.
  float time() const;

  /// Distance attenuation alone, 0..1, at `distance` metres from the listener (spatial blend
  /// ignored: a fully 3-D view).
  float DistanceGain(float distance) const;
  /// The gain this source's clip gets with the listener at `distance`: volume × the blend of 1
  /// and DistanceGain, 0 when muted.
  float GainAt(float distance) const;

  void VisitFields(FieldVisitor& v) override;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

 private:
  friend class Audio;
  Audio* Device() const;

  AudioClipRef clip_;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool loop_ = false;
  bool mute_ = false;
  bool playOnAwake_ = true;
  float spatialBlend_ = 0.0f;
  float minDistance_ = 1.0f;
  float maxDistance_ = 500.0f;
  AudioRolloffMode rolloffMode_ = AudioRolloffMode::Logarithmic;
  AudioCurve customRolloff_ = AudioCurve::Logarithmic();

  bool paused_ = false;     // by Pause()
  bool appPaused_ = false;  // by the application going to the background
};

/// Where 3-D sounds are heard from. Without one, the listener follows the main camera (or stays
/// at the origin when there is none). With several, the one enabled last wins.
class AudioListener : public Component {
  TARVIO_COMPONENT(AudioListener)
 public:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Tarvio::Engine
