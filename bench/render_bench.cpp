// One frame of a typical level, offscreen at 720 × 1560 on whatever GL driver is there (Mesa's
// software renderer on a server): ~300 mesh objects of 20 kinds (terrain tiles, trees, rocks,
// enemies, coins, effects, some transparent, most casting blob shadows) under a HUD of images,
// labels, a cooldown mask, a slider-like bar and the joystick.
//
//   BM_BuildScene        the CPU side of the 3-D part alone (collect, cull, sort, batch)
//   BM_BuildOnly         the frame's batches and UI geometry, before any GL call
//   BM_BuildAndSubmit    the whole frame up to the driver, timed on the CPU (no swap, no wait);
//                        a software driver does its vertex work in here
//   BM_FullFrame         the whole frame and the read-back that waits for the GPU
// Counters: draw calls, instances, UI vertices.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneBatch.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

using namespace Tarvio::Engine;

struct Kind {
  const char* mesh;
  Vec3 size;
  Color color;
  const char* texture;
  const char* shading;
};

constexpr Kind kKinds[20] = {
    {"box", {2, 0.5f, 2}, {0.45f, 0.75f, 0.35f, 1}, "Textures/Grass", "Lambert"},
    {"box", {2, 0.5f, 2}, {0.85f, 0.8f, 0.6f, 1}, "Textures/Sand", "Lambert"},
    {"cylinder", {0.3f, 1.2f, 0.3f}, {0.5f, 0.35f, 0.2f, 1}, "", "Flat"},
    {"cone", {1.4f, 2, 1.4f}, {0.2f, 0.6f, 0.3f, 1}, "", "Flat"},
    {"sphere", {1.2f, 1.2f, 1.2f}, {0.25f, 0.65f, 0.3f, 1}, "", "Flat"},
    {"rounded_box", {0.8f, 0.6f, 0.7f}, {0.55f, 0.55f, 0.6f, 1}, "", "Flat"},
    {"rounded_box", {1.2f, 0.9f, 1.0f}, {0.6f, 0.58f, 0.55f, 1}, "", "Flat"},
    {"capsule", {0.8f, 1.4f, 0.8f}, {0.9f, 0.4f, 0.3f, 1}, "", "Lambert"},
    {"capsule", {1.0f, 1.8f, 1.0f}, {0.4f, 0.4f, 0.9f, 1}, "", "Lambert"},
    {"sphere", {0.25f, 0.25f, 0.25f}, {1, 1, 1, 1}, "", "Lambert"},
    {"cylinder", {0.5f, 0.08f, 0.5f}, {1, 0.8f, 0.2f, 1}, "", "Lambert"},
    {"sphere", {0.35f, 0.35f, 0.35f}, {0.5f, 0.9f, 1, 1}, "", "Unlit"},
    {"box", {1, 1, 1}, {0.7f, 0.5f, 0.3f, 1}, "Textures/Bricks", "Lambert"},
    {"box", {0.6f, 0.6f, 0.6f}, {0.75f, 0.55f, 0.35f, 1}, "Textures/Checker", "Lambert"},
    {"plane", {3, 1, 3}, {0.3f, 0.55f, 0.9f, 0.7f}, "Textures/Water", "Unlit"},
    {"sphere", {0.6f, 0.6f, 0.6f}, {1, 0.5f, 0.1f, 0.6f}, "", "Unlit"},
    {"quad", {1, 1, 1}, {1, 1, 0.6f, 0.5f}, "", "Unlit"},
    {"cone", {0.4f, 0.6f, 0.4f}, {0.9f, 0.9f, 0.9f, 1}, "", "Flat"},
    {"box", {0.4f, 0.4f, 0.4f}, {0.6f, 0.3f, 0.7f, 1}, "", "Lambert"},
    {"cylinder", {1.5f, 0.4f, 1.5f}, {0.5f, 0.5f, 0.5f, 1}, "Textures/Noise", "Lambert"},
};

GameObject* Element(GameObject& parent, Vec2 anchor, Vec2 pos, Vec2 size) {
  GameObject* go = parent.world().CreateObject("E", &parent.transform());
  auto* rt = go->AddComponent<RectTransform>();
  rt->anchorMin(anchor);
  rt->anchorMax(anchor);
  rt->anchoredPosition(pos);
  rt->sizeDelta(size);
  return go;
}

struct Level {
  World world;
  Renderer* renderer = nullptr;

