#pragma once
// A local stand-in for the publisher's games API on 127.0.0.1: records every POST body it
// receives and answers as told: accept (200), fail (500), refuse the post (400) or hang until
// released. Serves from its own thread; an ephemeral port unless one is given.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Tarvio::Testing {

class SessionServer {
 public:
  enum class Mode { Accept, Fail, Refuse, Hang };

  explicit SessionServer(Mode mode = Mode::Accept, int port = 0) : mode_(mode) {
    // One request per connection, so stopping never waits out a kept-alive one.
    server_.set_keep_alive_max_count(1);
    server_.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      bodies_.push_back(req.body);
      paths_.push_back(req.path);
      contentTypes_.push_back(req.get_header_value("Content-Type"));
      switch (mode_) {
        case Mode::Accept: res.status = 200; break;
        case Mode::Fail: res.status = 500; break;
        case Mode::Refuse: res.status = 400; break;
        case Mode::Hang:
          released_.wait_for(lock, std::chrono::seconds(20), [this] { return release_; });
          res.status = 200;
          break;
      }
      res.set_content("{}", "application/json");
    });
    if (port == 0) {
      port_ = server_.bind_to_any_port("127.0.0.1");
    } else {
      port_ = server_.bind_to_port("127.0.0.1", port) ? port : -1;
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~SessionServer() {
    Release();
    server_.stop();
    thread_.join();
  }
  SessionServer(const SessionServer&) = delete;
  SessionServer& operator=(const SessionServer&) = delete;

  int port() const { return port_; }
  /// The API base address ("http://127.0.0.1:<port>/v").
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v"; }
  void SetMode(Mode mode) {
    std::lock_guard lock(mutex_);
    mode_ = mode;
  }
  /// Lets hanging requests answer.
  void Release() {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
  }
  std::vector<std::string> bodies() {
    std::lock_guard lock(mutex_);
    return bodies_;
  }
  std::vector<std::string> paths() {
    std::lock_guard lock(mutex_);
    return paths_;
  }
  std::vector<std::string> contentTypes() {
    std::lock_guard lock(mutex_);
    return contentTypes_;
  }

  /// A port on 127.0.0.1 that nothing listens on (for a server that is down).
  static int ClosedPort() {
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

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  Mode mode_;
  std::vector<std::string> bodies_;
  std::vector<std::string> paths_;
  std::vector<std::string> contentTypes_;
};

}  // namespace Tarvio::Testing
