/*
 * Keeps typed preferences in a one-table SQLite file with a full copy in memory. Open() checks an
 * existing file, loads its rows into the map, switches to a WAL journal, creates the table if
 * there is none and prepares the write statements. Getters read only the map. Setters and deletes
 * change the database first and the map only on success, so a failed write leaves the two in
 * agreement. One mutex guards the map, the statements and the unsaved flag, and Save() copies the
 * WAL into the main file.
 */
#include "platform/prefs/PrefStore.h"

#include <sqlite3.h>

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Log.h"

namespace Tarvio::Engine {

namespace {

constexpr int32_t kApplicationId = 0x54505246;  // "TPRF" in the file header
// Written to user_version; a file that holds the table under any other number is refused, older or
// newer.
constexpr int64_t kSchemaVersion = 1;
// How long SQLite retries a locked file before it gives up with SQLITE_BUSY, which callers see as
// InUse.
constexpr int kBusyTimeoutMs = 100;

// Kind codes as stored in the `kind` column.
constexpr int kKindInt = 0;
// A float is stored as its 32 bits read as an unsigned integer, so 1.0f is 1065353216. This brings
// back -0 and NaN exactly; SQLite would turn a NaN bound as a real into NULL.
constexpr int kKindFloat = 1;
constexpr int kKindText = 2;

// The CHECK mirrors the ranges LoadValues() accepts, and CheckSchema() compares the columns with
// its own list, so a change here needs both of those changed too. `value` has no declared type, so
// SQLite keeps integers and text as they were bound.
constexpr const char* kCreateSchema =
    "CREATE TABLE prefs ("
    "key TEXT PRIMARY KEY NOT NULL, "
    "kind INTEGER NOT NULL, "
    "value NOT NULL, "
    "CHECK ((kind = 0 AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)"
    " OR (kind = 1 AND typeof(value) = 'integer' AND value BETWEEN 0 AND 4294967295)"
    " OR (kind = 2 AND typeof(value) = 'text'))"
    ") WITHOUT ROWID";

using Value = std::variant<int32_t, float, std::string>;

// Together with std::equal_to<>, this lets the map look up a string_view without building a
// std::string.
struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using ValueMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

// Tells whether a set may skip the disk. Floats compare by bits: with ==, a NaN would be written
// again on every set, and a change from 0 to -0 would be lost. An int 1 and a float 1 differ,
// because their kinds do.
bool SameValue(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
  }
  return a == b;
}

// For messages only: quotes inside the text are not doubled, so the result must not be put into
// SQL.
std::string Quoted(std::string_view text) {
  std::string out = "'";
  out.append(text);
  out += '\'';
  return out;
}

// What a check during open reports; an empty optional means it passed. Open() adds the file name
// and hands it to the caller.
struct Failure {
  PrefOpenError::Kind kind;
  std::string detail;
};

// The low byte of an extended result code is its primary code: SQLITE_BUSY_RECOVERY, 261, gives 5,
// which is SQLITE_BUSY.
PrefOpenError::Kind KindForCode(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return PrefOpenError::Kind::InUse;
    case SQLITE_NOTADB:
      return PrefOpenError::Kind::NotADatabase;
    case SQLITE_CORRUPT:
      return PrefOpenError::Kind::Damaged;
    default:
      return PrefOpenError::Kind::CannotOpen;
  }
}

// Call this right after the failing call, because sqlite3_errmsg describes the latest one on the
// connection. A null `db` falls back to the general text for the code.
Failure SqliteFailure(sqlite3* db, int rc, std::string_view doing) {
  std::string detail(doing);
  detail += ": ";
  if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
    detail += "the file is in use by another preferences store (another running instance?)";
  } else {
    detail += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  }
  return {KindForCode(rc), std::move(detail)};
}

