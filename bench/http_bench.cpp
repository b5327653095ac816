// A frame's HTTP work: one HttpClient::Poll() with 8 session-sized POSTs kept in flight against a
// local server (each finished request is sent again from its callback). The figure to watch is
// the time per Poll, which the frame pays; it should stay well under 1 ms.

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/net/HttpClient.h"

namespace {

using namespace Tarvio::Engine;

class LocalServer {
 public:
  LocalServer() {
    server_.Post("/session", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("{\"ok\":true,\"bytes\":" + std::to_string(req.body.size()) + "}",
                      "application/json");
    });
    server_.set_tcp_nodelay(true);  // else Nagle holds each answer for a delayed ACK (40 ms)
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalServer() {
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/session"; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

void BM_PollWithRequestsInFlight(benchmark::State& state) {
  LocalServer server;
  HttpClient http;
  const std::string url = server.Url();
  const std::string body = "{\"device_key\":\"" + std::string(2000, 'k') + "\"}";
  const HttpHeaders headers = {{"Content-Type", "application/json"}};
  const int inFlight = static_cast<int>(state.range(0));
  int64_t completed = 0;
  std::function<void(const HttpResponse&)> again = [&](const HttpResponse& r) {
    if (!r.ok()) state.SkipWithError(r.error.c_str());
    ++completed;
    http.Post(url, body, headers, again);
  };
  for (int i = 0; i < inFlight; ++i) http.Post(url, body, headers, again);
  // The slowest Poll is what a frame can hit, so it is reported beside the mean.
  double slowest = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    http.Poll();
    slowest = std::max(
        slowest, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  state.counters["slowest_us"] = slowest;
  state.counters["requests/s"] =
      benchmark::Counter(static_cast<double>(completed), benchmark::Counter::kIsRate);
  http.CancelAll();
}
BENCHMARK(BM_PollWithRequestsInFlight)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PollIdle(benchmark::State& state) {
  HttpClient http;
  for (auto _ : state) http.Poll();
}
BENCHMARK(BM_PollIdle);

}  // namespace
