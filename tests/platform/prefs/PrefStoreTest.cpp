/*
 * Exercises a preference store kept in an SQLite file: exact round trips, deletes, refusal of
 * unusable files, exclusive use, failed writes and sudden death of the process. The fixture gives
 * each test its own temporary folder. Most tests write through one store, close it and open
 * another, because the file admits one open store at a time and only a reopen proves that a value
 * reached the disk. Bad files are made with SQLite directly or by overwriting bytes, and forked
 * children take the kills and the lowered file size limit.
 */
#include "platform/prefs/PrefStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/core/Log.h"

namespace Tarvio::Engine {
namespace {

namespace fs = std::filesystem;
using Kind = PrefOpenError::Kind;
using Value = std::variant<int32_t, float, std::string>;

// An absent or unopenable file gives nullopt, which callers can tell from a file of zero bytes.
std::optional<std::string> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are written out before
  // the function returns.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The file and its SQLite side files, each as its bytes or absent.
std::vector<std::optional<std::string>> FileSet(const fs::path& file) {
  std::vector<std::optional<std::string>> bytes;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    fs::path path = file;
    // `+=` extends the file name itself, giving names like prefs.sqlite-wal; `/` would look inside
    // a folder instead.
    path += suffix;
    bytes.push_back(ReadBytes(path));
  }
  return bytes;
}

// Builds hostile files with the library itself, outside the store.
void Sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // A failed ASSERT leaves only this helper, not the test calling it; the bad-file test therefore
  // checks HasFailure after building its file.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  // The message is allocated by SQLite and goes back through its own free, which accepts null.
  sqlite3_free(err);
  sqlite3_close(db);
}

// The library's own verdict, so the damaged fixture is known to be damaged and not just odd.
bool PassesIntegrityCheck(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  // The chain stops at the first failure, so the column is read only when a row is there. A sound
  // database yields the single row "ok".
  bool ok = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW &&
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) == "ok";
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return ok;
}

