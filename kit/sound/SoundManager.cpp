/*
 * Plays named sound effects and one music track. An effect request passes the switches and volume
 * checks, resolves its clip, then finds or creates the player filed under its effect key, which
 * refuses repeats until its window ends. Pausing, stopping and lookups later reach that player
 * through the same key. Music runs on one source created by the first accepted request, and its
 * loudness combines the track's own volume with the stored setting. Settings are read from
 * KPDataManager on each call, so nothing here caches them.
 */
#include "kit/sound/SoundManager.h"

#include "kit/core/AResourcesManager.h"
#include "kit/core/KPConfig.h"
#include "kit/core/KPDataManager.h"
#include "kit/core/KPManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Tarvio::Thornbell {

using Engine::AudioClipRef;
using Engine::AudioSource;
using Engine::Log;

namespace {
// Null while there is no hub, which makes CanEffects and CanMusic answer false instead of failing.
KPConfig* Config() {
  KPManager* hub = KPManager::instance();
  return hub ? hub->kpConfig() : nullptr;
}

// These maps use the default comparator, so the name has to become a std::string. Using find
// rather than operator[] keeps unknown names from adding empty entries.
AudioClipRef Find(const std::map<std::string, AudioClipRef>& clips, std::string_view name) {
  auto it = clips.find(std::string(name));
  return it == clips.end() ? nullptr : it->second;
}
}  // namespace

// ---- SoundElement, SoundResourcesManager --------------------------------------------------

void SoundElement::OnDestroy() {
  // The action is moved out and the member cleared before the call, so it runs at most once and
  // stays alive while it runs.
  if (onDestroyAction) {
    auto action = std::move(onDestroyAction);
    onDestroyAction = nullptr;
    action();
  }
}

void SoundResourcesManager::OnCreate() {
  effects = AResourcesManager::LoadDictionary<Engine::AudioClip>(world(), kEffectsPath);
  musics = AResourcesManager::LoadDictionary<Engine::AudioClip>(world(), kMusicsPath);
}

// ---- SoundManager -----------------------------------------------------------------------------

void SoundManager::OnCreate() {
  if (KPManager* hub = kpManager())
    hub->RegisterService(this);
  else
    Log::Error("[Thornbell] SoundManager created before the hub; not registered");
  // The clip tables live on a child object; until _rc is set, both clip lookups return null.
  Engine::GameObject* rc =
      world().CreateObject(std::string(SoundResourcesManager::kTypeName), &transform());
  _rc = rc->AddComponent<SoundResourcesManager>();
}

// Packs its arguments into a SoundEffectSetup; the shorter overloads come through here, so the
// rules sit in the setup overload alone.
AudioSource* SoundManager::PlayEffect(std::string_view soundName, float volume, float pitch,
                                      Engine::Transform* spacialParent, float spacialMaxDistance,
                                      bool loop, std::string_view key, float delta) {
  SoundEffectSetup setup;
  setup.volume = volume;
  setup.pitch = pitch;
  setup.spacialParent = spacialParent;
  setup.spacialMaxDistance = spacialMaxDistance;
  setup.loop = loop;
  setup.key = key;
  setup.delta = delta;
  return PlayEffect(soundName, setup);
}

// With no parent, the 10.0f distance is never applied; it only fills the parameter.
AudioSource* SoundManager::PlayEffect(std::string_view soundName, float volume,
                                      std::string_view key, float delta) {
  return PlayEffect(soundName, volume, 1.0f, nullptr, 10.0f, false, key, delta);
}

AudioSource* SoundManager::PlayEffect(std::string_view soundName, float volume, float pitch,
                                      std::string_view key, float delta) {
  return PlayEffect(soundName, volume, pitch, nullptr, 10.0f, false, key, delta);
}

AudioSource* SoundManager::PlayEffect(std::string_view soundName, float volume, float pitch,
                                      bool loop, std::string_view key, float delta) {
  return PlayEffect(soundName, volume, pitch, nullptr, 10.0f, loop, key, delta);
}

