/*
 * Boots the kit, sends it vibration requests and compares what reaches the haptics recorder. Every
 * test starts with vibration switched on and the recorder emptied. Taking the records also clears
 * them, so each check sees only the requests made since the previous one. Requests made in a row
 * share one game time, because that moves only when a test runs frames; this is what lets the
 * tests place a repeat inside or outside a window.
 */
#include "kit/vibration/VibrationManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "KitTestSupport.h"
#include "platform/haptics/Haptics.h"

namespace Tarvio::Thornbell {
namespace {

using Engine::HapticPreset;
using Engine::HapticRecord;
using testing::KitTest;

class VibrationManagerTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    vib_ = Boot()->vibrationManager();
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to use a null
    // manager.
    ASSERT_NE(vib_, nullptr);
    config().Vibration = true;
    // Throws away whatever was recorded during the boot, so the tests count from zero.
    haptics().TakeRecords();
  }

  // Empties the recorder as it reads: a second call in a row returns nothing. Records of another
  // kind, such as constant vibrations, are lost without being reported.
  std::vector<HapticPreset> Presets() {
    std::vector<HapticPreset> out;
    for (const HapticRecord& r : haptics().TakeRecords())
      if (r.kind == HapticRecord::Kind::Preset) out.push_back(r.preset);
    return out;
  }

  VibrationManager* vib_ = nullptr;
};

TEST_F(VibrationManagerTest, SwitchedOffVibratesNothingAndHoldsNoWindow) {
  config().Vibration = false;
  // Each of the two switches, the configuration's and the player's, refuses on its own. The
  // refused requests ask for 10 s, so had either opened a window, the last request, with the same
  // preset and key at the same game time, would be blocked.
  vib_->HeavyImpact(10.0f, "");
  config().Vibration = true;
  KPDataManager::SetVibration(false);
  vib_->HeavyImpact(10.0f, "");
  EXPECT_TRUE(haptics().TakeRecords().empty());
  KPDataManager::SetVibration(true);
  vib_->HeavyImpact(0.03f, "");
  EXPECT_EQ(Presets(), std::vector<HapticPreset>{HapticPreset::HeavyImpact})
      << "the refused requests left no window behind";
}

TEST_F(VibrationManagerTest, TheWindowIsPerPresetAndKeyInGameTime) {
  // Four requests, three records: the second repeats both preset and key. Changing either one is
  // enough to get through.
  vib_->HeavyImpact(0.03f, "");
  vib_->HeavyImpact(0.03f, "");
  vib_->LightImpact(0.03f, "");
  vib_->HeavyImpact(0.03f, "hit");
  EXPECT_EQ(Presets(),
            (std::vector<HapticPreset>{HapticPreset::HeavyImpact, HapticPreset::LightImpact,
                                       HapticPreset::HeavyImpact}));
  // At scale 0 thirty frames add no game time and the window stays shut. At scale 1 two frames of
  // 1/60 s add about 0.033 s, just past the 0.03 s asked for.
  world().time().timeScale = 0;
  world().RunFrames(30);
  vib_->HeavyImpact(0.03f, "");
  EXPECT_TRUE(Presets().empty()) << "game time stopped";
  world().time().timeScale = 1;
  world().RunFrames(2);
  vib_->HeavyImpact(0.03f, "");
  EXPECT_EQ(Presets(), std::vector<HapticPreset>{HapticPreset::HeavyImpact});
}

TEST_F(VibrationManagerTest, SmartImpactPicksByStrictThresholds) {
  // The values 0.33 and 0.66 still belong to the weaker preset, while 0.34 and 0.67 already give
  // the stronger one.
  const std::pair<float, HapticPreset> cases[] = {
      {0.0f, HapticPreset::LightImpact},   {0.33f, HapticPreset::LightImpact},
      {0.34f, HapticPreset::MediumImpact}, {0.5f, HapticPreset::MediumImpact},
      {0.66f, HapticPreset::MediumImpact}, {0.67f, HapticPreset::HeavyImpact},
  };
  for (auto [impact, preset] : cases) {
    // A key of its own for each value keeps neighbouring cases with the same preset from blocking
    // each other.
    vib_->SmartImpact(impact, 0.0f, std::to_string(impact));
    EXPECT_EQ(Presets(), std::vector<HapticPreset>{preset}) << impact;
  }
}

TEST_F(VibrationManagerTest, EveryPresetOperationPlaysItsPreset) {
  VibrationManager& v = *vib_;
  // All nine share the empty key and no frame runs between them, so they pass only if the window
  // tells presets apart.
  const std::pair<std::function<void()>, HapticPreset> ops[] = {
      {[&] { v.SoftImpact(0.03f, ""); }, HapticPreset::SoftImpact},
      {[&] { v.LightImpact(0.03f, ""); }, HapticPreset::LightImpact},
      {[&] { v.MediumImpact(0.03f, ""); }, HapticPreset::MediumImpact},
      {[&] { v.HeavyImpact(0.03f, ""); }, HapticPreset::HeavyImpact},
      {[&] { v.RigidImpact(0.03f, ""); }, HapticPreset::RigidImpact},
      {[&] { v.Failure(0.03f, ""); }, HapticPreset::Failure},
      {[&] { v.Selection(0.03f, ""); }, HapticPreset::Selection},
      {[&] { v.Success(0.03f, ""); }, HapticPreset::Success},
      {[&] { v.Warning(0.03f, ""); }, HapticPreset::Warning},
  };
  std::vector<HapticPreset> expected;
  for (const auto& [play, preset] : ops) {
    play();
    expected.push_back(preset);
  }
  EXPECT_EQ(Presets(), expected) << "one window each: none blocked another";

  // Read from the raw records, since Presets() would drop this kind. The repeat under the same key
  // leaves a single record.
  vib_->CustomVibration(0.6f, 0.3f, 0.2f, 0.03f, "rumble");
  vib_->CustomVibration(0.6f, 0.3f, 0.2f, 0.03f, "rumble");
  auto records = haptics().TakeRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].kind, HapticRecord::Kind::Constant);
  EXPECT_FLOAT_EQ(records[0].amplitude, 0.6f);
  EXPECT_FLOAT_EQ(records[0].frequency, 0.3f);
  EXPECT_FLOAT_EQ(records[0].duration, 0.2f);
}

}  // namespace
}  // namespace Tarvio::Thornbell
