/*
 * Connects the main loop and the exit path to the kit's request manager and to the window's focus.
 * While the app runs, ForegroundWatch turns focus changes into pause messages, and PollNetwork
 * moves transfers along when the world is not stepping. At exit, FinishPendingPosts has to come
 * before TakeOutbox, because it counts the posts through the same request manager that then gives
 * its outbox away. Both do nothing when the hub or its request manager is gone.
 */
#include "app/AppLifecycle.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "kit/analytics/RequestManager.h"
#include "kit/core/KPManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/net/Http.h"
#include "platform/net/PostOutbox.h"
#include "platform/render/Renderer.h"

namespace Tarvio::App {

using Thornbell::KPManager;
using Thornbell::RequestManager;

std::string ApiUrlProblem(const std::string& url) {
  auto after = [&](std::string_view scheme) {
    return url.starts_with(scheme) && url.size() > scheme.size();
  };
  if (!after("http://") && !after("https://"))
    return "the API address must be an http:// or https:// address";
  if (url.find_first_of(" \t\r\n") != std::string::npos)
    return "the API address must not contain blanks";
  return {};
}

void UseApiUrl(const std::string& url) {
  RequestManager::URL_DEV = url;
  RequestManager::DEV_MODE = true;
  Engine::Log::Info("[Thornbell - Request] Posting to " + url);
}

bool ForegroundWatch::Update(Engine::World& world, Engine::Renderer* renderer) {
  // Without a window that can lose focus, nothing is sent and paused_ keeps its value.
  if (!renderer || renderer->window().offscreen()) return false;
  const bool background = !renderer->window().inForeground();
  if (background != paused_) {
    paused_ = background;
    Engine::Log::Info(paused_ ? "[App] In the background" : "[App] Back in the foreground");
    world.SendApplicationPause(paused_);
  }
  return paused_;
}

void PollNetwork(Engine::World& world) {
  Engine::Http::Of(world).Poll();
}

bool KitRequestedQuit() {
  return KPManager::QuitRequested();
}

void FinishPendingPosts(Engine::World& world, double maxSeconds) {
  KPManager* hub = KPManager::instance();
  RequestManager* requests = hub ? hub->requestManager() : nullptr;
  if (!requests) return;
  Engine::HttpClient& http = Engine::Http::Of(world);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
  // One poll before the loop takes in answers that have already arrived, even when maxSeconds is
  // 0.
  http.Poll();
  for (auto now = std::chrono::steady_clock::now();
       requests->postsInFlight() > 0 && now < deadline; now = std::chrono::steady_clock::now()) {
    // Woken by the answer itself; the short cap keeps a post whose transfer is not in this
    // client's hands yet (still starting) from waiting long.
    http.Wait(std::min(std::chrono::duration<double>(deadline - now).count(), 0.01));
    http.Poll();
  }
  // Counted again after the loop, since the loop also ends at the deadline with posts unsettled.
  if (size_t left = requests->postsInFlight(); left > 0)
    Engine::Log::Info("[Thornbell - Request] " + std::to_string(left) +
                      " session post still in flight at exit; it stays in the outbox");
}

std::unique_ptr<Engine::PostOutbox> TakeOutbox() {
  KPManager* hub = KPManager::instance();
  RequestManager* requests = hub ? hub->requestManager() : nullptr;
  return requests ? requests->ReleaseOutbox() : nullptr;
}

}  // namespace Tarvio::App