// Owns a statement for the length of one query during open.
class Query {
 public:
  // A failed prepare is kept in rc_: Next() then returns false at once and Ok() is false, so
  // callers need only one check after their loop.
  Query(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Query() { sqlite3_finalize(stmt_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  /// True while there is a row; afterwards Ok() tells whether the query ended cleanly.
  bool Next() {
    // Once the query has ended or failed it is not stepped again, as another step could start it
    // over.
    if (rc_ != SQLITE_OK && rc_ != SQLITE_ROW) return false;
    rc_ = sqlite3_step(stmt_);
    return rc_ == SQLITE_ROW;
  }
  // SQLITE_ROW counts as well, for callers that stop after the first row.
  bool Ok() const { return rc_ == SQLITE_OK || rc_ == SQLITE_DONE || rc_ == SQLITE_ROW; }
  int Code() const { return rc_; }
  sqlite3_stmt* Stmt() const { return stmt_; }
  // The text is fetched before its length, since the fetch may convert the value and change its
  // size. Taking the length from SQLite keeps embedded NULs; a NULL column gives an empty string.
  std::string Text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col)))
             : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_;
};

// Checks the first bytes ourselves so SQLite never acts on a file that is not a database (it
// would, for example, replay a stray "-journal" beside it into the file). The read goes through
// SQLite's own handle: opening and closing a second descriptor would drop the POSIX locks this
// process holds on the file, including the lock of a store that already has it open.
std::optional<Failure> CheckHeader(sqlite3* db) {
  sqlite3_file* handle = nullptr;
  // The handle stays SQLite's own, so it is only borrowed here and must not be closed.
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &handle) != SQLITE_OK ||
      !handle || !handle->pMethods) {
    return Failure{PrefOpenError::Kind::CannotOpen, "cannot read the file"};
  }
  sqlite3_int64 size = 0;
  if (int rc = handle->pMethods->xFileSize(handle, &size); rc != SQLITE_OK) {
    return Failure{PrefOpenError::Kind::CannotOpen,
                   std::string("cannot read the file: ") + sqlite3_errstr(rc)};
  }
  if (size == 0) return std::nullopt;  // an empty file is an empty database
  // An SQLite header is 100 bytes long, so a shorter file that is not empty cannot be a database.
  std::array<char, 100> header{};
  if (size < static_cast<sqlite3_int64>(header.size())) {
    return Failure{PrefOpenError::Kind::NotADatabase, "not an SQLite database"};
  }
  if (int rc = handle->pMethods->xRead(handle, header.data(), header.size(), 0); rc != SQLITE_OK) {
    return Failure{PrefOpenError::Kind::CannotOpen,
                   std::string("cannot read the file: ") + sqlite3_errstr(rc)};
  }
  static constexpr char kMagic[] = "SQLite format 3";  // followed by a NUL, part of the magic
  // sizeof counts the closing NUL, so 16 bytes are compared.
  if (std::memcmp(header.data(), kMagic, sizeof(kMagic)) != 0) {
    return Failure{PrefOpenError::Kind::NotADatabase, "not an SQLite database"};
  }
  return std::nullopt;
}

// Asks SQLite for at most four problems; a sound file answers with the single row "ok".
std::optional<Failure> CheckIntegrity(sqlite3* db) {
  Query q(db, "PRAGMA integrity_check(4)");
  std::vector<std::string> problems;
  while (q.Next()) {
    std::string line = q.Text(0);
    if (line != "ok") problems.push_back(std::move(line));
  }
  if (!q.Ok()) {
    // Damage can also end the query with an error instead of a row. Other errors, such as a busy
    // file, keep their own kind so that they are not reported as damage.
    if ((q.Code() & 0xff) != SQLITE_CORRUPT)
      return SqliteFailure(db, q.Code(), "reading the database");
    return Failure{PrefOpenError::Kind::Damaged,
                   std::string("damaged, the integrity check failed: ") + sqlite3_errmsg(db)};
  }
  if (problems.empty()) return std::nullopt;
  std::string detail = "damaged, the integrity check reports: ";
  for (size_t i = 0; i < problems.size(); ++i) detail += (i ? "; " : "") + problems[i];
  return Failure{PrefOpenError::Kind::Damaged, std::move(detail)};
}

std::optional<Failure> PragmaInt(sqlite3* db, const char* sql, int64_t* out) {
  Query q(db, sql);
  *out = q.Next() ? sqlite3_column_int64(q.Stmt(), 0) : 0;
  if (!q.Ok()) return SqliteFailure(db, q.Code(), "reading the file header");
  return std::nullopt;
}

