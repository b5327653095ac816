#pragma once
// A/B samples: every player lands, once and for good, in the control group or one of the
// configured samples, with equal chances; the pick is kept in the store ("KP_PLAYER_SAMPLE") and
// travels with every analytics post. A sample key is the configuration's ABVersion, "-" and the
// trimmed name ("1-control"), so a new test version separates its players from an old one's.
//
//   hub->abTestingManager()->GetPlayerSample();       // "1-B"
//   hub->abTestingManager()->IsPlayerSample("B");      // true

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/BaseManager.h"

namespace Tarvio::Thornbell {

class ABTestingManager : public BaseManager {
  TARVIO_COMPONENT(ABTestingManager)
 public:
  /// The player's sample key, drawn and stored on first use.
  std::string GetPlayerSample();
  bool IsPlayerSample(const std::string& name);
  /// The sample key starts with the current version's prefix and contains `name` anywhere.
  bool IsPlayerSampleContains(const std::string& name);
  /// `allVersion`: the trimmed name; otherwise its sample key.
  static std::string ConvertSample(std::string_view sample, bool allVersion);
  /// The keys of "control" and of each configured sample; empty when none is configured.
  std::vector<std::string> GetABSamples() const;
  float GetABPercent() const;
  /// Draws and stores a sample when none is stored.
  void GenerateSample();
  /// Stores `sample`; nullopt deletes the stored one.
  void SetSample(const std::optional<std::string>& sample);
  std::string GetSample() const;
  bool IsSample() const;

  /// The pick for a draw r in [0, 1]: the first sample i with r < (i + 1) / n, the last one for
  /// r at the very top; the empty text when there are no samples.
  static std::string PickSample(const std::vector<std::string>& samples, double r);
  /// A uniform draw in [0, 1] from the operating system's randomness (never the world's seeded
  /// generator: every install would then share one sample).
  static double DrawUniform();

  void OnCreate() override;
  void OnStart() override;

 private:
  std::optional<std::string> _sample;
  std::map<std::string, bool> _results;
};

}  // namespace Tarvio::Thornbell
