#pragma once
// What the game and the kit ask of the device and the app: hardware and system facts, the app's
// identity, a device identifier stable across launches, the advertising identifier (delivered
// on a later frame, as phones do), the device language, and opening a web address.
//
//   Device& device = Device::Of(world);
//   device.info().deviceModel;
//   device.RequestAdvertisingIdentifier([](const AdvertisingIdAnswer& a) { ... });
//
// On Linux the facts come from /proc, /sys, uname and os-release when the Device is made. Tests
// replace any of them with SetInfo() and the advertising answer with SetAdvertisingAnswer().
//
// Identifiers live in small files in the data folder ("device_id", "advertising_id"). A file
// that does not hold an identifier is moved aside to "<name>.bad" with a warning and a new
// identifier is written; when the folder is not set or not writable the identifier lasts for
// this run only (with a warning in the latter case).

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/WorldSystem.h"

namespace Tarvio::Engine {

class World;

struct DeviceInfo {
  std::string deviceModel;      // "LENOVO 20XW", or the machine type when the firmware says none
  std::string operatingSystem;  // distribution, kernel and machine
  int systemMemorySize = 0;     // MB
  int processorCount = 0;       // logical processors online
  int processorFrequency = 0;   // MHz, the highest the processor reaches; 0 when unknown
  std::string processorType;
  std::string bundleIdentifier;
  std::string appVersion;
  std::string installerName;  // package name of the store that installed the app; empty: none
  std::string deviceUniqueIdentifier;
  std::string language;      // English name of the device language ("French"), or "Unknown"
  std::string languageCode;  // ISO 639-1 ("fr"); empty when unknown
};

struct AdvertisingIdAnswer {
  std::string id;  // empty when the platform has none
  bool trackingEnabled = false;
  std::string error;  // empty unless the request failed
};

struct DeviceConfig {
  std::filesystem::path dataDir;  // where identifier files live; empty: identifiers last one run
  std::string bundleIdentifier;
  std::string appVersion;
  std::string installerName;
  bool headless = true;                // OpenUrl only logs the address
  bool limitAdTracking = false;        // the advertising identifier reads as all zeros
  std::string urlOpener = "xdg-open";  // program given the address as its one argument
};

class Device final : public WorldSystem {
 public:
  static constexpr const char* kDeviceIdFile = "device_id";
  static constexpr const char* kAdvertisingIdFile = "advertising_id";
  static constexpr const char* kZeroAdvertisingId = "00000000-0000-0000-0000-000000000000";

  explicit Device(DeviceConfig config = {});
  ~Device() override;

  /// The world's device, added with a default config on first use: add a Device system with
  /// the app's config before that.
  static Device& Of(World& world);

  const DeviceInfo& info() const { return info_; }
  void SetInfo(DeviceInfo info) { info_ = std::move(info); }

  /// Asks for the advertising identifier; `onAnswer` runs from a later Poll() (the next frame),
  /// never inside this call.
  void RequestAdvertisingIdentifier(std::function<void(const AdvertisingIdAnswer&)> onAnswer);
  /// The answer given from now on, also to requests not yet answered.
  void SetAdvertisingAnswer(AdvertisingIdAnswer answer);

  /// Opens an http or https address in the system browser; headless, logs "OpenURL <url>" and
  /// opens nothing. Any other address is refused with the error "OpenURL refused, not an http or
  /// https address: ..." and false. The address reaches the opener program as its one argument,
  /// never through a shell.
  bool OpenUrl(std::string_view url);

  /// Delivers advertising answers asked for before this call and reaps finished openers.
  void Poll();
  void OnFrameBegin(World&) override { Poll(); }

  const DeviceConfig& config() const { return config_; }

  /// Asks the app to quit: the frame loop ends after the current frame, as the player closing
  /// the app would (the quit handlers run and the store is saved).
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  AdvertisingIdAnswer DesktopAdvertisingAnswer();
  void ReapOpeners();

  DeviceConfig config_;
  DeviceInfo info_;
  bool answerSet_ = false;
  AdvertisingIdAnswer answer_;
  std::vector<std::function<void(const AdvertisingIdAnswer&)>> asked_;
  bool quitRequested_ = false;
  std::vector<int> openers_;  // process ids of launched openers not yet reaped
};

/// The identifier kept in `dir`/`fileName`, made (and written there) when missing or bad.
std::string LoadOrCreateIdentifier(const std::filesystem::path& dir, const std::string& fileName);

}  // namespace Tarvio::Engine
