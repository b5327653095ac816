/*
 * Turns an ad format into its fixed text label, with an empty string for values outside the enum.
 */
#include "platform/sdk/ads/AdMediationSdk.h"

namespace Tarvio::Engine {

const char* AdFormatLabel(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial:
      return "INTER";
    case AdFormat::Rewarded:
      return "REWARDED";
    case AdFormat::Banner:
      return "BANNER";
  }
  return "";
}

}  // namespace Tarvio::Engine
