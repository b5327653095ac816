#pragma once
// The world's sound device (OpenAL Soft), its clip cache and the record of what played.
//
//   Audio& audio = Audio::Of(world);                 // opens the device on first use
//   AudioClipRef coin = audio.LoadClip("Sounds/Effects/Coin");
//   auto clips = audio.LoadAllClips("Sounds/Effects");  // name -> clip
//   ... play through AudioSource components ...
//   std::vector<AudioPlayRecord> played = audio.TakeRecords();
//
// Device: AudioConfig::deviceName when given and it opens, else the system's default output. On
// a machine with no sound output at all (a server, CI) OpenAL runs on its null backend, which
// keeps real playback timing and makes no sound. The log says which one is in use. When no
// device opens at all, the same API runs silently on its own clocks.
//
// Playback clocks: whether a sound still plays, and where it is, follow the world's unscaled
// (real) clock and the pitch, so a headless run with a fixed frame time is repeatable.
//
// Voices: each playing sound (a source's clip, each overlapping one-shot) takes one voice from a
// bounded pool (AudioConfig::maxVoices). When all are busy, a new sound takes the voice of the
// oldest one-shot; when every voice holds a source's own clip, the new sound is refused with a
// warning.
//
// Tearing the world down (or destroying this system) releases every OpenAL object.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Object.h"
#include "platform/core/RecordHistory.h"
#include "platform/core/WorldSystem.h"
#include "platform/math/Math.h"

namespace Tarvio::Engine {

class AudioSource;
class AudioListener;
class World;

struct AudioConfig {
  /// An OpenAL output device name; empty for the system default.
  std::string deviceName{};
  /// Make no sound: OpenAL's null backend when this is the process's first audio device, else no
  /// device at all (sounds still run on their clocks and are recorded).
  bool nullBackend = false;
  /// Upper bound on sounds playing at once.
  int maxVoices = 32;
};

/// One action on a source, as the device carried it out.
struct AudioPlayRecord {
  enum class Kind { Play, OneShot, Stop, Pause, UnPause };
  Kind kind = Kind::Play;
  std::string clip;     // the clip's name; empty when the source had none (Stop, Pause)
  double gameTime = 0;  // the world's game clock when it happened
  double realTime = 0;  // the world's unscaled clock
  float volume = 1;     // source volume (× the one-shot's scale)
  float pitch = 1;
  bool loop = false;
  float spatialBlend = 0;
  Vec3 position;  // the source's world position
  Ref<AudioSource> source;
};

class Audio final : public WorldSystem {
 public:
  explicit Audio(World& world, AudioConfig config = {});
  ~Audio() override;
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  /// The world's audio system, added with the default config on first use.
  static Audio& Of(World& world);
  /// Adds the system with `config`; when the world has one already, that one is returned
  /// unchanged and a warning is logged.
  static Audio& Open(World& world, AudioConfig config);

  /// The output in use: the OpenAL device name ("No Output" for the null backend), or empty
  /// when no device could be opened at all.
  const std::string& deviceName() const;
  bool usingNullBackend() const;
  bool hasDevice() const;
  const AudioConfig& config() const { return config_; }

  // ---- clips ----
  /// The clip at resource path `path` (".wav"), loaded once per world. Null when there is none
  /// (nothing logged) or when the file is bad (an error naming the file is logged and kept in
  /// lastError()).
  AudioClipRef LoadClip(std::string_view path);
  /// Every clip directly in `folder`, by name; bad files are left out with their errors logged.
  std::map<std::string, AudioClipRef> LoadAllClips(std::string_view folder);
  /// Drops the cached clips that nothing outside the cache holds any more (their sound data goes
  /// with them); a later LoadClip reads the file again. Returns how many were dropped.
  size_t UnloadUnusedClips();
  /// The errors of the most recent load call, joined by newlines; empty when it had none.
  const std::string& lastError() const { return lastError_; }

  // ---- voices ----
  int voicesInUse() const;
  /// How many sounds took the voice of an older one-shot, and how many were refused.
  int voicesStolen() const { return stolen_; }
  int voicesRefused() const { return refused_; }

  // ---- listener ----
  /// Where 3-D sounds are heard from as of the last frame (or the last play).
  Vec3 listenerPosition() const { return listenerPosition_; }

  // ---- what played (for tests and tooling) ----
  /// Oldest first: the most recent kRecordHistoryLimit actions, so a long session does not grow.
  const std::vector<AudioPlayRecord>& records() const { return records_; }
  /// The records so far, leaving none.
  std::vector<AudioPlayRecord> TakeRecords();
  /// The gain OpenAL holds for the source's own clip (its voice), or -1 when it has no voice.
  float DeviceGain(const AudioSource& source) const;
  /// True when OpenAL itself reports the source's clip voice as playing.
  bool DeviceIsPlaying(const AudioSource& source) const;

  /// For a program about to end: stops every sound and closes the device on a worker (joined
  /// by the destructor). Sounds played afterwards run on their clocks silently.
  void CloseDeviceSoon();

  /// After late update: finished voices are freed, the listener and 3-D sources follow their
  /// objects, gains follow the distances.
  void OnRender(World& world) override;

 private:
  friend class AudioSource;
  friend class AudioListener;
  struct Device;
  struct Voice;

  // The AudioSource side: every call names the source by its handle.
  void Play(AudioSource& source);
  void PlayOneShot(AudioSource& source, const AudioClipRef& clip, float volumeScale);
  void Stop(AudioSource& source, bool record);
  /// Holds or releases the source's voices after its Pause()/application-pause flags changed.
  void ApplyHold(AudioSource& source);
  bool HasVoices(const AudioSource& source) const;
  /// Stops the source's own clip (not its one-shots), as a change of clip does.
  void DropMainVoice(AudioSource& source);
  /// Pushes the source's volume, pitch, loop, mute and placement to its voices.
  void Refresh(AudioSource& source);
  bool IsPlaying(const AudioSource& source) const;
  float ClipTime(const AudioSource& source) const;
  void AddListener(AudioListener* listener);
  void RemoveListener(AudioListener* listener);

  /// Opens the device and its context (on the opening thread).
  void OpenDevice(bool nullBackend);
  /// The device, once the opening thread is done (joined here on first use).
  Device& device() const;
  /// Deletes the OpenAL sources of every voice (the voices stay, on their clocks).
  void ReleaseSources();

  Voice* AcquireVoice(AudioSource& source, const AudioClipRef& clip, bool oneShot);
  void FreeVoice(Voice& voice);
  void UpdateVoice(Voice& voice, AudioSource& source);
  void UpdateListener();
  /// Frees the voices whose sound ended on the real clock.
  void ReapFinished();
  double Now() const;
  Voice* MainVoice(const AudioSource& source) const;
  void Record(AudioPlayRecord::Kind kind, const AudioSource& source, const AudioClip* clip,
              float volume, bool loop);

  World& world_;
  AudioConfig config_;
  std::unique_ptr<Device> device_;
  mutable std::thread opening_;
  std::thread closing_;
  mutable std::vector<std::pair<bool, std::string>> openLog_;  // (warning?, line) from the opening
  std::vector<std::unique_ptr<Voice>> voices_;
  std::map<std::string, AudioClipRef, std::less<>> clipCache_;
  std::string lastError_;
  std::vector<AudioPlayRecord> records_;
  std::vector<AudioListener*> listeners_;
  Vec3 listenerPosition_;
  uint64_t playSerial_ = 0;
  int stolen_ = 0;
  int refused_ = 0;
};

}  // namespace Tarvio::Engine
