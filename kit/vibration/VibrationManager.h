#pragma once
// The kit's haptics service: presets and constant vibrations through the world's haptics, when
// both the configuration's Vibration switch and the player's setting allow them, with a repeat
// window per key in game time. Preset operations key on "<Preset>-" + key, so different presets
// never block each other.
//
//   kpManager()->vibrationManager()->HeavyImpact(0.03f, "");

#include <map>
#include <string>
#include <string_view>

#include "kit/core/BaseManager.h"

namespace Tarvio::Thornbell {

class VibrationManager : public BaseManager {
  TARVIO_COMPONENT(VibrationManager)
 public:
  /// The type number of a constant vibration; presets use their HapticPreset numbers 0..8.
  static constexpr int kCustomVibration = -1;

  // `delta`: seconds of game time before the same key may vibrate again.
  void SoftImpact(float delta = 0.03f, std::string_view key = "");
  void LightImpact(float delta = 0.03f, std::string_view key = "");
  void MediumImpact(float delta = 0.03f, std::string_view key = "");
  void HeavyImpact(float delta = 0.03f, std::string_view key = "");
  void RigidImpact(float delta = 0.03f, std::string_view key = "");
  void Failure(float delta = 0.03f, std::string_view key = "");
  void Selection(float delta = 0.03f, std::string_view key = "");
  void Success(float delta = 0.03f, std::string_view key = "");
  void Warning(float delta = 0.03f, std::string_view key = "");
  /// amplitude and frequency 0..1, duration in seconds; keyed on `key` itself.
  void CustomVibration(float amplitude, float frequency, float duration, float delta = 0.03f,
                       std::string_view key = "");
  /// Heavy above 0.66, medium above 0.33, light otherwise.
  void SmartImpact(float impact, float delta = 0.03f, std::string_view key = "");

  /// The shared rule every operation goes through; `type` is a preset number or -1.
  void VibrationCheck_(int type, float delta, std::string_view key, float amplitude = 0,
                       float frequency = 0, float duration = 0);

  void OnCreate() override;

 private:
  void Preset(int type, std::string_view presetName, float delta, std::string_view key);
  void Vibration_(int type, float delta, const std::string& key, float amplitude, float frequency,
                  float duration);

  std::map<std::string, double, std::less<>> _vibrations;
};

}  // namespace Tarvio::Thornbell