AudioSource* SoundManager::PlayEffect(std::string_view soundName, const SoundEffectSetup& setup) {
  DropDestroyedPlayers();
  // A stored volume of 0 counts as off, so a muted request creates no player and starts no window.
  if (!CanEffects()) return nullptr;
  AudioClipRef clip = GetEffectAudioClip(soundName);
  if (!clip) {
    Log::Error("[SOUNDMANAGER] EFFECT NOT FOUND " + std::string(soundName));
    return nullptr;
  }
  // "Punch2" with key "a" becomes "Punch2a", and that joined string is what PauseEffect,
  // StopEffect and GetEffectAudioSource expect.
  std::string key = std::string(soundName) + setup.key;
  const double now = world().time().time;
  SoundElement* player = FindPlayer(key);
  // The comparison is strict: after a play at 10.00 s with delta 0.03, a request at 10.02 is
  // refused and one at 10.03 is accepted.
  if (player && now < player->time) return nullptr;
  if (!player) player = NewPlayer(std::string(soundName), key);
  AudioSource* source = player ? player->audioSource.Get() : nullptr;
  if (!source) {
    Log::Error("[SOUNDMANAGER] the effect player for " + key + " has no audio source");
    return nullptr;
  }

  // The window starts only once clip and source are known, so a failed request doesn't block the
  // next one.
  player->time = now + setup.delta;
  // A request at 0.5 with the player's setting at 0.8 gives a source volume of 0.4.
  source->volume(setup.volume * GetEffectsVolume());
  source->pitch(setup.pitch);
  if (setup.spacialParent) {
    player->transform().SetParent(setup.spacialParent, false);
    player->transform().localPosition({0, 0, 0});
    source->maxDistance(setup.spacialMaxDistance);
    source->spatialBlend(1.0f);
    source->rolloffMode(Engine::AudioRolloffMode::Custom);
  }
  // A loop needs the clip on the source itself, and the loop flag set here is what LoopingSource
  // checks before a pause.
  if (setup.loop) {
    source->clip(clip);
    source->loop(true);
    source->Play();
  } else {
    // One-shots overlap, so quick repeats on one key never cut each other off.
    source->PlayOneShot(clip);
  }
  return source;
}

SoundElement* SoundManager::NewPlayer(const std::string& soundName, const std::string& key) {
  Engine::GameObject* go = nullptr;
  SoundElement* element = nullptr;
  if (SoundElement* prefab = pfSoundElement.Get()) {
    go = world().Instantiate(prefab->gameObject(), &transform());
    element = go ? go->GetComponent<SoundElement>() : nullptr;
  } else {
    go = world().CreateObject("", &transform());
    auto* source = go->AddComponent<AudioSource>();
    // The source has no clip yet; playback is started explicitly by PlayEffect.
    source->playOnAwake(false);
    element = go->AddComponent<SoundElement>();
    element->audioSource = source;
  }
  if (!element) {
    Log::Error("[SOUNDMANAGER] pfSoundElement makes no SoundElement");
    // Removes the unusable clone, so repeated requests with such a template don't pile up objects
    // under the manager.
    if (go) world().DestroyImmediate(go);
    return nullptr;
  }
  go->name("AudioSourceEffects-" + soundName);
  // Handles, not pointers: the manager may be gone by the time its player is destroyed, and the
  // key may already belong to a newer player.
  Engine::Ref<SoundManager> self(this);
  // The action compares this handle with the map entry: if the key now belongs to a newer live
  // player, that entry stays. An entry whose handle is already empty is erased too.
  Engine::Ref<SoundElement> me(element);
  element->onDestroyAction = [self, me, key] {
    SoundManager* manager = self.Get();
    if (!manager) return;
    auto it = manager->_effects.find(key);
    if (it != manager->_effects.end() && (it->second == me || !it->second))
      manager->_effects.erase(it);
  };
  _effects[key] = element;
  return element;
}

// Returns null both for an unknown key and for an entry whose player has been destroyed; it never
// creates one.
SoundElement* SoundManager::FindPlayer(std::string_view key) {
  auto it = _effects.find(key);
  return it == _effects.end() ? nullptr : it->second.Get();
}

void SoundManager::DropDestroyedPlayers() {
  std::erase_if(_effects, [](const auto& entry) { return !entry.second; });
}

// Dropping first matters because the map size would otherwise include entries with empty handles.
size_t SoundManager::PooledPlayerCount() {
  DropDestroyedPlayers();
  return _effects.size();
}

void SoundManager::PauseEffect(std::string_view name) {
  if (AudioSource* source = LoopingSource(name)) source->Pause();
}

void SoundManager::UnPauseEffect(std::string_view name) {
  if (AudioSource* source = LoopingSource(name)) source->UnPause();
}

// A missing player returns null without a log, so pausing an effect that was never played is
// harmless.
AudioSource* SoundManager::LoopingSource(std::string_view name) {
  SoundElement* player = FindPlayer(name);
  if (!player) return nullptr;
  AudioSource* source = player->audioSource.Get();
  if (source && source->loop()) return source;
  Log::Error("[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING " + std::string(name));
  return nullptr;
}

// Unlike pausing, this also accepts players that are not looping, and a missing player is logged
// by the lookup.
void SoundManager::StopEffect(std::string_view name) {
  if (AudioSource* source = GetEffectAudioSource(name)) source->Stop();
}

AudioSource* SoundManager::GetEffectAudioSource(std::string_view name) {
  SoundElement* player = FindPlayer(name);
  AudioSource* source = player ? player->audioSource.Get() : nullptr;
  if (!source) Log::Error("[SOUNDMANAGER] EFFECT NOT FOUND " + std::string(name));
  return source;
}

