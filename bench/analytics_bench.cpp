// Session analytics on the frame: a kit frame (the hub and every service, headless) with and
// without a session post in flight to a server that never answers (the difference is what an
// unreachable API costs a frame), and writing a session of 50 games and 100 paid impressions
// as the JSON body of its post.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/GameHost.h"
#include "kit/analytics/AnalyticsData.h"
#include "kit/analytics/RequestManager.h"
#include "kit/core/KPManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "tests/support/SessionServer.h"

namespace {

using namespace Tarvio;

void BM_KitFrame(benchmark::State& state) {
  const bool postInFlight = state.range(0) != 0;
  Engine::Log::SetStderrEnabled(false);
  {
    Testing::SessionServer server(Testing::SessionServer::Mode::Hang);  // takes posts, never answers
    Bench::GameHost host("analytics-bench", {.scene = false});
    Engine::World& world = host.world();
    Thornbell::KPManager* hub = Thornbell::KPManager::instance();
    if (!host.ok() || !hub) {
      state.SkipWithError("no hub");
      return;
    }
    Thornbell::RequestManager::URL_DEV = server.Base();
    Thornbell::RequestManager::DEV_MODE = true;
    world.RunFrames(20);
    if (postInFlight) {
      world.SendApplicationPause(true);  // the session goes out, and hangs
      world.SendApplicationPause(false);
      while (server.bodies().empty()) world.Step(1.0 / 60.0);
    }
    for (auto _ : state) world.Step(1.0 / 60.0);
    state.counters["in_flight"] =
        static_cast<double>(hub->requestManager()->postsInFlight());
  }
  Engine::Log::SetStderrEnabled(true);
}
BENCHMARK(BM_KitFrame)->Arg(0)->Arg(1)->ArgName("post_in_flight")->Unit(benchmark::kMicrosecond);

void BM_SerialiseSession(benchmark::State& state) {
  Thornbell::AppData app;
  app.device_key = "df035cc8-fa8c-41d6-9fe7-e521ede852d0";
  app.device_model = "Pixel 7";
  app.device_os_version = "Android OS 14 / API-34";
  app.game_key = "tarvio";
  app.game_version = "1.0.0";
  app.game_ab_testing = "1-control";
  app.sdk_version = "2.16.0";
  app.session = std::make_unique<Thornbell::SessionData>();
  auto& s = *app.session;
  s.key = "76d3086c-8594-4675-9e73-1441d7def25e";
  s.pathmark = std::make_shared<Thornbell::PathmarkData>();
  s.events = {{"interstitial_show", 40}, {"rewarded_show", 30}, {"banner_show", 30}};
  for (int i = 0; i < 50; ++i)
    s.games.push_back({i + 1, "{\"score\":" + std::to_string(i * 10) + "}", "WIN", 41250 + i});
  for (int i = 0; i < 100; ++i) {
    Thornbell::AdData ad;
    ad.revenue = 0.00042 * (i + 1);
    ad.country_code = "FR";
    ad.network_name = "Kestrel Exchange";
    ad.ad_unit_id = "a1b2c3d4e5f6a7b8";
    ad.network_placement = "placement_" + std::to_string(i);
    ad.placement = "home";
    ad.creative_id = "creative-" + std::to_string(i);
    (i % 3 == 0 ? s.ads_interstitial : i % 3 == 1 ? s.ads_rewarded : s.ads_banner).push_back(ad);
  }
  size_t bytes = 0;
  for (auto _ : state) {
    std::string body = Thornbell::ToJson(app);
    bytes = body.size();
    benchmark::DoNotOptimize(body);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SerialiseSession)->Unit(benchmark::kMicrosecond);

}  // namespace
