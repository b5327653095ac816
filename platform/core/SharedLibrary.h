#pragma once
// A system library opened at run time rather than named in the executable: the dynamic loader
// then maps it (and everything it depends on) only when a feature first needs it, so a start
// that never opens a window or sends a request does not pay for those libraries.

#include <initializer_list>
#include <memory>
#include <string>

namespace Tarvio::Engine {

class SharedLibrary {
 public:
  /// Opens the first of `names` the system loader finds (resolving every symbol now, so a broken
  /// installation fails here rather than at a later call). Null, with `error` naming what was
  /// tried, when none loads. The library stays loaded for the life of the process, past this
  /// object: code from it may still run (its threads, its exit handlers).
  static std::unique_ptr<SharedLibrary> Open(std::initializer_list<const char*> names,
                                             std::string* error);

  /// The address of `symbol`, or null when the library has none.
  void* Symbol(const char* symbol) const;
  const std::string& name() const { return name_; }

  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

 private:
  SharedLibrary(void* handle, std::string name) : handle_(handle), name_(std::move(name)) {}
  void* handle_;
  std::string name_;
};

/// Runs `load` (a LoadSdl / LoadCurl style loader, which does its work once) on a worker thread,
/// so that mapping and binding the library overlaps the caller's own start-up work; the first
/// real call then finds it loaded, or waits only for the rest. Workers are joined at exit.
void PreloadInBackground(bool (*load)(std::string* error));

/// What a library table's one-time load came to: the library (kept for the life of the process)
/// and whether every symbol bound, or why not.
struct LoadedLibrary {
  bool ok = false;
  std::string error;
  std::unique_ptr<SharedLibrary> library;
};

/// A library table's one-time load: `Bind` runs on the first call (thread-safe) and what it came
/// to is kept for the life of the process (and its exit handlers); later calls give that again.
template <LoadedLibrary (*Bind)()>
const LoadedLibrary& LoadOnce() {
  static const LoadedLibrary& outcome = *new LoadedLibrary(Bind());
  return outcome;
}

/// Whether `loaded` is usable; when not, `error` (if given) says why.
inline bool Usable(const LoadedLibrary& loaded, std::string* error) {
  if (!loaded.ok && error) *error = loaded.error;
  return loaded.ok;
}

/// Opens the first of `names` for a library table; on failure `error` reads
/// "<what> could not be loaded: <what was tried>".
inline LoadedLibrary OpenForTable(std::initializer_list<const char*> names, const char* what) {
  LoadedLibrary out;
  out.library = SharedLibrary::Open(names, &out.error);
  if (!out.library) out.error = std::string(what) + " could not be loaded: " + out.error;
  return out;
}

/// Points `slot` at `symbol` of `library`; false, with `error` naming the missing symbol, when the
/// library has none. Used by the library tables (SdlLibrary, CurlLibrary).
template <typename Fn>
bool BindSymbol(const SharedLibrary& library, Fn*& slot, const char* symbol, std::string* error) {
  slot = reinterpret_cast<Fn*>(library.Symbol(symbol));
  if (!slot && error) *error = library.name() + " has no " + symbol;
  return slot != nullptr;
}

}  // namespace Tarvio::Engine
