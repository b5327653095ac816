#pragma once
// A durable queue of HTTP posts waiting for their server: one SQLite file, each post (address
// and body, byte for byte) in its own row, oldest first. A post is added before it is sent and
// removed once the server has settled it, so a post that failed, or was still in flight when
// the process ended (or was killed), is still there at the next start.
//
//   auto outbox = PostOutbox::Open(dataDir / PostOutbox::kFileName);
//   PostOutbox::Id id = outbox->Add(url, body);
//   for (const auto& post : outbox->Oldest(10)) Send(post);
//   outbox->Remove(id);
//
// Every call writes through before it returns (WAL, synchronous=NORMAL). Failures are logged
// and reported as 0 / false / empty; nothing throws. Not thread-safe: one thread owns it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Tarvio::Engine {

class PostOutbox {
 public:
  static constexpr const char* kFileName = "outbox.sqlite";
  using Id = int64_t;

  struct Post {
    Id id = 0;
    std::string url;
    std::string body;
  };

  /// Opens `file`, creating it when missing (its folder must exist); null with an error logged
  /// when it cannot be opened or is not an outbox. A damaged file is left as it is.
  static std::unique_ptr<PostOutbox> Open(const std::filesystem::path& file);
  /// As above, for a worker thread: the error goes to `error` (when given) instead of the log.
  static std::unique_ptr<PostOutbox> Open(const std::filesystem::path& file, std::string* error);
  ~PostOutbox();
  PostOutbox(const PostOutbox&) = delete;
  PostOutbox& operator=(const PostOutbox&) = delete;

  /// Stores a post; its id (ids grow with every add), or 0 when it could not be written.
  Id Add(const std::string& url, const std::string& body);
  /// False when the post was not there or could not be removed.
  bool Remove(Id id);
  /// Up to `limit` posts, oldest first.
  std::vector<Post> Oldest(size_t limit) const;
  size_t Count() const;
  /// Removes the oldest posts beyond `capacity`; returns how many went.
  size_t TrimTo(size_t capacity);

  const std::filesystem::path& file() const;

 private:
  struct Impl;
  explicit PostOutbox(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace Tarvio::Engine
