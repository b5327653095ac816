/*
 * Checks how the request manager builds addresses, carries session posts from one run to the next
 * and hands answers back. A session post waits in an outbox file and leaves it when the server
 * accepts or refuses it; after an error or without an answer it stays for the next launch. A
 * further run is played by launching again over the same stored files. The failures come from a
 * closed port or from the mode of the local server, and the network needs real time, so tests wait
 * before they count.
 */
#include "kit/analytics/RequestManager.h"

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "tests/kit/analytics/AnalyticsSupport.h"

namespace Tarvio::Thornbell::testing {
namespace {

TEST_F(AnalyticsTest, TheSessionAddressIsBaseVersionAndPath) {
  KPManager* hub = Boot(0);
  EXPECT_EQ(RequestManager::GetUrlEmptyStatic("analytics/session", false),
            "https://games-api.example.com/v6/analytics/session")
      << "the configured address, https";
  RequestManager::DEV_MODE = true;
  EXPECT_EQ(hub->requestManager()->GetUrlEmpty("analytics/session"),
            "http://127.0.0.1:8787/v6/analytics/session");
  // The second argument asks for the configured address even while the development switch is on.
  EXPECT_EQ(RequestManager::GetUrlEmptyStatic("x", true), "https://games-api.example.com/v6/x");
  // The switch is static, so it is put back for whatever runs next.
  RequestManager::DEV_MODE = false;
}

// A session that the server does not take in one run arrives, body unchanged, in the next, and
// once; frames go on meanwhile.
TEST_F(AnalyticsTest, ASessionTheServerMissedIsDeliveredByTheNextRunOnce) {
  enum class Fault { Down, Error500, Hang };
  for (Fault fault : {Fault::Down, Fault::Error500, Fault::Hang}) {
    SCOPED_TRACE(static_cast<int>(fault));
    // All launches of a case use this one port. In the Down case nothing listens on it at first,
    // and the server is started there later.
    const int port = SessionServer::ClosedPort();
    std::unique_ptr<SessionServer> server;
    if (fault != Fault::Down)
      server = std::make_unique<SessionServer>(
          fault == Fault::Hang ? SessionServer::Mode::Hang : SessionServer::Mode::Fail, port);
    // The base stops at "/v" because the version number follows directly, giving
    // "/v6/analytics/session".
    const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/v";

    Launch(base, true);
    analytics().OnGameStarted(7);
    // Copied before the pause, to recognise this session when it arrives in a later run.
    const std::string key = analytics().GetSession().key;
    world().SendApplicationPause(true);
    // With a hanging server the post stays in flight and PostsSettle would time out, so the wait
    // is for the body to reach the server instead.
    if (fault == Fault::Hang) {
      ASSERT_TRUE(FramesUntil([&] { return server->bodies().size() == 1; }));
      world().RunFrames(60);  // the world steps on while the answer never comes
      EXPECT_EQ(requests().postsInFlight(), 1u);
    } else {
      ASSERT_TRUE(PostsSettle());
    }
    ASSERT_NE(requests().outbox(), nullptr);
    // All three faults end alike: exactly one post is kept for later.
    EXPECT_EQ(requests().outbox()->Count(), 1u);

    // The next run, with the server answering.
    if (server) {
      server->Release();
      server->SetMode(SessionServer::Mode::Accept);
    } else {
      server = std::make_unique<SessionServer>(SessionServer::Mode::Accept, port);
    }
    // A hanging server has already recorded the body once while a newly made one has recorded
    // none, so the checks count from here.
    const size_t before = server->bodies().size();
    Launch(base, true);
    // No session ends in this run: the launch alone sends what the outbox holds.
    ASSERT_TRUE(PostsSettle());
    EXPECT_EQ(requests().outbox()->Count(), 0u);
    auto sessions = Sessions(*server);
    ASSERT_EQ(sessions.size(), before + 1);
    EXPECT_EQ(sessions.back()["session"]["key"], key) << "the same session, not a new one";
    EXPECT_EQ(sessions.back()["session"]["games"][0]["level"], 7);

    // A third run finds the outbox empty and has nothing to send again.
    Launch(base, true);
    world().RunFrames(10);
    EXPECT_EQ(server->bodies().size(), before + 1) << "delivered once";
  }
}

TEST_F(AnalyticsTest, ARefusedPostIsDroppedAndTheOutboxKeepsTheNewestHundred) {
  SessionServer refusing(SessionServer::Mode::Refuse);
  Launch(refusing.Base());
  Engine::LogCapture log;
  world().SendApplicationPause(true);
  ASSERT_TRUE(PostsSettle());
  // A refusal with 400 takes the post out, unlike the 500 in the test above, which keeps it.
  EXPECT_EQ(requests().outbox()->Count(), 0u);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning,
                           "[Thornbell - Request] The server refused a session post (HTTP 400); "
                           "it is dropped"));