// Accepts an empty database or one holding exactly our table (plus indexes on it).
std::optional<Failure> CheckSchema(sqlite3* db, bool* hasTable) {
  *hasTable = false;
  int64_t appId = 0;
  int64_t version = 0;
  if (auto f = PragmaInt(db, "PRAGMA application_id", &appId)) return f;
  if (auto f = PragmaInt(db, "PRAGMA user_version", &version)) return f;

  // Everything in the schema is looked at, so a view, a trigger or a second table also makes the
  // file incompatible, even a trigger on prefs itself.
  Query objects(db, "SELECT type, name, tbl_name FROM sqlite_master");
  size_t count = 0;
  while (objects.Next()) {
    ++count;
    std::string type = objects.Text(0), name = objects.Text(1), table = objects.Text(2);
    if (type == "table" && name == "prefs") {
      *hasTable = true;
    } else if (!(type == "index" && table == "prefs")) {
      return Failure{PrefOpenError::Kind::Incompatible,
                     "not a preferences file (it holds " + type + " " + Quoted(name) + ")"};
    }
  }
  if (!objects.Ok()) return SqliteFailure(db, objects.Code(), "reading the schema");

  // An id of 0 means none was set, which is fine for an empty database. Any other foreign id is
  // refused even when the file holds no tables.
  if (appId != 0 && appId != kApplicationId) {
    return Failure{PrefOpenError::Kind::Incompatible,
                   "not a preferences file (application id " + std::to_string(appId) + ")"};
  }
  // Leaves hasTable false, which tells Open() to create the table.
  if (count == 0) return std::nullopt;
  // A table that happens to be called prefs is not enough; the file must also carry our id.
  if (!*hasTable || appId != kApplicationId) {
    return Failure{PrefOpenError::Kind::Incompatible, "not a preferences file"};
  }
  if (version != kSchemaVersion) {
    return Failure{PrefOpenError::Kind::Incompatible,
                   "preferences format version " + std::to_string(version) +
                       " is not readable by this build (it reads version " +
                       std::to_string(kSchemaVersion) + ")"};
  }

  // One expected column, in declared order. An empty type means none was declared; pk is the
  // column's place in the primary key, counted from 1, or 0 outside it.
  struct Column {
    const char* name;
    const char* type;
    int pk;
  };
  static constexpr Column kColumns[] = {
      {"key", "TEXT", 1}, {"kind", "INTEGER", 0}, {"value", "", 0}};
  Query cols(db, "SELECT name, upper(type), pk FROM pragma_table_info('prefs') ORDER BY cid");
  std::string found;
  bool match = true;
  size_t n = 0;
  while (cols.Next()) {
    std::string name = cols.Text(0), type = cols.Text(1);
    int pk = sqlite3_column_int(cols.Stmt(), 2);
    // The loop runs on after a mismatch so that the message can list every column found.
    found += (n ? ", " : "") + name + (type.empty() ? "" : " " + type);
    // The bound on n comes first, so a table with extra columns never reads past the end of
    // kColumns.
    match = match && n < std::size(kColumns) && name == kColumns[n].name &&
            type == kColumns[n].type && pk == kColumns[n].pk;
    ++n;
  }
  if (!cols.Ok()) return SqliteFailure(db, cols.Code(), "reading the schema");
  // The count catches a table that has too few columns but matches as far as it goes.
  if (!match || n != std::size(kColumns)) {
    return Failure{PrefOpenError::Kind::Incompatible,
                   "table prefs has columns (" + found +
                       ") instead of (key TEXT primary key, kind INTEGER, value)"};
  }
  return std::nullopt;
}

