/*
 * Turns slash-separated paths under one root folder into text, JSON values, file locations and
 * template objects, and gathers what went wrong as text. A public load checks its path with
 * PathProblem, then reads through ReadFile; JSON tries the quick reader before the full parser.
 * Templates go through LoadTemplateUnit and Acquire, and BuildFromFile comes back to Acquire for
 * the templates a file names. New objects wait in building_ and buildOrder_ until the outermost
 * unit succeeds, and are destroyed when their unit fails. A worker may parse template files ahead;
 * it hands them over through a file map under a mutex.
 */
#include "platform/resources/Resources.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/resources/JsonText.h"
#include "platform/resources/TemplateLoader.h"

namespace Tarvio::Engine {

namespace fs = std::filesystem;

namespace {

// Paths come from code and content alike and may hold any bytes; never let quoting throw.
std::string Quoted(std::string_view s) {
  // Dumping a JSON string adds the quotes and escapes control characters, so a line break in a
  // path shows as \n and the message stays on one line. The `replace` handler writes U+FFFD for
  // bytes that are not UTF-8, where the default one throws.
  return Json(std::string(s)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string TemplateNotFound(const std::string& path) {
  return "template " + Quoted(path) + " not found";
}
std::string TemplateFailed(const std::string& path) {
  return "template " + Quoted(path) + " failed to load";
}

// The plain DOM builder, watching each object's keys for one given twice. Parsing through
// nlohmann's per-event callback instead copies every key and value into a temporary for the
// callback and costs about twice as much; content is parsed at every start.
class KeyWatchingParser : public nlohmann::detail::json_sax_dom_parser<Json> {
  using Base = nlohmann::detail::json_sax_dom_parser<Json>;

 public:
  // `true` makes the base throw on a syntax error; ReadJsonFile relies on that and ignores what
  // sax_parse returns.
  explicit KeyWatchingParser(Json& out) : Base(out, true) {}

  bool start_object(std::size_t size) {
    // One key set per nesting level, kept across objects so its buckets are reused.
    if (depth_ == levels_.size()) levels_.emplace_back();
    // Cleared on opening, since the set still holds the keys of the last object at this depth. In
    // [{"a":1},{"a":2}] both objects use levels_[0]; without the clear the second "a" would count
    // as given twice.
    levels_[depth_++].clear();
    return Base::start_object(size);
  }
  bool end_object() {
    --depth_;
    return Base::end_object();
  }
  bool key(std::string& name) {
    // A repeated key is noted but does not stop the parse, so a syntax error further on still
    // throws and is reported instead. depth_ counts objects, not arrays, and the innermost open
    // one is at depth_ - 1.
    if (duplicate_.empty() && depth_ > 0 && !levels_[depth_ - 1].insert(name).second)
      duplicate_ = name;
    return Base::key(name);
  }
  const std::string& duplicate() const { return duplicate_; }

 private:
  std::vector<std::unordered_set<std::string>> levels_;
  size_t depth_ = 0;
  std::string duplicate_;
};

// Checked before parsing: the parser copes with any depth, but every later walk of the value
// (copies, dumps in error texts, our own readers) is recursive.
bool WithinDepth(std::string_view text, int maxDepth) {
  // Counts open brackets outside strings, without checking that they match in kind; malformed text
  // is the parser's to report. With maxDepth 2, "[[[" fails at the third bracket, while ["[[["]
  // only reaches depth 1.
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A stray closing bracket leaves the depth at 0. Were it to go negative, the brackets opened
      // after it would get past the limit.
      --depth;
    }
  }
  return true;
}

// An empty folder is the root and adds no slash: "/name" would be refused by PathProblem as
// leaving the assets folder.
std::string JoinPath(std::string_view folder, std::string_view name) {
  return folder.empty() ? std::string(name) : std::string(folder) + "/" + std::string(name);
}

}  // namespace

// Errors belong to the outermost public call; calls made from inside one (a template factory
// loading other templates) add to its list instead of starting a new one.
class Resources::CallScope {
 public:
  explicit CallScope(Resources& r) : r_(r) {
    // The list is cleared when an outermost call begins, not when it ends, so lastError() can be
    // read between calls.
    if (r_.callDepth_++ == 0) r_.errors_.clear();
  }
  ~CallScope() { --r_.callDepth_; }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  Resources& r_;
};

// ---- parsing ahead ----------------------------------------------------------------------------

// One worker walks the template files from the given paths through the templates they name, in
// document order, reading and parsing each once. A load takes a parsed file from here, waits for
// one the worker is parsing, or (when the worker has not come to it yet) claims it and reads it
// itself. Only files the quick reader takes whole are kept; the rest are left to the load.
class Resources::Prefetch {
 public:
  Prefetch(fs::path root, ResourceLimits limits, std::vector<std::string> paths)
      : root_(std::move(root)), limits_(limits) {
    // May throw std::system_error (no thread to spare): the caller then goes without.
    worker_ = std::thread([this, paths = std::move(paths)] {
      // Each path is followed through everything it names before the next one starts; what an
      // earlier path already reached is skipped in Walk.
      for (const std::string& path : paths) Walk(path, 0);
    });
  }
  ~Prefetch() {
    // Set before the join: the worker looks at it on entering Walk, so the wait lasts for the file
    // in hand and not for the whole list.
    stop_ = true;
    Finish();
  }
  void Finish() {
    // Finish may run twice, from FinishPrefetch and then from the destructor, and joining a thread
    // a second time would throw. It leaves stop_ alone, so called by itself it waits for the whole
    // walk.
    if (worker_.joinable()) worker_.join();
  }

