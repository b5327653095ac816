#pragma once
// Content by resource path for one world: text, JSON, binary asset lookup and object templates.
//
// A resource path names a file under the assets folder without its extension: "Maps/Map3" is
// <root>/Maps/Map3.json for JSON and templates, <root>/Maps/Map3.txt for text. Paths are
// slash-separated names; "..", ".", empty segments, backslashes, colons and absolute paths are
// refused, so nothing read through here leaves the assets folder.
//
// Outcomes: a missing resource gives none (null, nullopt, an empty map) and logs nothing, so
// callers can log their own texts. A bad file, or a bad path, logs one error line per fault of
// the form "<path>.<ext>: <field path>: <what>", gives none, and leaves no object behind; the
// lines of the most recent call are kept in errors() / lastError().
//
// Templates: the JSON form is described in TemplateLoader.h. A template loaded twice is the same
// object; the game copies it with World::Instantiate. Templates registered by code win over a
// file at the same path (registering logs a warning when such a file exists); registering a path
// twice, or one already loaded from a file, is refused with an error.
//
// A template that names other templates ({"template": "Spells/Fire"}) loads them through here
// too, as one unit: when any of them fails, none of the templates that load brought in stays.
// Templates may name each other in a cycle (or themselves); such a reference is the template's
// root.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Object.h"
#include "platform/core/WorldSystem.h"

#ifndef TARVIO_DEFAULT_ASSETS_DIR
#define TARVIO_DEFAULT_ASSETS_DIR "assets"
#endif

namespace Tarvio::Engine {

class GameObject;
class World;

/// Bounds on content, so a broken or hostile file costs an error and not the process.
struct ResourceLimits {
  uintmax_t maxFileBytes = 16u << 20;
  int maxJsonDepth = 128;          // nested arrays/objects in one file
  int maxObjectDepth = 64;         // nested "children" in one template
  int maxTemplateObjects = 20000;  // objects in one template
  int maxTemplateNesting = 32;     // templates naming templates naming templates...
  int maxSeriesLength = 10000;
  int maxErrorsPerFile = 20;  // further faults in the same file are counted, not listed
};

class Resources final : public WorldSystem {
 public:
  explicit Resources(World& world, std::filesystem::path root = TARVIO_DEFAULT_ASSETS_DIR);
  ~Resources() override;
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  /// The world's loader, added on first use with the default assets folder.
  static Resources& Of(World& world);

  const std::filesystem::path& root() const { return root_; }
  /// Reads from another assets folder from now on; templates loaded from files of the old one
  /// are destroyed (copies already in the scene stay), code-registered ones are kept.
  void SetRoot(std::filesystem::path root);
  const ResourceLimits& limits() const { return limits_; }
  void SetLimits(const ResourceLimits& limits) { limits_ = limits; }

  /// The contents of <path>.txt, a leading UTF-8 byte-order mark removed.
  std::optional<std::string> LoadText(std::string_view path);
  std::optional<Json> LoadJson(std::string_view path);
  /// The first <root>/<path><ext> that is a file, trying `extensions` (".wav", "ogg") in order.
  std::optional<std::filesystem::path> Locate(std::string_view path,
                                              const std::vector<std::string_view>& extensions);
  /// A template root owned by the world, or null. Cached: the same object on every call.
  GameObject* LoadTemplate(std::string_view path);
  /// LoadTemplate ahead of need, logging nothing: true when the template is now cached. A
  /// template that fails leaves nothing behind, and its errors to the LoadTemplate that follows.
  bool PreloadTemplate(std::string_view path);

  /// Starts reading and parsing the template files at `paths`, and those they name as nested
  /// copies or references, on a worker, so that the loads that follow find them parsed. Nothing
  /// is built or logged there: a file the worker cannot take is read by the load as usual. A
  /// second call, SetRoot and the destructor stop the worker first.
  void PrefetchTemplates(std::vector<std::string> paths);
  /// Waits until the worker has come to the end of what it reads (the parsed files stay).
  void FinishPrefetch();

