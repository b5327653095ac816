#pragma once
// Screens that a service kit puts over the game: a full-screen ad, a banner, a consent dialog.
// A service publishes one as a ScreenOverlay (what to draw, where it takes presses) and adds it
// to the world's ScreenOverlays; the pointer goes to the overlays before any canvas of the game,
// and the renderer draws them above the game's screen-space canvases. Neither side knows what
// the overlay shows.

#include <string>
#include <vector>

#include "platform/core/WorldSystem.h"
#include "platform/math/Math.h"
#include "platform/ui/RectTransform.h"

namespace Tarvio::Engine {

class World;

/// One shape of an overlay, in screen pixels as canvases lay them out: origin bottom-left, y up.
struct OverlayShape {
  enum class Kind : uint8_t { Solid, Sprite, Text };
  Kind kind = Kind::Solid;
  Rect rect;
  Color color = Color::White();
  /// Sprite: the sprite's resource name.
  std::string sprite;
  /// Sprite: screen pixels per sprite pixel for its nine-slice borders.
  float borderScale = 1;
  /// Text: the string, its size in pixels, its place in rect and its weight.
  std::string text;
  float size = 0;
  TextAnchor anchor = TextAnchor::MiddleCenter;
  bool bold = false;
};

/// What an overlay draws this frame, back to front, over a screen of width × height pixels.
struct OverlayCanvas {
  float width = 0, height = 0;
  std::vector<OverlayShape> shapes;

  void Solid(const Rect& r, Color color);
  void Sprite(const Rect& r, std::string sprite, Color color, float borderScale = 1);
  void Text(std::string text, float size, Color color, const Rect& box, TextAnchor anchor,
            bool bold = false);
};

class ScreenOverlay {
 public:
  virtual ~ScreenOverlay() = default;
  /// Appends this frame's shapes; nothing when the overlay shows nothing.
  virtual void DrawOverlay(OverlayCanvas& canvas) const = 0;
  /// A press at (x, y) in normalised screen coordinates (origin top-left, y down, 0..1). True
  /// when the overlay takes it: the game then sees neither the press nor its drag and release.
  virtual bool PressOverlay(float x, float y) = 0;
};

/// The world's overlays, later ones on top. Owners add and remove their own.
class ScreenOverlays final : public WorldSystem {
 public:
  enum class Pointer : uint8_t { Down, Move, Up };

  /// The world's list, added (empty) on first use.
  static ScreenOverlays& Of(World& world);

  void Add(ScreenOverlay& overlay);
  void Remove(const ScreenOverlay& overlay);
  const std::vector<ScreenOverlay*>& overlays() const { return overlays_; }

  /// Routes one pointer event in normalised screen coordinates, the topmost overlay first; true
  /// when an overlay took it and the game's UI must not see it. A press an overlay took keeps
  /// the pointer until its release.
  bool Route(Pointer event, float x, float y);
  /// Every overlay's shapes for a screen of width × height pixels, bottom to top.
  void Draw(OverlayCanvas& canvas) const;

 private:
  std::vector<ScreenOverlay*> overlays_;
  bool captured_ = false;
};

}  // namespace Tarvio::Engine