  /// The parsed <path>.json when the worker read it whole under `limits`; nullopt otherwise.
  std::optional<Json> Take(const std::string& path, const ResourceLimits& limits) {
    std::unique_lock lock(mutex_);
    auto [found, added] = files_.try_emplace(path);
    if (added) {
      found->second.state = State::Taken;  // the worker leaves it alone from now on
      return std::nullopt;
    }
    auto it = found;  // a structured binding cannot be captured by clang 15's lambdas
    // The wait releases the mutex so the worker can store its result, and Walk notifies after
    // storing. Other files may be added meanwhile; the iterator stays valid because inserting into
    // a std::map does not move its entries.
    done_.wait(lock, [&] { return it->second.state != State::Parsing; });
    // The limits may have changed since the worker started. The size is kept and can be compared
    // again, but the depth is not, so a different maxJsonDepth, even a larger one, sends the load
    // back to the file.
    if (it->second.state != State::Parsed || it->second.bytes > limits.maxFileBytes ||
        limits.maxJsonDepth != limits_.maxJsonDepth) {
      it->second.state = State::Taken;
      return std::nullopt;
    }
    // A parsed file is handed out once, as its value is moved away; a second Take of the same path
    // returns nullopt and the load reads the disk again.
    it->second.state = State::Taken;
    return std::move(it->second.json);
  }

 private:
  // The worker adds an entry as Parsing and turns it into Parsed or Failed; Take makes it Taken,
  // also when the worker had not come to it, and no step leads out of Taken.
  enum class State { Parsing, Parsed, Failed, Taken };
  struct File {
    State state = State::Parsing;
    Json json;
    uintmax_t bytes = 0;
  };
  // Counts entries in the map, so files that failed and paths claimed by a load use it up too.
  static constexpr size_t kMaxFiles = 1000;
  // 32 MiB of file text, not of memory held by the parsed values. It is compared before a file is
  // read, so the last one may go past it, and taking a file does not give its bytes back.
  static constexpr uintmax_t kMaxBytes = 32u << 20;

  void Walk(const std::string& path, int nesting) {
    // The same nesting limit as in BuildFromFile, so the worker does not follow a chain of names
    // further than a load would.
    if (stop_ || nesting > limits_.maxTemplateNesting || !PathProblem(path, false).empty()) return;
    {
      std::lock_guard lock(mutex_);
      if (files_.size() >= kMaxFiles || totalBytes_ > kMaxBytes) return;
      // Adding the entry as Parsing under the lock claims the file: a load that asks for it now
      // waits in Take instead of parsing it as well. This also ends cycles: if A names B and B
      // names A, the second visit to A returns here.
      if (!files_.try_emplace(path).second) return;  // parsed, being parsed or taken already
    }
    File parsed;
    std::vector<std::string> named;
    try {
      parsed.state = Read(path, parsed) ? State::Parsed : State::Failed;
      // The names are collected before the value goes into the map, since from then on a load may
      // move it out.
      if (parsed.state == State::Parsed) Named(parsed.json, named);
    } catch (const std::exception&) {
      // Out of memory, most likely: the load reads the file and says so.
      parsed = File{State::Failed, Json(), 0};
      named.clear();
    }
    {
      std::lock_guard lock(mutex_);
      totalBytes_ += parsed.bytes;
      File& f = files_[path];
      // State and value change under one lock, so Take cannot see Parsed without its JSON.
      f = std::move(parsed);
    }
    done_.notify_all();
    for (const std::string& next : named) Walk(next, nesting + 1);
  }

