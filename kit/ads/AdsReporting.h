#pragma once
// Where the ads service meets the kit's session analytics and attribution: one paid impression
// as the session records it, the show and click counters, and the moment the mediation SDK is
// ready (attribution starts then). AdsManager talks only to this; HubAdsReporting forwards to
// the hub's services, and a test may install its own.

#include <optional>
#include <string>

#include "platform/sdk/ads/AdMediationSdk.h"

namespace Tarvio::Thornbell {

/// One paid impression as the session analytics keep it.
struct AdImpression {
  float revenue = 0;  // US dollars
  std::string country_code;
  std::optional<std::string> currency;  // left unset: revenues are always US dollars
  std::string network_name;
  std::string ad_unit_id;
  std::string network_placement;
  std::string placement;
  std::string creative_id;
};

class AdsReporting {
 public:
  virtual ~AdsReporting() = default;
  /// An ad of `format` reached the screen (a banner: every load, refreshes included).
  virtual void Shown(Engine::AdFormat format) = 0;
  virtual void Clicked(Engine::AdFormat format) = 0;
  /// One paid impression for the current session's list of that format.
  virtual void Paid(Engine::AdFormat format, const AdImpression& impression) = 0;
  /// The mediation SDK reported itself initialised.
  virtual void SdkReady() = 0;
};

/// The default: the hub's analytics and attribution services, each when it is registered.
class HubAdsReporting final : public AdsReporting {
 public:
  void Shown(Engine::AdFormat format) override;
  void Clicked(Engine::AdFormat format) override;
  void Paid(Engine::AdFormat format, const AdImpression& impression) override;
  void SdkReady() override;
};

}  // namespace Tarvio::Thornbell