// Fills the map from the table. A single row that fits none of the kinds fails the whole load, and
// with it the open, rather than being dropped silently.
std::optional<Failure> LoadValues(sqlite3* db, ValueMap* values) {
  Query q(db, "SELECT key, kind, value FROM prefs");
  while (q.Next()) {
    sqlite3_stmt* s = q.Stmt();
    std::string key = q.Text(0);
    int64_t kind = sqlite3_column_int64(s, 1);
    // Taken before the value is read as an integer, because SQLite does not define the reported
    // type after a conversion.
    int type = sqlite3_column_type(s, 2);
    int64_t n = sqlite3_column_int64(s, 2);
    bool ok =
        sqlite3_column_type(s, 0) == SQLITE_TEXT && sqlite3_column_type(s, 1) == SQLITE_INTEGER;
    Value v;
    if (ok && kind == kKindInt && type == SQLITE_INTEGER && n >= INT32_MIN && n <= INT32_MAX) {
      v = static_cast<int32_t>(n);
    } else if (ok && kind == kKindFloat && type == SQLITE_INTEGER && n >= 0 && n <= UINT32_MAX) {
      // The reverse of the cast in Set(): 1065353216 becomes 1.0f again.
      v = std::bit_cast<float>(static_cast<uint32_t>(n));
    } else if (ok && kind == kKindText && type == SQLITE_TEXT) {
      v = q.Text(2);
    } else {
      return Failure{PrefOpenError::Kind::Incompatible,
                     "the entry " + Quoted(key) + " holds a value this build cannot read"};
    }
    values->insert_or_assign(std::move(key), std::move(v));
  }
  if (!q.Ok()) return SqliteFailure(db, q.Code(), "reading the preferences");
  return std::nullopt;
}

// Runs one or more statements and ignores their rows. It stops at the first error, which can leave
// a transaction open for the caller to roll back.
std::optional<Failure> Exec(sqlite3* db, const char* sql, std::string_view doing) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return SqliteFailure(db, rc, doing);
  return std::nullopt;
}

}  // namespace

// Owns the connection and its statements. The connection is opened without SQLite's own mutex, so
// once the store is open each use of it has to hold `mutex`.
struct PrefStore::Impl {
  std::filesystem::path file;
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* erase = nullptr;
  sqlite3_stmt* eraseAll = nullptr;

  // Mutable so that the const getters can lock it.
  mutable std::mutex mutex;
  ValueMap values;
  // True from a successful write until Save() has copied the whole WAL into the main file. Such
  // writes are already committed to the WAL.
  bool unsaved = false;

  ~Impl() {
    // Statements go first, since sqlite3_close refuses while one is left. After a failed open some
    // of these pointers are still null, which finalize accepts.
    sqlite3_finalize(upsert);
    sqlite3_finalize(erase);
    sqlite3_finalize(eraseAll);
    // Closing checkpoints the WAL into the main file and removes it.
    if (db && sqlite3_close(db) != SQLITE_OK) {
      Log::Error("prefs file " + Quoted(file.string()) + ": closing failed: " + sqlite3_errmsg(db));
      // A refused close leaves the connection open; this call lets SQLite free it once nothing
      // uses it.
      sqlite3_close_v2(db);
    }
  }

  // Reads the connection's latest error, so it must run under the lock and before another SQLite
  // call.
  std::string Describe(std::string_view doing) const {
    return "prefs file " + Quoted(file.string()) + ": " + std::string(doing) +
           " failed: " + sqlite3_errmsg(db);
  }

