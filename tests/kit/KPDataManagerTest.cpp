/*
 * Exercises the saved player data: defaults, sound switches, ad and level counters, and the
 * milestone events they set off. The data methods are static and work on the store of the booted
 * hub, so each test boots first, and Relaunch() shows what survives a launch. A milestone goes to
 * analytics as soon as it is reached, but to attribution only once that has started, waiting in a
 * saved list until then. A saved mark for each event keeps it from being sent twice.
 */
#include "kit/core/KPDataManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KitTestSupport.h"

namespace Tarvio::Thornbell {
namespace {

using Engine::LogCapture;
using testing::KitTest;
using Names = std::vector<std::string>;

class KPDataManagerTest : public KitTest {};

// Boot(0) runs no frame, so the store is seen before the hub's start step counts the launch. Each
// getter has to supply its own default for a key that was never written.
TEST_F(KPDataManagerTest, FreshInstallReadsTheDefaultsAndStampsTheInstallOnce) {
  Boot(0);
  EXPECT_EQ(KPDataManager::GetPlayerLaunchCount(), 0) << "counted at the hub's start step";
  EXPECT_EQ(KPDataManager::GetPlayerGameCount(), 0);
  EXPECT_EQ(KPDataManager::GetInterstitialsNb(), 0);
  EXPECT_EQ(KPDataManager::GetRewardedsNb(), 0);
  EXPECT_TRUE(KPDataManager::GetVibration());
  EXPECT_TRUE(KPDataManager::GetSoundEffect());
  EXPECT_TRUE(KPDataManager::GetSoundMusic());
  EXPECT_EQ(KPDataManager::GetSoundEffectVolume(), 1.0f);
  EXPECT_EQ(KPDataManager::GetSoundMusicVolume(), 1.0f);
  EXPECT_EQ(KPDataManager::GetLanguage(), "EN");
  // GetLanguage() answers "EN" even with nothing saved; HasLanguage() is what tells a saved choice
  // from the default.
  EXPECT_FALSE(KPDataManager::HasLanguage());
  EXPECT_FALSE(KPDataManager::HasPlayerSample());
  EXPECT_EQ(KPDataManager::GetAdvertisingId(), "");
  EXPECT_FALSE(KPDataManager::GetDebugWindowOpened());
  EXPECT_TRUE(KPDataManager::GetKestrelRevenue().empty());

  // The fallback of -1 makes an absent stamp fail the comparison below, which leaves 5 for the
  // time between writing and reading.
  const int stamp = store().GetInt("TIMESTAMP1", -1);
  EXPECT_NEAR(stamp, KPDataManager::GetTimestamp(), 5);
  EXPECT_GE(KPDataManager::GetDiffTimestamp(), 0);
  store().SetInt("TIMESTAMP1", stamp - 1000);  // as if installed a while ago
  Relaunch();
  // Moved back by 1000, the stamp would jump forward again if the relaunch wrote a new one.
  EXPECT_EQ(store().GetInt("TIMESTAMP1"), stamp - 1000) << "the install time is never rewritten";
  EXPECT_GE(KPDataManager::GetDiffTimestamp(), 1000);
}

// Effects count as on when the saved switch is on and the volume is above 0. Music looks at its
// switch alone, so a volume of 0 leaves it reported as on.
TEST_F(KPDataManagerTest, EffectsNeedAVolumeButMusicDoesNot) {
  Boot(0);
  KPDataManager::SetSoundEffectVolume(0);
  EXPECT_FALSE(KPDataManager::GetSoundEffect());
  // The toggle inverts what the getter reports, not the saved switch. At volume 0 the getter says
  // false, so 1 is written and nothing is heard yet.
  KPDataManager::ToggleSoundEffect();  // the opposite of false
  EXPECT_EQ(store().GetInt("SOUNDEFFECT1"), 1);
  EXPECT_FALSE(KPDataManager::GetSoundEffect()) << "silent until the volume is raised";
  // Only the volume changes here; effects return because the toggle above left the switch at 1.
  KPDataManager::SetSoundEffectVolume(0.4f);
  EXPECT_TRUE(KPDataManager::GetSoundEffect());
  KPDataManager::ToggleSoundEffect();
  EXPECT_FALSE(KPDataManager::GetSoundEffect());

  KPDataManager::SetSoundMusicVolume(0);
  EXPECT_TRUE(KPDataManager::GetSoundMusic());
  KPDataManager::ToggleSoundMusic();
  EXPECT_FALSE(KPDataManager::GetSoundMusic());
}

// The counts run one past the last milestone, 8 after 7 and 21 after 20, so an event sent for "at
// least" instead of "exactly" would show up as an extra.
TEST_F(KPDataManagerTest, AdCountersSendEachMilestoneOnce) {
  Boot(0);
  ReadyAttribution();
  for (int i = 0; i < 8; ++i) KPDataManager::IncrementRewardedsNb();
  for (int i = 0; i < 21; ++i) KPDataManager::IncrementInterstitialsNb();
  const Names sent = {"2_rewardeds_watched",      "5_rewardeds_watched",
                      "7_rewardeds_watched",      "10_interstitials_watched",
                      "15_interstitials_watched", "20_interstitials_watched"};
  EXPECT_EQ(attribution_.sentEvents(), sent);
  Names logged;
  // Analytics gets the same names with "kp_" in front, in the same order.
  for (const auto& name : sent) logged.push_back("kp_" + name);
  EXPECT_EQ(analytics_.EventNames(), logged);
  for (const auto& e : analytics_.events()) EXPECT_FALSE(e.withParameters) << e.name;
  EXPECT_EQ(KPDataManager::GetRewardedsNb(), 8);
  EXPECT_EQ(KPDataManager::GetInterstitialsNb(), 21);

  // Wiped counters reach the milestones again, but the marks say they were sent.
  store().SetInt("REWARDEDS_NB1", 1);
  // The counter goes from 1 to 2 and meets the first milestone a second time; the mark in the
  // store stops the event, so the total stays at 6.
  KPDataManager::IncrementRewardedsNb();
  EXPECT_EQ(attribution_.sentEvents().size(), sent.size());
}

// A milestone event needs a won level, a level on the list and no earlier send. The finish event
// has no such conditions and follows each played level, won or lost.
TEST_F(KPDataManagerTest, OnlyAWonMilestoneLevelSendsItsEvent) {
  Boot(0);
  ReadyAttribution();
  struct Case {
    int level;
    bool win;
    const char* sends;  // empty: nothing
  };
  // The cases share one store and run in order: losing level 10 must not use up its event, the
  // first win sends it, and the second win finds it already sent.
  const Case cases[] = {
      {10, false, ""}, {10, true, "10_level_reached"}, {10, true, ""},
      {11, true, ""},  {3, true, "3_level_reached"},   {500, true, "500_level_reached"},
      {501, true, ""},
  };
  for (const Case& c : cases) {
    // A fresh fake empties the sent list and has to be made ready again. The marks live in the
    // store, so they carry over to the next case.
    attribution_ = {};
    ReadyAttribution();
    analytics_.Clear();
    KPDataManager::IncrementLevelPlayed(c.level, c.win);
    Names expected = c.sends[0] ? Names{c.sends} : Names{};
    EXPECT_EQ(attribution_.sentEvents(), expected) << c.level << (c.win ? " won" : " lost");
    Names logged = c.sends[0] ? Names{"kp_" + std::string(c.sends)} : Names{};
    // The milestone comes first because it is logged before the finish event.
    logged.push_back("kp_level_finished");
    EXPECT_EQ(analytics_.EventNames(), logged) << c.level << (c.win ? " won" : " lost");
  }
}

TEST_F(KPDataManagerTest, AMilestoneReachedBeforeAttributionStartsWaitsAndGoesOnce) {
  Boot(0);
  KPDataManager::IncrementLevelPlayed(5, true);
  // The waiting list holds each name once, so a second win before the start does not queue a
  // second send.
  KPDataManager::IncrementLevelPlayed(5, true);  // again while waiting: still one
  EXPECT_TRUE(attribution_.sentEvents().empty());
  // The mark is set when the event really goes out, not when it is queued; marking it early would
  // lose the event if the app closed first.
  EXPECT_FALSE(KPDataManager::IsMmpEventSent("5_level_reached"));
  EXPECT_EQ(KPDataManager::GetPendingMmpEvents(), Names{"5_level_reached"});
  // Analytics does not wait for attribution: the milestone is logged at the first win and not
  // repeated, while both finishes are logged.
  EXPECT_EQ(analytics_.EventNames(),
            (Names{"kp_5_level_reached", "kp_level_finished", "kp_level_finished"}));

  // The wait survives a relaunch; the event goes when attribution starts.
  Relaunch();
  EXPECT_TRUE(attribution_.sentEvents().empty());
  // The start of attribution empties the waiting list and turns the entry into a sent mark.
  ReadyAttribution();
  EXPECT_EQ(attribution_.sentEvents(), Names{"5_level_reached"});
  EXPECT_TRUE(KPDataManager::IsMmpEventSent("5_level_reached"));
  EXPECT_TRUE(KPDataManager::GetPendingMmpEvents().empty());
  KPDataManager::IncrementLevelPlayed(5, true);
  EXPECT_EQ(attribution_.sentEvents().size(), 1u);
}

TEST_F(KPDataManagerTest, ABadRevenueTableIsReportedAndReadsEmpty) {
  Boot(0);
  KPDataManager::SetKestrelRevenue({{"interstitial", 0.0004}});
  EXPECT_EQ(KPDataManager::GetKestrelRevenue(),
            (std::map<std::string, double>{{"interstitial", 0.0004}}));
  // The text stops in the middle of an object, so it cannot be parsed. The getter must return an
  // empty table instead of throwing, and the log names the key.
  store().SetString("KESTREL_REVENUE1", "{\"interstitial\": ");
  LogCapture log;
  EXPECT_TRUE(KPDataManager::GetKestrelRevenue().empty());
  EXPECT_TRUE(log.ContainsFragment("KESTREL_REVENUE1"));
}

}  // namespace
}  // namespace Tarvio::Thornbell
