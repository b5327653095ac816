#include "platform/audio/OpenAlLibrary.h"

#include "platform/core/SharedLibrary.h"

namespace Tarvio::Engine {

namespace {

LoadedLibrary Bind() {
  // The runtime name OpenAL Soft has on Linux, then the development link and Android's.
  LoadedLibrary out = OpenForTable({"libopenal.so.1", "libopenal.so", "libopenal.so.0"}, "OpenAL");
  const SharedLibrary* lib = out.library.get();
  if (!lib) return out;
#define TARVIO_OPENAL_BIND(name) \
  if (!BindSymbol(*lib, ::Tarvio::Engine::name, #name, &out.error)) return out;
  TARVIO_OPENAL_FUNCTIONS(TARVIO_OPENAL_BIND)
#undef TARVIO_OPENAL_BIND
  // Optional: without them every change reaches the mixer on its own.
  std::string ignored;
  if (!BindSymbol(*lib, alDeferUpdatesSOFT, "alDeferUpdatesSOFT", &ignored) ||
      !BindSymbol(*lib, alProcessUpdatesSOFT, "alProcessUpdatesSOFT", &ignored)) {
    alDeferUpdatesSOFT = nullptr;
    alProcessUpdatesSOFT = nullptr;
  }
  out.ok = true;
  return out;
}

}  // namespace

bool LoadOpenAl(std::string* error) {
  // Kept for exit: OpenAL's own exit handlers and mixer thread run from it.
  return Usable(LoadOnce<Bind>(), error);
}

}  // namespace Tarvio::Engine
