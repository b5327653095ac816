/*
 * Checks how a player gets a test group: the pick from a number, the naming by version, and the
 * draw kept in the store. The long test takes one store through several boots, and its order
 * matters: the group drawn at the second boot is what the relaunch and the forced run are compared
 * with. Only its last step clears the draw.
 */
#include "kit/analytics/ABTestingManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/kit/KitTestSupport.h"

namespace Tarvio::Thornbell::testing {
namespace {

using Names = std::vector<std::string>;

TEST(ABTestingPick, EqualSharesAndNeverTheEmptySampleWhenSomeAreConfigured) {
  const Names three = {"1-control", "1-A", "1-B"};
  struct Case {
    double r;
    const char* pick;
  };
  // Each of three names owns a third: 0.3333 x 3 is just under 1 and stays with the first, 0.34 x
  // 3 = 1.02 reaches the second. At 1.0 the product is 3, one past the last index, and the last
  // name must still be picked.
  for (Case c : {Case{0.0, "1-control"}, Case{0.3333, "1-control"}, Case{0.34, "1-A"},
                 Case{0.6666, "1-A"}, Case{0.67, "1-B"}, Case{0.999999, "1-B"}, Case{1.0, "1-B"}})
    EXPECT_EQ(ABTestingManager::PickSample(three, c.r), c.pick) << c.r;
  EXPECT_EQ(ABTestingManager::PickSample({}, 0.5), "");
  EXPECT_EQ(ABTestingManager::PickSample({}, 1.0), "");
}

class ABTestingTest : public KitTest {};

TEST_F(ABTestingTest, KeysFollowTheVersionAndTheDrawIsKeptForGood) {
  Boot(0);
  config().ABVersion = 3;
  // Blanks around the name are trimmed either way; the flag decides whether the version is put in
  // front.
  EXPECT_EQ(ABTestingManager::ConvertSample(" A ", false), "3-A");
  EXPECT_EQ(ABTestingManager::ConvertSample(" A ", true), "A");
  ABTestingManager& ab = *KPManager::instance()->abTestingManager();
  EXPECT_TRUE(ab.GetABSamples().empty()) << "no samples configured";
  EXPECT_EQ(ab.GetPlayerSample(), "");

  // A new install with samples configured: drawn once, stored, the same at every launch.
  store().DeleteAll();
  Boot(0);
  config().ABSamples = {"A", " B"};
  ABTestingManager& ab2 = *KPManager::instance()->abTestingManager();
  // Two configured names give three groups, as the control group is added in front; hence the
  // share of one third.
  EXPECT_EQ(ab2.GetABSamples(), (Names{"1-control", "1-A", "1-B"}));
  EXPECT_FLOAT_EQ(ab2.GetABPercent(), 1.0f / 3.0f);
  const std::string drawn = ab2.GetPlayerSample();
  EXPECT_NE(std::find(ab2.GetABSamples().begin(), ab2.GetABSamples().end(), drawn),
            ab2.GetABSamples().end());
  EXPECT_EQ(store().GetString("KP_PLAYER_SAMPLE1"), drawn);
  // Cuts off the two characters of "1-", as these questions take the bare name.
  EXPECT_TRUE(ab2.IsPlayerSample(drawn.substr(2)));
  EXPECT_TRUE(ab2.IsPlayerSampleContains(drawn.substr(2)));
  Relaunch();
  EXPECT_EQ(KPManager::instance()->abTestingManager()->GetPlayerSample(), drawn);

  // Forced in a test build: answered, never stored.
  Boot(0);
  config().ABForcedSample = "B";
  world().RunFrames(1);
  EXPECT_EQ(KPManager::instance()->abTestingManager()->GetPlayerSample(), "1-B");
  EXPECT_EQ(KPDataManager::GetPlayerSample(), drawn);

  // Setting no group erases the stored draw, whereas forcing one left it alone.
  KPManager::instance()->abTestingManager()->SetSample(std::nullopt);
  EXPECT_FALSE(KPDataManager::HasPlayerSample());
}

TEST_F(ABTestingTest, DrawsComeFromTheSystemNotTheSeededWorld) {
  // Every world starts from the same seed; draws that followed it would all be equal.
  std::set<double> draws;
  // The set keeps distinct values only, so two different draws among the eight are enough.
  for (int i = 0; i < 8; ++i) draws.insert(ABTestingManager::DrawUniform());
  EXPECT_GT(draws.size(), 1u);
  for (double r : draws) {
    EXPECT_GE(r, 0.0);
    EXPECT_LE(r, 1.0);
  }
}

}  // namespace
}  // namespace Tarvio::Thornbell::testing
