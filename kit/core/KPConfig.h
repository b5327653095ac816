#pragma once
// The kit's configuration asset: one KPConfig component on the template "KPConfigData"
// (assets/KPConfigData.json). The hub's template references it ({"template": "KPConfigData"}), so
// every copy of the hub reads the same loaded asset; changes made at run time (the release-build
// log silencing) are seen by every reader.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace Tarvio::Thornbell {

/// Optional log categories of the kit, as flags.
enum class KPLogCategories : uint32_t {
  None = 0,
  TBResourceLoad = 1,
  TBRequests = 2,
  MediationLogs = 4,
};
constexpr KPLogCategories operator|(KPLogCategories a, KPLogCategories b) {
  return static_cast<KPLogCategories>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr KPLogCategories operator&(KPLogCategories a, KPLogCategories b) {
  return static_cast<KPLogCategories>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr bool HasFlag(KPLogCategories set, KPLogCategories flag) {
  return (set & flag) != KPLogCategories::None;
}

/// One scheduled local notification (kept in the asset; nothing schedules them on this platform).
struct Notification {
  std::string key;
  std::string title;
  std::string message;
  int minutes = 0;
  bool repeats = false;
  bool optionAlert = true;
  bool optionSound = true;
  bool optionBadge = true;
  int numberBadge = 0;

  void VisitFields(Engine::FieldVisitor& v);
};

class KPConfig : public Engine::Component {
  TARVIO_COMPONENT(KPConfig)
 public:
  static constexpr std::string_view VERSION = "2.16.0";
  /// Resource path of the asset.
  static constexpr std::string_view kAssetPath = "KPConfigData";

  std::string gameKpId;
  bool Vibration = false;
  bool VibrationDebugLog = false;
  bool SoundEffect = false;
  bool SoundMusic = false;
  bool NotifAuthorizationAlert = true;
  bool NotifAuthorizationBadge = true;
  bool NotifAuthorizationSound = true;
  std::vector<Notification> NotificationsAuto;
  int64_t ABVersion = 1;  // an unsigned 32-bit value; the field reader has no unsigned type
  std::string ABForcedSample;
  std::vector<std::string> ABSamples;
  bool ABDebugLog = true;
  bool UseBanners = true;
  bool UseBannersInEditor = true;
  float InterstitialInterval = 20.0f;  // seconds
  bool rewardedResetDelay = false;
  bool useCustomFirstInterDelay = false;
  float firstInterstitialDelay = 300.0f;  // seconds
  KPLogCategories activeLogs = KPLogCategories::None;
  bool overrideSettingsWindow = false;
  Engine::Ref<Engine::GameObject> newSettingsWindowTemplate;
  std::string Name;
  std::string socialAppId;
  std::string socialClientToken;
  std::string appleId;
  bool attributionEnabled = true;
  /// The attribution SDK account's API key (32 capital letters and digits): a secret of the
  /// account, so it lives here and never in code or a log.
  std::string attributionApiKey;
  /// The publisher's games API: base addresses ending with the "v" before the version number.
  std::string apiUrl = "https://games-api.example.com/v";
  std::string apiUrlDev = "http://127.0.0.1:8787/v";
  /// Posts go to apiUrlDev instead of apiUrl.
  bool devMode = false;
  std::string AndroidInterstitial;
  std::string AndroidRewarded;
  std::string AndroidBanner;
  std::string IosInterstitial;
  std::string IosRewarded;
  std::string IosBanner;

  bool TransparentBannerBackground() const { return transparentBannerBackground_; }
  bool PauseGameDuringAd() const { return pauseGameDuringAd_; }

  /// The device's identifier, stable across launches (the world's Device).
  std::string deviceKey() const;
  /// Writes "[Thornbell][CONFIG]" + `msg` as a warning.
  static void LogWarning(std::string_view msg);
  /// The asset from the current world's resources, or null (with an error) when it is missing.
  static KPConfig* Create();

  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  bool transparentBannerBackground_ = false;
  bool pauseGameDuringAd_ = true;
};

}  // namespace Tarvio::Thornbell
