// Pointer hit-testing over a screen of 500 UI elements (panels of buttons with labels, the
// shape of a shop or collection screen): the query against the frame's list, the frame's layout
// pass that builds the list, and a whole click through the frame loop.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace {

using namespace Tarvio::Engine;

GameObject* Element(GameObject& parent, Vec2 anchor, Vec2 size) {
  GameObject* go = parent.world().CreateObject("E", &parent.transform());
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchorMin(anchor);
  rt->anchorMax(anchor);
  rt->sizeDelta(size);
  return go;
}

// 50 panels in a 5 × 10 grid, each with 3 buttons (an image and a label each) and a title:
// 50 × (1 + 3 × 2 + 3) = 500 graphics, every one a raycast target.
struct Screen {
  World world;
  std::vector<Vec2> points;
  int clicks = 0;

  Screen() {
    GameObject* root = world.CreateObject("Canvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<CanvasScaler>();
    root->AddComponent<Canvas>();
    for (int p = 0; p < 50; ++p) {
      Vec2 at{(p % 5 + 0.5f) / 5, (p / 5 + 0.5f) / 10};
      GameObject* panel = Element(*root, at, {240, 260});
      panel->AddComponent<Image>();
      for (int b = 0; b < 3; ++b) {
        GameObject* button = Element(*panel, {0.5f, 0.2f + 0.3f * b}, {200, 70});
        auto* image = button->AddComponent<Image>();
        auto* btn = button->AddComponent<Button>();
        btn->targetGraphic(image);
        (void)btn->onClick().AddListener([this] { ++clicks; });
        Element(*button, {0.5f, 0.5f}, {180, 50})->AddComponent<TextLabel>()->text("<b>1.5k</b>");
      }
      for (int t = 0; t < 3; ++t)
        Element(*panel, {0.2f + 0.3f * t, 0.95f}, {60, 20})->AddComponent<Text>()->text("x");
    }
    // Points spread over the whole screen, hits and misses alike.
    for (int i = 0; i < 1024; ++i)
      points.push_back(
          {static_cast<float>((i * 7919) % 1248), static_cast<float>((i * 104729) % 2688)});
    world.Step(1.0 / 60);
  }
};

void BM_UiHitTest500(benchmark::State& state) {
  Screen s;
  UiSystem& ui = UiSystem::Of(s.world);
  if (ui.drawList().size() != 500) state.SkipWithError("expected 500 elements");
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    PointerHandler* h = ui.HandlerAt(s.points[i++ & 1023]);
    hits += h != nullptr;
    benchmark::DoNotOptimize(h);
  }
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UiHitTest500);

void BM_UiRebuild500(benchmark::State& state) {
  Screen s;
  UiSystem& ui = UiSystem::Of(s.world);
  for (auto _ : state) ui.Rebuild();
}
BENCHMARK(BM_UiRebuild500);

// A press and release through Input and the frame loop (layout, dispatch, listener).
void BM_UiClickFrame500(benchmark::State& state) {
  Screen s;
  InputInjector in(s.world);
  size_t i = 0;
  for (auto _ : state) {
    in.Click(s.points[i++ & 1023]);
    s.world.Step(1.0 / 60);
  }
  benchmark::DoNotOptimize(s.clicks);
}
BENCHMARK(BM_UiClickFrame500);

}  // namespace
