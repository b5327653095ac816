#pragma once
// The kit's sound service: named effects played on pooled players (one per effect key, made on
// first use and reused), a repeat window per key in game time, one looping music track, and the
// player's settings and the configuration's switches on top.
//
//   kpManager()->soundManager()->PlayEffect("Coin", 1.0f, "", 0.03f);
//   kpManager()->soundManager()->PlayEffect("Punch2", 1.0f, pitch, "", 0.03f);
//
// The effect key of a request is its name followed by its `key`: the key picks the player and
// carries the window, so requests that differ only in `key` are independent. Clips come from the
// resource folders "Sounds/Effects" and "Sounds/Musics", keyed by clip name.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "kit/core/BaseManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"

namespace Tarvio::Engine {
class Transform;
}

namespace Tarvio::Thornbell {

/// One pooled effect player; lives on the player's object beside its audio source.
class SoundElement : public Engine::Component {
  TARVIO_COMPONENT(SoundElement)
 public:
  Engine::Ref<Engine::AudioSource> audioSource;
  /// Game time (seconds) before which this effect key may not play again.
  double time = 0;
  /// Run when the element's object is destroyed.
  std::function<void()> onDestroyAction;

  void VisitFields(Engine::FieldVisitor& v) override { v("audioSource", audioSource); }
  void OnDestroy() override;
};

/// The clip tables, loaded when the component is created.
class SoundResourcesManager : public Engine::Component {
  TARVIO_COMPONENT(SoundResourcesManager)
 public:
  static constexpr std::string_view kEffectsPath = "Sounds/Effects";
  static constexpr std::string_view kMusicsPath = "Sounds/Musics";

  std::map<std::string, Engine::AudioClipRef> effects;
  std::map<std::string, Engine::AudioClipRef> musics;

  void OnCreate() override;
};

class SoundManager : public BaseManager {
  TARVIO_COMPONENT(SoundManager)
 public:
  struct SoundEffectSetup {
    float delta = 0.03f;  // repeat window, seconds of game time
    std::string key;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    Engine::Transform* spacialParent = nullptr;
    float spacialMaxDistance = 10.0f;  // metres
  };

  /// Template of one pooled player (an object with an AudioSource and a SoundElement); when
  /// unset, players are built in code the same way.
  Engine::Ref<SoundElement> pfSoundElement;

  // ---- effects ----
  /// Plays `soundName`, or returns null when effects are off, the clip is unknown (logged) or the
  /// same key played less than its window ago. With `spacialParent` the player moves under it
  /// (3-D, custom roll-off, `spacialMaxDistance` metres) and stays there.
  Engine::AudioSource* PlayEffect(std::string_view soundName, float volume, float pitch,
                                  Engine::Transform* spacialParent, float spacialMaxDistance,
                                  bool loop, std::string_view key, float delta);
  Engine::AudioSource* PlayEffect(std::string_view soundName, float volume, std::string_view key,
                                  float delta);
  Engine::AudioSource* PlayEffect(std::string_view soundName, float volume, float pitch,
                                  std::string_view key, float delta);
  Engine::AudioSource* PlayEffect(std::string_view soundName, float volume, float pitch, bool loop,
                                  std::string_view key, float delta);
  Engine::AudioSource* PlayEffect(std::string_view soundName, const SoundEffectSetup& setup);

  /// Only a looping player can be paused; `name` is an effect key.
  void PauseEffect(std::string_view name);
  void UnPauseEffect(std::string_view name);
  void StopEffect(std::string_view name);
  Engine::AudioSource* GetEffectAudioSource(std::string_view name);
  Engine::AudioClipRef GetEffectAudioClip(std::string_view name) const;
  Engine::AudioClipRef GetMusicAudioClip(std::string_view name) const;

  /// The configuration allows effects, the player has them on and their volume is above 0.
  bool CanEffects() const;
  bool AreEffectsEnabled() const;
  float GetEffectsVolume() const;
  // The three settings below leave effects that already play as they are.
  void ToggleEffects();
  void EnableEffects(bool enable);
  /// 0..1.
  void SetEffectsVolume(float volume);

  // ---- music ----
  /// Plays the music clip `musicName`, looping, at `volume` × the player's music volume.
  void PlayMusic(std::string_view musicName, float volume = 1.0f);
  void PauseMusic();
  void UnPauseMusic();
  void StopMusic();
  Engine::AudioSource* GetMusicAudiosource() const;
  /// Resumes the music when the player has it on, else pauses it.
  void CheckStartStopMusic();
  void ToggleMusic();
  void EnableMusic(bool enable);
  /// Stores `volume` (0..1) unless it is negative, then applies the stored volume to the music.
  void SetMusicVolume(float volume);
  float GetMusicVolume() const;
  bool IsMusicEnabled() const;
  bool CanMusic() const;

  /// Live pooled players (after dropping destroyed ones), for tools and tests.
  size_t PooledPlayerCount();

  void VisitFields(Engine::FieldVisitor& v) override { v("pfSoundElement", pfSoundElement); }
  void OnCreate() override;

 private:
  void DropDestroyedPlayers();
  SoundElement* NewPlayer(const std::string& soundName, const std::string& key);
  SoundElement* FindPlayer(std::string_view key);
  /// The looping source of the player under `name`; null when there is none, logged when the
  /// player is not looping.
  Engine::AudioSource* LoopingSource(std::string_view name);

  Engine::Ref<Engine::AudioSource> _audioSourceMusics;
  std::map<std::string, Engine::Ref<SoundElement>, std::less<>> _effects;
  Engine::Ref<SoundResourcesManager> _rc;
  float _targetMusicVolume = 1.0f;
};

/// Plays its clip as an effect when its object starts (volume 1, no key, 0.03 s window).
class KPAudioPlay : public Engine::Component {
  TARVIO_COMPONENT(KPAudioPlay)
 public:
  Engine::AudioClipRef audioClip;

  void VisitFields(Engine::FieldVisitor& v) override { v("audioClip", audioClip); }
  void OnStart() override;
};

}  // namespace Tarvio::Thornbell