// Runs `body` in a forked child and returns its exit code (-signal when killed).
int RunInChild(const std::function<int()>& body) {
  pid_t pid = fork();
  // _exit ends the child without running exit handlers or the rest of the test run it was copied
  // from. A gtest failure in the child does not reach the parent, so the exit code must carry the
  // result.
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  // Signals come back negative, so a kill (-9) cannot be mistaken for an exit code, which is 0 to
  // 255.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Reads the key through all three getters: the one of the value's own kind must return it, the
// other two must return their fallbacks.
void ExpectHolds(const PrefStore& store, const std::string& key, const Value& value) {
  SCOPED_TRACE("key " + key);
  constexpr int32_t kNoInt = 0x5eed;
  // The fallback is a NaN, which never equals itself, so floats are compared as bits. That also
  // tells -0.0 from 0.0.
  const float kNoFloat = std::bit_cast<float>(0x7fa00001u);
  const std::string kNoText = "<none>";
  EXPECT_TRUE(store.HasKey(key));
  if (const int32_t* i = std::get_if<int32_t>(&value)) {
    EXPECT_EQ(store.GetInt(key, kNoInt), *i);
  } else {
    EXPECT_EQ(store.GetInt(key, kNoInt), kNoInt);
  }
  if (const float* f = std::get_if<float>(&value)) {
    EXPECT_EQ(std::bit_cast<uint32_t>(store.GetFloat(key, kNoFloat)), std::bit_cast<uint32_t>(*f));
  } else {
    EXPECT_EQ(std::bit_cast<uint32_t>(store.GetFloat(key, kNoFloat)),
              std::bit_cast<uint32_t>(kNoFloat));
  }
  const std::string* s = std::get_if<std::string>(&value);
  EXPECT_EQ(store.GetString(key, kNoText), s ? *s : kNoText);
}

class PrefStoreTest : public ::testing::Test {
 protected:
  PrefStoreTest() {
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a mutable string.
    std::string pattern = (fs::path(::testing::TempDir()) / "prefstore.XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    file_ = dir_ / PrefStore::kFileName;
  }
  // Stores are locals of the test bodies, so they are closed by the time the folder is removed.
  ~PrefStoreTest() override { fs::remove_all(dir_); }

  std::unique_ptr<PrefStore> MustOpen(const fs::path& file) {
    PrefOpenError error;
    auto store = PrefStore::Open(file, &error);
    // EXPECT does not stop the test and null is still returned, so callers assert on the result
    // before using it.
    EXPECT_TRUE(store) << error.message;
    return store;
  }
  std::unique_ptr<PrefStore> MustOpen() { return MustOpen(file_); }

  fs::path dir_;
  fs::path file_;
};

TEST_F(PrefStoreTest, ValuesRoundTripBitExactAcrossReopen) {
  const std::vector<std::pair<std::string, Value>> entries = {
      {"int.max", std::numeric_limits<int32_t>::max()},
      {"int.min", std::numeric_limits<int32_t>::min()},
      {"int.negative", -42},
      {"float.tenth", 0.1f},
      {"float.negative_zero", -0.0f},
      {"float.denormal", std::numeric_limits<float>::denorm_min()},
      {"float.max", FLT_MAX},
      {"float.minus_infinity", -std::numeric_limits<float>::infinity()},
      {"float.nan_payload", std::bit_cast<float>(0xffc01234u)},
      {"text.empty", std::string()},
      {"text.unicode", std::string("Grüße, 世界 🎮")},
      {"text.embedded_nul", std::string("a\0b", 3)},
      {"text.sql", std::string("x'); DELETE FROM prefs;--")},
      {"a'; DROP TABLE x;--", 7},
      {"", std::string("empty key")},
      {"ключ \"quoted\"", 1.5f},
      {std::string("k\0ey", 4), 9},
  };
  {
    // The enclosing scope closes this store before the second open, which would otherwise find the
    // file in use.
    auto store = MustOpen();
    ASSERT_TRUE(store);
    for (const auto& [key, value] : entries) {
      bool ok = std::visit(
          [&, &key = key](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The setter is chosen by the type held in the variant. A type added to Value needs a
            // branch here as well.
            if constexpr (std::is_same_v<T, int32_t>) return store->SetInt(key, v);
            if constexpr (std::is_same_v<T, float>) return store->SetFloat(key, v);
            if constexpr (std::is_same_v<T, std::string>) return store->SetString(key, v);
          },
          value);
      ASSERT_TRUE(ok) << key;
    }
    // Checked once before closing and once after reopening, so a failure shows whether setting or
    // storing lost the value.
    for (const auto& [key, value] : entries) ExpectHolds(*store, key, value);
  }
  auto store = MustOpen();
  ASSERT_TRUE(store);
  for (const auto& [key, value] : entries) ExpectHolds(*store, key, value);
  EXPECT_FALSE(store->HasKey("x"));
  // "k" is what the key "k\0ey" would become if it were cut at its NUL.
  EXPECT_FALSE(store->HasKey("k"));
  EXPECT_EQ(store->GetInt("missing", 3), 3);
}

TEST_F(PrefStoreTest, SettingAnotherKindReplacesTheValue) {
  {
    auto store = MustOpen();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->SetInt("k", 5));
    ASSERT_TRUE(store->SetFloat("k", 2.5f));
    ExpectHolds(*store, "k", 2.5f);
    ASSERT_TRUE(store->SetString("k", "five"));
    ExpectHolds(*store, "k", std::string("five"));
  }
  auto store = MustOpen();
  ASSERT_TRUE(store);
  ExpectHolds(*store, "k", std::string("five"));
  ASSERT_TRUE(store->SetInt("k", 6));
  // The old store must go first: in a bare assignment the new open would run while the old store
  // still holds the file.
  store.reset();
  store = MustOpen();
  ExpectHolds(*store, "k", 6);
}

TEST_F(PrefStoreTest, DeletesPersistAcrossReopen) {
  {
    auto store = MustOpen();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->SetInt("a", 1) && store->SetFloat("b", 2) && store->SetString("c", "3"));
    EXPECT_TRUE(store->DeleteKey("b"));
    // Deleting a key that is not there counts as success.
    EXPECT_TRUE(store->DeleteKey("never set"));
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_EQ(store->GetFloat("b", -1), -1);
  }
  {
    auto store = MustOpen();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->HasKey("a") && store->HasKey("c"));
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_TRUE(store->DeleteAll());
    EXPECT_FALSE(store->HasKey("a") || store->HasKey("c"));
  }
  {
    auto store = MustOpen();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->HasKey("a") || store->HasKey("c"));
    // The store must still accept sets in a file that DeleteAll has emptied; the last open proves
    // that this one was kept.
    EXPECT_TRUE(store->SetInt("after", 4));
  }
  auto store = MustOpen();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("after"), 4);
}

TEST_F(PrefStoreTest, ZeroByteFileOpensAsEmptyStore) {
  WriteBytes(file_, "");
  {
    auto store = MustOpen();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_TRUE(store->SetInt("a", 1));
  }
  auto store = MustOpen();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("a"), 1);
}

