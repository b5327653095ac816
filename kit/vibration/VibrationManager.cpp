/*
 * Sends preset and constant vibrations to the world's haptics. The public operations reduce to a
 * type number, a window and a key, then pass through VibrationCheck_, which tests the switches and
 * the key's window. Accepted requests go on to Vibration_, which starts the next window and picks
 * the haptics call. The map of window ends is the only state kept here.
 */
#include "kit/vibration/VibrationManager.h"

#include "kit/core/KPConfig.h"
#include "kit/core/KPDataManager.h"
#include "kit/core/KPManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/haptics/Haptics.h"

namespace Tarvio::Thornbell {

using Engine::HapticPreset;

void VibrationManager::OnCreate() {
  if (KPManager* hub = kpManager())
    hub->RegisterService(this);
  else
    Engine::Log::Error("[Thornbell] VibrationManager created before the hub; not registered");
}

// HeavyImpact with an empty key is filed under "HeavyImpact-", and with key "a" under
// "HeavyImpact-a", so each has its own window.
void VibrationManager::Preset(int type, std::string_view presetName, float delta,
                              std::string_view key) {
  VibrationCheck_(type, delta, std::string(presetName) + "-" + std::string(key));
}

// In these wrappers the enum value selects the haptic while the text only builds the window key,
// so both must name the same preset.
void VibrationManager::SoftImpact(float delta, std::string_view key) {
  Preset(static_cast<int>(HapticPreset::SoftImpact), "SoftImpact", delta, key);
}
void VibrationManager::LightImpact(float delta, std::string_view key) {
  Preset(static_cast<int>(HapticPreset::LightImpact), "LightImpact", delta, key);
}
void VibrationManager::MediumImpact(float delta, std::string_view key) {
  Preset(static_cast<int>(HapticPreset::MediumImpact), "MediumImpact", delta, key);
}
void VibrationManager::HeavyImpact(float delta, std::string_view key) {
  Preset(static_cast<int>(HapticPreset::HeavyImpact), "HeavyImpact", delta, key);
}
void VibrationManager::RigidImpact(float delta, std::string_view key) {
  Preset(static_cast<int>(HapticPreset::RigidImpact), "RigidImpact", delta, key);
}
void VibrationManager::Failure(float delta, std::string_view key) {
  Preset(static_cast<int>(HapticPreset::Failure), "Failure", delta, key);
}
void VibrationManager::Selection(float delta, std::string_view key) {
  Preset(static_cast<int>(HapticPreset::Selection), "Selection", delta, key);
}
void VibrationManager::Success(float delta, std::string_view key) {
  Preset(static_cast<int>(HapticPreset::Success), "Success", delta, key);
}
void VibrationManager::Warning(float delta, std::string_view key) {
  Preset(static_cast<int>(HapticPreset::Warning), "Warning", delta, key);
}

// The key is used without a prefix, so calls that leave it empty all share one window, whatever
// their amplitude or duration.
void VibrationManager::CustomVibration(float amplitude, float frequency, float duration,
                                       float delta, std::string_view key) {
  VibrationCheck_(kCustomVibration, delta, key, amplitude, frequency, duration);
}

// The bounds are exclusive: 0.66f gives medium and 0.33f gives light. Each strength has its own
// window, so a heavy impact doesn't hold back a medium one right after it.
void VibrationManager::SmartImpact(float impact, float delta, std::string_view key) {
  if (impact > 0.66f)
    HeavyImpact(delta, key);
  else if (impact > 0.33f)
    MediumImpact(delta, key);
  else
    LightImpact(delta, key);
}

void VibrationManager::VibrationCheck_(int type, float delta, std::string_view key, float amplitude,
                                       float frequency, float duration) {
  KPManager* hub = kpManager();
  KPConfig* config = hub ? hub->kpConfig() : nullptr;
  // Requests refused here leave the map untouched, so no window is running when vibration is
  // switched back on.
  if (!config || !config->Vibration || !KPDataManager::GetVibration()) return;
  auto it = _vibrations.find(key);
  // After a vibration at 5.00 s with delta 0.03, a request at 5.02 is dropped and one at 5.03 goes
  // through.
  if (it != _vibrations.end() && world().time().time < it->second) return;
  Vibration_(type, delta, std::string(key), amplitude, frequency, duration);
}

void VibrationManager::Vibration_(int type, float delta, const std::string& key, float amplitude,
                                  float frequency, float duration) {
  // Overwrites the key's previous window end, so the map holds one entry per distinct key.
  _vibrations[key] = world().time().time + delta;
  Engine::Haptics& haptics = Engine::Haptics::Of(world());
  // The custom type is tested first because -1 lies outside the presets. The range check then
  // guards the cast and relies on Selection being the lowest preset number and SoftImpact the
  // highest.
  if (type == kCustomVibration)
    haptics.PlayConstant(amplitude, frequency, duration);
  else if (type >= static_cast<int>(HapticPreset::Selection) &&
           type <= static_cast<int>(HapticPreset::SoftImpact))
    haptics.Play(static_cast<HapticPreset>(type));
  else
    Engine::Log::Error("[Thornbell] VibrationManager: no haptic preset " + std::to_string(type));
}

}  // namespace Tarvio::Thornbell
