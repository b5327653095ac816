#include "platform/render/SdlLibrary.h"

#include <atomic>

#include "platform/core/SharedLibrary.h"

namespace Tarvio::Engine {

namespace {

struct Outcome {
  bool ok = false;
  std::string error;
  std::unique_ptr<SharedLibrary> library;
};

std::atomic<bool> gLoaded{false};

Outcome Bind() {
  Outcome out;
  // The runtime name SDL2 has on Linux, then the development link and Android's.
  out.library =
      SharedLibrary::Open({"libSDL2-2.0.so.0", "libSDL2-2.0.so", "libSDL2.so"}, &out.error);
  const SharedLibrary* lib = out.library.get();
  if (!lib) {
    out.error = "SDL2 could not be loaded: " + out.error;
    return out;
  }
#define TARVIO_SDL_BIND(name) \
  if (!BindSymbol(*lib, ::Tarvio::Engine::name, #name, &out.error)) return out;
  TARVIO_SDL_FUNCTIONS(TARVIO_SDL_BIND)
#undef TARVIO_SDL_BIND
  out.ok = true;
  return out;
}

}  // namespace

bool LoadSdl(std::string* error) {
  static const Outcome& outcome = *new Outcome(Bind());  // once, thread-safe; kept for exit
  if (outcome.ok) gLoaded.store(true, std::memory_order_release);
  if (!outcome.ok && error) *error = outcome.error;
  return outcome.ok;
}

bool SdlLoaded() {
  return gLoaded.load(std::memory_order_acquire);
}

}  // namespace Tarvio::Engine
