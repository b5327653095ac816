/*
 * Splits tagged text into runs of one style each. ParseRichText scans for bracketed pieces, lets
 * ReadTag judge each one, and keeps the open colours and sizes on stacks and the open bold, italic
 * and underline tags as counters. Characters gather in a pending string that is written out under
 * the current style just before a tag changes it. Runs starts this from the element's own style,
 * while StripRichText keeps just the characters.
 */
#include "platform/ui/Text.h"

#include <cctype>
#include <cstdlib>
#include <optional>

namespace Tarvio::Engine {

namespace {

enum class TagKind { Color, Bold, Italic, Underline, Size };

// A recognised tag. The colour, size and percent fields carry meaning for opening tags alone.
struct Tag {
  TagKind kind;
  bool closing;
  Color color;
  float size = 0;
  bool percent = false;
};

// Matches exactly, so the caller lowers the name first.
std::optional<Color> NamedColor(std::string_view name) {
  struct Named {
    std::string_view name;
    Color color;
  };
  static constexpr Named kNames[] = {
      {"white", Color::White()},       {"black", Color::Black()},
      {"red", Color::Red()},           {"green", Color::Green()},
      {"blue", Color::Blue()},         {"yellow", {1, 0.92f, 0.016f, 1}},
      {"orange", {1, 0.5f, 0, 1}},     {"purple", {0.63f, 0.13f, 0.94f, 1}},
      {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
  };
  for (const Named& n : kNames)
    if (n.name == name) return n.color;
  return std::nullopt;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // std::tolower is undefined for most negative values, which a plain char may hold for bytes
  // above 127.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Reads the tag whose text (between the brackets) is `body`; nullopt when it is not one we know,
// so it stays ordinary text.
std::optional<Tag> ReadTag(std::string_view body) {
  bool closing = !body.empty() && body[0] == '/';
  if (closing) body.remove_prefix(1);
  std::string_view name = body, arg;
  size_t eq = body.find('=');
  if (eq != std::string_view::npos) {
    name = body.substr(0, eq);
    arg = body.substr(eq + 1);
    // One pair of matching quotes is dropped, so size="20" reads like size=20.
    if (arg.size() >= 2 && (arg.front() == '"' || arg.front() == '\'') && arg.back() == arg.front())
      arg = arg.substr(1, arg.size() - 2);
  }
  std::string n = Lower(name);
  Tag tag{TagKind::Bold, closing, Color::White()};
  if (closing) {
    // A closing tag with an argument stays ordinary text.
    if (eq != std::string_view::npos) return std::nullopt;
    if (n == "color")
      tag.kind = TagKind::Color;
    else if (n == "b")
      tag.kind = TagKind::Bold;
    else if (n == "i")
      tag.kind = TagKind::Italic;
    else if (n == "u")
      tag.kind = TagKind::Underline;
    else if (n == "size")
      tag.kind = TagKind::Size;
    else
      return std::nullopt;
    return tag;
  }
  if (n == "b" || n == "i" || n == "u") {
    if (eq != std::string_view::npos) return std::nullopt;
    tag.kind = n == "b" ? TagKind::Bold : n == "i" ? TagKind::Italic : TagKind::Underline;
    return tag;
  }
  if (n == "color") {
    tag.kind = TagKind::Color;
    std::string a(arg);
    if (!a.empty() && a[0] == '#') {
      if (!Color::FromHex(a.c_str(), tag.color)) return std::nullopt;
    } else if (auto c = NamedColor(Lower(a))) {
      tag.color = *c;
    } else {
      return std::nullopt;
    }
    return tag;
  }
  if (n == "size") {
    tag.kind = TagKind::Size;
    std::string a(arg);
    if (!a.empty() && a.back() == '%') {
      tag.percent = true;
      a.pop_back();
    }
    if (a.empty()) return std::nullopt;
    char* end = nullptr;
    float v = std::strtof(a.c_str(), &end);
    // The whole argument has to be a number, so 12px is refused. Writing !(v >= 0) also refuses
    // NaN, which v < 0 would let through, and the upper limit refuses infinity.
    if (end != a.c_str() + a.size() || !(v >= 0) || v > 1e6f) return std::nullopt;
    tag.size = v;
    return tag;
  }
  return std::nullopt;
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, const TextRun& base) {
  std::vector<TextRun> runs;
  // One stack per kind: a closing tag pops the innermost of its own kind.
  std::vector<Color> colors;
  std::vector<float> sizes;
  int bold = 0, italic = 0, underline = 0;
  std::string pending;

  // The innermost open colour and size win. Bold, italic and underline add to the base, so no tag
  // can switch off a style the base has.
  auto style = [&] {
    TextRun r;
    r.color = colors.empty() ? base.color : colors.back();
    r.fontSize = sizes.empty() ? base.fontSize : sizes.back();
    r.bold = base.bold || bold > 0;
    r.italic = base.italic || italic > 0;
    r.underline = base.underline || underline > 0;
    return r;
  };
  auto flush = [&] {
    if (pending.empty()) return;
    TextRun r = style();
    r.text = std::move(pending);
    // A moved-from string has no guaranteed content, so it is emptied explicitly.
    pending.clear();
    if (!runs.empty()) {
      TextRun& last = runs.back();
      // Tags that cancel out leave one run: a, an empty bold pair, then c gives ac.
      if (last.color == r.color && last.fontSize == r.fontSize && last.bold == r.bold &&
          last.italic == r.italic && last.underline == r.underline) {
        last.text += r.text;
        return;
      }
    }
    runs.push_back(std::move(r));
  };

  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      size_t close = text.find('>', i + 1);
      if (close != std::string_view::npos) {
        // A bracket that opens no known tag is added as a plain character and scanning resumes
        // right after it, so a real tag inside the same stretch is still found.
        if (auto tag = ReadTag(text.substr(i + 1, close - i - 1))) {
          flush();
          switch (tag->kind) {
            case TagKind::Color:
              if (!tag->closing)
                colors.push_back(tag->color);
              else if (!colors.empty())
                colors.pop_back();
              break;
            case TagKind::Size:
              if (!tag->closing) {
                float current = sizes.empty() ? base.fontSize : sizes.back();
                // A percentage applies to the size in force here: from 40, two nested 50% tags
                // give 20 and then 10.
                sizes.push_back(tag->percent ? current * tag->size / 100.0f : tag->size);
              } else if (!sizes.empty()) {
                sizes.pop_back();
              }
              break;
            case TagKind::Bold:
              // Stopping at zero keeps a stray closing tag from cancelling a later opening one.
              bold = tag->closing ? std::max(0, bold - 1) : bold + 1;
              break;
            case TagKind::Italic:
              italic = tag->closing ? std::max(0, italic - 1) : italic + 1;
              break;
            case TagKind::Underline:
              underline = tag->closing ? std::max(0, underline - 1) : underline + 1;
              break;
          }
          i = close + 1;
          continue;
        }
      }
    }
    pending += text[i];
    ++i;
  }
  flush();
  return runs;
}

std::string StripRichText(std::string_view text) {
  std::string out;
  for (const TextRun& r : ParseRichText(text, TextRun{})) out += r.text;
  return out;
}

std::vector<TextRun> TextBase::Runs() const {
  TextRun base;
  base.color = color();
  base.fontSize = fontSize_;
  base.bold = fontStyle_ == FontStyle::Bold || fontStyle_ == FontStyle::BoldAndItalic;
  base.italic = fontStyle_ == FontStyle::Italic || fontStyle_ == FontStyle::BoldAndItalic;
  if (supportsRichText()) return ParseRichText(text_, base);
  // Empty text gives no runs, the same as the rich-text path.
  if (text_.empty()) return {};
  base.text = text_;
  return {base};
}

void TextBase::VisitFields(FieldVisitor& v) {
  Graphic::VisitFields(v);
  v("text", text_);
  v("fontSize", fontSize_);
  v("fontStyle", fontStyle_);
  v("alignment", alignment_);
  v("font", font_);
}

}  // namespace Tarvio::Engine
