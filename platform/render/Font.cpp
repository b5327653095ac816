#include "platform/render/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/core/Log.h"

namespace Tarvio::Engine {

struct Font::Impl {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::filesystem::path& file, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<Font> {
    if (error) *error = file.string() + ": " + why;
    return nullptr;
  };
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot be read");
  std::unique_ptr<Font> font(new Font());
  font->impl_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::vector<unsigned char>& d = font->impl_->data;
  // stb_truetype trusts the tables it is given; check the header and the offset of the first
  // font before handing it the bytes.
  if (d.size() < 12) return fail("not a TrueType font");
  int offset = stbtt_GetFontOffsetForIndex(d.data(), 0);
  if (offset < 0 || static_cast<size_t>(offset) + 12 > d.size() ||
      !stbtt_InitFont(&font->impl_->info, d.data(), offset))
    return fail("not a TrueType font");
  const stbtt_fontinfo& info = font->impl_->info;
  font->scale_ = stbtt_ScaleForMappingEmToPixels(&info, kBaseSize);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  font->ascent_ = static_cast<float>(ascent) * font->scale_;
  font->descent_ = static_cast<float>(descent) * font->scale_;
  font->lineGap_ = static_cast<float>(gap) * font->scale_;
  if (!(font->ascent_ > font->descent_)) return fail("has no usable line metrics");
  return font;
}

const Font::Glyph& Font::GetGlyph(char32_t codepoint, Atlas& atlas) {
  auto found = glyphs_.find(codepoint);
  if (found != glyphs_.end()) return found->second;
  const stbtt_fontinfo& info = impl_->info;
  Glyph g;
  g.index = stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint));
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&info, g.index, &advance, &bearing);
  g.advance = static_cast<float>(advance) * scale_;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* sdf =
      stbtt_GetGlyphSDF(&info, scale_, g.index, kSdfPadding, 128,
                        128.0f / static_cast<float>(kSdfPadding), &w, &h, &xoff, &yoff);
  if (sdf) {
    ImageRgba img(w, h);
    for (int i = 0; i < w * h; ++i) {
      uint8_t* p = &img.pixels[static_cast<size_t>(i) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = sdf[i];
    }
    stbtt_FreeSDF(sdf, nullptr);
    if (atlas.Place(img, 1, g.uv)) {
      g.visible = true;
      g.x0 = static_cast<float>(xoff);
      g.x1 = static_cast<float>(xoff + w);
      g.y1 = static_cast<float>(-yoff);  // stb's y runs down from the baseline
      g.y0 = static_cast<float>(-yoff - h);
    } else if (!warnedFull_) {
      warnedFull_ = true;
      Log::Warning("Font atlas is full: further characters are not drawn");
    }
  }
  return glyphs_.emplace(codepoint, g).first->second;
}

