#pragma once
// The offscreen renderer the screenshot tests draw with.

#include <string>

#include "platform/render/Renderer.h"
#include "platform/render/Window.h"

namespace Tarvio::Testing {

/// Opens an offscreen renderer of `width` × `height` on `world`. On failure `skipReason` says
/// why when the machine has no GL context at all (the test skips); empty means the renderer
/// failed on a working context (the test fails).
inline Engine::Renderer* OpenOffscreenRenderer(Engine::World& world, int width, int height,
                                               std::string& skipReason) {
  Engine::RendererConfig config;
  config.window.offscreen = true;
  config.window.width = width;
  config.window.height = height;
  config.window.vsync = false;
  Engine::Renderer* renderer = Engine::Renderer::Open(world, config);
  std::string error;
  if (!renderer && !Engine::Window::Create(config.window, &error))
    skipReason = "no OpenGL ES 3.0 context on this machine: " + error;
  return renderer;
}

}  // namespace Tarvio::Testing
