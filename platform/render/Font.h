#pragma once
// TrueType text: glyphs are rasterised once (stb_truetype) as signed-distance fields into the
// UI atlas, so one glyph serves every size, bold is a thicker edge and italic a slant. Layout
// turns styled runs into glyph quads inside a box: word wrap, explicit line breaks, the nine
// alignments, underlines.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/render/Atlas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Tarvio::Engine {

class SpriteCache;

class Font {
 public:
  /// Em size, in pixels, at which glyphs are rasterised.
  static constexpr float kBaseSize = 40.0f;
  /// Distance field range on each side of an edge, in base pixels.
  static constexpr int kSdfPadding = 5;

  struct Glyph {
    int index = 0;         // in the font
    float advance = 0;     // base pixels
    bool visible = false;  // has a bitmap in the atlas
    // The quad relative to the pen on the baseline, base pixels, y up.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    AtlasRect uv;
  };

  /// Reads a .ttf file; null, with `error` set, when it is missing or not a font.
  static std::unique_ptr<Font> Load(const std::filesystem::path& file, std::string* error);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// The glyph for `codepoint` (the font's missing-glyph box when it has none), placed in
  /// `atlas` on first use. When the atlas is full the glyph keeps its advance but draws nothing.
  const Glyph& GetGlyph(char32_t codepoint, Atlas& atlas);
  /// Glyph distance fields are taken from `cache` when an earlier run kept them there, and
  /// kept there when rasterised now (under names that identify this font's file); null stops.
  void KeepGlyphsIn(SpriteCache* cache);
  /// The glyphs earlier runs kept in the cache for this font (none without a cache): each
  /// character with its distance field.
  std::vector<std::pair<char32_t, const SpriteImage*>> KeptGlyphs() const;
  /// Extra advance between two glyphs, base pixels.
  float Kerning(const Glyph& left, const Glyph& right) const;
  /// Above and below the baseline (descent is negative), and the gap between lines; base pixels.
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }
  float lineGap() const { return lineGap_; }

 private:
  Font();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::unordered_map<char32_t, Glyph> glyphs_;
  float scale_ = 1;  // font units to base pixels
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;
  SpriteCache* glyphCache_ = nullptr;
  std::string glyphPrefix_;  // "Glyphs/<hash of the file>/"
  bool warnedFull_ = false;
  bool warnedOutline_ = false;
};

/// One glyph (or underline) to draw: corners bottom-left, bottom-right, top-right, top-left.
struct TextQuad {
  Vec2 corners[4];
  AtlasRect uv;
  Color color;
  bool bold = false;
  /// A solid bar (underline), drawn with the atlas's white texel.
  bool solid = false;
};

struct TextBox {
  /// Where the text goes, in the units it is drawn in (screen pixels, or canvas units).
  Rect rect;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  /// Drawing units per font-size unit (the canvas scale on screen).
  float unitsPerFontUnit = 1;
  /// Break lines at spaces (or inside a word longer than the box) to stay within the width.
  bool wrap = true;
};

struct TextBlock {
  std::vector<TextQuad> quads;
  /// The laid-out lines' extent (advance widths, line heights).
  Rect bounds;
  int lines = 0;
};

/// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

/// Lays out `runs` in `box`; appends the quads to `out.quads` and sets its bounds.
void LayoutText(Font& font, Atlas& atlas, const std::vector<TextRun>& runs, const TextBox& box,
                TextBlock& out);

}  // namespace Tarvio::Engine
