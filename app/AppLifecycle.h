#pragma once
// The program's side of the kit's lifecycle: where the publisher's API is, the app going to the
// background and back with its window, and the last posts at exit.

#include <memory>
#include <string>

namespace Tarvio::Engine {
class PostOutbox;
class Renderer;
class World;
}  // namespace Tarvio::Engine

namespace Tarvio::App {

/// Empty when `url` can serve as the API's base address (http or https), else what is wrong.
std::string ApiUrlProblem(const std::string& url);
/// Points this run's posts at `url` (a development server) instead of the configured address.
/// Call after the hub exists.
void UseApiUrl(const std::string& url);

/// Follows the window: minimised, hidden or without the focus, the app is in the background.
/// Each change is sent to the world's components as OnApplicationPause.
class ForegroundWatch {
 public:
  /// Call once per loop turn after the window's events were read; true while in the background.
  bool Update(Engine::World& world, Engine::Renderer* renderer);
  bool paused() const { return paused_; }

 private:
  bool paused_ = false;
};

/// Keeps the network going while the world does not step (the app in the background): the
/// session posted at the pause goes out meanwhile.
void PollNetwork(Engine::World& world);

/// A kit service asked the program to end.
bool KitRequestedQuit();

/// After the quit was sent: waits (real time, at most `maxSeconds`) until the kit's posts in
/// flight are settled. What is still unsettled stays in the outbox for the next start.
void FinishPendingPosts(Engine::World& world, double maxSeconds = 1.5);

/// Once the posts are settled: the kit's outbox, taken from it so that closing the file (a
/// checkpoint and its syncs) can go on while the world comes down. Null when there is none.
std::unique_ptr<Engine::PostOutbox> TakeOutbox();

}  // namespace Tarvio::App
