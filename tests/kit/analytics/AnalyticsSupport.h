#pragma once
// The kit world of KitTest pointed at a local games API, with helpers to wait for the network.

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "kit/analytics/AnalyticsManager.h"
#include "kit/analytics/RequestManager.h"
#include "platform/core/Json.h"
#include "platform/net/Http.h"
#include "platform/net/PostOutbox.h"
#include "tests/kit/KitTestSupport.h"
#include "tests/support/SessionServer.h"

namespace Tarvio::Thornbell::testing {

using Tarvio::Testing::SessionServer;

class AnalyticsTest : public KitTest {
 protected:
  /// A launch posting to `base`: the hub is made, the address set, then the first frame runs.
  KPManager* Launch(const std::string& base, bool relaunch = false) {
    if (relaunch) OpenStore();
    Engine::World& w = NewWorld();
    KPManager* hub = KPBootstrapper::ExecuteKPManager(w);
    RequestManager::URL_DEV = base;
    RequestManager::DEV_MODE = true;
    w.RunFrames(1);
    return hub;
  }

  /// Replaces `from` by `to` in this test's copy of the configuration asset (read at creation).
  void EditConfig(const std::string& from, const std::string& to) {
    const auto file = assets() / "KPConfigData.json";
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    in.close();
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    WriteFile(file, text);
  }

  AnalyticsManager& analytics() { return *KPManager::instance()->analyticsManager(); }
  RequestManager& requests() { return *KPManager::instance()->requestManager(); }

  /// Runs frames (with a little real time for the network) until `done`; false after 10 s.
  bool FramesUntil(const std::function<bool()>& done) {
    auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > guard) return false;
      world().RunFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool PostsSettle() {
    return FramesUntil([this] { return requests().postsInFlight() == 0; });
  }

  /// The sessions the server received, parsed with their key order.
  static std::vector<Engine::OrderedJson> Sessions(SessionServer& server) {
    std::vector<Engine::OrderedJson> out;
    for (const std::string& body : server.bodies()) out.push_back(Engine::OrderedJson::parse(body));
    return out;
  }
};

}  // namespace Tarvio::Thornbell::testing
