#pragma once
// The game's window and its OpenGL ES 3.0 context (SDL2). On a machine without a display the
// window is an offscreen surface (SDL's "offscreen" video driver on EGL), which draws and reads
// back exactly like a real one, so tests and servers render the same frames a player sees.
// Only the ES 3.0 feature set is used, whatever version the driver hands out: phones lack more.

#include <memory>
#include <string>

#include "platform/math/Math.h"

namespace Tarvio::Engine {

class Input;

/// While one exists, the leak checker of sanitizer builds ignores new allocations. The GL driver
/// keeps a few small allocations of its own for the life of the process (made while the video
/// system, the context and the shader compiler start, and at the first draw of each state) and
/// unloads itself before the checker looks, so they cannot be told apart by where they come
/// from. Only calls into the driver run inside one.
class DriverAllocationScope {
 public:
  DriverAllocationScope();
  ~DriverAllocationScope();
  DriverAllocationScope(const DriverAllocationScope&) = delete;
  DriverAllocationScope& operator=(const DriverAllocationScope&) = delete;
};

struct WindowConfig {
  std::string title = "Tarvio";
  /// Window size in pixels; portrait like a phone.
  int width = 720;
  int height = 1560;
  bool resizable = true;
  bool vsync = true;
  /// Draw into an offscreen surface even when a display is there. Without a display (no
  /// DISPLAY or WAYLAND_DISPLAY, no SDL_VIDEODRIVER set) the window is offscreen anyway.
  bool offscreen = false;
  /// Multisampling of the window's surface (0 or 1: none); refused values fall back to none,
  /// and so does a software rasteriser (Mesa's llvmpipe), where it would double a frame's cost.
  int msaaSamples = 4;
};

class Window {
 public:
  /// Opens the window and makes its context current; null, with `error` set, when SDL or the
  /// GL driver refuses.
  static std::unique_ptr<Window> Create(const WindowConfig& config, std::string* error = nullptr);
  /// Starts the window system (SDL, its video system and the GL driver) on a worker thread, for
  /// a program that will open a window (`offscreen`: an offscreen surface) once its content is
  /// loaded; Create, and any other use of SDL, waits for whatever is left of it. Without this,
  /// Create starts it itself.
  static void Preload(bool offscreen);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Size of the drawable surface in pixels.
  int width() const;
  int height() const;
  bool offscreen() const { return offscreen_; }
  /// The GL_VERSION and GL_RENDERER strings.
  const std::string& glVersion() const { return glVersion_; }
  const std::string& glRenderer() const { return glRenderer_; }

  /// Hands every pending window event to `input` (keys, pointer, touch, text, gamepads,
  /// resizes) through `filter` first: an event the filter returns true for is not passed on.
  /// Returns false once the window was asked to close.
  bool PumpEvents(Input& input, bool (*filter)(const void* sdlEvent, void* user) = nullptr,
                  void* user = nullptr);
  bool closeRequested() const { return closeRequested_; }
  /// False while the window is minimised or hidden, or has lost the input focus (as an app in
  /// the background on a phone); follows the window events PumpEvents reads.
  bool inForeground() const { return !minimized_ && focused_; }
  void SwapBuffers();
  void MakeCurrent();

 private:
  Window() = default;
  void* window_ = nullptr;   // SDL_Window*
  void* context_ = nullptr;  // SDL_GLContext
  bool offscreen_ = false;
  bool closeRequested_ = false;
  bool minimized_ = false;
  bool focused_ = true;
  std::string glVersion_, glRenderer_;
};

}  // namespace Tarvio::Engine