TEST_F(PrefStoreTest, SaveLeavesEverySetInTheMainFile) {
  auto store = MustOpen();
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->SetInt("a", 1) && store->SetString("b", "x"));
  EXPECT_TRUE(store->Save());
  // A second save with nothing new to move must succeed too.
  EXPECT_TRUE(store->Save());

  // The main file alone, without its WAL, is what a power loss leaves.
  fs::create_directory(dir_ / "copy");
  // The copy is taken while the store is open. Sets still waiting in the WAL would be missing from
  // it.
  fs::copy_file(file_, dir_ / "copy" / PrefStore::kFileName);
  auto copy = MustOpen(dir_ / "copy" / PrefStore::kFileName);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetInt("a"), 1);
  EXPECT_EQ(copy->GetString("b"), "x");
  EXPECT_EQ(store->GetInt("a"), 1);
}

struct BadFile {
  const char* name;
  std::function<fs::path(const fs::path& dir)> make;  // returns the file to open
  Kind kind;
  const char* says;  // part of the message
};

// gtest finds this by its name and prints the case's name instead of the raw bytes of the struct.
void PrintTo(const BadFile& bad, std::ostream* os) {
  *os << bad.name;
}

class PrefStoreBadFileTest : public PrefStoreTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(PrefStoreBadFileTest, OpenFailsClearlyAndLeavesTheFileAlone) {
  fs::path file = GetParam().make(dir_);
  // The builders report problems with EXPECT and carry on, so a badly built file is caught here
  // before it can confuse the checks below.
  ASSERT_FALSE(HasFailure());
  // The snapshot belongs between building and opening: later it could not show what the open
  // itself changed.
  const auto before = FileSet(file);
  const bool folderExisted = fs::exists(file.parent_path());

  PrefOpenError error;
  auto store = PrefStore::Open(file, &error);
  EXPECT_FALSE(store);
  EXPECT_EQ(error.kind, GetParam().kind) << error.message;
  EXPECT_NE(error.message.find(file.string()), std::string::npos) << error.message;
  EXPECT_NE(error.message.find(GetParam().says), std::string::npos) << error.message;
  // If the open wrongly succeeded, closing the store first brings any writes made on closing into
  // the comparison.
  store.reset();
  EXPECT_TRUE(FileSet(file) == before) << "the file or a side file changed";
  // The open must not create a missing folder either.
  EXPECT_EQ(fs::exists(file.parent_path()), folderExisted);
}

fs::path MakeStore(const fs::path& dir, int entries) {
  fs::path file = dir / PrefStore::kFileName;
  auto store = PrefStore::Open(file);
  EXPECT_TRUE(store);
  for (int i = 0; store && i < entries; ++i) {
    // 300 such entries hold 60,000 bytes of text, about 15 pages of 4096 bytes, enough for the 8
    // pages DamageMiddlePage expects.
    EXPECT_TRUE(store->SetString("entry." + std::to_string(i), std::string(200, 'a' + i % 26)));
  }
  return file;
}

void DamageMiddlePage(const fs::path& file) {
  std::string bytes = ReadBytes(file).value_or("");
  EXPECT_GE(bytes.size(), 100u);
  if (bytes.size() < 100) return;
  // An SQLite file starts with a 100-byte header whose bytes 16 and 17 hold the page size, high
  // byte first: 0x10 0x00 is 4096. The casts keep bytes above 127 from turning negative.
  size_t pageSize =
      (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
  size_t pages = bytes.size() / pageSize;
  EXPECT_GE(pages, 8u);
  // With 15 pages this picks page 7, counted from 0. The first page keeps its header, so the file
  // is still recognised as SQLite and fails as damaged, not as a foreign format.
  size_t middle = pages / 2;
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(middle * pageSize), pageSize, '\xa5');
  WriteBytes(file, bytes);
}

fs::path MakeDamagedStore(const fs::path& dir) {
  fs::path file = MakeStore(dir, 300);
  DamageMiddlePage(file);
  // The check runs on a copy because SQLite may create side files beside a database it opens, and
  // those would end up in the test's snapshot.
  fs::path copy = dir / "verdict.sqlite";
  fs::copy_file(file, copy);
  EXPECT_FALSE(PassesIntegrityCheck(copy));
  fs::remove(copy);
  return file;
}