  /// Makes `templateRoot` (a template root of this world) the template at `path`.
  bool RegisterTemplate(std::string_view path, GameObject* templateRoot);
  /// As above, built by `factory` on first load (and again should the template be destroyed).
  bool RegisterTemplate(std::string_view path, std::function<GameObject*(World&)> factory);

  /// Every resource of the kind directly in `folder` ("" is the root), keyed by file name
  /// without extension. Bad files are left out, with their errors logged.
  std::map<std::string, std::string> LoadAllText(std::string_view folder);
  std::map<std::string, Json> LoadAllJson(std::string_view folder);
  /// Code-registered templates directly in `folder` are included.
  std::map<std::string, GameObject*> LoadAllTemplates(std::string_view folder);

  /// <prefix><first>, <prefix><first+1>, ... up to the first missing number; a bad file ends
  /// the series too (with its error logged).
  std::vector<Json> LoadJsonSeries(std::string_view prefix, int first = 0);
  std::vector<GameObject*> LoadTemplateSeries(std::string_view prefix, int first = 0);

  /// Destroys every template loaded from a file; the next load reads the files again.
  void UnloadAll();

  /// The error lines of the most recent call (empty when it had none).
  const std::vector<std::string>& errors() const { return errors_; }
  /// errors() joined by newlines.
  std::string lastError() const;

 private:
  // Calls `loadOne` with <prefix><first>, <prefix><first+1>, ... until it returns false.
  void WalkSeries(std::string_view prefix, int first,
                  const std::function<bool(const std::string& path)>& loadOne);
  class CallScope;
  enum class Outcome { Found, Missing, Failed };
  struct Registration {
    Ref<GameObject> root;
    std::function<GameObject*(World&)> factory;
  };

  void Fail(std::string text);
  /// Why `path` is refused, or empty when it is fine; a folder may be "" (the root).
  static std::string PathProblem(std::string_view path, bool folder);
  /// True (with the problem logged as this call's error) when `path` is refused.
  bool RefusedPath(std::string_view path, bool folder);
  std::optional<std::string> ReadFile(const std::string& label, const std::filesystem::path& file,
                                      Outcome& outcome);
  std::optional<Json> ReadJsonFile(const std::string& path, Outcome& outcome);
  std::optional<std::string> ReadTextFile(const std::string& path, Outcome& outcome);
  /// A template for `path` (already checked), loading it when needed; `why` says why not.
  GameObject* Acquire(const std::string& path, int nesting, Outcome& outcome, std::string& why);
  GameObject* FromRegistration(const std::string& path, Registration& reg, Outcome& outcome,
                               std::string& why);
  GameObject* BuildFromFile(const std::string& path, int nesting, Outcome& outcome,
                            std::string& why);
  /// Acquire as one unit: on failure every template it brought in is destroyed.
  GameObject* LoadTemplateUnit(const std::string& path, Outcome& outcome);
  std::vector<std::string> FolderEntries(std::string_view folder, std::string_view extension);
  bool ValidTemplateRoot(const GameObject* root, const std::string& path);
  bool CanRegister(const std::string& path);

  class Prefetch;
  void StopPrefetch();

  World& world_;
  std::unique_ptr<Prefetch> prefetch_;
  // Templates whose file is being read, outermost first: not yet usable as nested copies.
  std::vector<std::string> unfinished_;
  std::filesystem::path root_;
  ResourceLimits limits_;
  std::map<std::string, Ref<GameObject>, std::less<>> loaded_;
  std::map<std::string, Registration, std::less<>> registered_;
  // Templates of the unit being loaded, by path, finished or still being built; buildOrder_
  // lists them in the order they were begun, so a failed inner unit can drop just its own.
  std::map<std::string, GameObject*, std::less<>> building_;
  std::vector<std::string> buildOrder_;
  std::vector<std::string> errors_;
  int callDepth_ = 0;
  int unitDepth_ = 0;
  bool quiet_ = false;  // errors are kept, not logged
};

}  // namespace Tarvio::Engine