  // Reports nothing: any false marks the file Failed, and the load that wants it reads it again
  // and gives the error. out.bytes is set even when a later step fails, and Walk adds it to the
  // total.
  bool Read(const std::string& path, File& out) const {
    const fs::path file = root_ / (path + ".json");
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    out.bytes = fs::file_size(file, ec);
    if (ec || out.bytes > limits_.maxFileBytes) return false;
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<size_t>(out.bytes), '\0');
    // read() fails when it gets fewer bytes than asked, so a file that shrank after its size was
    // taken is not parsed in part.
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(text.size()))) return false;
    return ReadPlainJson(text, limits_.maxJsonDepth, out.json);
  }

  // The templates a template file names: nested copies ("prefab") and references
  // ({"template": ...}), in document order.
  static void Named(const Json& json, std::vector<std::string>& out) {
    if (json.is_object()) {
      if (auto it = json.find("prefab"); it != json.end() && it->is_string())
        out.push_back(it->get<std::string>());
      // A reference is an object with "template" as its sole key; {"template": "a", "x": 1} is not
      // taken for one. A name picked up needlessly costs a read ahead and does not change what a
      // load returns.
      if (json.size() == 1)
        if (auto it = json.find("template"); it != json.end() && it->is_string())
          out.push_back(it->get<std::string>());
      for (const auto& [key, value] : json.items())
        if (value.is_structured()) Named(value, out);
    } else if (json.is_array()) {
      for (const Json& value : json) Named(value, out);
    }
  }

  // The worker reads root_ and limits_ without the lock, which holds because they are const copies
  // made before it starts.
  const fs::path root_;
  const ResourceLimits limits_;
  std::atomic<bool> stop_{false};
  // Guards files_ and totalBytes_, which the worker and the loading thread would otherwise touch
  // at once.
  std::mutex mutex_;
  std::condition_variable done_;
  std::map<std::string, File, std::less<>> files_;
  uintmax_t totalBytes_ = 0;
  std::thread worker_;
};

Resources::Resources(World& world, fs::path root) : world_(world), root_(std::move(root)) {}

// The world destroys its templates before its systems: only the worker to stop here.
Resources::~Resources() {
  StopPrefetch();
}

// An earlier worker is stopped first and its unused files dropped. If no thread can be started
// prefetch_ stays null, which ReadJsonFile checks for.
void Resources::PrefetchTemplates(std::vector<std::string> paths) {
  StopPrefetch();
  try {
    prefetch_ = std::make_unique<Prefetch>(root_, limits_, std::move(paths));
  } catch (const std::system_error&) {
    // No thread to spare: the loads read their files themselves.
  }
}

// Waits for the worker to walk its whole list and keeps the results for later loads; StopPrefetch
// cuts the walk short and drops them.
void Resources::FinishPrefetch() {
  if (prefetch_) prefetch_->Finish();
}

void Resources::StopPrefetch() {
  prefetch_.reset();
}

Resources& Resources::Of(World& world) {
  if (Resources* r = world.GetSystem<Resources>()) return *r;
  return world.AddSystem<Resources>(world);
}

// The worker stops first, as it reads from the old root, and templates loaded from files there are
// destroyed, so pointers to them must not be kept over this call. Registered templates stay.
void Resources::SetRoot(fs::path root) {
  StopPrefetch();
  UnloadAll();
  root_ = std::move(root);
}

// One line per error, empty when there was none. A file that is simply missing adds no error, so
// an empty result from a load together with an empty text here means "not found".
std::string Resources::lastError() const {
  std::string out;
  for (const std::string& e : errors_) {
    if (!out.empty()) out += '\n';
    out += e;
  }
  return out;
}

