/*
 * Keeps posts as rows of one SQLite table, using a short-lived prepared statement for each
 * operation. Open configures the connection, creates the table if needed and checks its columns
 * before any PostOutbox exists, so the other methods can rely on the schema. They share the single
 * connection held by Impl, which also routes error text to the caller's string while opening and
 * to the log afterwards. Row ids serve as both the handle given to callers and the age order used
 * for reading and trimming.
 */
#include "platform/net/PostOutbox.h"

#include <sqlite3.h>

#include "platform/core/Log.h"

namespace Tarvio::Engine {
namespace {

// How long SQLite keeps retrying when another connection holds a lock, before a call fails as
// busy.
constexpr int kBusyTimeoutMs = 2000;

// One prepared statement, finalised on scope exit.
class Statement {
 public:
  // A failed prepare leaves the statement null, so callers test it before binding or stepping.
  // Finalising null is harmless.
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  explicit operator bool() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  // Parameter indexes start at 1, while Column counts from 0. SQLITE_TRANSIENT makes SQLite copy
  // the bytes, so the string may go away before Step.
  void BindText(int index, const std::string& text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void BindBlob(int index, const std::string& bytes) {
    sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()),
                      SQLITE_TRANSIENT);
  }
  void BindInt(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
  int Step() { return sqlite3_step(stmt_); }
  // The length comes from SQLite rather than a terminator, so zero bytes inside a body survive.
  // SQLite returns a null pointer for an empty blob, which becomes an empty string here.
  std::string Column(int index) const {
    const void* p = sqlite3_column_blob(stmt_, index);
    int n = sqlite3_column_bytes(stmt_, index);
    return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
  }
  const char* error() const { return sqlite3_errmsg(db_); }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

struct PostOutbox::Impl {
  std::filesystem::path file;
  sqlite3* db = nullptr;
  std::string* openError = nullptr;  // while opening for another thread: where errors go

  ~Impl() {
    if (db) sqlite3_close_v2(db);
  }

  void Report(std::string text) const {
    if (openError)
      *openError = std::move(text);
    else
      Log::Error(text);
  }

  // Call this straight after the failing call: sqlite3_errmsg describes the most recent one on the
  // connection.
  void Fail(const char* what) const {
    Report(std::string("Outbox ") + file.string() + ": " + what + ": " + sqlite3_errmsg(db));
  }

  bool Exec(const char* sql) const {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    Report("Outbox " + file.string() + ": " + (message ? message : "error"));
    sqlite3_free(message);
    return false;
  }
};

std::unique_ptr<PostOutbox> PostOutbox::Open(const std::filesystem::path& file) {
  return Open(file, nullptr);
}

// Each early return destroys impl, whose destructor closes the handle.
std::unique_ptr<PostOutbox> PostOutbox::Open(const std::filesystem::path& file,
                                             std::string* error) {
  auto impl = std::make_unique<Impl>();
  impl->file = file;
  impl->openError = error;
  int rc = sqlite3_open_v2(file.c_str(), &impl->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  // SQLite normally hands back a handle even when opening fails, and it carries the detailed
  // message. It is null only when it could not be allocated, hence the fallback to the bare code.
  if (rc != SQLITE_OK) {
    impl->Report("Outbox " + file.string() + " cannot be opened: " +
                 (impl->db ? sqlite3_errmsg(impl->db) : sqlite3_errstr(rc)));
    return nullptr;
  }
  sqlite3_busy_timeout(impl->db, kBusyTimeoutMs);
  // AUTOINCREMENT: an id is never reused, so "oldest first" holds across removals.
  if (!impl->Exec("PRAGMA journal_mode=WAL") || !impl->Exec("PRAGMA synchronous=NORMAL") ||
      !impl->Exec("CREATE TABLE IF NOT EXISTS posts ("
                  "id INTEGER PRIMARY KEY AUTOINCREMENT, url TEXT NOT NULL, body BLOB NOT NULL)"))
    return nullptr;
  // CREATE TABLE IF NOT EXISTS accepts an existing posts table of any shape. Preparing this query
  // fails if a needed column is missing, and it is never stepped, so no row is read.
  Statement check(impl->db, "SELECT id, url, body FROM posts LIMIT 0");
  if (!check) {
    impl->Fail("not an outbox");
    return nullptr;
  }
  // The caller's string may not outlive this call, so later errors must go to the log.
  impl->openError = nullptr;
  return std::unique_ptr<PostOutbox>(new PostOutbox(std::move(impl)));
}

PostOutbox::PostOutbox(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PostOutbox::~PostOutbox() = default;

PostOutbox::Id PostOutbox::Add(const std::string& url, const std::string& body) {
  Statement s(impl_->db, "INSERT INTO posts (url, body) VALUES (?, ?)");
  if (!s) {
    impl_->Fail("cannot add a post");
    return 0;
  }
  s.BindText(1, url);
  s.BindBlob(2, body);
  if (s.Step() != SQLITE_DONE) {
    impl_->Fail("cannot add a post");
    return 0;
  }
  // AUTOINCREMENT ids start at 1, so 0 stays free to mean failure.
  return sqlite3_last_insert_rowid(impl_->db);
}

bool PostOutbox::Remove(Id id) {
  Statement s(impl_->db, "DELETE FROM posts WHERE id = ?");
  if (!s) {
    impl_->Fail("cannot remove a post");
    return false;
  }
  s.BindInt(1, id);
  if (s.Step() != SQLITE_DONE) {
    impl_->Fail("cannot remove a post");
    return false;
  }
  // Deleting an unknown id still completes normally; only the change count tells it apart, and
  // nothing is logged.
  return sqlite3_changes(impl_->db) > 0;
}

std::vector<PostOutbox::Post> PostOutbox::Oldest(size_t limit) const {
  std::vector<Post> out;
  Statement s(impl_->db, "SELECT id, url, body FROM posts ORDER BY id LIMIT ?");
  if (!s) {
    impl_->Fail("cannot read the posts");
    return out;
  }
  s.BindInt(1, static_cast<int64_t>(limit));
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW)
    out.push_back({sqlite3_column_int64(s.get(), 0), s.Column(1), s.Column(2)});
  // The loop also ends on an error; rows read before it are still returned.
  if (rc != SQLITE_DONE) impl_->Fail("cannot read the posts");
  return out;
}

size_t PostOutbox::Count() const {
  Statement s(impl_->db, "SELECT COUNT(*) FROM posts");
  if (!s || s.Step() != SQLITE_ROW) {
    impl_->Fail("cannot count the posts");
    return 0;
  }
  return static_cast<size_t>(sqlite3_column_int64(s.get(), 0));
}

// Keeps the highest ids and deletes the rest. With ids 3, 5, 8, 9 and a capacity of 2, the
// subquery picks 9 and 8, so 3 and 5 go and the result is 2. A capacity of 0 empties the table.
size_t PostOutbox::TrimTo(size_t capacity) {
  Statement s(impl_->db,
              "DELETE FROM posts WHERE id NOT IN (SELECT id FROM posts ORDER BY id DESC LIMIT ?)");
  if (!s) {
    impl_->Fail("cannot trim the posts");
    return 0;
  }
  s.BindInt(1, static_cast<int64_t>(capacity));
  if (s.Step() != SQLITE_DONE) {
    impl_->Fail("cannot trim the posts");
    return 0;
  }
  return static_cast<size_t>(sqlite3_changes(impl_->db));
}

const std::filesystem::path& PostOutbox::file() const {
  return impl_->file;
}

}  // namespace Tarvio::Engine
