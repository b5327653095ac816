#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/audio/AudioSource.h"
#include "platform/audio/OpenAlLibrary.h"
#include "platform/camera/Camera.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"

namespace Tarvio::Engine {

namespace fs = std::filesystem;

namespace {

constexpr float kMaxPitch = 3.0f;

// Something a default OpenAL device could play through: an ALSA playback node or a PulseAudio
// (or PipeWire) server.
bool MachineHasSoundOutput() {
  if (std::getenv("PULSE_SERVER")) return true;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    std::error_code ec;
    if (fs::exists(fs::path(runtime) / "pulse" / "native", ec)) return true;
  }
  std::error_code ec;
  for (fs::directory_iterator it("/dev/snd", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') return true;
  }
  return false;
}

// OpenAL Soft picks its backend once, at the first call in the process, and a failed default
// device never falls back to the null backend. So the choice is made before that first call:
// with no sound output on the machine (a server, CI), the null backend, which keeps real timing.
struct DriverChoice {
  bool nullBackend = false;  // the process's OpenAL runs on the null backend only
};

const DriverChoice& ChooseDriversOnce(bool wantNull) {
  static DriverChoice choice;
  static std::once_flag once;
  std::call_once(once, [wantNull] {
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    if (!drivers && (wantNull || !MachineHasSoundOutput())) {
      setenv("ALSOFT_DRIVERS", "null", 1);
      Log::Info(wantNull ? "Audio: silent run asked for; OpenAL uses its null backend"
                         : "Audio: no sound output on this machine; OpenAL uses its null backend");
      drivers = "null";
    }
    choice.nullBackend = drivers && std::string_view(drivers) == "null";
  });
  return choice;
}

// Our frame is left-handed (+Z forward); OpenAL's is right-handed (-Z forward).
void ToAl(Vec3 v, float out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

bool BadFolder(std::string_view folder) {
  if (folder.empty()) return false;
  if (folder.front() == '/' || folder.find_first_of("\\:") != std::string_view::npos) return true;
  size_t start = 0;
  while (start <= folder.size()) {
    size_t end = folder.find('/', start);
    if (end == std::string_view::npos) end = folder.size();
    std::string_view part = folder.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

// ---- device ---------------------------------------------------------------------------------

struct Audio::Device {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::string name;
  bool null = false;
  bool deferUpdates = false;  // AL_SOFT_deferred_updates
  struct Buffer {
    std::weak_ptr<const AudioClip> clip;
    ALuint id = 0;
  };
  std::map<uint64_t, Buffer> buffers;  // by clip serial

  // Several worlds may each hold a device; every call into OpenAL goes through the context of
  // the one it concerns.
  void MakeCurrent() const {
    if (context && alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }

  ALuint BufferFor(const AudioClipRef& clip) {
    MakeCurrent();
    auto it = buffers.find(clip->serial());
    if (it != buffers.end()) return it->second.id;
    ALuint id = 0;
    alGetError();
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(id, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                 clip->data().data(), ALsizei(clip->data().size() * sizeof(int16_t)),
                 clip->frequency());
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &id);
      return 0;
    }
    buffers[clip->serial()] = {clip, id};
    return id;
  }

  // Buffers of clips nobody holds any more. No voice can be using one: a busy voice keeps its
  // clip alive, and a freed voice has its buffer detached.
  void PruneBuffers() {
    MakeCurrent();
    for (auto it = buffers.begin(); it != buffers.end();) {
      if (it->second.clip.expired()) {
        alDeleteBuffers(1, &it->second.id);
        it = buffers.erase(it);
      } else {
        ++it;
      }
    }
  }

  ~Device() {
    MakeCurrent();
    for (auto& [serial, buffer] : buffers) alDeleteBuffers(1, &buffer.id);
    if (context) {
      if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }
};

struct Audio::Voice {
  ALuint al = 0;  // 0 when there is no device: the voice then runs on its clock alone
  bool busy = false;
  HandleId owner;
  bool oneShot = false;
  AudioClipRef clip;
  float volumeScale = 1;
  float pitch = 1;
  bool loop = false;
  bool held = false;
  float gain = 0;  // last gain handed to the device
  // Playback clock: the clip position `clipSeconds` at real time `since`; it advances at `pitch`
  // while not held.
  double clipSeconds = 0;
  double since = 0;
  uint64_t serial = 0;  // start order, to find the oldest one-shot
  // What the OpenAL source holds, so a frame only sends what changed.
  struct Sent {
    float gain = -1, pitch = -1;
    int loop = -1, relative = -1;
    float position[3] = {NAN, NAN, NAN};
  } sent;

  double Position(double now) const {
    return held ? clipSeconds : clipSeconds + (now - since) * double(pitch);
  }
  bool Finished(double now) const { return !loop && Position(now) >= double(clip->length()); }
  // Starts the clock again from wherever it stands now (before a pitch change or a hold).
  void Fold(double now) {
    clipSeconds = Position(now);
    since = now;
  }
};

// ---- construction ---------------------------------------------------------------------------

Audio::Audio(World& world, AudioConfig config)
    : world_(world), config_(std::move(config)), device_(std::make_unique<Device>()) {
  config_.maxVoices = std::max(1, config_.maxVoices);
  const DriverChoice& drivers = ChooseDriversOnce(config_.nullBackend);
  if (config_.nullBackend && !drivers.nullBackend) {
    // OpenAL already runs on a real backend in this process; the null one cannot be reached.
    Log::Info("Audio: silent output asked for; sounds run on their clocks without a device");
    return;
  }
  // Opening the device and its context takes milliseconds (OpenAL sets up its mixer and every
  // voice it will ever mix): it happens on a worker, joined by the first use of the device.
  const bool null = drivers.nullBackend;
  opening_ = std::thread([this, null] { OpenDevice(null); });
}

void Audio::OpenDevice(bool nullBackend) {
  // Runs on the opening thread: the log lines wait for the join.
  auto note = [this](bool warning, std::string text) {
    openLog_.emplace_back(warning, std::move(text));
  };
  // The library itself is mapped here too, off the main thread.
  std::string why;
  if (!LoadOpenAl(&why)) {
    note(true, "Audio: " + why + "; sounds run on their clocks silently");
    return;
  }
  std::vector<const char*> tries;
  if (!config_.deviceName.empty()) tries.push_back(config_.deviceName.c_str());
  tries.push_back(nullptr);
  for (const char* name : tries) {
    device_->device = alcOpenDevice(name);
    if (device_->device) break;
    if (name)
      note(true, std::string("Audio: could not open the sound device '") + name +
                     "'; trying the default device");
  }
  if (!device_->device) {
    note(true, "Audio: no sound device could be opened; sounds run on their clocks silently");
    return;
  }
  // No effect sends: the game uses no reverb or other effects, and OpenAL sets aside mixing
  // state for each send in every one of its voices.
  const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
  device_->context = alcCreateContext(device_->device, attributes);
  if (!device_->context || !alcMakeContextCurrent(device_->context)) {
    note(true, "Audio: the sound device gave no context; sounds run on their clocks silently");
    if (device_->context) alcDestroyContext(device_->context);
    alcCloseDevice(device_->device);
    device_->device = nullptr;
    device_->context = nullptr;
    return;
  }
  // Attenuation is computed here (the roll-off curves), so OpenAL only pans.
  alDistanceModel(AL_NONE);
  device_->deferUpdates = alIsExtensionPresent("AL_SOFT_deferred_updates") == AL_TRUE &&
                          alDeferUpdatesSOFT && alProcessUpdatesSOFT;
  const ALCchar* spec = alcGetString(device_->device, ALC_DEVICE_SPECIFIER);
  device_->name = spec ? spec : "";
  device_->null = nullBackend;
  if (device_->null)
    note(false, "Audio: using '" + device_->name + "' (OpenAL null backend: timing only, no sound)");
  else
    note(false, "Audio: using the sound device '" + device_->name + "'");
}

Audio::Device& Audio::device() const {
  if (opening_.joinable()) {
    opening_.join();
    for (auto& [warning, text] : openLog_) {
      if (warning)
        Log::Warning(text);
      else
        Log::Info(text);
    }
    openLog_.clear();
  }
  return *device_;
}

Audio::~Audio() {
  ReleaseSources();
  voices_.clear();
  device_.reset();
  if (closing_.joinable()) closing_.join();
}

void Audio::ReleaseSources() {
  device().MakeCurrent();
  for (auto& v : voices_) {
    if (v->al) {
      alSourceStop(v->al);
      alSourcei(v->al, AL_BUFFER, 0);
      alDeleteSources(1, &v->al);
      v->al = 0;
    }
  }
}

void Audio::CloseDeviceSoon() {
  if (!device().device || closing_.joinable()) return;
  ReleaseSources();
  // Closing waits for OpenAL's mixer thread to wake from its sleep (up to one mixing period)
  // and frees its voices: a worker does that while the rest of the program winds down.
  closing_ = std::thread([old = std::move(device_)]() mutable { old.reset(); });
  device_ = std::make_unique<Device>();
}

Audio& Audio::Of(World& world) {
  if (Audio* a = world.GetSystem<Audio>()) return *a;
  return world.AddSystem<Audio>(world);
}

Audio& Audio::Open(World& world, AudioConfig config) {
  if (Audio* a = world.GetSystem<Audio>()) {
    Log::Warning("Audio: the world's audio is already open; the new settings are ignored");
    return *a;
  }
  return world.AddSystem<Audio>(world, std::move(config));
}

const std::string& Audio::deviceName() const {
  return device().name;
}
bool Audio::usingNullBackend() const {
  return device().device && device().null;
}
bool Audio::hasDevice() const {
  return device().device != nullptr;
}

double Audio::Now() const {
  return world_.time().unscaledTime;
}

// ---- clips ----------------------------------------------------------------------------------

AudioClipRef Audio::LoadClip(std::string_view path) {
  lastError_.clear();
  if (auto it = clipCache_.find(path); it != clipCache_.end()) return it->second;
  Resources& resources = Resources::Of(world_);
  std::optional<fs::path> file = resources.Locate(path, {".wav"});
  if (!file) {
    lastError_ = resources.lastError();
    return nullptr;
  }
  std::string error;
  std::shared_ptr<AudioClip> clip = AudioClip::ReadWavFile(*file, &error);
  if (!clip) {
    Log::Error(error);
    lastError_ = error;
    return nullptr;
  }
  clip->path_ = std::string(path);
  clipCache_.emplace(std::string(path), clip);
  return clip;
}

size_t Audio::UnloadUnusedClips() {
  size_t dropped = std::erase_if(clipCache_, [](const auto& entry) {
    return entry.second.use_count() == 1;
  });
  if (dropped) device().PruneBuffers();
  return dropped;
}

std::map<std::string, AudioClipRef> Audio::LoadAllClips(std::string_view folder) {
  std::map<std::string, AudioClipRef> out;
  std::string errors;
  if (BadFolder(folder)) {
    lastError_ = "bad resource folder '" + std::string(folder) + "'";
    Log::Error(lastError_);
    return out;
  }
  const fs::path dir = Resources::Of(world_).root() / fs::path(std::string(folder));
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension() == ".wav" && it->is_regular_file(ec)) names.push_back(p.stem().string());
  }
  for (const std::string& name : names) {
    std::string path = folder.empty() ? name : std::string(folder) + "/" + name;
    if (AudioClipRef clip = LoadClip(path))
      out.emplace(name, std::move(clip));
    else if (!lastError_.empty())
      errors += (errors.empty() ? "" : "\n") + lastError_;
  }
  lastError_ = errors;
  return out;
}

// ---- voices ---------------------------------------------------------------------------------

int Audio::voicesInUse() const {
  return int(std::count_if(voices_.begin(), voices_.end(), [](auto& v) { return v->busy; }));
}

Audio::Voice* Audio::MainVoice(const AudioSource& source) const {
  for (auto& v : voices_)
    if (v->busy && !v->oneShot && v->owner == source.handle()) return v.get();
  return nullptr;
}

bool Audio::HasVoices(const AudioSource& source) const {
  return std::any_of(voices_.begin(), voices_.end(),
                     [&](auto& v) { return v->busy && v->owner == source.handle(); });
}

Audio::Voice* Audio::AcquireVoice(AudioSource& source, const AudioClipRef& clip, bool oneShot) {
  ReapFinished();
  Voice* voice = nullptr;
  for (auto& v : voices_)
    if (!v->busy) {
      voice = v.get();
      break;
    }
  if (!voice && int(voices_.size()) < config_.maxVoices) {
    auto v = std::make_unique<Voice>();
    if (device().device) {
      device().MakeCurrent();
      alGetError();
      alGenSources(1, &v->al);
      if (alGetError() != AL_NO_ERROR) v->al = 0;
    }
    // A device that runs out of sources below the pool size caps the pool there.
    if (!device().device || v->al) {
      voices_.push_back(std::move(v));
      voice = voices_.back().get();
    } else {
      config_.maxVoices = int(voices_.size());
    }
  }
  if (!voice) {
    Voice* oldest = nullptr;
    for (auto& v : voices_)
      if (v->busy && v->oneShot && (!oldest || v->serial < oldest->serial)) oldest = v.get();
    if (!oldest) {
      ++refused_;
      Log::Warning("Audio: all " + std::to_string(voices_.size()) +
                   " voices play looping or source clips; '" + clip->name() + "' was not played");
      return nullptr;
    }
    if (stolen_++ == 0)
      Log::Warning("Audio: all " + std::to_string(voices_.size()) +
                   " voices are busy; new sounds take the oldest one-shot's voice");
    FreeVoice(*oldest);
    voice = oldest;
  }
  voice->busy = true;
  voice->owner = source.handle();
  voice->oneShot = oneShot;
  voice->clip = clip;
  voice->volumeScale = 1;
  voice->clipSeconds = 0;
  voice->since = Now();
  voice->serial = ++playSerial_;
  voice->sent = {};
  if (voice->al) {
    device().MakeCurrent();
    ALuint buffer = device().BufferFor(clip);
    if (!buffer)
      Log::Warning("Audio: the device refused the samples of '" + clip->name() +
                   "'; it plays silently");
    alSourcei(voice->al, AL_BUFFER, ALint(buffer));
  }
  return voice;
}

void Audio::FreeVoice(Voice& voice) {
  if (voice.al) {
    device().MakeCurrent();
    alSourceStop(voice.al);
    alSourcei(voice.al, AL_BUFFER, 0);
  }
  voice.busy = false;
  voice.owner = {};
  voice.clip.reset();
}

void Audio::ReapFinished() {
  const double now = Now();
  for (auto& v : voices_)
    if (v->busy && v->Finished(now)) FreeVoice(*v);
}

void Audio::UpdateVoice(Voice& voice, AudioSource& source) {
  const Vec3 position = source.transform().position();
  const float distance = Vec3::Distance(position, listenerPosition_);
  voice.gain = source.GainAt(distance) * voice.volumeScale;
  voice.pitch = Mathf::Clamp(source.pitch(), 0.0f, kMaxPitch);
  if (!voice.oneShot) voice.loop = source.loop();
  if (!voice.al) return;
  device().MakeCurrent();
  Voice::Sent& sent = voice.sent;
  if (sent.gain != voice.gain) alSourcef(voice.al, AL_GAIN, sent.gain = voice.gain);
  if (sent.pitch != voice.pitch) alSourcef(voice.al, AL_PITCH, sent.pitch = voice.pitch);
  if (sent.loop != int(voice.loop))
    alSourcei(voice.al, AL_LOOPING, (sent.loop = voice.loop) ? AL_TRUE : AL_FALSE);
  // A mostly 2-D sound sits on the listener; a mostly 3-D one at its object, for panning.
  const bool placed = source.spatialBlend() >= 0.5f;
  if (sent.relative != int(!placed))
    alSourcei(voice.al, AL_SOURCE_RELATIVE, (sent.relative = !placed) ? AL_TRUE : AL_FALSE);
  float p[3] = {0, 0, 0};
  if (placed) ToAl(position, p);
  if (std::memcmp(p, sent.position, sizeof p) != 0) {
    std::memcpy(sent.position, p, sizeof p);
    alSourcefv(voice.al, AL_POSITION, p);
  }
}

void Audio::UpdateListener() {
  Transform* t = nullptr;
  if (!listeners_.empty()) {
    t = &listeners_.back()->transform();
  } else if (CameraRegistry* cameras = world_.GetSystem<CameraRegistry>()) {
    if (Camera* cam = cameras->Main()) t = &cam->transform();
  }
  listenerPosition_ = t ? t->position() : Vec3{};
  if (!device().device) return;
  device().MakeCurrent();
  float p[3];
  ToAl(listenerPosition_, p);
  alListenerfv(AL_POSITION, p);
  float orientation[6];
  ToAl(t ? t->forward() : Vec3::Forward(), orientation);
  ToAl(t ? t->up() : Vec3::Up(), orientation + 3);
  alListenerfv(AL_ORIENTATION, orientation);
}

void Audio::OnRender(World&) {
  ReapFinished();
  // The frame's changes reach the mixer together, instead of one lock per property.
  if (device().deferUpdates) {
    device().MakeCurrent();
    alDeferUpdatesSOFT();
  }
  UpdateListener();
  for (auto& v : voices_) {
    if (!v->busy) continue;
    auto* source = static_cast<AudioSource*>(Object::Resolve(v->owner));
    if (!source)
      FreeVoice(*v);
    else
      UpdateVoice(*v, *source);
  }
  if (device().deferUpdates) alProcessUpdatesSOFT();
  device().PruneBuffers();
}

// ---- the AudioSource side -------------------------------------------------------------------

void Audio::Play(AudioSource& source) {
  if (!source.clip_) return;
  UpdateListener();
  Voice* voice = MainVoice(source);
  if (voice) FreeVoice(*voice);
  // Play continues whatever Pause() held; only the application pause still holds.
  const bool wasPaused = source.paused_;
  source.paused_ = false;
  if (wasPaused) ApplyHold(source);
  voice = AcquireVoice(source, source.clip_, false);
  if (!voice) return;
  voice->held = source.appPaused_;
  UpdateVoice(*voice, source);
  if (voice->al && !voice->held) alSourcePlay(voice->al);
  Record(AudioPlayRecord::Kind::Play, source, source.clip_.get(), source.volume_, source.loop_);
}

void Audio::PlayOneShot(AudioSource& source, const AudioClipRef& clip, float volumeScale) {
  if (!clip) return;
  UpdateListener();
  Voice* voice = AcquireVoice(source, clip, true);
  if (!voice) return;
  voice->volumeScale = std::max(0.0f, volumeScale);
  voice->loop = false;
  voice->held = source.paused_ || source.appPaused_;
  UpdateVoice(*voice, source);
  if (voice->al && !voice->held) alSourcePlay(voice->al);
  Record(AudioPlayRecord::Kind::OneShot, source, clip.get(), source.volume_ * voice->volumeScale,
         false);
}

void Audio::Stop(AudioSource& source, bool record) {
  const AudioClip* clip = source.clip_.get();
  for (auto& v : voices_)
    if (v->busy && v->owner == source.handle()) FreeVoice(*v);
  source.paused_ = false;
  if (record) Record(AudioPlayRecord::Kind::Stop, source, clip, source.volume_, source.loop_);
}

void Audio::DropMainVoice(AudioSource& source) {
  if (Voice* v = MainVoice(source)) FreeVoice(*v);
}

void Audio::ApplyHold(AudioSource& source) {
  const bool hold = source.paused_ || source.appPaused_;
  const double now = Now();
  ReapFinished();
  for (auto& v : voices_) {
    if (!v->busy || v->owner != source.handle() || v->held == hold) continue;
    v->Fold(now);
    v->held = hold;
    if (!v->al) continue;
    device().MakeCurrent();
    if (hold)
      alSourcePause(v->al);
    else
      alSourcePlay(v->al);
  }
}

void Audio::Refresh(AudioSource& source) {
  const double now = Now();
  for (auto& v : voices_) {
    if (!v->busy || v->owner != source.handle()) continue;
    v->Fold(now);  // a new pitch counts from here on
    UpdateVoice(*v, source);
  }
}

bool Audio::IsPlaying(const AudioSource& source) const {
  const double now = Now();
  return std::any_of(voices_.begin(), voices_.end(), [&](auto& v) {
    return v->busy && v->owner == source.handle() && !v->held && !v->Finished(now);
  });
}

float Audio::ClipTime(const AudioSource& source) const {
  Voice* v = MainVoice(source);
  const double now = Now();
  if (!v || v->Finished(now)) return 0.0f;
  double t = v->Position(now);
  double length = v->clip->length();
  if (v->loop && length > 0) t = std::fmod(t, length);
  return float(t);
}

void Audio::AddListener(AudioListener* listener) {
  std::erase(listeners_, listener);
  listeners_.push_back(listener);
}

void Audio::RemoveListener(AudioListener* listener) {
  std::erase(listeners_, listener);
}

// ---- records --------------------------------------------------------------------------------

void Audio::Record(AudioPlayRecord::Kind kind, const AudioSource& source, const AudioClip* clip,
                   float volume, bool loop) {
  AudioPlayRecord r;
  r.kind = kind;
  r.clip = clip ? clip->name() : "";
  r.gameTime = world_.time().time;
  r.realTime = world_.time().unscaledTime;
  r.volume = volume;
  r.pitch = source.pitch_;
  r.loop = loop;
  r.spatialBlend = source.spatialBlend_;
  r.position = source.transform().position();
  r.source = Ref<AudioSource>(const_cast<AudioSource*>(&source));
  AppendRecord(records_, std::move(r));
}

std::vector<AudioPlayRecord> Audio::TakeRecords() {
  std::vector<AudioPlayRecord> out;
  out.swap(records_);
  return out;
}

float Audio::DeviceGain(const AudioSource& source) const {
  Voice* v = MainVoice(source);
  if (!v) return -1.0f;
  if (!v->al) return v->gain;
  device().MakeCurrent();
  ALfloat gain = -1.0f;
  alGetSourcef(v->al, AL_GAIN, &gain);
  return gain;
}

bool Audio::DeviceIsPlaying(const AudioSource& source) const {
  Voice* v = MainVoice(source);
  if (!v || !v->al) return false;
  device().MakeCurrent();
  ALint state = 0;
  alGetSourcei(v->al, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

}  // namespace Tarvio::Engine