void Resources::Fail(std::string text) {
  // quiet_ silences the log only; the error still goes into the list.
  if (!quiet_) Log::Error(text);
  errors_.push_back(std::move(text));
}

bool Resources::RefusedPath(std::string_view path, bool folder) {
  std::string problem = PathProblem(path, folder);
  if (problem.empty()) return false;
  Fail(std::move(problem));
  return true;
}

// Returns the reason a path is refused, or an empty string. It uses no member state, so the
// prefetch worker can call it too.
std::string Resources::PathProblem(std::string_view path, bool folder) {
  if (folder && path.empty()) return {};
  bool escapes = !path.empty() && path.front() == '/';
  bool malformed = path.empty() || path.size() > 1024;
  // Read as unsigned so that bytes from 0x80 up, as in UTF-8 names, do not turn negative and count
  // as control characters.
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7f || c == '\\' || c == ':') malformed = true;
  size_t start = escapes ? 1 : 0;
  // `<=` lets the loop see the empty part after a trailing slash: for "a/" the second round starts
  // at 2, the path's size, and marks it malformed. "a//b" fails the same way at its middle part.
  while (start <= path.size() && !malformed) {
    size_t slash = path.find('/', start);
    std::string_view part =
        path.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (part == "..")
      escapes = true;
    else if (part.empty() || part == ".")
      malformed = true;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (escapes) return "resource path " + Quoted(path) + " leaves the assets folder";
  if (malformed) return "resource path " + Quoted(path) + " is not valid";
  return {};
}

// ---- files ----------------------------------------------------------------------------------

std::optional<std::string> Resources::ReadFile(const std::string& label, const fs::path& file,
                                               Outcome& outcome) {
  std::error_code ec;
  fs::file_status st = fs::status(file, ec);
  // Tested before `ec`, because status() sets an error code for a missing file as well; the other
  // way round each missing file would be reported as unreadable.
  if (st.type() == fs::file_type::not_found) {
    outcome = Outcome::Missing;
    return std::nullopt;
  }
  if (ec) {
    outcome = Outcome::Failed;
    Fail(label + ": cannot be read: " + ec.message());
    return std::nullopt;
  }
  if (!fs::is_regular_file(st)) {
    // A folder or device under this name counts as no file, without an error.
    outcome = Outcome::Missing;
    return std::nullopt;
  }
  // Set ahead for the failures below; it becomes Found once the bytes are read.
  outcome = Outcome::Failed;
  uintmax_t size = fs::file_size(file, ec);
  if (ec) {
    Fail(label + ": cannot be read: " + ec.message());
    return std::nullopt;
  }
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > limits_.maxFileBytes) {
    Fail(label + ": the file is " + std::to_string(size) + " bytes, over the limit of " +
         std::to_string(limits_.maxFileBytes));
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::string bytes(static_cast<size_t>(size), '\0');
  if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(size))) {
    Fail(label + ": cannot be read");
    return std::nullopt;
  }
  outcome = Outcome::Found;
  return bytes;
}

