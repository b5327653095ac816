#pragma once
// HTTP(S) requests on a libcurl multi handle, progressed without blocking by Poll(): once per
// frame through Http::Of(world), or by hand where there is no world.
//
//   HttpClient& http = Http::Of(world);
//   http.Post(url, body, {{"Content-Type", "application/json"}}, [](const HttpResponse& r) {
//     if (r.ok()) Use(r.text);
//   });
//
// Callbacks run only inside Poll(), on the thread that calls it, in completion order; a callback
// may send or cancel requests. Destroying the client cancels what is in flight without calling
// back. Only http and https addresses are fetched (redirects too); HTTPS always verifies the
// peer certificate and the host name against the system CA bundle (or `caBundle`).
// Not thread-safe: one thread owns a client.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Tarvio::Engine {

enum class HttpResult {
  Success,          // an answer with status below 400
  ConnectionError,  // no usable answer: refused, unresolved, TLS failure, time-out, too large
  ProtocolError,    // the server answered with status 400 or above
};

enum class HttpMethod { Get, Post };

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  HttpMethod method = HttpMethod::Post;
  std::string url;
  std::string body;  // bytes sent as they are (POST only)
  HttpHeaders headers;
  double timeoutSeconds = 30.0;  // whole transfer, connection included; <= 0 means the default
};

struct HttpResponse {
  HttpResult result = HttpResult::ConnectionError;
  long status = 0;    // HTTP status code; 0 when no answer arrived
  std::string text;   // the answer body (also for protocol errors)
  std::string error;  // empty on success; else what went wrong, for logs
  bool ok() const { return result == HttpResult::Success; }
};

using HttpCallback = std::function<void(const HttpResponse&)>;

/// Identifies a request to Cancel(); 0 is never used.
using HttpRequestId = uint64_t;

struct HttpOptions {
  size_t maxAnswerBytes = 8u << 20;  // a longer answer ends the request with ConnectionError
  std::string caBundle;              // PEM file of trusted roots; empty: the system bundle
  int maxRedirects = 8;
};

class HttpClient {
 public:
  explicit HttpClient(HttpOptions options = {});
  ~HttpClient();
  /// libcurl is loaded by the first request; this starts loading it on a worker thread instead,
  /// for a program that knows it will send (the session post at quit) and has other work first.
  static void Preload();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  /// Starts a request; `onDone` (may be empty) is called once from a later Poll(). A request that
  /// cannot be started (bad address, unsupported scheme) also completes from Poll(), with
  /// ConnectionError, so callers see one path for every failure.
  HttpRequestId Send(HttpRequest request, HttpCallback onDone = {});
  HttpRequestId Post(std::string url, std::string body, HttpHeaders headers,
                     HttpCallback onDone = {});
  HttpRequestId Get(std::string url, HttpHeaders headers = {}, HttpCallback onDone = {});

  /// Drops a request that has not been called back yet; its callback never runs. False when the
  /// id is unknown or already done.
  bool Cancel(HttpRequestId id);
  void CancelAll();

  /// Moves every transfer as far as it goes without waiting (one curl_multi_perform), then calls
  /// back the requests that finished. A nested call from a callback does nothing.
  void Poll();
  /// Sleeps until a transfer has something to do (an answer arrives, a connection or timer is
  /// due) or `maxSeconds` pass; at once when nothing is in flight. Poll() then moves it on: a
  /// caller waiting for answers wakes when they come instead of at its next tick.
  void Wait(double maxSeconds);

  /// Requests sent and not yet called back (or cancelled).
  size_t pending() const;

  const HttpOptions& options() const { return options_; }

 private:
  struct Impl;
  HttpOptions options_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Tarvio::Engine
