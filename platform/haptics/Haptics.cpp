/*
 * Turns haptic requests into motor pulses. A preset is looked up in a table and a constant
 * vibration is computed from its amplitude and frequency; either way the request is recorded with
 * the world's two clocks and then handed to the backend. The backend is settled at construction
 * and is never null, so the play and stop methods use it unchecked. A controller connected later
 * does not change the choice.
 */
#include "platform/haptics/Haptics.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/math/Math.h"
#include "platform/render/SdlLibrary.h"

namespace Tarvio::Engine {

namespace {

// NaN and both infinities give `lo`, so a broken amplitude means no vibration rather than full
// strength.
float Clean(float v, float lo, float hi) {
  return std::isfinite(v) ? Mathf::Clamp(v, lo, hi) : lo;
}

// Rumble on the first connected game controller that has motors. SDL's game-controller
// subsystem is reference-counted, so this can live beside a window that also uses SDL.
class SdlRumbleBackend final : public HapticsBackend {
 public:
  static std::unique_ptr<SdlRumbleBackend> Open() {
    if (!LoadSdl()) return nullptr;
    // A successful init needs one matching quit: the one below when no pad suits, or the
    // destructor's once a backend owns the pad.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (!SDL_IsGameController(i)) continue;
      SDL_GameController* pad = SDL_GameControllerOpen(i);
      if (!pad) continue;
      if (SDL_GameControllerHasRumble(pad))
        return std::unique_ptr<SdlRumbleBackend>(new SdlRumbleBackend(pad));
      SDL_GameControllerClose(pad);
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    return nullptr;
  }
  ~SdlRumbleBackend() override {
    // The motors are stopped while the pad is still open, and the pad is closed before its
    // subsystem is released.
    SDL_GameControllerRumble(pad_, 0, 0, 0);
    SDL_GameControllerClose(pad_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  std::string name() const override {
    const char* n = SDL_GameControllerName(pad_);
    return std::string("rumble: ") + (n ? n : "game controller");
  }
  void Play(const RumblePulse& pulse) override {
    // Strengths must be within 0..1 to fit 16 bits: 0.5 becomes 32767. Seconds become whole
    // milliseconds, 0.02 giving 20. A new rumble replaces the one still running.
    SDL_GameControllerRumble(pad_, Uint16(pulse.lowStrength * 0xFFFF),
                             Uint16(pulse.highStrength * 0xFFFF),
                             Uint32(std::lround(pulse.seconds * 1000.0f)));
  }
  void Stop() override { SDL_GameControllerRumble(pad_, 0, 0, 0); }

 private:
  explicit SdlRumbleBackend(SDL_GameController* pad) : pad_(pad) {}
  SDL_GameController* pad_;
};

std::unique_ptr<HapticsBackend> PickBackend(World& world) {
  // A headless run (a server, CI, a test world without a device) has nobody holding a
  // controller: it records, and never starts SDL's joystick layer for nothing.
  const Device* device = world.GetSystem<Device>();
  // The lookup does not add a Device, so a windowed app must add its own before Haptics is first
  // used, or the recording backend is chosen for good.
  if (!device || device->config().headless) return std::make_unique<RecordingHapticsBackend>();
  if (auto rumble = SdlRumbleBackend::Open()) return rumble;
  return std::make_unique<RecordingHapticsBackend>();
}

}  // namespace

namespace {
struct PresetInfo {
  const char* name;
  RumblePulse pulse;
};
// By preset number. Impacts scale strength; rigid is sharp (high motor), soft is dull (low
// motor); the notifications are a little longer so they read as messages rather than hits.
constexpr PresetInfo kPresets[] = {
    {"Selection", {0.0f, 0.25f, 0.02f}},   {"Success", {0.35f, 0.6f, 0.12f}},
    {"Warning", {0.55f, 0.45f, 0.16f}},    {"Failure", {0.8f, 0.3f, 0.22f}},
    {"LightImpact", {0.2f, 0.3f, 0.04f}},  {"MediumImpact", {0.45f, 0.5f, 0.06f}},
    {"HeavyImpact", {0.85f, 0.7f, 0.09f}}, {"RigidImpact", {0.3f, 0.9f, 0.03f}},
    {"SoftImpact", {0.6f, 0.1f, 0.08f}},
};
const PresetInfo* Info(HapticPreset preset) {
  // The preset number is the index into kPresets, so the table must keep the enum's order. A cast
  // can put any int in the enum, -1 included, hence the check at both ends.
  const int i = int(preset);
  return i >= 0 && i < int(std::size(kPresets)) ? &kPresets[i] : nullptr;
}
}  // namespace

std::string_view HapticPresetName(HapticPreset preset) {
  const PresetInfo* info = Info(preset);
  return info ? info->name : "Unknown";
}

RumblePulse RumbleFor(HapticPreset preset) {
  const PresetInfo* info = Info(preset);
  return info ? info->pulse : RumblePulse{};
}

RumblePulse RumbleFor(float amplitude, float frequency, float seconds) {
  const float a = Clean(amplitude, 0.0f, 1.0f);
  const float f = Clean(frequency, 0.0f, 1.0f);
  // The two strengths add up to the amplitude: amplitude 0.8 at frequency 0.25 gives 0.6 low and
  // 0.2 high.
  return {a * (1.0f - f), a * f, Clean(seconds, 0.0f, 10.0f)};
}

Haptics::Haptics(World& world) : Haptics(world, PickBackend(world)) {}

Haptics::Haptics(World& world, std::unique_ptr<HapticsBackend> backend)
    : world_(world), backend_(std::move(backend)) {
  if (!backend_) backend_ = std::make_unique<RecordingHapticsBackend>();
  Log::Info("Haptics: using " + backend_->name());
}

Haptics::~Haptics() = default;

Haptics& Haptics::Of(World& world) {
  if (Haptics* h = world.GetSystem<Haptics>()) return *h;
  return world.AddSystem<Haptics>(world);
}

void Haptics::Play(HapticPreset preset) {
  // An unknown preset is dropped before anything is recorded, so the records hold no number
  // outside the table.
  if (!Info(preset)) {
    Log::Warning("Haptics: unknown preset " + std::to_string(int(preset)) + " ignored");
    return;
  }
  HapticRecord r;
  r.kind = HapticRecord::Kind::Preset;
  r.preset = preset;
  RumblePulse pulse = RumbleFor(preset);
  r.duration = pulse.seconds;
  Record(r);
  backend_->Play(pulse);
}

void Haptics::PlayConstant(float amplitude, float frequency, float duration) {
  HapticRecord r;
  r.kind = HapticRecord::Kind::Constant;
  // Values are clamped before recording, so the record matches what is played; the clamping in
  // RumbleFor then changes nothing.
  r.amplitude = Clean(amplitude, 0.0f, 1.0f);
  r.frequency = Clean(frequency, 0.0f, 1.0f);
  r.duration = Clean(duration, 0.0f, 10.0f);
  Record(r);
  backend_->Play(RumbleFor(r.amplitude, r.frequency, r.duration));
}

// A stop adds no HapticRecord, so records() shows requests to play and not where they were cut
// short.
void Haptics::Stop() {
  backend_->Stop();
}

void Haptics::Record(HapticRecord record) {
  record.gameTime = world_.time().time;
  record.realTime = world_.time().unscaledTime;
  AppendRecord(records_, record);
}

std::vector<HapticRecord> Haptics::TakeRecords() {
  std::vector<HapticRecord> out;
  // Swapping with a fresh vector hands over the storage without copying and leaves records_ empty
  // for the next requests.
  out.swap(records_);
  return out;
}

}  // namespace Tarvio::Engine
