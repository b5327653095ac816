#include "platform/render/SdlLibrary.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/core/SharedLibrary.h"

namespace Tarvio::Engine {

namespace {

std::atomic<bool> gLoaded{false};

// The one start run on a worker: other threads' SDL paths wait until it is over. The thread is
// joined when the process exits, should no window ever have waited for it.
struct BackgroundStart {
  std::mutex mutex;
  std::condition_variable done;
  bool started = false;
  bool running = false;
  std::thread::id worker;
  std::thread thread;
  ~BackgroundStart() {
    if (thread.joinable()) thread.join();
  }
};

BackgroundStart& TheStart() {
  static BackgroundStart start;
  return start;
}

void WaitForBackgroundStart() {
  BackgroundStart& s = TheStart();
  std::unique_lock lock(s.mutex);
  if (!s.running || s.worker == std::this_thread::get_id()) return;
  s.done.wait(lock, [&] { return !s.running; });
}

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
  const LoadedLibrary& outcome = LoadOnce<Bind>();
  if (outcome.ok) {
    gLoaded.store(true, std::memory_order_release);
    WaitForBackgroundStart();
  }
  return Usable(outcome, error);
}

bool StartSdlInBackground(void (*start)()) {
  BackgroundStart& s = TheStart();
  std::lock_guard lock(s.mutex);
  if (s.started) return false;
  s.started = true;
  s.running = true;
  try {
    s.thread = std::thread([start, &s] {
      {
        std::lock_guard inner(s.mutex);
        s.worker = std::this_thread::get_id();
      }
      start();
      std::lock_guard inner(s.mutex);
      s.running = false;
      s.done.notify_all();
    });
  } catch (const std::system_error&) {
    // No thread to spare: SDL starts on first use instead.
    s.running = false;
    return false;
  }
  return true;
}

bool SdlLoaded() {
  return gLoaded.load(std::memory_order_acquire);
}

}  // namespace Tarvio::Engine
