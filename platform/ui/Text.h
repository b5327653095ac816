#pragma once
// Text elements. `Text` is the plain UI text; `TextLabel` is the rich-text label, whose text may
// carry tags that change the look of a stretch of it:
//
//   <color=#RRGGBB> <color=#RRGGBBAA> <color=red> ... </color>   <b> </b>   <i> </i>
//   <u> </u>   <size=N> ... </size> (N in canvas units; N% scales the label's size)
//
// Tags nest; a closing tag ends the innermost open tag of its kind, a stray one is dropped, and
// an unclosed one runs to the end. Anything in angle brackets that is not one of these tags is
// ordinary text. text() is always exactly what the game set; Runs() is the styled reading of it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace Tarvio::Engine {

enum class FontStyle : uint8_t { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

/// A stretch of text drawn in one style.
struct TextRun {
  std::string text;
  Color color;
  float fontSize = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool operator==(const TextRun&) const = default;
};

/// Splits rich text into runs; `base` is the style of text outside any tag (its text ignored).
/// Adjacent stretches of one style come out as one run; empty stretches are left out.
std::vector<TextRun> ParseRichText(std::string_view text, const TextRun& base);
/// The text without its recognised tags.
std::string StripRichText(std::string_view text);

class TextBase : public Graphic {
 public:
  const std::string& text() const { return text_; }
  void text(std::string t) { text_ = std::move(t); }
  /// Size in canvas units.
  float fontSize() const { return fontSize_; }
  void fontSize(float s) { fontSize_ = s; }
  FontStyle fontStyle() const { return fontStyle_; }
  void fontStyle(FontStyle s) { fontStyle_ = s; }
  TextAnchor alignment() const { return alignment_; }
  void alignment(TextAnchor a) { alignment_ = a; }
  /// Font resource name; empty is the default font.
  const std::string& font() const { return font_; }
  void font(std::string f) { font_ = std::move(f); }
  /// Whether this element reads tags in its text.
  virtual bool supportsRichText() const = 0;
  /// The text as styled runs: one run in the element's own style for plain text.
  std::vector<TextRun> Runs() const;

  void VisitFields(FieldVisitor& v) override;

 private:
  std::string text_;
  float fontSize_ = 36;
  FontStyle fontStyle_ = FontStyle::Normal;
  TextAnchor alignment_ = TextAnchor::MiddleCenter;
  std::string font_;
};

/// Plain UI text: tags are shown as written.
class Text : public TextBase {
  TARVIO_COMPONENT(Text)
 public:
  bool supportsRichText() const override { return false; }
};

/// Rich-text label.
class TextLabel : public TextBase {
  TARVIO_COMPONENT(TextLabel)
 public:
  bool supportsRichText() const override { return true; }
};

}  // namespace Tarvio::Engine