// A damaged main file whose WAL still holds committed sets from a run that was killed: the
// rejecting open must not checkpoint them into the file or drop the WAL.
fs::path MakeDamagedStoreWithPendingWal(const fs::path& dir) {
  fs::path file = MakeStore(dir, 300);
  // SIGKILL gives the store no chance to close, so the set of "late" stays in the WAL. The child
  // does this because the signal ends the whole process.
  int code = RunInChild([&] {
    auto store = PrefStore::Open(file);
    if (!store || !store->SetInt("late", 1)) return 1;
    raise(SIGKILL);
    return 2;
  });
  EXPECT_EQ(code, -SIGKILL);
  fs::path wal = file;
  wal += "-wal";
  EXPECT_GT(fs::file_size(wal), 0u);
  // Damaged only after the child is gone, since its open needs a sound file.
  DamageMiddlePage(file);
  return file;
}

INSTANTIATE_TEST_SUITE_P(
    PrefStore, PrefStoreBadFileTest,
    ::testing::Values(
        BadFile{"ShortText",
                [](const fs::path& dir) {
                  // Nine bytes, shorter than SQLite's header; the next case is text far longer
                  // than the header, so both lengths are refused.
                  WriteBytes(dir / "prefs.sqlite", "volume=3\n");
                  return dir / "prefs.sqlite";
                },
                Kind::NotADatabase, "not an SQLite database"},
        BadFile{"LongText",
                [](const fs::path& dir) {
                  std::string text;
                  for (int i = 0; i < 500; ++i) text += "setting" + std::to_string(i) + " = on\n";
                  WriteBytes(dir / "prefs.sqlite", text);
                  return dir / "prefs.sqlite";
                },
                Kind::NotADatabase, "not an SQLite database"},
        BadFile{"DamagedPage", MakeDamagedStore, Kind::Damaged, "integrity check"},
        BadFile{"DamagedPageWithPendingWal", MakeDamagedStoreWithPendingWal, Kind::Damaged,
                "integrity check"},
        BadFile{"MissingFolder",
                [](const fs::path& dir) { return dir / "absent" / "prefs.sqlite"; },
                Kind::CannotOpen, "does not exist"},
        BadFile{"OtherAppsDatabase",
                [](const fs::path& dir) {
                  Sql(dir / "prefs.sqlite",
                      "CREATE TABLE users (id INTEGER PRIMARY KEY, name TEXT);"
                      "INSERT INTO users VALUES (1, 'ann');");
                  return dir / "prefs.sqlite";
                },
                Kind::Incompatible, "table 'users'"},
        BadFile{"ForeignApplicationId",
                [](const fs::path& dir) {
                  Sql(dir / "prefs.sqlite", "PRAGMA application_id = 1234;");
                  return dir / "prefs.sqlite";
                },
                Kind::Incompatible, "application id 1234"},
        BadFile{"RenamedColumn",
                [](const fs::path& dir) {
                  fs::path file = MakeStore(dir, 3);
                  // The table keeps its name and the column its place; only the column's name can
                  // give it away.
                  Sql(file, "ALTER TABLE prefs RENAME COLUMN value TO data;");
                  return file;
                },
                Kind::Incompatible, "columns (key TEXT, kind INTEGER, data)"},
        BadFile{"NewerVersion",
                [](const fs::path& dir) {
                  fs::path file = MakeStore(dir, 3);
                  Sql(file, "PRAGMA user_version = 2;");
                  return file;
                },
                Kind::Incompatible, "version 2"},
        BadFile{"EntryBreakingTableChecks",
                [](const fs::path& dir) {
                  fs::path file = MakeStore(dir, 3);
                  Sql(file,
                      "PRAGMA ignore_check_constraints = ON;"
                      "UPDATE prefs SET kind = 0 WHERE key = 'entry.1';");
                  return file;
                },
                Kind::Damaged, "CHECK constraint"},
        BadFile{"UncheckedUnreadableEntry",
                [](const fs::path& dir) {
                  fs::path file = MakeStore(dir, 3);
                  // The table is rebuilt with the same columns but without the CHECK, so the
                  // integrity check finds nothing wrong and the bad entry itself has to be
                  // noticed. Hence Incompatible, where the case above is Damaged.
                  Sql(file,
                      "ALTER TABLE prefs RENAME TO old;"
                      "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
                      " value NOT NULL) WITHOUT ROWID;"
                      "INSERT INTO prefs SELECT * FROM old; DROP TABLE old;"
                      "UPDATE prefs SET kind = 0 WHERE key = 'entry.1';");
                  return file;
                },
                Kind::Incompatible, "'entry.1'"}),
    [](const ::testing::TestParamInfo<BadFile>& p) { return std::string(p.param.name); });

