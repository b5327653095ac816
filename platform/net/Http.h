#pragma once
// The world's HTTP client, polled at the start of every frame, so request callbacks run on the
// main thread before the frame's OnStarts and updates.

#include "platform/core/World.h"
#include "platform/core/WorldSystem.h"
#include "platform/net/HttpClient.h"

namespace Tarvio::Engine {

class Http final : public WorldSystem {
 public:
  explicit Http(HttpOptions options = {}) : client_(std::move(options)) {}

  /// The world's client, added with default options on first use (add an Http system with
  /// other options before that to change them).
  static HttpClient& Of(World& world) { return world.GetOrAddSystem<Http>().client_; }

  void OnFrameBegin(World&) override { client_.Poll(); }
  HttpClient& client() { return client_; }

 private:
  HttpClient client_;
};

}  // namespace Tarvio::Engine