std::optional<std::string> Resources::ReadTextFile(const std::string& path, Outcome& outcome) {
  auto text = ReadFile(path + ".txt", root_ / (path + ".txt"), outcome);
  // Drops a UTF-8 byte order mark, which would otherwise be the first character of the text.
  if (text && text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
  return text;
}

std::optional<Json> Resources::ReadJsonFile(const std::string& path, Outcome& outcome) {
  if (prefetch_) {
    // A value taken here is the file as it stood when the worker read it; a later change on disk
    // is not noticed.
    if (auto json = prefetch_->Take(path, limits_)) {
      outcome = Outcome::Found;
      return json;
    }
  }
  const std::string label = path + ".json";
  auto text = ReadFile(label, root_ / label, outcome);
  if (!text) return std::nullopt;
  // Nearly every content file is well formed: the quick reader takes those, and anything it
  // gives up on is read again below, where a fault is found and reported in full.
  if (Json quick; ReadPlainJson(*text, limits_.maxJsonDepth, quick)) {
    outcome = Outcome::Found;
    return quick;
  }
  outcome = Outcome::Failed;
  // Too deep a text also makes the quick reader give up, so it has to be caught here before the
  // full parser accepts it.
  if (!WithinDepth(*text, limits_.maxJsonDepth)) {
    Fail(label + ": nested deeper than " + std::to_string(limits_.maxJsonDepth) + " levels");
    return std::nullopt;
  }
  // The parser keeps the last of two equal keys; in content that is a mistake to report.
  Json json;
  KeyWatchingParser sax(json);
  try {
    Json::sax_parse(*text, &sax);
    if (!sax.duplicate().empty()) {
      Fail(label + ": the key " + Quoted(sax.duplicate()) + " appears twice in one object");
      return std::nullopt;
    }
    // Reached by valid documents the quick reader gave up on; they load normally, just more
    // slowly.
    outcome = Outcome::Found;
    return json;
  } catch (const Json::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 3, ..." without the bracketed id.
    std::string what = e.what();
    if (size_t close = what.find("] "); what.starts_with("[json.exception") && close != what.npos)
      what.erase(0, close + 2);
    Fail(label + ": " + what);
    return std::nullopt;
  }
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
  CallScope scope(*this);
  if (RefusedPath(path, false)) return std::nullopt;
  Outcome outcome;
  return ReadTextFile(std::string(path), outcome);
}

std::optional<Json> Resources::LoadJson(std::string_view path) {
  CallScope scope(*this);
  if (RefusedPath(path, false)) return std::nullopt;
  Outcome outcome;
  return ReadJsonFile(std::string(path), outcome);
}

std::optional<fs::path> Resources::Locate(std::string_view path,
                                          const std::vector<std::string_view>& extensions) {
  CallScope scope(*this);
  if (RefusedPath(path, false)) return std::nullopt;
  for (std::string_view ext : extensions) {
    // The path was checked without its extension, so one holding a slash is skipped: it could lead
    // to another folder.
    if (ext.empty() || ext.find_first_of("/\\") != std::string_view::npos) continue;
    std::string name(path);
    // "png" and ".png" mean the same. Extensions are tried in the given order and the first
    // regular file wins: "a/b" with png, jpg gives a/b.png when both exist.
    if (ext.front() != '.') name += '.';
    name += ext;
    fs::path file = root_ / name;
    std::error_code ec;
    if (fs::is_regular_file(file, ec)) return file;
  }
  return std::nullopt;
}

// ---- folders and series ---------------------------------------------------------------------

std::vector<std::string> Resources::FolderEntries(std::string_view folder,
                                                  std::string_view extension) {
  std::vector<std::string> names;
  fs::path dir = folder.empty() ? root_ : root_ / std::string(folder);
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) {
    // A folder that does not exist is an empty one, not an error.
    if (ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
      Fail("folder " + Quoted(folder) + " cannot be read: " + ec.message());
    return names;
  }
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) {
      Fail("folder " + Quoted(folder) + " cannot be read: " + ec.message());
      break;
    }
    const fs::path& p = it->path();
    std::error_code fileEc;
    if (p.extension() != extension || !fs::is_regular_file(p, fileEc)) continue;
    std::string stem = p.stem().string();
    if (stem.empty() || stem.front() == '.') continue;
    // File names on disk follow the same rules as paths from code; one with a colon, say, is
    // reported and left out while the rest are kept.
    if (RefusedPath(JoinPath(folder, stem), false)) continue;
    names.push_back(std::move(stem));
  }
  // Directory order is unspecified; sorting makes load order and error order the same everywhere.
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> Resources::LoadAllText(std::string_view folder) {
  CallScope scope(*this);
  std::map<std::string, std::string> out;
  if (RefusedPath(folder, true)) return out;
  // A file that fails is left out and its error listed, while the others still load. The map's
  // keys are bare names, without folder or extension.
  for (const std::string& name : FolderEntries(folder, ".txt")) {
    Outcome outcome;
    if (auto text = ReadTextFile(JoinPath(folder, name), outcome)) out.emplace(name, *text);
  }
  return out;
}

std::map<std::string, Json> Resources::LoadAllJson(std::string_view folder) {
  CallScope scope(*this);
  std::map<std::string, Json> out;
  if (RefusedPath(folder, true)) return out;
  for (const std::string& name : FolderEntries(folder, ".json")) {
    Outcome outcome;
    if (auto json = ReadJsonFile(JoinPath(folder, name), outcome))
      out.emplace(name, std::move(*json));
  }
  return out;
}