TEST_F(PrefStoreTest, ReadOnlyFileFailsToOpen) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
  MakeStore(dir_, 3);
  // The fixture can still delete the file afterwards, as removal depends on the folder's
  // permissions and not on the file's.
  fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read);
  const auto before = ReadBytes(file_);
  PrefOpenError error;
  EXPECT_FALSE(PrefStore::Open(file_, &error));
  EXPECT_EQ(error.kind, Kind::CannotOpen);
  EXPECT_NE(error.message.find("read-only"), std::string::npos) << error.message;
  EXPECT_EQ(ReadBytes(file_), before);
}

TEST_F(PrefStoreTest, SecondOpenFailsWhileTheFileIsInUse) {
  // Forked before the parent opens, so the child shares no SQLite state with the open store.
  int go[2];
  // The pipe holds the child back: its read blocks until the parent has opened the store and made
  // its own second attempt.
  ASSERT_EQ(pipe(go), 0);
  pid_t pid = fork();
  if (pid == 0) {
    // With the child's copy of the write end closed, a parent that gives up early shows as end of
    // file and exit code 10, not as an endless wait.
    close(go[1]);
    char c;
    if (read(go[0], &c, 1) != 1) _exit(10);
    PrefOpenError error;
    auto other = PrefStore::Open(file_, &error);
    if (other) _exit(11);
    if (error.kind != Kind::InUse || error.message.find(file_.string()) == std::string::npos) {
      _exit(12);
    }
    _exit(0);
  }
  close(go[0]);

  auto store = MustOpen();
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->SetInt("n", 1));

  PrefOpenError error;
  // POSIX record locks belong to the process, and closing any descriptor of a file drops them all.
  // A refused open in the same process is therefore the risky case, and the child tries only after
  // it.
  EXPECT_FALSE(PrefStore::Open(file_, &error));
  EXPECT_EQ(error.kind, Kind::InUse) << error.message;
  EXPECT_NE(error.message.find(file_.string()), std::string::npos) << error.message;

  // The failed open in this process must not have dropped the lock the first store holds.
  ASSERT_EQ(write(go[1], "x", 1), 1);
  close(go[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

  EXPECT_TRUE(store->SetInt("n", 2));
  store.reset();
  store = MustOpen();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("n"), 2);
}

TEST_F(PrefStoreTest, FailedWriteKeepsTheOldValueAndTheStoreWorking) {
  // The child keeps the lowered limit and the ignored signal away from the other tests. Codes 10
  // to 15 tell which step failed.
  int code = RunInChild([&] {
    // Ignored, the signal no longer kills the process and a write past the limit fails with an
    // error instead.
    signal(SIGXFSZ, SIG_IGN);
    auto store = PrefStore::Open(file_);
    if (!store) return 10;
    if (!store->SetString("name", "before") || !store->SetInt("n", 1)) return 11;
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit goes down; an unprivileged process could not raise the hard one again.
    small.rlim_cur = 256 * 1024;  // the value below needs about 1 MiB of WAL
    setrlimit(RLIMIT_FSIZE, &small);
    LogCapture log;
    bool wrote = store->SetString("name", std::string(1 << 20, 'x'));
    // Restored before anything is checked, so that the later set and the closing of the store can
    // write freely.
    setrlimit(RLIMIT_FSIZE, &saved);
    if (wrote) return 12;
    if (store->GetString("name") != "before") return 13;
    if (!log.ContainsFragment(file_.string())) return 14;
    if (!store->SetInt("n", 2)) return 15;
    return 0;
  });
  ASSERT_EQ(code, 0);
  // The parent reopens the file to see that the rejected value left no trace and that the set
  // after it was kept.
  auto store = MustOpen();
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetString("name"), "before");
  EXPECT_EQ(store->GetInt("n"), 2);
}

// Child side of the kill test: counts up in one key, reporting each value once its set returned.
[[noreturn]] void CountUntilKilled(const fs::path& file, int reportFd) {
  auto store = PrefStore::Open(file);
  if (!store) _exit(3);
  // Goes on from the stored count, so the numbers keep rising from one round to the next.
  int32_t value = store->GetInt("counter");
  // Ends a writer that nobody kills. It then exits normally, which the parent reports as a
  // failure.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    ++value;
    if (!store->SetInt("counter", value)) _exit(4);
    // Sent only after the set has returned, so a value that reaches the parent is one the store
    // has accepted.
    if (write(reportFd, &value, sizeof value) != sizeof value) _exit(5);
    // Checkpoints now and then, so some kills land inside one.
    if (value % 32 == 0 && !store->Save()) _exit(6);
  }
  _exit(0);
}

