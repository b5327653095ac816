#pragma once
// The kit's save-data layer: every persistent value of the game and of the kit goes through here
// into the preference store. A logical key k is stored as prefix + k + the data version digit, so
// bumping the version moves the whole save to fresh keys. Booleans are stored as 1/0, objects and
// arrays as JSON text, dictionaries as a JSON array of {"Item1": key, "Item2": value} records.
//
// The app opens the store and hands it over with Use() at start; without one every read gives the
// caller's default and every write is dropped, each with an error line. A stored JSON value that
// does not parse as the wanted type logs an error naming the key and gives the caller's default.

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Json.h"

namespace Tarvio::Engine {
class PrefStore;
}

namespace Tarvio::Thornbell {

class ADataManager {
 public:
  ADataManager() = delete;

  /// The store every call goes to (not owned; must outlive its use, or be replaced by null).
  /// World teardown clears it with the kit's other statics.
  static void Use(Engine::PrefStore* store);
  static Engine::PrefStore* store();

  static int version() { return _version; }
  static const std::string& prefix() { return _prefix; }

  static std::string GetKey(std::string_view key);
  static bool HasKey(std::string_view key);
  static bool DeleteKey(std::string_view key);
  /// Clears the whole store, only when `forceDeletion` is true.
  static bool DeleteAll(bool forceDeletion);
  /// Makes every earlier write survive a power loss too; costs a sync.
  static bool ForceSave();

  // Setters return false (with the store's error logged) when the value could not be written.
  static int GetInt(std::string_view key, int defaultValue = 0);
  static bool SetInt(std::string_view key, int value);
  /// True only when the stored integer is exactly 1.
  static bool GetBool(std::string_view key, bool defaultValue = false);
  static bool SetBool(std::string_view key, bool value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static bool SetFloat(std::string_view key, float value);
  static std::string GetString(std::string_view key, std::string_view value = "");
  static bool SetString(std::string_view key, std::string_view value);

  /// The stored JSON text (or `value`, the default JSON text, when the key is absent or its text
  /// does not parse) read as T through nlohmann's from_json; T{} when neither parses.
  template <class T>
  static T GetObject(std::string_view key, std::string_view value) {
    return ReadJson<T>(key, value, [](const Engine::Json& j) { return j.get<T>(); });
  }
  template <class T>
  static bool SetObject(std::string_view key, const T& value) {
    return WriteJson(key, Engine::Json(value));
  }

  template <class T>
  static std::vector<T> GetArray(std::string_view key, std::string_view value) {
    return ReadJson<std::vector<T>>(key, value, [](const Engine::Json& j) {
      if (!j.is_array()) throw std::invalid_argument("not a JSON array");
      std::vector<T> read;
      read.reserve(j.size());
      for (const Engine::Json& item : j) read.push_back(ReadValue<T>(item));
      return read;
    });
  }
  template <class T>
  static bool SetArray(std::string_view key, const std::vector<T>& value) {
    return WriteJson(key, Engine::Json(value));
  }

  /// A repeated key in the stored pairs is bad data, like text that does not parse.
  template <class K, class V>
  static std::map<K, V> GetDictionary(std::string_view key, std::string_view value) {
    return ReadJson<std::map<K, V>>(key, value, [](const Engine::Json& j) {
      if (!j.is_array()) throw std::invalid_argument("not a JSON array of pairs");
      std::map<K, V> read;
      for (const Engine::Json& pair : j) {
        if (!read.emplace(ReadValue<K>(pair.at("Item1")), ReadValue<V>(pair.at("Item2"))).second)
          throw std::invalid_argument("repeated key " + pair.at("Item1").dump());
      }
      return read;
    });
  }
  template <class K, class V>
  static bool SetDictionary(std::string_view key, const std::map<K, V>& value) {
    Engine::Json pairs = Engine::Json::array();
    for (const auto& [k, v] : value) pairs.push_back({{"Item1", k}, {"Item2", v}});
    return WriteJson(key, pairs);
  }

 private:
  /// One element as T. A number is refused (like any other unreadable value) unless T can hold
  /// it: the JSON library's own conversion would cast it with undefined results.
  template <class T>
  static T ReadValue(const Engine::Json& j) {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
      if (j.is_number_integer()) {
        bool fits = j.is_number_unsigned()
                        ? std::in_range<T>(j.get<std::uint64_t>())
                        : std::in_range<T>(j.get<std::int64_t>());
        if (!fits) throw std::out_of_range("number " + j.dump() + " out of range");
      } else if (j.is_number_float()) {
        double d = j.get<double>();
        // In range after truncation toward zero, as the library converts.
        if (!(d > static_cast<double>(std::numeric_limits<T>::min()) - 1.0 &&
              d < static_cast<double>(std::numeric_limits<T>::max()) + 1.0))
          throw std::out_of_range("number " + j.dump() + " out of range");
      }
    } else if constexpr (std::is_floating_point_v<T>) {
      if (j.is_number_float() && std::isfinite(j.get<double>())) {
        double d = j.get<double>();
        if (d < -static_cast<double>(std::numeric_limits<T>::max()) ||
            d > static_cast<double>(std::numeric_limits<T>::max()))
          throw std::out_of_range("number " + j.dump() + " out of range");
      }
    }
    return j.get<T>();
  }

  template <class T, class Convert>
  static T ReadJson(std::string_view key, std::string_view defaultJson, Convert&& convert) {
    bool fromStore = false;
    std::string text = StoredText(key, defaultJson, fromStore);
    try {
      return convert(Engine::Json::parse(text));
    } catch (const std::exception& e) {
      ReportBadJson(key, fromStore, e.what());
    }
    if (fromStore) {
      try {
        return convert(Engine::Json::parse(defaultJson));
      } catch (const std::exception& e) {
        ReportBadJson(key, false, e.what());
      }
    }
    return T{};
  }
  static bool WriteJson(std::string_view key, const Engine::Json& value);
  /// The stored text of `key`, or `defaultJson` (fromStore false) when there is none.
  static std::string StoredText(std::string_view key, std::string_view defaultJson,
                                bool& fromStore);
  static void ReportBadJson(std::string_view key, bool fromStore, const char* what);

  static constexpr int _version = 1;
  static inline const std::string _prefix;
};

}  // namespace Tarvio::Thornbell