// Takes the bare clip name, not an effect key, and returns null for an unknown name or when the
// tables are gone.
AudioClipRef SoundManager::GetEffectAudioClip(std::string_view name) const {
  SoundResourcesManager* rc = _rc.Get();
  return rc ? Find(rc->effects, name) : nullptr;
}

AudioClipRef SoundManager::GetMusicAudioClip(std::string_view name) const {
  SoundResourcesManager* rc = _rc.Get();
  return rc ? Find(rc->musics, name) : nullptr;
}

bool SoundManager::CanEffects() const {
  KPConfig* config = Config();
  return config && config->SoundEffect && AreEffectsEnabled() && GetEffectsVolume() > 0;
}

bool SoundManager::AreEffectsEnabled() const {
  return KPDataManager::GetSoundEffect();
}

float SoundManager::GetEffectsVolume() const {
  return KPDataManager::GetSoundEffectVolume();
}

void SoundManager::ToggleEffects() {
  KPDataManager::SetSoundEffect(!KPDataManager::GetSoundEffect());
}

void SoundManager::EnableEffects(bool enable) {
  KPDataManager::SetSoundEffect(enable);
}

void SoundManager::SetEffectsVolume(float volume) {
  KPDataManager::SetSoundEffectVolume(volume);
}

// ---- music ------------------------------------------------------------------------------------

void SoundManager::PlayMusic(std::string_view musicName, float volume) {
  // A request made while music is off is dropped and not remembered, so the caller has to ask
  // again after it is turned on.
  if (!CanMusic()) return;
  // Created once and then reused: a later track only swaps the clip, and the loop flag set here
  // carries over.
  if (!_audioSourceMusics) {
    Engine::GameObject* go = world().CreateObject("AudioSourceMusics", &transform());
    auto* source = go->AddComponent<AudioSource>();
    source->playOnAwake(false);
    source->loop(true);
    _audioSourceMusics = source;
  }
  _targetMusicVolume = volume;
  AudioClipRef clip = GetMusicAudioClip(musicName);
  if (!clip) {
    Log::Error("[SOUNDMANAGER] MUSIC NOT FOUND " + std::string(musicName));
    return;
  }
  _audioSourceMusics->clip(clip);
  // The negative value skips storing and only applies the volume, so starting a track never
  // changes the player's setting.
  SetMusicVolume(-1);
  _audioSourceMusics->Play();
}

void SoundManager::PauseMusic() {
  if (AudioSource* music = _audioSourceMusics.Get()) music->Pause();
}

void SoundManager::UnPauseMusic() {
  if (AudioSource* music = _audioSourceMusics.Get(); music && CanMusic()) music->UnPause();
}

// Clears the clip but keeps the source, which the next PlayMusic reuses.
void SoundManager::StopMusic() {
  if (AudioSource* music = _audioSourceMusics.Get()) music->clip(nullptr);
}

AudioSource* SoundManager::GetMusicAudiosource() const {
  return _audioSourceMusics.Get();
}

// Looks only at the player's switch. Before the first accepted PlayMusic there is no source, and
// the call does nothing.
void SoundManager::CheckStartStopMusic() {
  AudioSource* music = _audioSourceMusics.Get();
  if (!music) return;
  if (IsMusicEnabled())
    music->UnPause();
  else
    music->Pause();
}

// The setting has to be flipped first, because CheckStartStopMusic reads it back to choose between
// resuming and pausing.
void SoundManager::ToggleMusic() {
  KPDataManager::SetSoundMusic(!KPDataManager::GetSoundMusic());
  CheckStartStopMusic();
}

void SoundManager::EnableMusic(bool enable) {
  KPDataManager::SetSoundMusic(enable);
}

// With a track volume of 0.5, storing 0.6 gives a source volume of 0.3. Without a source the value
// is still stored, and the next PlayMusic applies it.
void SoundManager::SetMusicVolume(float volume) {
  if (volume >= 0) KPDataManager::SetSoundMusicVolume(volume);
  if (AudioSource* music = _audioSourceMusics.Get())
    music->volume(_targetMusicVolume * GetMusicVolume());
}

float SoundManager::GetMusicVolume() const {
  return KPDataManager::GetSoundMusicVolume();
}

bool SoundManager::IsMusicEnabled() const {
  return KPDataManager::GetSoundMusic();
}

bool SoundManager::CanMusic() const {
  KPConfig* config = Config();
  return config && config->SoundMusic && IsMusicEnabled() && GetMusicVolume() > 0;
}

// ---- KPAudioPlay ------------------------------------------------------------------------------

void KPAudioPlay::OnStart() {
  // The clip is played by name through the effects table, so it must also be found there. Several
  // objects starting together with the same clip share one window and give one sound.
  if (!audioClip) return;
  KPManager* hub = KPManager::instance();
  if (SoundManager* sound = hub ? hub->soundManager() : nullptr)
    sound->PlayEffect(audioClip->name(), 1.0f, "", 0.03f);
}

}  // namespace Tarvio::Thornbell