std::map<std::string, GameObject*> Resources::LoadAllTemplates(std::string_view folder) {
  CallScope scope(*this);
  std::map<std::string, GameObject*> out;
  if (RefusedPath(folder, true)) return out;
  std::vector<std::string> names = FolderEntries(folder, ".json");
  // Names are collected before anything is loaded, because loading can change registered_: a
  // factory may register more, and a dead entry is erased. Direct children only: "a/b" belongs to
  // folder "a", "b" to the root, "a/b/c" to neither.
  for (auto& [path, reg] : registered_) {
    size_t slash = path.rfind('/');
    std::string_view parent =
        slash == std::string::npos ? std::string_view() : std::string_view(path).substr(0, slash);
    if (parent == folder) names.push_back(path.substr(slash == std::string::npos ? 0 : slash + 1));
  }
  std::sort(names.begin(), names.end());
  // A registered template that hides a file is listed by both sources.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (const std::string& name : names) {
    Outcome outcome;
    // A unit for each name, so one broken template does not take the others with it.
    if (GameObject* t = LoadTemplateUnit(JoinPath(folder, name), outcome)) out.emplace(name, t);
  }
  return out;
}

void Resources::WalkSeries(std::string_view prefix, int first,
                           const std::function<bool(const std::string& path)>& loadOne) {
  // The prefix alone need not be a valid path ("waves/" ends in an empty part), so it is checked
  // with a digit after it.
  if (RefusedPath(std::string(prefix) + "0", false)) return;
  // 64 bits, so a series starting near the top of int does not overflow.
  for (int64_t i = first;; ++i) {
    if (i - first >= limits_.maxSeriesLength) {
      Fail("series " + Quoted(prefix) + " is longer than " +
           std::to_string(limits_.maxSeriesLength));
      return;
    }
    // The first number that does not load ends the series: with files 1, 2 and 4 the result holds
    // 1 and 2. A broken file ends it too, with its error in the list.
    if (!loadOne(std::string(prefix) + std::to_string(i))) return;
  }
}

std::vector<Json> Resources::LoadJsonSeries(std::string_view prefix, int first) {
  CallScope scope(*this);
  std::vector<Json> out;
  WalkSeries(prefix, first, [&](const std::string& path) {
    Outcome outcome;
    auto json = ReadJsonFile(path, outcome);
    if (json) out.push_back(std::move(*json));
    // Still true after the move above, which empties the Json but not the optional around it.
    return json.has_value();
  });
  return out;
}

std::vector<GameObject*> Resources::LoadTemplateSeries(std::string_view prefix, int first) {
  CallScope scope(*this);
  std::vector<GameObject*> out;
  WalkSeries(prefix, first, [&](const std::string& path) {
    Outcome outcome;
    GameObject* t = LoadTemplateUnit(path, outcome);
    if (t) out.push_back(t);
    return t != nullptr;
  });
  return out;
}

// ---- templates ------------------------------------------------------------------------------

GameObject* Resources::LoadTemplate(std::string_view path) {
  CallScope scope(*this);
  if (RefusedPath(path, false)) return nullptr;
  Outcome outcome;
  return LoadTemplateUnit(std::string(path), outcome);
}

bool Resources::PreloadTemplate(std::string_view path) {
  // Saved and put back rather than set to false, so a preload made inside another one does not end
  // the outer one's silence.
  const bool wasQuiet = quiet_;
  quiet_ = true;
  GameObject* t = LoadTemplate(path);
  quiet_ = wasQuiet;
  return t != nullptr;
}

GameObject* Resources::LoadTemplateUnit(const std::string& path, Outcome& outcome) {
  // Marks where this unit's templates begin. A factory may load templates in the middle of another
  // build, and a failure there must remove only what came after its own mark.
  const size_t mark = buildOrder_.size();
  ++unitDepth_;
  std::string why;
  GameObject* result = Acquire(path, 0, outcome, why);
  --unitDepth_;
  if (outcome != Outcome::Found) {
    // Everything this unit brought in goes: a template that named a failed one is broken too.
    while (buildOrder_.size() > mark) {
      auto it = building_.find(buildOrder_.back());
      if (it != building_.end()) {
        world_.DestroyImmediate(it->second);
        building_.erase(it);
      }
      buildOrder_.pop_back();
    }
    return nullptr;
  }
  // Only the outermost unit moves templates to loaded_. An inner one may refer to templates still
  // being built further out; were it kept early, a failure there would leave it pointing at
  // destroyed objects.
  if (unitDepth_ == 0) {
    for (const std::string& p : buildOrder_)
      if (auto it = building_.find(p); it != building_.end())
        loaded_[p] = Ref<GameObject>(it->second);
    building_.clear();
    buildOrder_.clear();
  }
  return result;
}

