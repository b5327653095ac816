#pragma once
// Vibration for the world: named presets and constant vibrations, played through a backend.
//
//   Haptics::Of(world).Play(HapticPreset::HeavyImpact);
//   Haptics::Of(world).PlayConstant(0.6f, 0.5f, 0.2f);
//   auto asked = Haptics::Of(world).TakeRecords();  // what was asked, and when
//
// Backends: a game controller with rumble (SDL2), when one is connected at start; otherwise the
// recording backend, which plays nothing. Either way every request is recorded here, so tests
// and tools read what was asked whichever backend serves it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/RecordHistory.h"
#include "platform/core/WorldSystem.h"

namespace Tarvio::Engine {

class World;

/// The numbers are the ones callers pass around; -1 is used by callers for a constant vibration.
enum class HapticPreset : int {
  Selection = 0,
  Success = 1,
  Warning = 2,
  Failure = 3,
  LightImpact = 4,
  MediumImpact = 5,
  HeavyImpact = 6,
  RigidImpact = 7,
  SoftImpact = 8,
};

/// "Selection", "HeavyImpact", ...; "Unknown" for a number outside the list.
std::string_view HapticPresetName(HapticPreset preset);

/// A preset as a motor command: strength 0..1 of the low- and high-frequency motors for a time.
struct RumblePulse {
  float lowStrength = 0;
  float highStrength = 0;
  float seconds = 0;
};
/// The pulse a rumble motor plays for each preset (short, distinct strengths).
RumblePulse RumbleFor(HapticPreset preset);
/// A constant vibration as a pulse: amplitude sets the strength, frequency shares it between the
/// low (0) and high (1) motor. Values are clamped to 0..1 and the duration to 0..10 s.
RumblePulse RumbleFor(float amplitude, float frequency, float seconds);

struct HapticRecord {
  enum class Kind { Preset, Constant };
  Kind kind = Kind::Preset;
  HapticPreset preset = HapticPreset::Selection;  // for Kind::Preset
  float amplitude = 0;                            // for Kind::Constant, clamped 0..1
  float frequency = 0;                            // 0..1
  float duration = 0;                             // seconds, 0..10
  double gameTime = 0;
  double realTime = 0;
};

class HapticsBackend {
 public:
  virtual ~HapticsBackend() = default;
  /// "rumble: <controller name>", "recording", ...
  virtual std::string name() const = 0;
  virtual void Play(const RumblePulse& pulse) = 0;
  virtual void Stop() = 0;
};

/// Plays nothing; what was asked lives in Haptics::records(). Keeps the motor commands it was
/// handed (the most recent kRecordHistoryLimit), so tests can check the pulse a preset turns into.
class RecordingHapticsBackend final : public HapticsBackend {
 public:
  std::string name() const override { return "recording"; }
  void Play(const RumblePulse& pulse) override { AppendRecord(pulses, pulse); }
  void Stop() override { ++stops; }
  std::vector<RumblePulse> pulses;
  int stops = 0;
};

class Haptics final : public WorldSystem {
 public:
  /// Picks the backend: SDL rumble when a game controller with rumble is connected to a
  /// windowed run (the world's Device is not headless), else the recording backend. The choice
  /// is logged.
  explicit Haptics(World& world);
  /// Uses `backend` (for tests and tools).
  Haptics(World& world, std::unique_ptr<HapticsBackend> backend);
  ~Haptics() override;
  Haptics(const Haptics&) = delete;
  Haptics& operator=(const Haptics&) = delete;

  /// The world's haptics, added on first use with the backend picked as above.
  static Haptics& Of(World& world);

  void Play(HapticPreset preset);
  /// amplitude and frequency 0..1, duration in seconds; out-of-range values are clamped.
  void PlayConstant(float amplitude, float frequency, float duration);
  void Stop();

  HapticsBackend& backend() const { return *backend_; }
  /// What was asked, oldest first: the most recent kRecordHistoryLimit requests.
  const std::vector<HapticRecord>& records() const { return records_; }
  /// The records so far, leaving none.
  std::vector<HapticRecord> TakeRecords();

 private:
  void Record(HapticRecord record);

  World& world_;
  std::unique_ptr<HapticsBackend> backend_;
  std::vector<HapticRecord> records_;
};

}  // namespace Tarvio::Engine
