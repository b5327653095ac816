/*
 * Reads and writes single values in the preference store under versioned keys. The accessors fetch
 * the store through StoreOrReport, build the full key with GetKey and forward the call; with no
 * store, reads return the default and writes return false. Booleans ride on the integer calls, and
 * JSON is kept as string values. The store pointer is shared static state set by Use, so Use must
 * come before the first access.
 */
#include "kit/core/ADataManager.h"

#include "platform/core/Log.h"
#include "platform/core/StaticReset.h"
#include "platform/prefs/PrefStore.h"

namespace Tarvio::Thornbell {

using Engine::Log;
using Engine::PrefStore;

namespace {
PrefStore* gStore = nullptr;
bool gReportedMissing = false;

// Once per store change: a missing store would otherwise flood the log from every accessor.
PrefStore* StoreOrReport() {
  if (!gStore && !gReportedMissing) {
    gReportedMissing = true;
    Log::Error("[Thornbell] ADataManager: no preference store in use; values are not saved");
  }
  return gStore;
}
}  // namespace

void ADataManager::Use(PrefStore* store) {
  gStore = store;
  // Rearms the report, so each change of store allows one new error line if the store is missing.
  gReportedMissing = false;
  Engine::StaticReset::Register(&gStore, [] {
    gStore = nullptr;
    gReportedMissing = false;
  });
}

// Returns the pointer without reporting a missing store, so a caller can test for one quietly.
PrefStore* ADataManager::store() {
  return gStore;
}

// With version 1 the key "level" becomes the prefix followed by "level1". Changing the prefix or
// the version makes values saved earlier unreachable through these calls.
std::string ADataManager::GetKey(std::string_view key) {
  std::string out = _prefix;
  out += key;
  out += std::to_string(_version);
  return out;
}

bool ADataManager::HasKey(std::string_view key) {
  PrefStore* s = StoreOrReport();
  return s && s->HasKey(GetKey(key));
}

bool ADataManager::DeleteKey(std::string_view key) {
  PrefStore* s = StoreOrReport();
  return s && s->DeleteKey(GetKey(key));
}

bool ADataManager::DeleteAll(bool forceDeletion) {
  if (!forceDeletion) return false;
  PrefStore* s = StoreOrReport();
  return s && s->DeleteAll();
}

bool ADataManager::ForceSave() {
  PrefStore* s = StoreOrReport();
  return s && s->Save();
}

int ADataManager::GetInt(std::string_view key, int defaultValue) {
  PrefStore* s = StoreOrReport();
  return s ? s->GetInt(GetKey(key), defaultValue) : defaultValue;
}

bool ADataManager::SetInt(std::string_view key, int value) {
  PrefStore* s = StoreOrReport();
  return s && s->SetInt(GetKey(key), value);
}

// A stored 1 reads as true, and 0 or 2 as false. For an absent key the default passes through as 1
// or 0, so a default of true comes back as true.
bool ADataManager::GetBool(std::string_view key, bool defaultValue) {
  return GetInt(key, defaultValue ? 1 : 0) == 1;
}

bool ADataManager::SetBool(std::string_view key, bool value) {
  return SetInt(key, value ? 1 : 0);
}

float ADataManager::GetFloat(std::string_view key, float defaultValue) {
  PrefStore* s = StoreOrReport();
  return s ? s->GetFloat(GetKey(key), defaultValue) : defaultValue;
}

bool ADataManager::SetFloat(std::string_view key, float value) {
  PrefStore* s = StoreOrReport();
  return s && s->SetFloat(GetKey(key), value);
}

std::string ADataManager::GetString(std::string_view key, std::string_view value) {
  PrefStore* s = StoreOrReport();
  return s ? s->GetString(GetKey(key), value) : std::string(value);
}

bool ADataManager::SetString(std::string_view key, std::string_view value) {
  PrefStore* s = StoreOrReport();
  return s && s->SetString(GetKey(key), value);
}

bool ADataManager::WriteJson(std::string_view key, const Engine::Json& value) {
  std::string text;
  try {
    text = value.dump();
  } catch (const std::exception& e) {
    // Text that is not valid UTF-8 cannot be written as JSON; keep what is stored.
    Log::Error("[Thornbell] ADataManager: could not write " + GetKey(key) +
               " as JSON: " + e.what());
    return false;
  }
  return SetString(key, text);
}

std::string ADataManager::StoredText(std::string_view key, std::string_view defaultJson,
                                     bool& fromStore) {
  PrefStore* s = StoreOrReport();
  std::string stored = GetKey(key);
  // Tells ReadJson whose text it is about to parse. A bad stored text is reported and the default
  // is tried next; a bad default leads straight to T{}.
  fromStore = s && s->HasKey(stored);
  return fromStore ? s->GetString(stored, defaultJson) : std::string(defaultJson);
}

void ADataManager::ReportBadJson(std::string_view key, bool fromStore, const char* what) {
  Log::Error("[Thornbell] ADataManager: " +
             std::string(fromStore ? "stored value of " : "default value for ") + GetKey(key) +
             " is not valid JSON of the expected kind (" + what + ")");
}

}  // namespace Tarvio::Thornbell