GameObject* Resources::Acquire(const std::string& path, int nesting, Outcome& outcome,
                               std::string& why) {
  // Registered templates come first, so code hides a file of the same path. Missing means the
  // registration was dead and has been erased; the search then goes on as if it had not been
  // there.
  if (auto it = registered_.find(path); it != registered_.end()) {
    GameObject* t = FromRegistration(path, it->second, outcome, why);
    if (outcome != Outcome::Missing) return t;
  }
  if (auto it = loaded_.find(path); it != loaded_.end()) {
    if (GameObject* t = it->second.Get()) {
      outcome = Outcome::Found;
      return t;
    }
    loaded_.erase(it);  // destroyed by someone: read the file again
  }
  if (auto it = building_.find(path); it != building_.end()) {
    outcome = Outcome::Found;  // a cycle: the template being built is complete as a tree
    return it->second;
  }
  return BuildFromFile(path, nesting, outcome, why);
}

GameObject* Resources::FromRegistration(const std::string& path, Registration& reg,
                                        Outcome& outcome, std::string& why) {
  if (GameObject* t = reg.root.Get()) {
    outcome = Outcome::Found;
    return t;
  }
  if (!reg.factory) {
    // Its object was destroyed; the path falls back to the files.
    registered_.erase(path);
    outcome = Outcome::Missing;
    return nullptr;
  }
  auto factory = reg.factory;  // the factory may register more templates meanwhile
  GameObject* made = factory(world_);
  if (!ValidTemplateRoot(made, path)) {
    outcome = Outcome::Failed;
    why = TemplateFailed(path);
    return nullptr;
  }
  // Looked up again rather than written through `reg`, as the factory has run in between. The
  // factory stays in the entry, so if the object is destroyed the next load makes a new one.
  registered_[path].root = Ref<GameObject>(made);
  outcome = Outcome::Found;
  return made;
}

GameObject* Resources::BuildFromFile(const std::string& path, int nesting, Outcome& outcome,
                                     std::string& why) {
  if (nesting > limits_.maxTemplateNesting) {
    outcome = Outcome::Failed;
    why = "templates name templates deeper than " + std::to_string(limits_.maxTemplateNesting) +
          " levels at " + Quoted(path);
    return nullptr;
  }
  auto json = ReadJsonFile(path, outcome);
  if (!json) {
    // A missing file is not reported through Fail: the text goes back in `why` to the lookup of
    // the file that named it, and a direct load just returns null.
    why = outcome == Outcome::Missing ? TemplateNotFound(path) : TemplateFailed(path);
    return nullptr;
  }
  TemplateLoader loader(world_, path + ".json", limits_,
                        [this](const std::string& line) { Fail(line); });
  // A nested copy needs its template finished, references and all: one still being built (this
  // file or one that led here) would be copied half-made, and means a template contains itself.
  loader.SetPrefabLookup([this, nesting](const std::string& other, std::string& otherWhy) {
    if (std::string problem = PathProblem(other, false); !problem.empty()) {
      otherWhy = problem;
      return static_cast<GameObject*>(nullptr);
    }
    if (std::find(unfinished_.begin(), unfinished_.end(), other) != unfinished_.end()) {
      otherWhy = "template " + Quoted(other) + " contains a copy of itself";
      return static_cast<GameObject*>(nullptr);
    }
    Outcome o;
    return Acquire(other, nesting + 1, o, otherWhy);
  });
  // Listed before Build, whose prefab lookups check against it, and removed after the references
  // are resolved.
  unfinished_.push_back(path);
  // The object is named after the last part of the path: "enemies/bat" gives "bat". Without a
  // slash rfind returns npos, which plus 1 wraps to 0 and keeps the whole path.
  GameObject* root = loader.Build(*json, path.substr(path.rfind('/') + 1));
  if (root) {
    // Entered before the references are resolved: if A refers to B and B back to A, Acquire finds
    // A here instead of reading its file again without end.
    building_[path] = root;
    buildOrder_.push_back(path);
    // Unlike the prefab lookup, this one accepts unfinished templates: a reference needs only the
    // object, not its finished content.
    loader.ResolveRefs(*root, [this, nesting](const std::string& other, std::string& otherWhy) {
      if (std::string problem = PathProblem(other, false); !problem.empty()) {
        otherWhy = problem;
        return static_cast<GameObject*>(nullptr);
      }
      Outcome o;
      return Acquire(other, nesting + 1, o, otherWhy);
    });
  }
  unfinished_.erase(std::find(unfinished_.begin(), unfinished_.end(), path));
  if (!loader.Finish()) {
    if (root) {
      building_.erase(path);
      // Searched for, not popped: templates loaded for this one's references were added after it.
      // Those stay for LoadTemplateUnit to remove if the unit fails.
      buildOrder_.erase(std::find(buildOrder_.begin(), buildOrder_.end(), path));
      world_.DestroyImmediate(root);
    }
    outcome = Outcome::Failed;
    why = TemplateFailed(path);
    return nullptr;
  }
  outcome = Outcome::Found;
  return root;
}