  // SQLITE_STATIC is safe: Run() unbinds before the caller's text goes away.
  static int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
  }

  // Steps a write statement whose binding gave `bindRc`; returns the error text ("<verb> '<key>'
  // failed: ..."), empty on success.
  std::string Run(sqlite3_stmt* stmt, int bindRc, std::string_view verb,
                  std::optional<std::string_view> key) {
    // After a failed binding the statement is not run, as it would write a parameter that was
    // never set.
    int rc = bindRc == SQLITE_OK ? sqlite3_step(stmt) : bindRc;
    std::string error;
    if (rc != SQLITE_DONE) {
      std::string doing(verb);
      if (key) doing += " " + Quoted(*key);
      // A binding error is described from its code, because later bindings may have replaced the
      // connection's message.
      error = bindRc == SQLITE_OK ? Describe(doing)
                                  : "prefs file " + Quoted(file.string()) + ": " + doing +
                                        " failed: " + sqlite3_errstr(bindRc);
    }
    // Done on failure too: a statement must be reset before it can be bound again, and clearing
    // drops the pointers into the caller's text.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return error;
  }

  // Values are not converted between kinds: an entry stored as the int 3 and read as a float gives
  // the fallback, not 3.0.
  template <class T>
  T Get(std::string_view key, T fallback) const {
    std::lock_guard lock(mutex);
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    const T* v = std::get_if<T>(&it->second);
    return v ? *v : fallback;
  }

  // Writes one entry to the database and then to the map. Storing an equal value returns true
  // without touching the disk; a failed write is logged and leaves the old value in place.
  bool Set(std::string_view key, Value value) {
    std::string error;
    {
      std::lock_guard lock(mutex);
      auto it = values.find(key);
      if (it != values.end() && SameValue(it->second, value)) return true;

      int rc = BindText(upsert, 1, key);
      if (const int32_t* i = std::get_if<int32_t>(&value)) {
        sqlite3_bind_int(upsert, 2, kKindInt);
        sqlite3_bind_int64(upsert, 3, *i);
      } else if (const float* f = std::get_if<float>(&value)) {
        sqlite3_bind_int(upsert, 2, kKindFloat);
        // The bits are widened as unsigned, so they need a 64-bit binding: -1.0f is 3212836864,
        // above the int32 range.
        sqlite3_bind_int64(upsert, 3, std::bit_cast<uint32_t>(*f));
      } else {
        sqlite3_bind_int(upsert, 2, kKindText);
        // The binding points into `value`, which may be moved into the map only after Run() has
        // cleared it.
        if (rc == SQLITE_OK) rc = BindText(upsert, 3, std::get<std::string>(value));
      }
      error = Run(upsert, rc, "writing", key);
      if (error.empty()) {
        if (it != values.end()) {
          it->second = std::move(value);
        } else {
          values.emplace(std::string(key), std::move(value));
        }
        unsaved = true;
        return true;
      }
    }
    // Logged after the lock is released, so other threads do not wait for the log.
    Log::Error(error);
    return false;
  }
};

PrefStore::PrefStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PrefStore::~PrefStore() = default;

