#pragma once
// Web requests to the publisher's game API: JSON posts through the engine's HTTP client to an
// address made of a base address, the API version and a path. Answers of requests that asked
// for one are handed over one per frame, in sending order.
//
// Session posts go through a durable outbox (an SQLite file beside the preference store): a post
// is written there before it is sent and removed when the server accepts it (2xx) or refuses it
// (4xx, with a log line). A post that fails (no connection, time-out, 5xx) or is in flight when
// the program ends stays there and is sent again, body unchanged, at the next start and at each
// later session end, oldest first. The outbox keeps at most kOutboxCapacity posts.
//
//   RequestManager::GetUrlEmptyStatic("analytics/session", false);  // base + "6/analytics/session"
//   requestManager->SendPost(url, body, [](const std::optional<std::string>& answer) { ... });
//   requestManager->SendDurablePost(url, body);

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/core/BaseManager.h"

namespace Tarvio::Engine {
class HttpClient;
class PostOutbox;
struct HttpResponse;
}  // namespace Tarvio::Engine

namespace Tarvio::Thornbell {

class RequestManager : public BaseManager {
  TARVIO_COMPONENT(RequestManager)
 public:
  enum class e_Platforms { None = 0, Ios = 1, Android = 2 };

  /// The base addresses (each ends with the "v" before the version number), read from the
  /// kit's configuration when the service is created.
  static inline std::string URL_PROD;
  static inline std::string URL_DEV;
  static constexpr int VERSION = 6;
  /// Posts go to URL_DEV instead of URL_PROD (the configuration's devMode, or --api-url).
  static inline bool DEV_MODE = false;

  static constexpr size_t kOutboxCapacity = 100;
  /// A post that has not finished after this long counts as failed (and stays in the outbox).
  static constexpr double kPostTimeoutSeconds = 10.0;

  /// The answer text, or nullopt on a network or HTTP error.
  using OnComplete = std::function<void(const std::optional<std::string>& json)>;

  /// POSTs `data` (JSON) to `uri`; `action` (may be empty) gets the answer from a later frame.
  void SendPost(const std::string& uri, const std::string& data, OnComplete action);
  /// POSTs through the outbox: kept until the server settles it, whatever happens to this run.
  void SendDurablePost(const std::string& uri, const std::string& data);
  /// Sends what waits in the outbox, oldest first, one post at a time.
  void FlushOutbox();

  std::string GetUrlEmpty(const std::string& path) const { return GetUrlEmptyStatic(path, false); }
  static std::string GetUrlEmptyStatic(const std::string& path, bool prod);

  int GetPlatform() const { return static_cast<int>(e_Platforms::Android); }
  int GetDevicePlatform() const { return GetPlatform(); }
  std::string GetDeviceKey() const;
  std::string GetAdvertisingId() const;
  std::string GetDeviceAdvertisingId() const { return GetAdvertisingId(); }
  std::string GetGameKey() const;
  std::string GetGameVersion() const;
  std::string GetGameAbTesting() const;
  /// "[Thornbell - Request]" + message, when the configuration's activeLogs has TBRequests.
  void DebugLog(const std::string& message) const;

  /// `data` with every occurrence of the two identifiers replaced by placeholders: what the
  /// request log shows outside test builds.
  static std::string MaskIdentifiers(std::string data, const std::string& deviceKey,
                                     const std::string& advertisingId);

  /// Durable posts sent and not yet settled (the program waits for them briefly at exit).
  size_t postsInFlight() const { return durableInFlight_.size(); }
  /// Requests with a callback whose answer has not been handed over yet.
  size_t pendingCallbacks() const { return requests_.size(); }
  /// The outbox in use, or null (posts are then sent once, without a retry).
  Engine::PostOutbox* outbox() const { return outbox_.get(); }
  /// Opens the outbox at `file` instead of the one beside the preference store.
  void UseOutboxFile(const std::string& file);
  /// An outbox opened ahead of time (on a fresh folder its creation costs several syncs to
  /// disk): the next RequestManager whose outbox would be that file takes it instead of opening
  /// its own. Offering null drops one nobody took.
  static void OfferOutbox(std::unique_ptr<Engine::PostOutbox> outbox);
  /// Hands the outbox over, for a program about to end to close it while the rest winds down;
  /// posts made afterwards are sent once, without a retry.
  std::unique_ptr<Engine::PostOutbox> ReleaseOutbox();

  RequestManager();
  ~RequestManager() override;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  struct Pending {
    uint64_t id = 0;
    OnComplete action;
    bool done = false;
    std::optional<std::string> answer;
    std::string url;
    std::string error;
  };

  Engine::HttpClient& http() const;
  /// `data` with the device key and advertising identifier masked, outside test builds.
  std::string ForLog(const std::string& data) const;
  void SendOutboxPost(int64_t id, const std::string& url, const std::string& body);
  void OnOutboxAnswer(int64_t id, const std::string& url, const Engine::HttpResponse& response);

  std::vector<std::shared_ptr<Pending>> requests_;  // _requests, in sending order
  uint64_t nextRequestId_ = 1;
  std::unique_ptr<Engine::PostOutbox> outbox_;
  std::vector<int64_t> durableInFlight_;
  bool flushing_ = false;  // an outbox post is on its way; the next goes when it settles
  // Alive while this service is; answers that arrive after it is gone are ignored.
  std::shared_ptr<RequestManager*> self_ = std::make_shared<RequestManager*>(this);
};

}  // namespace Tarvio::Thornbell