// The tests run in order and stop at the first problem, so null and destroyed objects are ruled
// out before the object is asked for its parent or world.
bool Resources::ValidTemplateRoot(const GameObject* root, const std::string& path) {
  std::string problem;
  if (!root)
    problem = "no template given";
  else if (root->destroyed())
    problem = "the object was destroyed";
  else if (!root->isTemplate() || root->transform().parent())
    problem = "the object is not a template root";
  else if (&root->world() != &world_)
    problem = "the template belongs to another world";
  if (problem.empty()) return true;
  Fail("template " + Quoted(path) + " registered by code: " + problem);
  return false;
}

bool Resources::CanRegister(const std::string& path) {
  // An entry whose object is gone and that has no factory does not count, so its path can be
  // registered anew.
  if (auto it = registered_.find(path);
      it != registered_.end() && (it->second.root.Get() || it->second.factory)) {
    Fail("template " + Quoted(path) + " is already registered");
    return false;
  }
  auto loaded = loaded_.find(path);
  // Refused because Acquire prefers registrations: later loads of this path would return a
  // different object from the one already handed out.
  if ((loaded != loaded_.end() && loaded->second.Get()) || building_.count(path)) {
    Fail("template " + Quoted(path) + " was already loaded from " + path + ".json");
    return false;
  }
  std::error_code ec;
  // A warning only: it does not go into the error list, and the registration goes ahead.
  if (fs::is_regular_file(root_ / (path + ".json"), ec))
    Log::Warning("template " + Quoted(path) + " registered by code hides " + path + ".json");
  return true;
}

bool Resources::RegisterTemplate(std::string_view path, GameObject* templateRoot) {
  CallScope scope(*this);
  std::string p(path);
  if (RefusedPath(p, false)) return false;
  if (!ValidTemplateRoot(templateRoot, p) || !CanRegister(p)) return false;
  // With no factory to make the object again, the entry is dead once the object is destroyed, and
  // the path then falls back to its file.
  registered_[p] = Registration{Ref<GameObject>(templateRoot), {}};
  return true;
}

bool Resources::RegisterTemplate(std::string_view path,
                                 std::function<GameObject*(World&)> factory) {
  CallScope scope(*this);
  std::string p(path);
  if (RefusedPath(p, false)) return false;
  if (!factory) {
    Fail("template " + Quoted(p) + " registered by code: no factory given");
    return false;
  }
  if (!CanRegister(p)) return false;
  // The factory is not called here but at the first load of the path, so a bad object from it is
  // reported then.
  registered_[p] = Registration{Ref<GameObject>(), std::move(factory)};
  return true;
}

void Resources::UnloadAll() {
  // Only templates loaded from files are destroyed; registered ones are kept. Refs whose object is
  // already gone give null and are skipped.
  for (auto& [path, ref] : loaded_)
    if (GameObject* t = ref.Get()) world_.DestroyImmediate(t);
  loaded_.clear();
}

}  // namespace Tarvio::Engine
