/*
 * Runs the HTTP client against a real server on the loopback interface and checks its answers,
 * error classes, cancelling and lifetime. `TestServer` answers on its own threads and records what
 * reached it, while the client hands over results from `Poll` on the test's thread, so callbacks
 * may touch local variables without locking. Most tests send, spin in `PollUntil` until a callback
 * has stored the answer, and then inspect both sides. The /slow route holds a request open until
 * `Release`, which lets a test act while it is known to be in flight. Addresses with an
 * unsupported scheme fail without any network and make `Poll` order predictable.
 */
#include "platform/net/HttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/World.h"
#include "platform/net/Http.h"

namespace Tarvio::Engine {
namespace {

using namespace std::chrono_literals;

// Found beside this source file through the path it was compiled with, so the source tree must
// still be there when the test runs.
const std::filesystem::path kCerts = std::filesystem::path(__FILE__).parent_path() / "certs";

// A local server on 127.0.0.1 with an ephemeral port, serving from its own thread.
class TestServer {
 public:
  // Takes ownership of the server, so the HTTPS test can pass an `SSLServer` and get the same
  // routes.
  explicit TestServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
      : server_(std::move(server)) {
    auto& s = *server_;
    s.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      {
        // Handlers run on the server's threads while the test reads these lists, hence the lock.
        std::lock_guard lock(mutex_);
        bodies_.push_back(req.body);
        headers_.push_back(req.headers);
      }
      res.set_content("pong:" + req.body, "text/plain");
    });
    s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello", "text/plain");
    });
    s.Post("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("boom", "text/plain");
    });
    s.Post("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      // Counted before waiting, so a test that sees the count knows the request is being held. The
      // wait gives up the mutex, which lets `slowArrived` and `Release` take it meanwhile; ten
      // seconds is the longest a handler is held.
      ++slowArrived_;
      released_.wait_for(lock, 10s, [this] { return release_; });
      res.set_content("late", "text/plain");
    });
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(4096, 'x'), "text/plain");
    });
    s.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
      // Sent without a Content-Length, in eight parts of 512 bytes, so the client can't learn the
      // size of 4096 from the headers and has to count while receiving.
      res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
        if (offset >= 4096) {
          sink.done();
          return true;
        }
        std::string part(512, 'y');
        return sink.write(part.data(), part.size());
      });
    });
    // Binding comes before the thread starts, so `port_` is final before `Url` can be called and
    // is not written from two threads.
    port_ = s.bind_to_any_port("127.0.0.1");
    // The constructor returns only once the server is running, so tests can connect at once and
    // the destructor's `stop` finds a server to stop.
    thread_ = std::thread([&s] { s.listen_after_bind(); });
    while (!s.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~TestServer() {
    // Held /slow handlers must be let go first, or shutting down would wait for them to reach
    // their time limit. `stop` then ends the listening loop, which lets `join` return.
    Release();
    server_->stop();
    thread_.join();
  }

  /// Lets held /slow requests answer.
  void Release() {
    {
      // Set under the mutex, so a handler can't check the flag, miss the change and then sleep
      // through the notification. It is not set back: later /slow requests answer straight away.
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
  }
  std::string Url(const std::string& path, const std::string& scheme = "http",
                  const std::string& host = "127.0.0.1") const {
    return scheme + "://" + host + ":" + std::to_string(port_) + path;
  }
  int slowArrived() {
    std::lock_guard lock(mutex_);
    return slowArrived_;
  }
  // Returns a copy made under the lock, so the caller may keep reading it while handlers add more.
  std::vector<std::string> bodies() {
    std::lock_guard lock(mutex_);
    return bodies_;
  }
  std::vector<httplib::Headers> headers() {
    std::lock_guard lock(mutex_);
    return headers_;
  }

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  // Guards the release flag, the arrival count and the recorded bodies and headers, which handlers
  // and the test's thread share.
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  int slowArrived_ = 0;
  std::vector<std::string> bodies_;
  std::vector<httplib::Headers> headers_;
};

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort() {
  // Port 0 asks the system for a free port, `getsockname` reads which one it chose, and closing
  // the socket leaves that port without a listener.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

HttpRequest Req(HttpMethod method, std::string url, std::string body = "", HttpHeaders headers = {},
                double timeoutSeconds = 30.0) {
  return {method, std::move(url), std::move(body), std::move(headers), timeoutSeconds};
}

// Polls until `done` holds; the long guard only keeps a broken build from hanging.
bool PollUntil(HttpClient& http, const std::function<bool()>& done) {
  auto guard = std::chrono::steady_clock::now() + 20s;
  // The condition is tested before each `Poll`, so nothing is polled once it holds. All callbacks
  // therefore run on the calling thread, inside this loop.
  while (!done()) {
    if (std::chrono::steady_clock::now() > guard) return false;
    http.Poll();
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(HttpClient, PostCarriesBodyAndHeaders) {
  TestServer server;
  HttpClient http;
  // The explicit length of 14 keeps the zero byte in the middle, where a plain C string would end
  // after 7 characters. Together with the byte 0xff it shows that bodies are not treated as text.
  const std::string body("{\"a\":1}\0\xff tail", 14);
  std::optional<HttpResponse> answer;
  std::thread::id callbackThread;
  http.Post(server.Url("/echo"), body,
            {{"content-TYPE", "application/json"}, {"X-Session", "abc 123"}},
            [&](const HttpResponse& r) {
              answer = r;
              callbackThread = std::this_thread::get_id();
            });
  // A request counts as pending from the moment it is sent until its callback has run or it is
  // cancelled.
  EXPECT_EQ(http.pending(), 1u);

  ASSERT_TRUE(PollUntil(http, [&] { return answer.has_value(); }));
  ASSERT_EQ(server.bodies().size(), 1u);
  EXPECT_EQ(server.bodies()[0], body);
  const httplib::Headers h = server.headers()[0];
  // The caller's oddly cased name must be recognised as the content type; a default added beside
  // it would make this count 2, as the server's header map ignores case.
  ASSERT_EQ(h.count("Content-Type"), 1u);
  EXPECT_EQ(h.find("Content-Type")->second, "application/json");
  EXPECT_EQ(h.find("X-Session")->second, "abc 123");
  EXPECT_EQ(answer->result, HttpResult::Success);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->text, "pong:" + body);
  EXPECT_EQ(answer->error, "");
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
  EXPECT_EQ(http.pending(), 0u);
}

TEST(HttpClient, CallbacksRunOnlyInsidePoll) {
  TestServer server;
  HttpClient http;
  std::optional<HttpResponse> answer;
  http.Post(server.Url("/slow"), "x", {}, [&](const HttpResponse& r) { answer = r; });
  // Waits until the server holds the request, so the silence checked below can't be due to a
  // request that has not been sent yet.
  ASSERT_TRUE(PollUntil(http, [&] { return server.slowArrived() == 1; }));
  server.Release();
  std::this_thread::sleep_for(50ms);  // the answer is on its way; nobody polls
  EXPECT_FALSE(answer);
  ASSERT_TRUE(PollUntil(http, [&] { return answer.has_value(); }));
  EXPECT_EQ(answer->text, "late");
}

TEST(HttpClient, LargeUntypedBodyIsSentAsBytesWithoutWaitingForContinue) {
  TestServer server;
  HttpClient http;
  std::string body(300000, 'b');
  std::optional<HttpResponse> answer;
  http.Post(server.Url("/echo"), body, {}, [&](const HttpResponse& r) { answer = r; });
  ASSERT_TRUE(PollUntil(http, [&] { return answer.has_value(); }));
  EXPECT_EQ(answer->result, HttpResult::Success) << answer->status << " " << answer->error;
  ASSERT_EQ(server.bodies().size(), 1u);
  EXPECT_EQ(server.bodies()[0], body);
  const httplib::Headers h = server.headers()[0];
  // With no content type given, the body is labelled as plain bytes rather than as a web form.
  EXPECT_EQ(h.find("Content-Type")->second, "application/octet-stream");
  // An Expect header would have the client pause before the body until the server agrees to
  // receive it.
  EXPECT_EQ(h.count("Expect"), 0u);
}

TEST(HttpClient, EachOutcomeHasItsResultClass) {
  TestServer server;
  HttpOptions options;
  // A quarter of the 4096 bytes that both /big routes send.
  options.maxAnswerBytes = 1024;
  HttpClient http(options);
  // `status` is 0 where no answer arrived. An answer that grows too large keeps its 200, because
  // the status line came first, but its partial text is dropped.
  struct Case {
    const char* name;
    HttpRequest request;
    HttpResult result;
    long status;
    std::string text;
    std::string errorFragment;
  };
  const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x";
  // The first row replaces the scheme's four letters with capitals, as schemes ignore case. The
  // fragment "onnect" matches the word with either a large or a small first letter.
  std::vector<Case> cases = {
      {"get", Req(HttpMethod::Get, "HTTP" + server.Url("/hello").substr(4)), HttpResult::Success,
       200, "hello", ""},
      {"server error", Req(HttpMethod::Post, server.Url("/fail"), "x"), HttpResult::ProtocolError,
       500, "boom", "HTTP 500"},
      {"not found", Req(HttpMethod::Post, server.Url("/none"), "x"), HttpResult::ProtocolError, 404,
       "", "HTTP 404"},
      {"refused port", Req(HttpMethod::Post, refused, "x"), HttpResult::ConnectionError, 0, "",
       "onnect"},
      {"time-out", Req(HttpMethod::Post, server.Url("/slow"), "x", {}, 0.2),
       HttpResult::ConnectionError, 0, "", "timed out"},
      {"answer too large", Req(HttpMethod::Get, server.Url("/big")), HttpResult::ConnectionError,
       200, "", "answer larger than 1024 bytes"},
      {"chunked answer too large", Req(HttpMethod::Get, server.Url("/big-chunked")),
       HttpResult::ConnectionError, 200, "", "answer larger than 1024 bytes"},
      {"other scheme", Req(HttpMethod::Get, "file:///etc/passwd"), HttpResult::ConnectionError, 0,
       "", "not an http or https address"},
      {"blank in address", Req(HttpMethod::Get, server.Url("/hello") + " x"),
       HttpResult::ConnectionError, 0, "", "not an http or https address"},
      {"header injection",
       Req(HttpMethod::Post, server.Url("/echo"), "x", {{"X-A", "1\r\nX-Evil: 1"}}),
       HttpResult::ConnectionError, 0, "", "bad request header"},
  };
  std::map<std::string, HttpResponse> got;
  // All ten are sent before the first `Poll`, so they are in flight together and may finish in any
  // order. Answers are filed by case name, so names must be unique or the map would never reach
  // the expected size.
  for (const Case& c : cases)
    http.Send(c.request, [&got, name = c.name](const HttpResponse& r) { got[name] = r; });
  ASSERT_TRUE(PollUntil(http, [&] { return got.size() == cases.size(); }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpResponse& r = got[c.name];
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.text, c.text);
    // An empty fragment is found in any string, so the next line is what requires a successful
    // answer to have no error text.
    EXPECT_NE(r.error.find(c.errorFragment), std::string::npos) << r.error;
    EXPECT_EQ(r.error.empty(), c.result == HttpResult::Success);
  }
  EXPECT_TRUE(server.bodies().empty()) << "the injected header must not be sent";
}

TEST(HttpClient, HttpsVerifiesPeerAndHost) {
  TestServer server(std::make_unique<httplib::SSLServer>((kCerts / "localhost.pem").c_str(),
                                                         (kCerts / "localhost.key").c_str()));
  HttpClient systemRoots;
  HttpOptions trusting;
  // The server's own certificate serves as the trusted root, so this client accepts it while one
  // using the system's roots does not.
  trusting.caBundle = (kCerts / "localhost.pem").string();
  HttpClient trusted(trusting);

  std::map<std::string, HttpResponse> got;
  auto keep = [&got](std::string name) {
    return [&got, name](const HttpResponse& r) { got[name] = r; };
  };
  systemRoots.Get(server.Url("/hello", "https", "localhost"), {}, keep("unknown root"));
  trusted.Get(server.Url("/hello", "https", "localhost"), {}, keep("trusted"));
  // The same server and trusted root, but the certificate doesn't cover this address, so the host
  // check alone must refuse it.
  trusted.Get(server.Url("/hello", "https", "127.0.0.1"), {}, keep("other host name"));
  // `PollUntil` drives just one client, so the condition polls the other; without that its answer
  // would never arrive.
  ASSERT_TRUE(PollUntil(trusted, [&] {
    systemRoots.Poll();
    return got.size() == 3;
  }));
  EXPECT_EQ(got["trusted"].result, HttpResult::Success);
  EXPECT_EQ(got["trusted"].text, "hello");
  EXPECT_EQ(got["unknown root"].result, HttpResult::ConnectionError);
  EXPECT_NE(got["unknown root"].error.find("certificate"), std::string::npos)
      << got["unknown root"].error;
  EXPECT_EQ(got["other host name"].result, HttpResult::ConnectionError);
  EXPECT_NE(got["other host name"].error.find("127.0.0.1"), std::string::npos)
      << got["other host name"].error;
}

TEST(HttpClient, CancelledRequestsNeverCallBack) {
  TestServer server;
  HttpClient http;
  int called = 0;
  HttpRequestId slow =
      http.Post(server.Url("/slow"), "x", {}, [&](const HttpResponse&) { ++called; });
  ASSERT_TRUE(PollUntil(http, [&] { return server.slowArrived() == 1; }));
  // The callback is dropped on the spot, so a second cancel finds nothing, just as an unknown id
  // does below.
  EXPECT_TRUE(http.Cancel(slow));
  EXPECT_FALSE(http.Cancel(slow));
  EXPECT_EQ(http.pending(), 0u);

  // Requests that fail at once finish in the same Poll: a callback can cancel a later one, and a
  // request it sends waits for the next Poll.
  HttpRequestId second = 0;
  bool thirdDone = false;
  http.Get("ftp://a", {}, [&](const HttpResponse&) {
    ++called;
    EXPECT_TRUE(http.Cancel(second));
    http.Get("ftp://c", {}, [&](const HttpResponse&) { thirdDone = true; });
  });
  // The first callback captured this variable by reference and reads it only during `Poll`, after
  // the id has been stored here.
  second = http.Get("ftp://b", {}, [&](const HttpResponse&) { ADD_FAILURE() << "cancelled"; });
  // The first request fails, its callback cancels the second and queues a third; `called` ends at
  // 1 and the third is left for the next `Poll`.
  http.Poll();
  EXPECT_EQ(called, 1);
  EXPECT_FALSE(thirdDone);
  http.Poll();
  EXPECT_TRUE(thirdDone);
  EXPECT_FALSE(http.Cancel(12345));
}

TEST(HttpClient, DestroyingTheClientDropsRequestsInFlight) {
  // Declared before the client, so the client is destroyed first and the server then releases the
  // requests it still holds.
  TestServer server;
  // Does two jobs: its value counts callbacks that ran, and its use count shows how many callbacks
  // still hold a copy.
  auto alive = std::make_shared<int>(0);
  {
    HttpClient http;
    for (int i = 0; i < 3; ++i)
      http.Post(server.Url("/slow"), "x", {}, [alive](const HttpResponse&) { ++*alive; });
    http.Get(server.Url("/hello"), {}, [alive](const HttpResponse&) { ++*alive; });
    // Three requests held and one answered, so the client is destroyed with exactly three in
    // flight.
    ASSERT_TRUE(PollUntil(http, [&] { return server.slowArrived() == 3 && *alive == 1; }));
  }
  EXPECT_EQ(*alive, 1);
  EXPECT_EQ(alive.use_count(), 1) << "callbacks of dropped requests are released";

  // A callback that destroys its client ends the Poll without touching it again.
  auto owned = std::make_unique<HttpClient>();
  int calls = 0;
  owned->Get("ftp://a", {}, [&](const HttpResponse&) {
    ++calls;
    owned.reset();
  });
  owned->Get("ftp://b", {}, [&](const HttpResponse&) { ++calls; });
  owned->Poll();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(owned, nullptr);
}

TEST(HttpClient, WorldPollsItsClientEachFrame) {
  TestServer server;
  World world;
  std::optional<HttpResponse> answer;
  int frameOfAnswer = -1;
  Http::Of(world).Get(server.Url("/hello"), {}, [&](const HttpResponse& r) {
    answer = r;
    frameOfAnswer = world.time().frameCount;
  });
  // Loops by hand because `PollUntil` would poll the client itself and hide a world that doesn't.
  auto guard = std::chrono::steady_clock::now() + 20s;
  while (!answer && std::chrono::steady_clock::now() < guard) {
    world.Step(1.0 / 60.0);
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->text, "hello");
  // Still -1 if the callback had not run inside a frame.
  EXPECT_GE(frameOfAnswer, 0);
  EXPECT_EQ(&Http::Of(world), &world.GetSystem<Http>()->client());
}

}  // namespace
}  // namespace Tarvio::Engine
