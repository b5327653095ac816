#pragma once
// Player preferences: a persistent map from text keys to one 32-bit int, 32-bit float or text
// value each, kept in one SQLite file. Reads come from an in-memory copy loaded at open; every
// set writes through to the file before it returns and only then updates the copy, so the copy
// never shows a value the file does not hold.
//
// Durability: WAL journal with synchronous=NORMAL. A returned set survives a crash or kill of the
// process; a power loss can drop sets made after the last Save().
// Floats are stored as their 32-bit pattern in an INTEGER column, so NaN payloads and -0 survive.
// The store holds an exclusive lock on the file while open; a second open (any process) fails
// with PrefOpenError::Kind::InUse after a short wait instead of sharing the file. The lock is a
// POSIX one: other code in this process that opens and closes the file (a copy, a stream) drops it.
// All methods are safe to call from several threads.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Tarvio::Engine {

struct PrefOpenError {
  enum class Kind {
    CannotOpen,    // missing folder, unreadable or read-only file, I/O error
    InUse,         // another store (this or another process) has the file open
    NotADatabase,  // the file is not an SQLite database
    Damaged,       // an SQLite database that fails its integrity check
    Incompatible,  // a sound database that is not a preferences file of a version we read
  };
  Kind kind = Kind::CannotOpen;
  std::string message;  // names the file
};

class PrefStore {
 public:
  static constexpr const char* kFileName = "prefs.sqlite";

  /// Opens `file`, creating it when missing (its folder must exist). On failure returns null,
  /// fills `error` when given, and leaves an existing file exactly as it was.
  static std::unique_ptr<PrefStore> Open(const std::filesystem::path& file,
                                         PrefOpenError* error = nullptr);

  /// $XDG_DATA_HOME/tarvio, else <home>/.local/share/tarvio with home from $HOME or the user
  /// database; empty when no home is known. The folder is not created.
  static std::filesystem::path DefaultDataDir();

  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  /// Reads return `fallback` when the key is missing or holds another kind of value.
  int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view fallback = "") const;
  bool HasKey(std::string_view key) const;

  /// Writers return false (and log the error) when the file could not be written; the value
  /// then reads as it did before the call.
  bool SetInt(std::string_view key, int32_t value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view key);
  bool DeleteAll();

  /// Moves committed sets from the WAL into the main file and syncs it, so they also survive a
  /// power loss. Costs nothing when nothing changed since the last Save().
  bool Save();

  const std::filesystem::path& File() const;

 private:
  struct Impl;
  explicit PrefStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace Tarvio::Engine