// Reads whole reports from `fd` until `deadline`, EOF or (with `stopAtFirst`) the first report,
// keeping the last value; true when any arrived.
bool ReadReports(int fd, std::chrono::steady_clock::time_point deadline, bool stopAtFirst,
                 int32_t* last, std::string* pending) {
  bool any = false;
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    // Past the deadline the timeout is 0, which still picks up data already waiting. The time left
    // is cut to whole milliseconds: 2,700 microseconds wait at most 2.
    if (poll(&p, 1, static_cast<int>(std::max<int64_t>(left.count(), 0))) <= 0) return any;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return any;
    pending->append(buf, static_cast<size_t>(n));
    // A read may end inside a report. Of 10 bytes, 8 are whole, bytes 4 to 7 are the last value,
    // and 2 stay in `pending` for the next read or the next call.
    size_t whole = pending->size() / sizeof(int32_t) * sizeof(int32_t);
    if (whole > 0) {
      std::memcpy(last, pending->data() + whole - sizeof(int32_t), sizeof(int32_t));
      pending->erase(0, whole);
      any = true;
      if (stopAtFirst) return true;
    }
  }
}

TEST_F(PrefStoreTest, CommittedSetsSurviveSigkill) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayUs(0, 4000);
  using Clock = std::chrono::steady_clock;

  int32_t reported = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      CountUntilKilled(file_, fds[1]);
    }
    // While the parent holds a write end the pipe cannot reach end of file, and the draining read
    // below would wait out its full second.
    close(fds[1]);
    std::string pending;
    // Even rounds may kill the child while it opens (the first one while it creates the file);
    // odd rounds kill it mid-stream.
    if (round % 2 == 1) {
      EXPECT_TRUE(
          ReadReports(fds[0], Clock::now() + std::chrono::seconds(5), true, &reported, &pending))
          << "the writer reported nothing";
    }
    ReadReports(fds[0], Clock::now() + std::chrono::microseconds(delayUs(rng)), false, &reported,
                &pending);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "writer ended early, status " << status;
    // Reports can still sit in the pipe after the child's death. Left unread, they would make
    // `reported` too low and the upper bound below fail.
    ReadReports(fds[0], Clock::now() + std::chrono::seconds(1), false, &reported, &pending);
    close(fds[0]);

    auto store = MustOpen();
    ASSERT_TRUE(store);
    // If 40 was the last report, 40 or 41 may be stored: the writer can die between committing a
    // value and reporting it.
    const int32_t stored = store->GetInt("counter");
    // The set after the last report may have committed before the kill, but nothing later.
    EXPECT_GE(stored, reported);
    EXPECT_LE(stored, reported + 1);
    // The next child counts on from the stored value. Kept at 40 with 41 stored, the bound would
    // wrongly reject a 42 committed but not reported.
    reported = stored;
  }
  // Guards against rounds that all die before writing, which would meet the bounds without testing
  // anything.
  EXPECT_GT(reported, 12);
}

TEST(PrefStoreDataDirTest, FollowsXdgThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/data/xdg", "/home/ann", "/data/xdg/tarvio"},
      {nullptr, "/home/ann", "/home/ann/.local/share/tarvio"},
      {"", "/home/ann", "/home/ann/.local/share/tarvio"},
      {"relative/xdg", "/home/ann", "/home/ann/.local/share/tarvio"},
  };
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    // Copied into a string, because the pointer from getenv may not survive the setenv calls
    // below. nullopt records that the variable was unset, so it can be unset again.
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const auto savedXdg = saved("XDG_DATA_HOME");
  const auto savedHome = saved("HOME");
  auto put = [](const char* name, const char* value) {
    value ? setenv(name, value, 1) : unsetenv(name);
  };
  for (const Case& c : cases) {
    put("XDG_DATA_HOME", c.xdg);
    put("HOME", c.home);
    // EXPECT rather than ASSERT, as leaving early would skip the restoring of both variables. A
    // relative XDG path is passed over in favour of HOME, like an unset one.
    EXPECT_EQ(PrefStore::DefaultDataDir(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
  }
  put("XDG_DATA_HOME", savedXdg ? savedXdg->c_str() : nullptr);
  put("HOME", savedHome ? savedHome->c_str() : nullptr);
}

}  // namespace
}  // namespace Tarvio::Engine
