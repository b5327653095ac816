/*
 * Plays levels, ads and events through the kit and checks both the live session and the JSON that
 * a local server receives. Levels go in through the hub or straight to the analytics manager;
 * pausing or quitting the app closes the session and posts it. The server's bodies may be read
 * only after PostsSettle has run frames until no post is in flight. Playtimes and frame rates
 * follow the frames a test runs, not the wall clock, so the expected figures can be worked out by
 * hand.
 */
#include "kit/analytics/AnalyticsManager.h"

#include <gtest/gtest.h>

#include "platform/device/Uuid.h"
#include "tests/kit/analytics/AnalyticsSupport.h"

namespace Tarvio::Thornbell::testing {
namespace {

using Keys = std::vector<std::string>;

// Keeps the order of the document, so a comparison fails on a moved key as well as on a missing or
// renamed one.
Keys KeysOf(const Engine::OrderedJson& j) {
  Keys out;
  for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
  return out;
}

TEST_F(AnalyticsTest, TwoLevelsAndABackgroundPostOneSessionInTheDeclaredForm) {
  SessionServer server;
  KPManager* hub = Launch(server.Base());
  hub->OnGameStarted(1);
  world().RunFrames(30);
  hub->OnGameFinished(true, 12.5f);
  hub->OnGameStarted(2);
  world().RunFrames(12);
  hub->OnGameFinished(false);
  analytics().InterstitialShow();
  analytics().InterstitialClick();
  // Going to the background is what ends the session and sends it; nothing has been posted before
  // this point.
  world().SendApplicationPause(true);
  ASSERT_TRUE(PostsSettle());

  auto sessions = Sessions(server);
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(server.paths(), Keys{"/v6/analytics/session"});
  EXPECT_EQ(server.contentTypes(), Keys{"application/json"});
  // A copy, like the session taken from it below: the list is assigned again later in the test,
  // while the first key is still needed for comparison.
  const auto app = sessions[0];
  EXPECT_EQ(KeysOf(app),
            (Keys{"device_key", "device_platform", "device_advertising_id", "device_model",
                  "device_os_version", "device_memory_size", "device_processor_count",
                  "device_processor_frequency", "device_processor_type", "game_key",
                  "game_version", "game_ab_testing", "sdk_version", "session"}));
  EXPECT_EQ(app["device_platform"], 2);
  EXPECT_EQ(app["sdk_version"], "2.16.0");
  EXPECT_EQ(app["game_key"], config().gameKpId);
  const auto s = app["session"];
  EXPECT_EQ(KeysOf(s),
            (Keys{"key", "is_first", "is_consent_flow_shown", "consent_flow_status", "nb_start",
                  "nb_win", "nb_lose", "playtime", "time_load", "time_no_ads", "time_ads", "fps",
                  "fps_no_ads", "fps_ads", "app_tracking_status", "push_notif_status", "pathmark",
                  "bundleID", "mmp", "mediation", "installerName", "subplatform", "events",
                  "games", "ads_interstitial", "ads_rewarded", "ads_banner"}));
  EXPECT_TRUE(Engine::IsUuid(s["key"].get<std::string>()));
  EXPECT_EQ(s["is_first"], true);
  // Counts only the levels left without a result. Both were finished, so they show up as one win
  // and one loss instead.
  EXPECT_EQ(s["nb_start"], 0);
  EXPECT_EQ(s["nb_win"], 1);
  EXPECT_EQ(s["nb_lose"], 1);
  EXPECT_EQ(s["mmp"], "PATHMARK");
  EXPECT_EQ(s["subplatform"], "Google");
  EXPECT_EQ(s["events"], (Engine::Json{{"interstitial_click", 1}, {"interstitial_show", 1}}));
  ASSERT_EQ(s["games"].size(), 2u);
  EXPECT_EQ(KeysOf(s["games"][0]), (Keys{"level", "data", "status", "playtime"}));
  EXPECT_EQ(s["games"][0]["status"], "WIN");
  // The score travels as JSON text inside a string, not as a nested object.
  EXPECT_EQ(s["games"][0]["data"], R"({"score":12.5})");
  // Playtime is in milliseconds: 30 frames of 1/60 s make 500, and the 12 frames of the second
  // level make 200. The tolerance of 1 absorbs rounding.
  EXPECT_NEAR(s["games"][0]["playtime"].get<int>(), 500, 1);  // 30 frames of 1/60 s
  EXPECT_EQ(s["games"][1]["status"], "LOSE");
  EXPECT_NEAR(s["games"][1]["playtime"].get<int>(), 200, 1);
  EXPECT_TRUE(s["pathmark"].is_object()) << "the attribution record rides along";
  EXPECT_TRUE(s["pathmark"]["ad_network"].is_null()) << "unset texts are null";

  // Back in the foreground: a new session with its own key.
  world().SendApplicationPause(false);
  world().RunFrames(2);
  world().SendApplicationPause(true);
  ASSERT_TRUE(PostsSettle());
  sessions = Sessions(server);
  ASSERT_EQ(sessions.size(), 2u);
  // The return opened a fresh session: another key, and none of the first one's levels or counters
  // carried over.
  EXPECT_NE(sessions[1]["session"]["key"], s["key"]);
  EXPECT_TRUE(sessions[1]["session"]["games"].empty());
  EXPECT_TRUE(sessions[1]["session"]["events"].empty());
}

TEST_F(AnalyticsTest, OpenGamesAtABackgroundAStartWithoutFinishAndBack) {
  SessionServer server;
  KPManager* hub = Launch(server.Base());

  // Two starts without a finish: the first keeps "START", its time frozen at the second start.
  analytics().OnGameStarted(1);
  world().RunFrames(6);
  analytics().OnGameStarted(2);
  world().RunFrames(6);
  // A level open when the app goes to the background: "START", counted, its time set.
  world().SendApplicationPause(true);
  ASSERT_TRUE(PostsSettle());
  auto s = Sessions(server).at(0)["session"];
  EXPECT_EQ(s["nb_start"], 2);
  ASSERT_EQ(s["games"].size(), 2u);
  EXPECT_EQ(s["games"][0]["status"], "START");
  // Six frames are 100 ms. Had the second start not frozen the first record, it would have run on
  // for twelve frames and shown 200.
  EXPECT_NEAR(s["games"][0]["playtime"].get<int>(), 100, 1);
  EXPECT_EQ(s["games"][1]["status"], "START");
  EXPECT_NEAR(s["games"][1]["playtime"].get<int>(), 100, 1);

  // Its finish after the return changes nothing in the new session.
  world().SendApplicationPause(false);
  analytics().OnGameFinished(true, "{}");
  // The level belonged to the session already posted. The new one has no record to close, so the
  // win is not counted either.
  EXPECT_EQ(analytics().GetSession().nb_win, 0);
  EXPECT_TRUE(analytics().GetSession().games.empty());

  // Back from a level: the record closes without a result and the next Play counts.
  hub->OnGameStarted(3);
  world().RunFrames(3);
  // Three frames have passed, so the record closes at 50 ms and keeps its "START" status.
  hub->OnGameLeft();
  EXPECT_FALSE(hub->HasGameStarted());
  hub->OnGameStarted(4);
  // A reference to the live session, read after the last start so that both levels are in it.
  const SessionData& now = analytics().GetSession();
  ASSERT_EQ(now.games.size(), 2u);
  EXPECT_EQ(now.games[0].status, "START");
  EXPECT_NEAR(now.games[0].playtime, 50, 1);
  EXPECT_EQ(now.games[1].level, 4);
  EXPECT_EQ(now.nb_win + now.nb_lose, 0);
  EXPECT_EQ(analytics_.FindEvent("kp_level_finished"), nullptr) << "no level end was recorded";
  // Only the two starts made through the hub count for the player, not the two given to the
  // analytics manager above.
  EXPECT_EQ(KPDataManager::GetPlayerGameCount(), 2);
}

TEST_F(AnalyticsTest, FrameRatesLoadTimeAndTheReturnFromTheBackground) {
  SessionServer server;
  Launch(server.Base());  // frame 1 of the load time
  bool adOnScreen = false;
  // Captures the flag by reference, so flipping it later moves the frames that follow to the ad
  // figures.
  analytics().SetFullScreenAdQuery([&] { return adOnScreen; });
  // The ten loading frames must stay out of the rates. Were these nine slow ones counted, 4.5 s
  // would be added to the 10 s of play and the rate would fall to about 42.
  world().RunFrames(9, 0.5);  // the rest of the load time
  world().RunFrames(600, 1.0 / 60.0);
  EXPECT_EQ(analytics().GetFps(), 60.0f);
  EXPECT_EQ(analytics().GetFpsNoAds(), 60.0f);
  EXPECT_EQ(analytics().GetFpsAds(), 0.0f);

  // Background and back: the first frame after it (capped by the loop) is left out.
  world().SendApplicationPause(true);
  world().SendApplicationPause(false);
  world().RunFrames(1, 0.1);
  // A resume without a pause takes nothing out.
  world().SendApplicationPause(false);
  adOnScreen = true;
  // Thirty frames of 1/30 s are one second with an ad, kept apart from the ten seconds without.
  world().RunFrames(30, 1.0 / 30.0);
  EXPECT_EQ(analytics().GetFpsAds(), 30.0f);
  // The overall rate is weighted by time, not the mean of 60 and 30: 630 / 11 = 57.27, reported as
  // 57.
  EXPECT_EQ(analytics().GetFps(), 57.0f);  // 630 frames in 11 s

  world().SendApplicationQuit();
  ASSERT_TRUE(PostsSettle());
  auto sessions = Sessions(server);
  // The earlier pause posted the first session, the quit posts the second.
  ASSERT_EQ(sessions.size(), 2u);
  // This session began after the pause, yet it reports the load time and the ten seconds played
  // before it: these figures run on across sessions.
  const auto& s = sessions[1]["session"];
  EXPECT_EQ(s["time_load"], 5);  // 1/60 s + 9 x 0.5 s, to the nearest second
  EXPECT_EQ(s["time_no_ads"], 10);
  EXPECT_EQ(s["time_ads"], 1);
  EXPECT_EQ(s["fps"], 57);
  EXPECT_EQ(s["fps_no_ads"], 60);
  EXPECT_EQ(s["fps_ads"], 30);
}

TEST_F(AnalyticsTest, CountersAndCustomEvents) {
  SessionServer server;
  Launch(server.Base());
  Engine::LogCapture log;
  struct Case {
    int id;
    int amount;
    const char* counter;  // null: refused
  };
  // Repeats of an id add up: 3 + 3 = 6. The ids 0 and 63 are the ends of the accepted range; 64
  // and -1 lie just outside, create no counter and log one line each.
  for (Case c : {Case{0, 3, "custom_event_0"}, Case{0, 3, "custom_event_0"},
                 Case{63, 1, "custom_event_63"}, Case{64, 1, nullptr}, Case{-1, 1, nullptr}})
    analytics().AddCustomEvent(c.id, c.amount);
  const auto& events = analytics().GetSession().events;
  EXPECT_EQ(events, (std::map<std::string, int>{{"custom_event_0", 6}, {"custom_event_63", 1}}));
  EXPECT_EQ(log.Count("[Analytics Manager] The custom event ID  you are trying to send is out of "
                      "bounds. Please have it between 0 and 63 included"),
            2);

  // Nothing is printed unless asked for.
  log.Clear();
  analytics().RewardedShow();
  EXPECT_FALSE(log.ContainsFragment("DebugSession"));
  // A static switch that outlives this test's world, so it is put back right after use.
  AnalyticsManager::SHOW_DEBUG = true;
  analytics().RewardedClick();
  AnalyticsManager::SHOW_DEBUG = false;
  EXPECT_TRUE(log.ContainsFragment("DebugSession {\n  \"key\""));
}

TEST_F(AnalyticsTest, AdRecordsArePostedWithTheirSession) {
  SessionServer server;
  Launch(server.Base());
  AdData ad;
  ad.revenue = 0.0042;
  ad.country_code = "FR";
  // The quotes and the line break must be escaped on the way out and come back unchanged after
  // parsing.
  ad.network_name = "Net \"A\"\n";
  ad.placement = "home";
  analytics().AddInterstitialAdData(ad);
  analytics().AddRewardedAdData(ad);
  // A record with nothing filled in is still kept, which makes two rewarded entries.
  analytics().AddRewardedAdData(AdData{});
  world().SendApplicationPause(true);
  ASSERT_TRUE(PostsSettle());
  const auto s = Sessions(server).at(0)["session"];
  ASSERT_EQ(s["ads_interstitial"].size(), 1u);
  const auto& a = s["ads_interstitial"][0];
  EXPECT_EQ(KeysOf(a), (Keys{"revenue", "country_code", "currency", "network_name", "ad_unit_id",
                             "network_placement", "placement", "creative_id"}));
  EXPECT_DOUBLE_EQ(a["revenue"].get<double>(), 0.0042);
  EXPECT_EQ(a["network_name"], "Net \"A\"\n");
  EXPECT_TRUE(a["currency"].is_null());
  EXPECT_EQ(s["ads_rewarded"].size(), 2u);
  EXPECT_TRUE(s["ads_banner"].empty());
}

TEST(AnalyticsData, TextsAlwaysMakeValidJson) {
  GameData game;
  // A lone C3 opens a two-byte UTF-8 character that never follows, so it comes back as the
  // replacement character EF BF BD. The complete pair C3 A9 stays, and so do the tab and the bell.
  game.data = std::string("bad \xC3 byte, tab\t, bell\x07, fine \xC3\xA9");
  auto parsed = Engine::Json::parse(ToJson(game));
  EXPECT_EQ(parsed["data"], "bad \xEF\xBF\xBD byte, tab\t, bell\x07, fine \xC3\xA9");
}

}  // namespace
}  // namespace Tarvio::Thornbell::testing
