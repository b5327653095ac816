#include "platform/render/SdlLibrary.h"

#include <atomic>

#include "platform/core/SharedLibrary.h"

namespace Tarvio::Engine {

namespace {

std::atomic<bool> gLoaded{false};

LoadedLibrary Bind() {
  // The runtime name SDL2 has on Linux, then the development link and Android's.
  LoadedLibrary out = OpenForTable({"libSDL2-2.0.so.0", "libSDL2-2.0.so", "libSDL2.so"}, "SDL2");
  const SharedLibrary* lib = out.library.get();
  if (!lib) return out;
#define TARVIO_SDL_BIND(name) \
  if (!BindSymbol(*lib, ::Tarvio::Engine::name, #name, &out.error)) return out;
  TARVIO_SDL_FUNCTIONS(TARVIO_SDL_BIND)
#undef TARVIO_SDL_BIND
  out.ok = true;
  return out;
}

}  // namespace

bool LoadSdl(std::string* error) {
  // Once, thread-safe; kept for exit.
  static const LoadedLibrary& outcome = *new LoadedLibrary(Bind());
  if (outcome.ok) gLoaded.store(true, std::memory_order_release);
  if (!outcome.ok && error) *error = outcome.error;
  return outcome.ok;
}

bool SdlLoaded() {
  return gLoaded.load(std::memory_order_acquire);
}

}  // namespace Tarvio::Engine
