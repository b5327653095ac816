/*
 * Sends JSON posts over HTTP by two routes. A plain post with a callback is parked in requests_
 * until its answer arrives, and OnUpdate then hands that answer over; without a callback the
 * answer is ignored. A durable post is first written to the outbox, and FlushOutbox sends the
 * oldest entry, whose answer in OnOutboxAnswer either removes it and starts the next or leaves it
 * and stops. OnCreate comes first, since it copies the addresses from the configuration and finds
 * the outbox file.
 */
#include "kit/analytics/RequestManager.h"

#include <algorithm>

#include "kit/analytics/ABTestingManager.h"
#include "kit/core/ADataManager.h"
#include "kit/core/KPConfig.h"
#include "kit/core/KPDataManager.h"
#include "kit/core/KPManager.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/net/Http.h"
#include "platform/net/PostOutbox.h"
#include "platform/prefs/PrefStore.h"

namespace Tarvio::Thornbell {

using Engine::Log;

namespace {

constexpr std::string_view kLogPrefix = "[Thornbell - Request]";

void ReplaceAll(std::string& text, const std::string& what, std::string_view with) {
  // An empty search text matches at every position, so the loop below would insert without end. It
  // does occur: the key getters return an empty string when there is no hub or configuration.
  if (what.empty()) return;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

std::unique_ptr<Engine::PostOutbox>& OfferedOutbox() {
  static std::unique_ptr<Engine::PostOutbox> offered;
  return offered;
}

}  // namespace

void RequestManager::OfferOutbox(std::unique_ptr<Engine::PostOutbox> outbox) {
  OfferedOutbox() = std::move(outbox);
}

// Defined here because the header only forward-declares PostOutbox, and destroying the unique_ptr
// needs the complete type.
RequestManager::RequestManager() = default;
RequestManager::~RequestManager() = default;

void RequestManager::OnCreate() {
  KPManager* hub = kpManager();
  if (!hub) {
    Log::Error("[Thornbell] RequestManager created before the hub; not registered");
    return;
  }
  hub->RegisterService(this);
  if (KPConfig* config = hub->kpConfig()) {
    // These are statics, so GetUrlEmptyStatic works without an instance; without a configuration
    // they keep whatever they held before.
    URL_PROD = config->apiUrl;
    URL_DEV = config->apiUrlDev;
    DEV_MODE = config->devMode;
  }
  if (!outbox_) {
    if (Engine::PrefStore* store = ADataManager::store()) {
      const auto file = store->File().parent_path() / Engine::PostOutbox::kFileName;
      // The offer is taken only when it was opened on the same file. A mismatch leaves it in its
      // slot, and a separate outbox is opened here.
      if (auto& offered = OfferedOutbox(); offered && offered->file() == file)
        outbox_ = std::move(offered);
      else
        outbox_ = Engine::PostOutbox::Open(file);
    }
    if (!outbox_)
      Log::Warning(std::string(kLogPrefix) +
                   " No outbox for session posts: a post that fails is lost");
  }
}

std::unique_ptr<Engine::PostOutbox> RequestManager::ReleaseOutbox() {
  return std::move(outbox_);
}

void RequestManager::UseOutboxFile(const std::string& file) {
  outbox_ = Engine::PostOutbox::Open(file);
}

void RequestManager::OnStart() {
  // The advertising identifier reaches the analytics data at the next session end.
  std::weak_ptr<RequestManager*> weak = self_;
  Engine::Device::Of(world()).RequestAdvertisingIdentifier(
      [weak](const Engine::AdvertisingIdAnswer& answer) {
        if (weak.expired() || answer.id.empty()) return;
        KPDataManager::SetAdvertisingId(answer.id);
      });
  // What the last runs could not deliver goes first.
  FlushOutbox();
}

void RequestManager::OnDestroy() {
  BaseManager::OnDestroy();
  // Expires the weak copies, so outbox and advertising identifier answers arriving from here on
  // are ignored.
  self_.reset();
}

Engine::HttpClient& RequestManager::http() const {
  return Engine::Http::Of(world());
}

std::string RequestManager::GetUrlEmptyStatic(const std::string& path, bool prod) {
  // The development address needs DEV_MODE on and prod false; passing prod as true forces
  // URL_PROD. The path comes without a leading slash because one is added here.
  const std::string& base = DEV_MODE && !prod ? URL_DEV : URL_PROD;
  return base + std::to_string(VERSION) + "/" + path;
}

std::string RequestManager::GetDeviceKey() const {
  KPManager* hub = kpManager();
  return hub && hub->kpConfig() ? hub->kpConfig()->deviceKey() : std::string();
}

std::string RequestManager::GetAdvertisingId() const {
  return KPDataManager::GetAdvertisingId();
}

std::string RequestManager::GetGameKey() const {
  KPManager* hub = kpManager();
  return hub && hub->kpConfig() ? hub->kpConfig()->gameKpId : std::string();
}

std::string RequestManager::GetGameVersion() const {
  return Engine::Device::Of(world()).info().appVersion;
}

std::string RequestManager::GetGameAbTesting() const {
  KPManager* hub = kpManager();
  ABTestingManager* ab = hub ? hub->abTestingManager() : nullptr;
  return ab ? ab->GetPlayerSample() : std::string();
}

void RequestManager::DebugLog(const std::string& message) const {
  KPManager* hub = kpManager();
  KPConfig* config = hub ? hub->kpConfig() : nullptr;
  if (!config || !HasFlag(config->activeLogs, KPLogCategories::TBRequests)) return;
  Log::Info(std::string(kLogPrefix) + message);
}

std::string RequestManager::ForLog(const std::string& data) const {
  if (KPManager::IsTestBuild()) return data;
  // A release build's log may leave the device: the identifiers never appear in it.
  return MaskIdentifiers(data, GetDeviceKey(), GetAdvertisingId());
}

std::string RequestManager::MaskIdentifiers(std::string data, const std::string& deviceKey,
                                            const std::string& advertisingId) {
  ReplaceAll(data, deviceKey, "<device key>");
  ReplaceAll(data, advertisingId, "<advertising id>");
  return data;
}

void RequestManager::SendPost(const std::string& uri, const std::string& data, OnComplete action) {
  Engine::HttpRequest request;
  request.method = Engine::HttpMethod::Post;
  request.url = uri;
  request.body = data;
  request.headers = {{"Content-Type", "application/json"}};
  request.timeoutSeconds = kPostTimeoutSeconds;
  if (action) {
    auto pending = std::make_shared<Pending>();
    pending->id = nextRequestId_++;
    pending->action = std::move(action);
    pending->url = uri;
    requests_.push_back(pending);
    // requests_ is the lasting owner. The response callback holds only a weak reference, so an
    // answer to a request destroyed with the manager finds nothing and returns.
    std::weak_ptr<Pending> weak = pending;
    http().Send(std::move(request), [weak](const Engine::HttpResponse& r) {
      auto p = weak.lock();
      if (!p) return;
      p->done = true;
      if (r.ok())
        p->answer = r.text;
      else
        p->error = r.error;
    });
  } else {
    http().Send(std::move(request));
  }
  DebugLog("[POST] " + uri + " = " + ForLog(data));
}

// With requests 1, 2 and 3 waiting and only 2 and 3 finished, 2 is handed over now and 3 on a
// following update, so a slow early request does not hold back later ones.
void RequestManager::OnUpdate() {
  // One finished request a frame, the first in sending order; the next waits a frame.
  auto it = std::find_if(requests_.begin(), requests_.end(),
                         [](const std::shared_ptr<Pending>& p) { return p->done; });
  if (it == requests_.end()) return;
  // Keeps the request alive and out of the list before its action runs: the action may call
  // SendPost, whose push_back can move the vector's storage and invalidate the iterator.
  std::shared_ptr<Pending> p = *it;
  requests_.erase(it);
  if (!p->answer)
    DebugLog("[HttpRequest][ERROR] " + p->url + " " + p->error);
  p->action(p->answer);
}

void RequestManager::SendDurablePost(const std::string& uri, const std::string& data) {
  if (!outbox_) {
    SendPost(uri, data, nullptr);
    return;
  }
  if (outbox_->Add(uri, data) == 0) {
    // Could not be kept: it still gets its one try.
    SendPost(uri, data, nullptr);
    return;
  }
  // Trimming follows the insertion, so the limit includes the new post: with 100 already waiting,
  // the 101st pushes out the oldest.
  if (size_t dropped = outbox_->TrimTo(kOutboxCapacity); dropped > 0)
    Log::Warning(std::string(kLogPrefix) + " Outbox full: dropped the " +
                 std::to_string(dropped) + " oldest session post" + (dropped > 1 ? "s" : ""));
  FlushOutbox();
}

void RequestManager::FlushOutbox() {
  if (!outbox_ || flushing_) return;
  std::vector<Engine::PostOutbox::Post> next = outbox_->Oldest(1);
  if (next.empty()) return;
  // Set before sending, so a call made while this post is out returns at once. This keeps the
  // oldest-first order and stops the same entry from going out twice in parallel.
  flushing_ = true;
  SendOutboxPost(next.front().id, next.front().url, next.front().body);
}

void RequestManager::SendOutboxPost(int64_t id, const std::string& url, const std::string& body) {
  Engine::HttpRequest request;
  request.method = Engine::HttpMethod::Post;
  request.url = url;
  request.body = body;
  request.headers = {{"Content-Type", "application/json"}};
  request.timeoutSeconds = kPostTimeoutSeconds;
  durableInFlight_.push_back(id);
  // If the service is gone when the answer comes, the post remains in the file and is sent again
  // in a later run. The server can therefore receive a post it has already accepted.
  std::weak_ptr<RequestManager*> weak = self_;
  http().Send(std::move(request), [weak, id, url](const Engine::HttpResponse& r) {
    if (auto self = weak.lock()) (*self)->OnOutboxAnswer(id, url, r);
  });
  DebugLog("[POST] " + url + " = " + ForLog(body));
}

// Settles one post. A 200 removes it and a 404 drops it, and both go on to the next entry; a 503
// or a time-out leaves it in place and ends the chain, so the entries behind it also wait until
// FlushOutbox is called again.
void RequestManager::OnOutboxAnswer(int64_t id, const std::string& url,
                                    const Engine::HttpResponse& r) {
  std::erase(durableInFlight_, id);
  flushing_ = false;
  if (r.ok()) {
    outbox_->Remove(id);
    FlushOutbox();
    return;
  }
  if (r.result == Engine::HttpResult::ProtocolError && r.status >= 400 && r.status < 500) {
    // The server will never take this one: keeping it would block every later post.
    Log::Warning(std::string(kLogPrefix) + " The server refused a session post (HTTP " +
                 std::to_string(r.status) + "); it is dropped");
    outbox_->Remove(id);
    FlushOutbox();
    return;
  }
  // Down, slow or failing: it stays for the next start or session end.
  DebugLog("[HttpRequest][ERROR] " + url + " " + r.error);
}

}  // namespace Tarvio::Thornbell
