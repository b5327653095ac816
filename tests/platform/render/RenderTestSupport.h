#pragma once
// A world drawn offscreen: a small portrait window, a main camera looking along +z at the
// origin, and helpers that build what the tests look at. Skips when this machine cannot make a
// GL ES 3.0 context at all.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Tarvio::Engine::testing {

inline constexpr int kTestWidth = 240;
inline constexpr int kTestHeight = 520;

inline RendererConfig OffscreenConfig() {
  RendererConfig c;
  c.window.offscreen = true;
  c.window.width = kTestWidth;
  c.window.height = kTestHeight;
  c.window.vsync = false;
  return c;
}

class RenderTest : public ::testing::Test {
 protected:
  /// The renderer's configuration; a suite may open another shape of window.
  virtual RendererConfig Config() const { return OffscreenConfig(); }

  void SetUp() override {
    renderer = Renderer::Open(world, Config());
    if (!renderer) {
      // Only the lack of any GL context is a reason to skip; a renderer that fails on a
      // working context is a fault.
      std::string error;
      if (!Window::Create(Config().window, &error))
        GTEST_SKIP() << "no OpenGL ES 3.0 context on this machine: " << error;
      FAIL() << "the renderer failed on a working GL context";
    }
    GameObject* camObject = world.CreateObject("Camera");
    camObject->tag(Camera::kMainCameraTag);
    camObject->transform().position({0, 0, -10});
    camera = camObject->AddComponent<Camera>();
    camera->backgroundColor({0, 0, 0, 1});
  }

  MeshRenderer* AddMesh(const std::string& shape, Vec3 position, Color color,
                        Vec3 size = {1, 1, 1}) {
    GameObject* go = world.CreateObject(shape);
    go->transform().position(position);
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->mesh = shape;
    mr->size = size;
    mr->materials[0].color = color;
    mr->castShadows = false;
    return mr;
  }

  /// A screen-space canvas in plain pixels (no scaler).
  Canvas* AddCanvas() {
    GameObject* go = world.CreateObject("Canvas");
    go->AddComponent<RectTransform>();
    return go->AddComponent<Canvas>();
  }

  /// An element anchored at the canvas's bottom-left corner, its pivot there too.
  static GameObject* AddRect(Component& parent, const std::string& name, Vec2 position, Vec2 size) {
    GameObject* go = parent.world().CreateObject(name, &parent.transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin({0, 0});
    rt->anchorMax({0, 0});
    rt->pivot({0, 0});
    rt->anchoredPosition(position);
    rt->sizeDelta(size);
    return go;
  }

  Vec2 Project(Vec3 point) const {
    Vec3 s = camera->WorldToScreenPoint(point);
    return {s.x, s.y};
  }

  static bool Near(Color a, Color b, float tolerance = 0.1f) {
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance &&
           std::fabs(a.b - b.b) <= tolerance;
  }

  /// Pixels of `img` inside `r` whose colour is near `c`.
  static int CountNear(const RenderedImage& img, const Rect& r, Color c, float tolerance = 0.15f) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x)
        if (Near(img.At(x, y), c, tolerance)) ++n;
    return n;
  }

  World world{WorldConfig{7}};
  Renderer* renderer = nullptr;
  Camera* camera = nullptr;
};

}  // namespace Tarvio::Engine::testing