  const std::string down = "http://127.0.0.1:" + std::to_string(SessionServer::ClosedPort()) + "/v";
  // Nothing listens at this address, so no post gets delivered. The bodies run from 0 to 102; with
  // room for 100, the last three each push out the oldest, which leaves 3 in front. That is also
  // why the log speaks of one dropped post at a time.
  for (int i = 0; i < 103; ++i)
    requests().SendDurablePost(down + "6/analytics/session", "{\"n\":" + std::to_string(i) + "}");
  EXPECT_EQ(requests().outbox()->Count(), RequestManager::kOutboxCapacity);
  EXPECT_EQ(requests().outbox()->Oldest(1).at(0).body, "{\"n\":3}");
  EXPECT_TRUE(log.ContainsFragment("Outbox full: dropped the 1 oldest session post"));
}

TEST_F(AnalyticsTest, AnswersAreHandedOverOnePerFrameAndFailuresAsNone) {
  SessionServer server;
  Launch(server.Base());
  std::vector<std::optional<std::string>> answers;
  auto keep = [&](const std::optional<std::string>& a) { answers.push_back(a); };
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(SessionServer::ClosedPort()) + "/x";
  requests().SendPost(server.Base() + "6/a", "{}", keep);
  requests().SendPost(closed, "{}", keep);
  Engine::HttpClient& http = Engine::Http::Of(world());
  auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls the client without running frames, so both completions queue up before either is handed
  // over. After 10 s the loop gives up and the next check fails.
  while (http.pending() > 0 && std::chrono::steady_clock::now() < guard) {
    http.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(requests().pendingCallbacks(), 2u);
  world().RunFrames(1);
  ASSERT_EQ(answers.size(), 1u) << "one completion a frame";
  EXPECT_EQ(answers[0], std::optional<std::string>("{}"));
  world().RunFrames(1);
  ASSERT_EQ(answers.size(), 2u);
  // A request that got no answer arrives as an empty optional, which a callback can tell from a
  // body.
  EXPECT_EQ(answers[1], std::nullopt);
}

TEST(RequestLog, OutsideTestBuildsTheIdentifiersAreMasked) {
  const std::string body =
      R"({"device_key":"dk-1","device_advertising_id":"ad-9","pathmark":{"advertising_id":"ad-9"}})";
  // The advertising identifier stands in two places, one of them nested, and both have to be
  // masked.
  EXPECT_EQ(RequestManager::MaskIdentifiers(body, "dk-1", "ad-9"),
            R"({"device_key":"<device key>","device_advertising_id":"<advertising id>",)"
            R"("pathmark":{"advertising_id":"<advertising id>"}})");
  EXPECT_EQ(RequestManager::MaskIdentifiers(body, "", ""), body) << "nothing known, nothing lost";
}

TEST_F(AnalyticsTest, TheAdvertisingIdentifierIsStoredWhenItArrives) {
  NewWorld();
  // Set before the hub is made, so the answer is ready when it is asked for; the frames below give
  // it time to arrive.
  Engine::Device::Of(world()).SetAdvertisingAnswer({.id = "ad-id-42", .trackingEnabled = true, .error = ""});
  KPBootstrapper::ExecuteKPManager(world());
  world().RunFrames(3);
  EXPECT_EQ(KPDataManager::GetAdvertisingId(), "ad-id-42");
}

// An outbox opened ahead (on a worker, while content loads) is used only for the file the hub
// would open itself; one for another file is dropped, never written to.
TEST_F(AnalyticsTest, AnOutboxOpenedAheadIsTakenForItsOwnFileOnly) {
  // Beside this test's preference store.
  const auto own = assets().parent_path() / Engine::PostOutbox::kFileName;
  auto ahead = Engine::PostOutbox::Open(own, nullptr);
  ASSERT_TRUE(ahead);
  // Ownership moves away with the offer, so this pointer is kept only to compare identities.
  Engine::PostOutbox* offered = ahead.get();
  RequestManager::OfferOutbox(std::move(ahead));
  Launch("http://127.0.0.1:1/v");
  // The same object, not a second one opened on the same file.
  EXPECT_EQ(requests().outbox(), offered);

  // Same file name in another folder, so the offer must be judged by its whole path.
  auto other = Engine::PostOutbox::Open(assets() / Engine::PostOutbox::kFileName, nullptr);
  ASSERT_TRUE(other);
  offered = other.get();
  RequestManager::OfferOutbox(std::move(other));
  Launch("http://127.0.0.1:1/v", true);
  ASSERT_NE(requests().outbox(), nullptr);
  EXPECT_NE(requests().outbox(), offered);
  EXPECT_EQ(requests().outbox()->file(), own);
  // An offer is made through a static call and can outlast a hub, so it is cleared here.
  RequestManager::OfferOutbox(nullptr);
  // Handed over at exit, the outbox is the caller's to close; later posts go without it.
  std::unique_ptr<Engine::PostOutbox> released = requests().ReleaseOutbox();
  EXPECT_NE(released, nullptr);
  EXPECT_EQ(requests().outbox(), nullptr);
}

}  // namespace
}  // namespace Tarvio::Thornbell::testing