  Level() {
    RendererConfig config;
    config.window.offscreen = true;
    config.window.vsync = false;
    renderer = Renderer::Open(world, config);

    GameObject* cam = world.CreateObject("Camera");
    cam->tag(Camera::kMainCameraTag);
    cam->transform().position({0, 14, -11});
    cam->transform().rotation(Quat::Euler(52, 0, 0));
    cam->AddComponent<Camera>();

    // 300 objects over a 20 × 24 area around what the camera sees.
    for (int i = 0; i < 300; ++i) {
      const Kind& k = kKinds[i % 20];
      GameObject* go = world.CreateObject(k.mesh);
      float x = static_cast<float>((i * 37) % 20) - 10.0f;
      float z = static_cast<float>((i * 53) % 24) - 8.0f;
      go->transform().position({x, k.size.y * 0.5f, z});
      go->transform().rotation(Quat::Euler(0, static_cast<float>(i * 29 % 360), 0));
      auto* mr = go->AddComponent<MeshRenderer>();
      mr->mesh = k.mesh;
      mr->size = k.size;
      mr->materials[0].color = k.color;
      mr->materials[0].texture = k.texture;
      mr->materials[0].shading = k.shading;
      mr->castShadows = k.size.x < 2;
    }

    GameObject* canvas = world.CreateObject("HUD");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<CanvasScaler>();
    canvas->AddComponent<Canvas>();
    const char* icons[] = {"Sprites/Coin", "Sprites/Gem", "Sprites/Heart", "Sprites/Star"};
    for (int i = 0; i < 4; ++i) {
      GameObject* bar = Element(*canvas, {0.25f * i + 0.125f, 0.96f}, {}, {280, 90});
      bar->AddComponent<Image>()->color({0, 0, 0, 0.4f});
      Element(*bar, {0.15f, 0.5f}, {}, {70, 70})->AddComponent<Image>()->sprite(icons[i]);
      auto* label = Element(*bar, {0.6f, 0.5f}, {}, {180, 70})->AddComponent<TextLabel>();
      label->text("<b>12.5k</b> <color=#FFD040>+" + std::to_string(i * 10) + "</color>");
      label->fontSize(44);
    }
    for (int s = 0; s < 3; ++s) {
      GameObject* button = Element(*canvas, {0.62f + 0.13f * s, 0.1f}, {}, {150, 150});
      button->AddComponent<Image>()->sprite("Sprites/Circle");
      Element(*button, {0.5f, 0.5f}, {}, {100, 100})->AddComponent<Image>()->sprite("Sprites/Star");
      auto* mask = Element(*button, {0.5f, 0.5f}, {}, {150, 150})->AddComponent<Image>();
      mask->sprite("Sprites/Circle");
      mask->color({0, 0, 0, 0.5f});
      mask->type(Image::Type::Filled);
      mask->fillAmount(0.3f * static_cast<float>(s + 1));
      Element(*button, {0.5f, 0.2f}, {}, {150, 40})->AddComponent<Text>()->text("Lv 3");
    }
    GameObject* xp = Element(*canvas, {0.5f, 0.9f}, {}, {900, 40});
    xp->AddComponent<Image>()->color({0.2f, 0.2f, 0.2f, 0.8f});
    auto* fill = Element(*xp, {0.3f, 0.5f}, {}, {540, 40})->AddComponent<Image>();
    fill->color({0.3f, 0.8f, 1, 1});
    Element(*xp, {0.5f, 0.5f}, {}, {900, 40})->AddComponent<Text>()->text("Level 12  340 / 1000");
    GameObject* stick = Element(*canvas, {0.2f, 0.12f}, {}, {300, 300});
    stick->AddComponent<Image>()->sprite("Sprites/Ring");
    Element(*stick, {0.5f, 0.5f}, {}, {130, 130})->AddComponent<Image>()->sprite("Sprites/Circle");
    world.Step(1.0 / 60);
    renderer->ReadPixels();  // the first frame rasterises glyphs and uploads meshes
    // RENDER_BENCH_SCREENSHOT=file.png shows what is measured.
    if (const char* shot = std::getenv("RENDER_BENCH_SCREENSHOT")) renderer->Screenshot(shot);
  }
};

void Counters(benchmark::State& state, const RenderStats& s) {
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["instances"] = s.instances;
  state.counters["ui_vertices"] = s.uiVertices;
  state.counters["triangles"] = s.triangles;
}

void BM_BuildScene(benchmark::State& state) {
  Level level;
  if (!level.renderer) {
    state.SkipWithError("no GL context");
    return;
  }
  MeshLibrary meshes;
  TextureLibrary textures;
  SceneBatcher batcher(meshes, textures);
  SceneFrame frame;
  for (auto _ : state) {
    batcher.Build(RenderList::Of(level.world), Camera::main(level.world), {}, frame);
    benchmark::DoNotOptimize(frame.instances.data());
  }
  state.counters["instances"] = static_cast<double>(frame.instances.size());
  state.counters["batches"] = static_cast<double>(frame.batches.size());
}
BENCHMARK(BM_BuildScene)->Unit(benchmark::kMicrosecond);

// Frames drawn and shown, timed by the renderer's own clock: the whole build and submit
// (GL calls included), or only our part of it, the batches and UI geometry before any GL call.
void TimedFrames(benchmark::State& state, double RenderStats::*figure) {
  Level level;
  if (!level.renderer) {
    state.SkipWithError("no GL context");
    return;
  }
  for (auto _ : state) {
    level.renderer->RenderFrame();
    state.SetIterationTime(level.renderer->stats().*figure / 1000.0);
  }
  Counters(state, level.renderer->stats());
}

void BM_BuildAndSubmit(benchmark::State& state) {
  TimedFrames(state, &RenderStats::cpuMilliseconds);
}
BENCHMARK(BM_BuildAndSubmit)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BuildOnly(benchmark::State& state) {
  TimedFrames(state, &RenderStats::buildMilliseconds);
}
BENCHMARK(BM_BuildOnly)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FullFrame(benchmark::State& state) {
  Level level;
  if (!level.renderer) {
    state.SkipWithError("no GL context");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(level.renderer->ReadPixels().pixels.data());
  Counters(state, level.renderer->stats());
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond);

}  // namespace