// Returns null on failure and fills `error` if one was given. The order matters: the checks come
// before the steps that change the file, the page size before WAL mode, and the table before the
// statements that name it.
std::unique_ptr<PrefStore> PrefStore::Open(const std::filesystem::path& file,
                                           PrefOpenError* error) {
  auto fail = [&](Failure f) -> std::unique_ptr<PrefStore> {
    if (error) {
      error->kind = f.kind;
      error->message = "prefs file " + Quoted(file.string()) + ": " + f.detail;
    }
    return nullptr;
  };

  std::error_code ec;
  // Absolute, so that SQLite never reads the name as a "file:" URI.
  std::filesystem::path path = std::filesystem::absolute(file, ec);
  if (ec) return fail({PrefOpenError::Kind::CannotOpen, ec.message()});
  auto status = std::filesystem::status(path, ec);
  // A missing file may also show up as an error in ec; it is the one error let through, because
  // the file is created further down.
  if (ec && status.type() != std::filesystem::file_type::not_found) {
    return fail({PrefOpenError::Kind::CannotOpen, ec.message()});
  }
  const bool existed = std::filesystem::exists(status);
  if (existed) {
    if (!std::filesystem::is_regular_file(status)) {
      return fail({PrefOpenError::Kind::CannotOpen, "not a regular file"});
    }
  } else if (!std::filesystem::is_directory(path.parent_path(), ec)) {
    return fail({PrefOpenError::Kind::CannotOpen,
                 "the folder " + Quoted(path.parent_path().string()) + " does not exist"});
  }
  // Committed sets from an earlier run may still sit in the WAL; if this open fails they must
  // stay there rather than being checkpointed into a file we are about to reject.
  std::filesystem::path walPath = path;
  walPath += "-wal";
  // On failure file_size returns the largest value, so without the test of ec a missing WAL would
  // count as one with data.
  const bool walHasData = std::filesystem::file_size(walPath, ec) > 0 && !ec;

  auto impl = std::make_unique<Impl>();
  // Messages and File() show the path as the caller gave it; only SQLite gets the absolute one.
  impl->file = file;
  // Creation is allowed only if the file was absent, so a file that vanishes after the check above
  // fails to open instead of being replaced by an empty one.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (existed ? 0 : SQLITE_OPEN_CREATE);
  int rc = sqlite3_open_v2(path.c_str(), &impl->db, flags, nullptr);

  // Closes the connection and reports the failure. The checkpoint is switched off before the
  // reset, because the reset is what closes; the message in `f` is already a copy and outlives the
  // connection.
  auto failOpen = [&](Failure f) {
    if (impl->db && walHasData) {
      sqlite3_db_config(impl->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    // A file this call created is left in place: it is an empty database, and deleting it could
    // pull it from under another instance that created it at the same moment.
    impl.reset();
    return fail(std::move(f));
  };

  if (rc != SQLITE_OK) return failOpen(SqliteFailure(impl->db, rc, "opening"));
  sqlite3* db = impl->db;
  // Result codes carry extra detail from here on, so comparisons with primary codes need the 0xff
  // mask.
  sqlite3_extended_result_codes(db, 1);
  if (existed) {
    if (auto f = CheckHeader(db)) return failOpen(*f);
  }
  // SQLite may fall back to read-only access when it cannot open the file for writing. Refusing
  // here reports that at open instead of at the first set.
  if (sqlite3_db_readonly(db, "main") == 1) {
    return failOpen({PrefOpenError::Kind::CannotOpen, "the file is read-only"});
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // Makes SQLite reject SQL that could corrupt the file on purpose, such as direct edits of the
  // schema table.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
#ifdef SQLITE_DBCONFIG_TRUSTED_SCHEMA
  // Limits which functions and virtual tables SQL inside the file's schema may use.
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
#endif

  // Set before the first read: the lock is then taken by that read, and WAL keeps its index in
  // process memory, so no "-shm" file is made.
  if (auto f = Exec(db, "PRAGMA locking_mode=EXCLUSIVE", "setting the lock mode")) {
    return failOpen(*f);
  }

  // Everything up to here only reads the file.
  bool hasTable = false;
  // Runs before the schema and the values are read, so those reads work on a file that passed.
  if (auto f = CheckIntegrity(db)) return failOpen(*f);
  if (auto f = CheckSchema(db, &hasTable)) return failOpen(*f);
  if (hasTable) {
    if (auto f = LoadValues(db, &impl->values)) return failOpen(*f);
  }

  // Each set appends every page it changed to the WAL, usually one leaf, so the page size is the
  // cost of a set. Only takes effect while the file is still empty.
  if (!hasTable) {
    // Has to come before the switch to WAL, after which the page size is fixed.
    if (auto f = Exec(db, "PRAGMA page_size=1024", "setting the page size")) return failOpen(*f);
  }
  {
    // SQLite answers with the mode now in force, and a refused switch may come back as the old
    // mode without an error, so the answer is compared too. The block ends the query before the
    // next statements run.
    Query q(db, "PRAGMA journal_mode=WAL");
    std::string mode = q.Next() ? q.Text(0) : std::string();
    if (!q.Ok()) return failOpen(SqliteFailure(db, q.Code(), "switching to the WAL journal"));
    if (mode != "wal") {
      return failOpen({PrefOpenError::Kind::CannotOpen,
                       "the file cannot use a WAL journal (mode stays " + Quoted(mode) + ")"});
    }
  }
  // In WAL mode this syncs at checkpoints rather than at each commit: a set survives a crash of
  // the process, but a power loss may undo the latest ones.
  if (auto f = Exec(db, "PRAGMA synchronous=NORMAL", "setting the sync mode")) return failOpen(*f);
  if (!hasTable) {
    // One transaction, so a crash cannot leave the table without its id and version; CheckSchema()
    // would refuse such a file at the next open.
    std::string sql = std::string("BEGIN IMMEDIATE; ") + kCreateSchema +
                      "; PRAGMA application_id=" + std::to_string(kApplicationId) +
                      "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT;";
    if (auto f = Exec(db, sql.c_str(), "creating the preferences table")) {
      // Ends the transaction if a statement inside it failed. If none was open this call fails
      // too, and that result is ignored.
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return failOpen(*f);
    }
  }

  struct {
    sqlite3_stmt** stmt;
    const char* sql;
  } const statements[] = {
      {&impl->upsert,
       "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
       "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
      {&impl->erase, "DELETE FROM prefs WHERE key = ?1"},
      {&impl->eraseAll, "DELETE FROM prefs"},
  };
  // Prepared once and reused by each write; the flag tells SQLite that the statements will be kept
  // for long.
  for (const auto& s : statements) {
    rc = sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
    if (rc != SQLITE_OK) return failOpen(SqliteFailure(db, rc, "preparing statements"));
  }
  return std::unique_ptr<PrefStore>(new PrefStore(std::move(impl)));
}

// Tries XDG_DATA_HOME, then HOME, then the user's entry in the password database, and returns an
// empty path if all fail. HOME=/home/user gives /home/user/.local/share/tarvio. The folder is not
// created here, and Open() refuses a file whose folder is missing.
std::filesystem::path PrefStore::DefaultDataDir() {
  // Relative XDG paths are invalid by the XDG rules and are ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "tarvio";
  const char* home = std::getenv("HOME");
  std::string homeDir = home ? home : "";
  if (homeDir.empty()) {
    std::array<char, 4096> buf{};
    passwd pw{};
    passwd* found = nullptr;
    // A user without an entry gives 0 with `found` null, so both are tested. pw_dir points into
    // buf and is copied while buf still exists.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && pw.pw_dir) {
      homeDir = pw.pw_dir;
    }
  }
  if (homeDir.empty()) return {};
  return std::filesystem::path(homeDir) / ".local" / "share" / "tarvio";
}

int32_t PrefStore::GetInt(std::string_view key, int32_t fallback) const {
  return impl_->Get<int32_t>(key, fallback);
}

float PrefStore::GetFloat(std::string_view key, float fallback) const {
  return impl_->Get<float>(key, fallback);
}

// Does the work of Get() separately so that the fallback is copied only when it is needed. The
// result is a copy made under the lock, so later writes do not affect it.
std::string PrefStore::GetString(std::string_view key, std::string_view fallback) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return std::string(fallback);
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(fallback);
}

// True for an entry of any kind, so a getter for another kind may still return its fallback.
bool PrefStore::HasKey(std::string_view key) const {
  std::lock_guard lock(impl_->mutex);
  return impl_->values.find(key) != impl_->values.end();
}

bool PrefStore::SetInt(std::string_view key, int32_t value) {
  return impl_->Set(key, value);
}
bool PrefStore::SetFloat(std::string_view key, float value) {
  return impl_->Set(key, value);
}
bool PrefStore::SetString(std::string_view key, std::string_view value) {
  return impl_->Set(key, std::string(value));
}

// A missing key counts as deleted and costs no disk write. If the database refuses, the entry
// stays in the map as well.
bool PrefStore::DeleteKey(std::string_view key) {
  std::string error;
  {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return true;
    int rc = Impl::BindText(impl_->erase, 1, key);
    error = impl_->Run(impl_->erase, rc, "deleting", key);
    if (error.empty()) {
      impl_->values.erase(it);
      impl_->unsaved = true;
      return true;
    }
  }
  Log::Error(error);
  return false;
}

bool PrefStore::DeleteAll() {
  std::string error;
  {
    std::lock_guard lock(impl_->mutex);
    // The map mirrors the table, so an empty map means there is nothing to delete.
    if (impl_->values.empty()) return true;
    // The statement has no parameters, hence the fixed SQLITE_OK in place of a binding result.
    error = impl_->Run(impl_->eraseAll, SQLITE_OK, "deleting all entries", std::nullopt);
    if (error.empty()) {
      impl_->values.clear();
      impl_->unsaved = true;
      return true;
    }
  }
  Log::Error(error);
  return false;
}

// Copies committed writes from the WAL into the main file. A passive checkpoint does not wait for
// other users of the file, so it can succeed with only part of the work done.
bool PrefStore::Save() {
  std::string error;
  {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->unsaved) return true;
    int walFrames = 0;
    int copied = 0;
    int rc = sqlite3_wal_checkpoint_v2(impl_->db, "main", SQLITE_CHECKPOINT_PASSIVE, &walFrames,
                                       &copied);
    if (rc == SQLITE_OK) {
      // With 9 of 12 frames copied the flag stays set, so the next Save() tries again; the call
      // still returns true, as the rest is held in the WAL.
      impl_->unsaved = copied < walFrames;
      return true;
    }
    // Built under the lock, before another thread's call can replace the connection's error
    // message.
    error = impl_->Describe("saving");
  }
  Log::Error(error);
  return false;
}

const std::filesystem::path& PrefStore::File() const {
  return impl_->file;
}

}  // namespace Tarvio::Engine