float Font::Kerning(const Glyph& left, const Glyph& right) const {
  return static_cast<float>(stbtt_GetGlyphKernAdvance(&impl_->info, left.index, right.index)) *
         scale_;
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    size_t extra = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    }
    bool ok = extra > 0 && i + extra < s.size();
    for (size_t k = 1; ok && k <= extra; ++k) {
      unsigned char n = static_cast<unsigned char>(s[i + k]);
      if ((n & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (n & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      // One replacement per bad lead byte; the bytes after it are read afresh.
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

namespace {

struct LaidChar {
  char32_t cp;
  const Font::Glyph* glyph;
  const TextRun* run;
  float size;     // drawing units per em
  float advance;  // drawing units, kerning with the previous character included
};

bool IsSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0x3000;
}

}  // namespace

void LayoutText(Font& font, Atlas& atlas, const std::vector<TextRun>& runs, const TextBox& box,
                TextBlock& out) {
  std::vector<LaidChar> chars;
  for (const TextRun& run : runs) {
    float size = std::max(run.fontSize, 0.0f) * box.unitsPerFontUnit;
    for (char32_t cp : DecodeUtf8(run.text)) {
      if (cp == U'\r') continue;
      const Font::Glyph* g = cp == U'\n' ? nullptr : &font.GetGlyph(cp, atlas);
      float k = size / Font::kBaseSize;
      float adv = g ? g->advance * k : 0;
      if (g && !chars.empty() && chars.back().glyph && chars.back().size == size)
        adv += font.Kerning(*chars.back().glyph, *g) * k;
      chars.push_back({cp, g, &run, size, adv});
    }
  }

  // Greedy line breaking: [begin, end) per line; `next` skips the space or newline broken at.
  struct Line {
    size_t begin, end;
    float width = 0, ascent = 0, height = 0;
  };
  std::vector<Line> lines;
  float maxWidth = box.rect.width;
  size_t begin = 0;
  while (begin <= chars.size()) {
    size_t i = begin, lastSpace = SIZE_MAX;
    float x = 0;
    size_t end = chars.size(), next = chars.size() + 1;
    for (; i < chars.size(); ++i) {
      const LaidChar& c = chars[i];
      if (c.cp == U'\n') {
        end = i;
        next = i + 1;
        break;
      }
      if (IsSpace(c.cp)) lastSpace = i;
      if (box.wrap && !IsSpace(c.cp) && i > begin && x + c.advance > maxWidth + 1e-3f) {
        if (lastSpace != SIZE_MAX) {
          end = lastSpace;
          next = lastSpace + 1;
        } else {
          end = i;
          next = i;
        }
        break;
      }
      x += c.advance;
    }
    Line line{begin, end};
    lines.push_back(line);
    if (next > chars.size()) break;
    // A wrapped line's next line starts at its first word, not at the spaces before it.
    if (next > 0 && chars[next - 1].cp != U'\n')
      while (next < chars.size() && IsSpace(chars[next].cp)) ++next;
    begin = next;
  }

  float baseSize = runs.empty() ? 0 : std::max(runs.front().fontSize, 0.0f) * box.unitsPerFontUnit;
  float totalHeight = 0;
  for (Line& l : lines) {
    float maxSize = 0;
    size_t visibleEnd = l.end;
    while (visibleEnd > l.begin && IsSpace(chars[visibleEnd - 1].cp)) --visibleEnd;
    for (size_t i = l.begin; i < l.end; ++i) {
      maxSize = std::max(maxSize, chars[i].size);
      if (i < visibleEnd) l.width += chars[i].advance;
    }
    if (maxSize == 0) maxSize = baseSize;
    float k = maxSize / Font::kBaseSize;
    l.ascent = font.ascent() * k;
    l.height = (font.ascent() - font.descent() + font.lineGap()) * k;
    totalHeight += l.height;
  }
  // The last line needs no gap below it.
  if (!lines.empty()) {
    Line& last = lines.back();
    float k = last.height / (font.ascent() - font.descent() + font.lineGap());
    totalHeight -= font.lineGap() * k;
  }

  const Rect& r = box.rect;
  int a = static_cast<int>(box.alignment);
  int column = a % 3, row = a / 3;  // column 0 left, 1 centre, 2 right; row 0 upper
  float top = row == 0   ? r.yMax()
              : row == 1 ? r.y + (r.height + totalHeight) * 0.5f
                         : r.y + totalHeight;
  float y = top;
  float minX = 0, maxX = 0;
  bool anyLine = false;
  for (const Line& l : lines) {
    float left = column == 0   ? r.x
                 : column == 1 ? r.x + (r.width - l.width) * 0.5f
                               : r.xMax() - l.width;
    if (!anyLine || left < minX) minX = left;
    if (!anyLine || left + l.width > maxX) maxX = left + l.width;
    anyLine = true;
    float baseline = y - l.ascent;
    float pen = left;
    for (size_t i = l.begin; i < l.end; ++i) {
      const LaidChar& c = chars[i];
      float k = c.size / Font::kBaseSize;
      const TextRun& run = *c.run;
      if (c.glyph && c.glyph->visible && !IsSpace(c.cp)) {
        const Font::Glyph& g = *c.glyph;
        float x0 = pen + g.x0 * k, x1 = pen + g.x1 * k;
        float y0 = baseline + g.y0 * k, y1 = baseline + g.y1 * k;
        float slant = run.italic ? 0.2f : 0.0f;
        TextQuad q;
        q.corners[0] = {x0 + (y0 - baseline) * slant, y0};
        q.corners[1] = {x1 + (y0 - baseline) * slant, y0};
        q.corners[2] = {x1 + (y1 - baseline) * slant, y1};
        q.corners[3] = {x0 + (y1 - baseline) * slant, y1};
        q.uv = g.uv;
        q.color = run.color;
        q.bold = run.bold;
        out.quads.push_back(q);
      }
      if (run.underline && c.advance > 0) {
        float thick = std::max(c.size * 0.06f, 1.0f * box.unitsPerFontUnit);
        float uy = baseline - c.size * 0.12f;
        TextQuad q;
        q.corners[0] = {pen, uy - thick};
        q.corners[1] = {pen + c.advance, uy - thick};
        q.corners[2] = {pen + c.advance, uy};
        q.corners[3] = {pen, uy};
        q.color = run.color;
        q.solid = true;
        out.quads.push_back(q);
      }
      pen += c.advance;
    }
    y -= l.height;
  }
  out.lines = static_cast<int>(lines.size());
  out.bounds = {minX, top - totalHeight, maxX - minX, totalHeight};
}

}  // namespace Tarvio::Engine
