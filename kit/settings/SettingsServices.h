#pragma once
// What the settings and debug windows ask of the ads and A/B services: the privacy/consent flow,
// the interstitial interval override, the player's A/B sample and the sample key of a name.
// Unless a test installs its own operations, the ads calls go to the hub's AdsManager (without
// one the override is kept here and the privacy button only logs), and the sample is the stored
// one, its key "<ABVersion>-<trimmed name>", until the A/B service takes them over.

#include <functional>
#include <string>
#include <string_view>

namespace Tarvio::Thornbell {

struct SettingsServices {
  std::function<void()> displayGdpr;
  /// The override of the interstitial interval in seconds; negative: none.
  std::function<float()> interstitialOverride;
  std::function<void(float)> setInterstitialOverride;
  std::function<std::string()> playerSample;
  std::function<std::string(std::string_view name, bool allVersion)> convertSample;

  /// The operations in use (process-wide; reset with the kit's statics).
  static SettingsServices& Current();

  // The calls the windows make, through the installed operation or the default.
  static void DisplayGDPR();
  static float InterstitialOverride();
  static void SetInterstitialOverride(float seconds);
  static std::string PlayerSample();
  static std::string ConvertSample(std::string_view name, bool allVersion);
};

}  // namespace Tarvio::Thornbell
