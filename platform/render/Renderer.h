#pragma once
// Draws a world into its window: the main camera's view of every mesh renderer (instanced by
// mesh, texture and shading; flat, Lambert or unlit under one sun and an ambient light; blob
// shadows; transparent materials back to front), then the 3-D texts and world-space canvases,
// then the screen-space canvases, then the service kit's screen overlays and, toggled by F3, a
// frame counter. Screen-space UI goes out through one dynamic vertex buffer over one atlas of
// sprites and glyphs.
//
//   Renderer* r = Renderer::Open(world, {});   // window + GL; null (and an error) when refused
//   while (r->PollEvents()) world.Step(dt);    // the frame loop draws at its render point
//   r->Screenshot("shot.png");
//   // the window closes with the world
//
// Sprites are named "Sprites/..." (ProceduralImages.h lists them); an unknown name draws a
// rounded rectangle tinted by the image colour. Fonts are resource paths ("Fonts/DejaVuSans",
// a .ttf under the assets folder); the default font is used for an empty or unknown one.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/WorldSystem.h"
#include "platform/input/ScreenArea.h"
#include "platform/math/Math.h"
#include "platform/render/Atlas.h"
#include "platform/render/Font.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/SceneBatch.h"
#include "platform/render/SpriteCache.h"
#include "platform/render/UiGeometry.h"
#include "platform/render/Window.h"
#include "platform/ui/ScreenOverlay.h"

namespace Tarvio::Engine {

class World;
struct UiDrawItem;

struct RendererConfig {
  WindowConfig window;
  /// Direction the sunlight travels (need not be normalised).
  Vec3 sunDirection{-0.35f, -1.0f, 0.45f};
  Color sunColor{1.0f, 0.96f, 0.88f, 1};
  Color ambientColor{0.46f, 0.48f, 0.56f, 1};
  SceneSettings scene;
  std::string defaultFont = "Fonts/DejaVuSans";
  bool showFrameCounter = false;
  /// The widest screen (width / height) the game is drawn at: a wider window shows it in a
  /// centred column of this aspect with black bars at the sides, and clicks on the bars hit
  /// nothing. 0 draws over the whole window, whatever its shape.
  float widestAspect = 0;
};

struct RenderStats {
  int drawCalls = 0;
  int instances = 0;
  int culled = 0;
  int uiVertices = 0;
  int triangles = 0;
  /// Building the frame's batches and UI geometry on the CPU, milliseconds.
  double buildMilliseconds = 0;
  /// Building the frame and handing it to the driver, milliseconds (without the swap). On a
  /// software driver this includes its vertex work.
  double cpuMilliseconds = 0;
};

/// A frame read back: RGBA8, the first row at the bottom (as screen points count y). It is the
/// game's screen only, without the bars of a letterboxed window.
struct RenderedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  /// The pixel at screen point (x, y); black outside.
  Color At(int x, int y) const;
};

class Renderer final : public WorldSystem {
 public:
  /// Opens the window and prepares the GPU; returns the world's renderer (the same one when it
  /// is already open), or null with an error logged when no GL ES 3.0 context can be made.
  static Renderer* Open(World& world, const RendererConfig& config = {});
  /// The world's renderer, or null when none is open.
  static Renderer* Of(World& world);

  Renderer(World& world, const RendererConfig& config, std::unique_ptr<Window> window);
  ~Renderer() override;

  /// Passes the window's events to Input; a press a screen overlay takes goes to it instead.
  /// Call before each World::Step; false once the window was asked to close.
  bool PollEvents();
  bool quitRequested() const { return window_->closeRequested(); }

  /// Draws the world as it is now and shows it. The frame loop calls it at its render point.
  void RenderFrame();
  /// Draws the world as it is now and reads the picture back (nothing is shown).
  RenderedImage ReadPixels();
  /// Draws the world as it is now into a PNG file; false (and an error logged) on failure.
  bool Screenshot(const std::filesystem::path& file);

  const RenderStats& stats() const { return stats_; }
  /// The figures the frame counter shows: those of the last finished frame.
  const RenderStats& shownStats() const { return shownStats_; }
  Window& window() { return *window_; }
  /// Where the game's screen lies in the window (the whole window unless letterboxed).
  const ScreenArea& screenArea() const { return area_; }
  RendererConfig& config() { return config_; }
  bool frameCounterVisible() const { return config_.showFrameCounter; }
  void frameCounterVisible(bool v) { config_.showFrameCounter = v; }

  void OnFrameBegin(World&) override;
  void OnRender(World&) override { RenderFrame(); }

 private:
  struct Gpu;
  struct SpriteEntry;
  void Draw();
  /// Follows the window's size: the game's area in it, the cameras' screen and the input's
  /// mapping of window points.
  void FitScreenArea();
  void BuildUi();
  void AddUiItem(const UiDrawItem& item);
  void AddTextMeshes();
  /// The service kit's screens, above the game's screen-space canvases.
  void AddScreenOverlays(const ScreenOverlays& overlays);
  void AddFrameCounter();
  void UploadDynamic();
  /// The frame's draw calls, pass by pass: the scene's meshes (opaque, shadows, transparent),
  /// then world-space UI over them, then screen-space UI, the overlays and the counter on top.
  void Submit();
  void SubmitScene();
  void BindUiPipeline();
  void SubmitWorldUi();
  void SubmitScreenUi();
  const SpriteRegion& SpriteFor(std::string_view name);
  /// Places the sprites and glyphs earlier runs kept, tallest first.
  void PlaceKeptImages();
  Font* FontFor(const std::string& name);
  void Text(UiMesh& mesh, const UiPlane& plane, const std::string& text, float size, Color color,
            const Rect& box, TextAnchor anchor, bool bold = false);
  static bool FilterEvent(const void* sdlEvent, void* self);

  World* world_;
  RendererConfig config_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Gpu> gpu_;
  MeshLibrary meshes_;
  TextureLibrary textures_;
  SceneBatcher batcher_;
  SceneFrame scene_;
  Atlas atlas_;
  std::map<std::string, SpriteRegion, std::less<>> sprites_;
  /// The sprites' pixels, kept in the data folder between runs (when the world's Device has one).
  SpriteCache spriteCache_;
  /// When the cache was last written in a frame (a first session keeps meeting new glyphs).
  std::chrono::steady_clock::time_point spriteCacheSaved_{};
  std::vector<std::string> unknownSprites_;
  std::map<std::string, std::unique_ptr<Font>, std::less<>> fonts_;
  Font* defaultFont_ = nullptr;
  UiMesh worldUi_, overlayUi_;
  TextBlock textScratch_;
  RenderStats stats_;
  /// The last finished frame's figures, which the frame counter shows (this frame's are still
  /// being counted while its text is laid out).
  RenderStats shownStats_;
  /// The game's screen: its size (what the cameras and the UI count in) and place in the window.
  int width_ = 0, height_ = 0;
  ScreenArea area_;
  OverlayCanvas overlayCanvas_;  // reused each frame
  std::chrono::steady_clock::time_point lastFrame_{};
  double smoothedFrameMs_ = 0;
};

}  // namespace Tarvio::Engine
