#pragma once
// The kit's resource loader: single assets, numbered series and whole folders by resource path,
// and JSON files read into a type, with the optional loader log "[Thornbell - Ressource Loader] "
// (on only when the configuration's activeLogs has TBResourceLoad).
//
// Every operation is generic over the asset kind T; the kinds are:
//   Engine::GameObject  templates                   (item: GameObject*, null when missing)
//   Engine::AudioClip   sound clips (.wav)          (item: AudioClipRef, null when missing)
//   Engine::Json        JSON files                  (item: std::optional<Json>)
//   std::string         text files (.txt)           (item: std::optional<std::string>)
// Each operation works in the current world, or in the one given.
//
//   auto effects = AResourcesManager::LoadDictionary<Engine::AudioClip>("Sounds/Effects");
//   auto maps = AResourcesManager::LoadIterator<Engine::GameObject>("Maps/Map", 0);

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Json.h"

namespace Tarvio::Engine {
class GameObject;
class World;
}  // namespace Tarvio::Engine

namespace Tarvio::Thornbell {

/// How one kind of asset is found. `Value` is what a folder or series holds, `Item` what a
/// single load gives (Value, or none).
template <class T>
struct ResourceKind;

template <>
struct ResourceKind<Engine::GameObject> {
  using Value = Engine::GameObject*;
  using Item = Engine::GameObject*;
  static constexpr std::string_view kName = "GameObject";
  static Item Load(Engine::World& world, std::string_view path);
  static std::map<std::string, Value> LoadAll(Engine::World& world, std::string_view folder);
  static bool Found(const Item& item) { return item != nullptr; }
  static Value Take(Item item) { return item; }
};

template <>
struct ResourceKind<Engine::AudioClip> {
  using Value = Engine::AudioClipRef;
  using Item = Engine::AudioClipRef;
  static constexpr std::string_view kName = "AudioClip";
  static Item Load(Engine::World& world, std::string_view path);
  static std::map<std::string, Value> LoadAll(Engine::World& world, std::string_view folder);
  static bool Found(const Item& item) { return item != nullptr; }
  static Value Take(Item item) { return item; }
};

template <>
struct ResourceKind<Engine::Json> {
  using Value = Engine::Json;
  using Item = std::optional<Engine::Json>;
  static constexpr std::string_view kName = "Json";
  static Item Load(Engine::World& world, std::string_view path);
  static std::map<std::string, Value> LoadAll(Engine::World& world, std::string_view folder);
  static bool Found(const Item& item) { return item.has_value(); }
  static Value Take(Item item) { return std::move(*item); }
};

template <>
struct ResourceKind<std::string> {
  using Value = std::string;
  using Item = std::optional<std::string>;
  static constexpr std::string_view kName = "TextAsset";
  static Item Load(Engine::World& world, std::string_view path);
  static std::map<std::string, Value> LoadAll(Engine::World& world, std::string_view folder);
  static bool Found(const Item& item) { return item.has_value(); }
  static Value Take(Item item) { return std::move(*item); }
};

class AResourcesManager {
 public:
  AResourcesManager() = delete;

  template <class T>
  using Item = typename ResourceKind<T>::Item;
  template <class T>
  using Value = typename ResourceKind<T>::Value;

  /// The asset at `path`, or none.
  template <class T>
  static Item<T> Load(Engine::World& world, std::string_view path) {
    return ResourceKind<T>::Load(world, path);
  }
  template <class T>
  static Item<T> Load(std::string_view path) {
    Engine::World* w = WorldOrReport(path);
    return w ? Load<T>(*w, path) : Item<T>{};
  }

  /// Every asset of kind T directly in the folder `path`, by asset name.
  template <class T>
  static std::map<std::string, Value<T>> LoadDictionary(Engine::World& world,
                                                        std::string_view path) {
    auto all = ResourceKind<T>::LoadAll(world, path);
    LogLoaded(path, all.size(), ResourceKind<T>::kName);
    return all;
  }
  template <class T>
  static std::map<std::string, Value<T>> LoadDictionary(std::string_view path) {
    Engine::World* w = WorldOrReport(path);
    return w ? LoadDictionary<T>(*w, path) : std::map<std::string, Value<T>>{};
  }

  /// `path` + startIndex, `path` + (startIndex + 1), ... up to the first number that is missing
  /// (or bad).
  template <class T>
  static std::vector<Value<T>> LoadIterator(Engine::World& world, std::string_view path,
                                            int startIndex = 0) {
    std::vector<Value<T>> out;
    const int cap = SeriesCap(world);
    for (int i = startIndex; static_cast<int>(out.size()) < cap; ++i) {
      Item<T> item = ResourceKind<T>::Load(world, std::string(path) + std::to_string(i));
      if (!ResourceKind<T>::Found(item)) break;
      out.push_back(ResourceKind<T>::Take(std::move(item)));
      if (i == std::numeric_limits<int>::max()) break;
    }
    LogLoaded(path, out.size(), ResourceKind<T>::kName);
    return out;
  }
  template <class T>
  static std::vector<Value<T>> LoadIterator(std::string_view path, int startIndex = 0) {
    Engine::World* w = WorldOrReport(path);
    return w ? LoadIterator<T>(*w, path, startIndex) : std::vector<Value<T>>{};
  }

  /// The JSON file `file` read as T (nlohmann's from_json); T{} when it is missing (logged as
  /// "[JSON]: <file> not found !"), malformed or of another shape (logged as an error).
  template <class T>
  static T LoadJson(Engine::World& world, std::string_view file) {
    std::optional<Engine::Json> json = ReadJsonFile(world, file);
    if (!json) return T{};
    try {
      return json->get<T>();
    } catch (const std::exception& e) {
      ReportJsonShape(file, e.what());
      return T{};
    }
  }
  template <class T>
  static T LoadJson(std::string_view file) {
    Engine::World* w = WorldOrReport(file);
    return w ? LoadJson<T>(*w, file) : T{};
  }

  /// Releases the loaded assets nothing holds any more (sound clips; templates stay, since the
  /// game keeps them by handle). Returns how many went.
  static size_t UnloadUnusedAssets(Engine::World& world);
  static size_t UnloadUnusedAssets();

  /// Kept for the content checks of the editor tools; does nothing at run time.
  static void DebugCheckNbResources(std::string_view path, int nb);

  /// Writes "[Thornbell - Ressource Loader] " + `message`, only when the hub's configuration
  /// has TBResourceLoad in activeLogs.
  static void DebugLog(std::string_view message);
  static bool DebugLogEnabled();

 private:
  static Engine::World* WorldOrReport(std::string_view path);
  static int SeriesCap(Engine::World& world);
  static void LogLoaded(std::string_view path, size_t count, std::string_view typeName);
  static std::optional<Engine::Json> ReadJsonFile(Engine::World& world, std::string_view file);
  static void ReportJsonShape(std::string_view file, const char* what);
};

}  // namespace Tarvio::Thornbell
