#include "platform/render/Window.h"

#include <GLES3/gl3.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/SharedLibrary.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/render/SdlLibrary.h"


namespace Tarvio::Engine {

namespace {

bool HasDisplay() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

int gVideoUsers = 0;

// Multisampling is close to free on a phone's GPU, which resolves it in its tile memory, but a
// software rasteriser pays for it in full: four times the fragment work every frame, a
// multisampled colour and depth buffer (about 15 MB at the usual window size) and slower first
// frames while it builds its resolve paths. Mesa draws in software when told to, or when the
// machine has no GPU render node at all.
bool SoftwareRasteriser() {
  auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string_view(v ? v : "");
  };
  std::string_view forced = env("LIBGL_ALWAYS_SOFTWARE");
  if (!forced.empty() && forced != "0" && forced != "false") return true;
  std::string_view gallium = env("GALLIUM_DRIVER");
  if (gallium == "llvmpipe" || gallium == "softpipe") return true;
#if defined(__linux__)
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return false;
  return true;
#else
  return false;
#endif
}


// What the running video system was started for: none, a window on the display, or offscreen.
enum class VideoKind { None, Display, Offscreen };
VideoKind gVideoKind = VideoKind::None;
// What Preload starts the video system for.
std::atomic<bool> gPreloadOffscreen{false};
// The preload's hold on the GL library, handed over to the first window made.
bool gPreloadedGl = false;

void SetContextAttributes() {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
}

// Starts SDL's video system for a window on the display or an offscreen surface; one already
// running for the other kind (a preload that guessed wrong) is stopped first. True when it runs.
bool StartVideo(bool offscreen) {
  VideoKind kind = offscreen ? VideoKind::Offscreen : VideoKind::Display;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    if (gVideoKind == kind) return true;
    if (gPreloadedGl) SDL_GL_UnloadLibrary();
    gPreloadedGl = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  gVideoKind = VideoKind::None;
  // The driver is chosen when the video subsystem starts; an offscreen request resets it.
  if (offscreen)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  else
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  // ES through EGL on every desktop driver, as on the phone.
  SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
  // On X11 straight to EGL: without this the X11 driver first makes a throwaway GLX context
  // to look for an ES profile, which on a software driver starts a second driver instance.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  gVideoKind = kind;
  return true;
}

// Preload's worker: the video system and the GL driver (EGL and the driver it loads, on Mesa
// the whole shader compiler) start while the main thread loads the content; the window itself
// is made on the main thread, which owns the window's events.
void StartVideoEarly() {
  if (!LoadSdl()) return;
  DriverAllocationScope driverStartup;
  if (!StartVideo(gPreloadOffscreen.load())) return;
  SetContextAttributes();
  if (SDL_GL_LoadLibrary(nullptr) == 0) {
    gPreloadedGl = true;
  } else {
    // Window::Create meets the same refusal and reports it.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    gVideoKind = VideoKind::None;
  }
}

void ReleaseVideo() {
  if (--gVideoUsers == 0) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    gVideoKind = VideoKind::None;
  }
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
DriverAllocationScope::DriverAllocationScope() {
  __lsan_disable();
}
DriverAllocationScope::~DriverAllocationScope() {
  __lsan_enable();
}
#else
DriverAllocationScope::DriverAllocationScope() = default;
DriverAllocationScope::~DriverAllocationScope() = default;
#endif

std::unique_ptr<Window> Window::Create(const WindowConfig& config, std::string* error) {
  auto fail = [&](const std::string& what) -> std::unique_ptr<Window> {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  std::string loadError;
  if (!LoadSdl(&loadError)) {
    if (error) *error = loadError;
    return nullptr;
  }
  bool offscreen = config.offscreen || !HasDisplay();
  DriverAllocationScope driverStartup;
  if (gVideoUsers == 0 && !StartVideo(offscreen)) return fail("SDL video could not start");
  ++gVideoUsers;
  offscreen = std::string_view(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "") ==
              "offscreen";

  auto window = std::unique_ptr<Window>(new Window());
  window->offscreen_ = offscreen;
  // The first size fits the display's usable area (a phone-shaped window is taller than most
  // desktop screens), keeping the asked-for aspect.
  int width = std::max(config.width, 1), height = std::max(config.height, 1);
  SDL_Rect usable{};
  if (!offscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    // Room for the title bar and frame the window manager adds around it.
    const double fit = std::min({1.0, 0.94 * usable.h / height, 0.98 * usable.w / width});
    width = std::max(1, static_cast<int>(width * fit));
    height = std::max(1, static_cast<int>(height * fit));
  }
  int samples = offscreen ? 0 : config.msaaSamples;
  if (samples > 1 && SoftwareRasteriser()) {
    Log::Info("Window: no multisampling on the software rasteriser");
    samples = 0;
  }
  for (int attempt = 0; attempt < 2 && !window->window_; ++attempt) {
    SetContextAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    bool msaa = samples > 1 && attempt == 0;
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, msaa ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, msaa ? samples : 0);
    Uint32 flags = SDL_WINDOW_OPENGL | (config.resizable ? SDL_WINDOW_RESIZABLE : 0);
    SDL_Window* w =
        SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         width, height, flags);
    if (!w) continue;
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) {
      SDL_DestroyWindow(w);
      continue;
    }
    window->window_ = w;
    window->context_ = ctx;
  }
  if (gPreloadedGl) {
    // The windows hold the library now (it stays loaded while one is open).
    SDL_GL_UnloadLibrary();
    gPreloadedGl = false;
  }
  if (!window->window_) {
    auto result = fail("no OpenGL ES 3.0 window could be opened");
    ReleaseVideo();
    return result;
  }
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window->window_), window->context_);
  if (config.vsync && !offscreen && SDL_GL_SetSwapInterval(1) != 0)
    Log::Warning(std::string("Vsync unavailable: ") + SDL_GetError());
  if (!config.vsync || offscreen) SDL_GL_SetSwapInterval(0);
  auto str = [](GLenum e) {
    const GLubyte* s = glGetString(e);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
  };
  window->glVersion_ = str(GL_VERSION);
  window->glRenderer_ = str(GL_RENDERER);
  int major = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  if (major < 3) {
    if (error) *error = "the GL driver offers " + window->glVersion_ + ", not OpenGL ES 3.0";
    return nullptr;
  }
  SDL_StartTextInput();
  Log::Info("Window " + std::to_string(window->width()) + "x" + std::to_string(window->height()) +
            (offscreen ? " (offscreen)" : "") + ": " + window->glVersion_ + ", " +
            window->glRenderer_);
  return window;
}

void Window::Preload(bool offscreen) {
  gPreloadOffscreen = offscreen || !HasDisplay();
  if (!StartSdlInBackground(&StartVideoEarly)) PreloadInBackground(&LoadSdl);
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) {
    SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    ReleaseVideo();
  }
}

int Window::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
  return h;
}

bool Window::PumpEvents(Input& input, bool (*filter)(const void*, void*), void* user) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT ||
        (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
      closeRequested_ = true;
      continue;
    }
    if (e.type == SDL_WINDOWEVENT) {
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: minimized_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: minimized_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
        default: break;
      }
    }
    if (filter && filter(&e, user)) continue;
    SdlInput::Translate(&e, input);
  }
  return !closeRequested_;
}

void Window::SwapBuffers() {
  SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

void Window::MakeCurrent() {
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), context_);
}

}  // namespace Tarvio::Engine
