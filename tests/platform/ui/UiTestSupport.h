#pragma once
// A world with a screen-space canvas and helpers that build elements the way a menu template
// would: an object with a RectTransform, optionally an Image that catches the pointer.

#include <string>

#include <gtest/gtest.h>

#include "platform/camera/Camera.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace Tarvio::Engine::testing {

struct RectLayout {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 position{};
  Vec2 size{100, 100};
};

class UiTest : public ::testing::Test {
 protected:
  /// A screen-space canvas at the reference resolution with a scaler matching `match`.
  Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0, float match = 0) {
    GameObject* go = world.CreateObject(name);
    go->AddComponent<RectTransform>();
    auto* scaler = go->AddComponent<CanvasScaler>();
    scaler->matchWidthOrHeight(match);
    auto* canvas = go->AddComponent<Canvas>();
    canvas->sortingOrder(sortingOrder);
    return canvas;
  }

  static GameObject* MakeRect(Component& parent, const std::string& name, const RectLayout& s) {
    return MakeRect(parent.gameObject(), name, s);
  }
  static GameObject* MakeRect(GameObject& parent, const std::string& name, const RectLayout& s) {
    GameObject* go = parent.world().CreateObject(name, &parent.transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin(s.anchorMin);
    rt->anchorMax(s.anchorMax);
    rt->pivot(s.pivot);
    rt->anchoredPosition(s.position);
    rt->sizeDelta(s.size);
    return go;
  }
  /// An element with an image (a raycast target unless told otherwise).
  static Image* MakeImage(GameObject& parent, const std::string& name, const RectLayout& s,
                          bool raycastTarget = true) {
    auto* image = MakeRect(parent, name, s)->AddComponent<Image>();
    image->raycastTarget(raycastTarget);
    return image;
  }

  void SetScreen(int width, int height) { Camera::SetScreenSize(world, width, height); }
  /// One frame, in which the queued input takes effect.
  void Frame() { world.Step(1.0 / 60.0); }
  void ClickAt(Vec2 p) {
    InputInjector(world).Click(p);
    Frame();
  }
  UiSystem& ui() { return UiSystem::Of(world); }

  World world{WorldConfig{3}};
};

}  // namespace Tarvio::Engine::testing
