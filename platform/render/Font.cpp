/*
 * Turns a TrueType file into distance-field glyphs in an atlas, and styled text into positioned
 * quads. Load reads the whole file and has CheckFont walk the tables before stb_truetype sees
 * them; OutlineSound checks an outline later, just before GetGlyph rasterises it. GetGlyph answers
 * from glyphs_, else takes the field from the sprite cache or makes it, then places it in the
 * atlas. LayoutText decodes runs, breaks lines and builds quads from those glyphs. Glyph metrics
 * are held at kBaseSize and scaled per run, so one field serves different text sizes.
 */
#include "platform/render/Font.h"

#include <charconv>

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/render/SpriteCache.h"

namespace Tarvio::Engine {

namespace {

// Big-endian readers over a checked byte range; every read is bounds-checked by the caller's
// Has(); a failed check turns the whole font down.
class Bytes {
 public:
  // Only a view: the buffer must outlive it and must not be reallocated meanwhile.
  Bytes(const unsigned char* data, size_t size) : data_(data), size_(size) {}
  // Subtracts instead of adding, so a huge `at` or `count` cannot wrap round. With size 10, Has(8,
  // 4) compares 4 with 2 and fails; Has(10, 0) holds.
  bool Has(size_t at, size_t count) const { return at <= size_ && count <= size_ - at; }
  unsigned char U8(size_t at) const { return data_[at]; }
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(data_[at] << 8 | data_[at + 1]); }
  int16_t S16(size_t at) const { return static_cast<int16_t>(U16(at)); }
  uint32_t U32(size_t at) const {
    return static_cast<uint32_t>(U16(at)) << 16 | static_cast<uint32_t>(U16(at + 2));
  }
  // Does not check the range itself; callers pass one that already passed Has() or the table
  // directory check.
  Bytes Sub(size_t at, size_t count) const { return Bytes(data_ + at, count); }
  size_t size() const { return size_; }

 private:
  const unsigned char* data_;
  size_t size_;
};

// A default Table, with `present` false, is what CheckFont's lookup returns for a missing tag.
struct Table {
  size_t offset = 0, length = 0;
  bool present = false;
};

// A coverage table (as read for pair kerning): its glyph list or ranges lie inside `t` from `at`.
bool CoverageSound(const Bytes& t, size_t at) {
  if (!t.Has(at, 4)) return false;
  uint16_t format = t.U16(at), count = t.U16(at + 2);
  // Format 1 lists 2-byte glyph ids; format 2 lists 6-byte ranges.
  if (format == 1) return t.Has(at + 4, size_t{count} * 2);
  if (format == 2) return t.Has(at + 4, size_t{count} * 6);
  return true;  // other formats are not read
}

bool ClassDefSound(const Bytes& t, size_t at) {
  if (!t.Has(at, 4)) return false;
  uint16_t format = t.U16(at);
  // Format 1 has its count at +4, after the first glyph id, so two more header bytes must exist
  // before the count can be read. Format 2 has its count at +2.
  if (format == 1) return t.Has(at, 6) && t.Has(at + 6, size_t{t.U16(at + 4)} * 2);
  if (format == 2) return t.Has(at + 4, size_t{t.U16(at + 2)} * 6);
  return true;
}

// The pair-adjustment lookups stb_truetype reads for kerning.
bool GposSound(const Bytes& g) {
  if (!g.Has(0, 10)) return false;
  if (g.U16(0) != 1 || g.U16(2) != 0) return true;  // a version that is not read
  // Each offset counts from its parent: the list from the table start, a lookup from the list, a
  // subtable from its lookup, and a pair set from its subtable. Every level is checked before the
  // next offset is read from it.
  size_t list = g.U16(8);
  if (!g.Has(list, 2)) return false;
  uint16_t lookups = g.U16(list);
  if (!g.Has(list + 2, size_t{lookups} * 2)) return false;
  for (size_t i = 0; i < lookups; ++i) {
    size_t lookup = list + g.U16(list + 2 + 2 * i);
    if (!g.Has(lookup, 6)) return false;
    // Type 2 is pair adjustment; other lookup types are passed over without turning the font down.
    if (g.U16(lookup) != 2) continue;
    uint16_t subtables = g.U16(lookup + 4);
    if (!g.Has(lookup + 6, size_t{subtables} * 2)) return false;
    for (size_t k = 0; k < subtables; ++k) {
      size_t t = lookup + g.U16(lookup + 6 + 2 * k);
      if (!g.Has(t, 8)) return false;
      uint16_t format = g.U16(t);
      if (!CoverageSound(g, t + g.U16(t + 2))) return false;
      if (g.U16(t + 4) != 4 || g.U16(t + 6) != 0) continue;  // value formats that are not read
      if (format == 1) {
        if (!g.Has(t + 8, 2)) return false;
        uint16_t sets = g.U16(t + 8);
        if (!g.Has(t + 10, size_t{sets} * 2)) return false;
        for (size_t s = 0; s < sets; ++s) {
          size_t set = t + g.U16(t + 10 + 2 * s);
          // Each pair record is 4 bytes: the second glyph and one advance value.
          if (!g.Has(set, 2) || !g.Has(set + 2, size_t{g.U16(set)} * 4)) return false;
        }
      } else if (format == 2) {
        if (!g.Has(t + 8, 8)) return false;
        if (!ClassDefSound(g, t + g.U16(t + 8)) || !ClassDefSound(g, t + g.U16(t + 10)))
          return false;
        // A full matrix of first class by second class with one 2-byte value per cell: 20 by 30
        // classes need 1200 bytes.
        size_t records = size_t{g.U16(t + 12)} * g.U16(t + 14) * 2;
        if (!g.Has(t + 16, records)) return false;
      }
    }
  }
  return true;
}

// The character map subtable stb_truetype picks (Unicode BMP or full repertoire).
bool CmapSound(const Bytes& c, std::string& why) {
  // The comma expression stores the reason and returns false in one go; `why` is left alone on
  // success.
  if (!c.Has(0, 4)) return (why = "has a cut cmap table", false);
  uint16_t count = c.U16(2);
  if (!c.Has(4, size_t{count} * 8)) return (why = "has a cut cmap table", false);
  // stb_truetype looks characters up in the last Unicode map it finds, and aborts on a format
  // it does not know (2, 8, 10, 14, ...) at the first lookup.
  uint16_t chosenFormat = 4;
  // Every usable map is checked, but chosenFormat keeps only the last one, as stb_truetype does.
  // With no usable map it stays 4 and passes here; stbtt_InitFont then fails, and Load with it.
  for (size_t i = 0; i < count; ++i) {
    size_t rec = 4 + 8 * i;
    uint16_t platform = c.U16(rec), encoding = c.U16(rec + 2);
    bool used = (platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0;
    if (!used) continue;
    size_t at = c.U32(rec + 4);
    if (!c.Has(at, 4)) return (why = "has a character map outside its table", false);
    uint16_t format = c.U16(at);
    chosenFormat = format;
    size_t need = 0;
    switch (format) {
      case 0:
      case 6:
        // stb_truetype bounds these by the subtable's own length field.
        if (!c.Has(at, 10)) return (why = "has a cut character map", false);
        // Takes the larger of the declared length and what the format needs, so neither a long nor
        // a short length field leads past the table. Format 0 is 6 header bytes plus 256 glyph
        // bytes, 262 in all.
        need = std::max<size_t>(c.U16(at + 2), format == 0 ? 262 : 10 + size_t{c.U16(at + 8)} * 2);
        break;
      case 4: {
        if (!c.Has(at, 14)) return (why = "has a cut character map", false);
        size_t segX2 = c.U16(at + 6), range = c.U16(at + 8), selector = c.U16(at + 10);
        // For 39 segments segX2 is 78; the loop below ends with pow 32 and log 5, so the header
        // must say range 64, selector 5 and shift 14.
        size_t shift = c.U16(at + 12);
        // The binary search steps by the header's numbers: they must be the ones derived from
        // the segment count, or the search walks out of the arrays.
        size_t segs = segX2 / 2, pow = 1, log = 0;
        while (pow * 2 <= segs) pow *= 2, ++log;
        if (segs == 0 || segX2 % 2 || range != pow * 2 || selector != log ||
            shift != segX2 - range)
          return (why = "has a broken character map", false);
        // Four arrays of segX2 bytes each, a 14-byte header and 2 bytes of padding after the end
        // codes.
        need = 16 + segX2 * 4;
        if (!c.Has(at, need)) return (why = "has a cut character map", false);
        // A range offset points into the glyph array after the segments.
        for (size_t k = 0; k < segs; ++k) {
          size_t endCode = c.U16(at + 14 + 2 * k), startCode = c.U16(at + 16 + segX2 + 2 * k);
          size_t rangeAt = at + 16 + segX2 * 3 + 2 * k;
          size_t rangeOffset = c.U16(rangeAt);
          if (rangeOffset == 0 || endCode < startCode) continue;
          // The offset counts from its own slot, not from the table start. With offset 10 and a
          // range of 4 codes, the last glyph entry lies 16 bytes after the slot. Skipping inverted
          // ranges above keeps this unsigned subtraction from wrapping.
          size_t last = rangeAt + rangeOffset + (endCode - startCode) * 2;
          if (!c.Has(last, 2)) return (why = "has a broken character map", false);
        }
        break;
      }
      case 12:
      case 13:
        if (!c.Has(at, 16)) return (why = "has a cut character map", false);
        need = 16 + size_t{c.U32(at + 12)} * 12;
        break;
      default: need = 4; break;
    }
    if (!c.Has(at, need)) return (why = "has a cut character map", false);
  }
  if (chosenFormat != 0 && chosenFormat != 4 && chosenFormat != 6 && chosenFormat != 12 &&
      chosenFormat != 13)
    return (why = "has a character map of a format this engine cannot read", false);
  return true;
}

// Returns the reason the font is turned down, or an empty string when it may go to stb_truetype.
// `offset` is where the font's table directory starts; the table offsets inside it count from the
// start of the file.
std::string CheckFont(const std::vector<unsigned char>& d, size_t offset) {
  Bytes f(d.data(), d.size());
  if (!f.Has(offset, 12)) return "not a TrueType font";
  uint16_t tables = f.U16(offset + 4);
  if (!f.Has(offset + 12, size_t{tables} * 16)) return "is cut short (table directory)";
  std::map<std::string, Table, std::less<>> found;
  for (size_t i = 0; i < tables; ++i) {
    size_t rec = offset + 12 + 16 * i;
    std::string tag(reinterpret_cast<const char*>(d.data() + rec), 4);
    Table t{f.U32(rec + 8), f.U32(rec + 12), true};
    // An offset of 0 is refused because stb_truetype takes it to mean that the table is missing.
    if (t.offset == 0 || !f.Has(t.offset, t.length)) return "is cut short (table " + tag + ")";
    // emplace keeps the first of two tables with the same tag, which is also the one stb_truetype
    // finds, so the table checked is the table used.
    found.emplace(tag, t);
  }
  auto table = [&](std::string_view tag) {
    auto it = found.find(tag);
    return it == found.end() ? Table{} : it->second;
  };
  // Requiring loca and glyf turns down fonts whose outlines are in CFF form.
  for (std::string_view tag : {"cmap", "head", "hhea", "hmtx", "loca", "glyf", "maxp"})
    if (!table(tag).present) return "has no " + std::string(tag) + " table";
  Table head = table("head"), hhea = table("hhea"), maxp = table("maxp"), hmtx = table("hmtx");
  Table loca = table("loca"), glyf = table("glyf");
  if (head.length < 54 || hhea.length < 36 || maxp.length < 6) return "has cut header tables";
  uint16_t unitsPerEm = f.U16(head.offset + 18);
  // The scale is later divided by this number, so zero must not get through.
  if (unitsPerEm < 16 || unitsPerEm > 16384) return "has an unusable units-per-em";
  int16_t locFormat = f.S16(head.offset + 50);
  if (locFormat != 0 && locFormat != 1) return "has an unknown glyph index format";
  size_t glyphs = f.U16(maxp.offset + 4);
  size_t metrics = f.U16(hhea.offset + 34);
  // The first `metrics` glyphs have 4 bytes each, the rest only a 2-byte bearing: 100 glyphs with
  // 90 metrics need 380 bytes.
  if (metrics == 0 || metrics > glyphs || hmtx.length < metrics * 4 + (glyphs - metrics) * 2)
    return "has a cut metrics table";
  size_t entry = locFormat == 0 ? 2 : 4;
  // One entry more than there are glyphs, because a glyph ends where the next one starts.
  if (loca.length < (glyphs + 1) * entry) return "has a cut glyph index";
  size_t previous = 0;
  for (size_t g = 0; g <= glyphs; ++g) {
    size_t at = loca.offset + g * entry;
    // The short format stores half the offset. Offsets must never fall, since OutlineSound takes
    // end minus start as an unsigned length and makes a view of it without a further check.
    size_t o = locFormat == 0 ? size_t{f.U16(at)} * 2 : size_t{f.U32(at)};
    if (o < previous || o > glyf.length) return "has glyphs outside its glyph table";
    previous = o;
  }
  std::string why;
  if (!CmapSound(f.Sub(table("cmap").offset, table("cmap").length), why)) return why;
  if (Table kern = table("kern"); kern.present) {
    // One horizontal pair table, as stb_truetype reads it.
    if (kern.length < 4) return "has a cut kerning table";
    if (f.U16(kern.offset + 2) >= 1) {
      if (kern.length < 18) return "has a cut kerning table";
      // An 18-byte header, then 6 bytes per pair: 10 pairs need 78 bytes.
      if (kern.length < 18 + size_t{f.U16(kern.offset + 10)} * 6) return "has a cut kerning table";
    }
  }
  if (Table gpos = table("GPOS"); gpos.present && !GposSound(f.Sub(gpos.offset, gpos.length)))
    return "has a broken positioning table";
  return {};
}

// The outline of glyph `g` as stb_truetype will walk it: every point, flag and component inside
// the glyph's own bytes, components naming real glyphs, nesting and total work bounded.
bool OutlineSound(const stbtt_fontinfo& info, const Bytes& file, int g, int depth, int& budget) {
  // `budget` is shared by the whole recursion, so it bounds the total of components visited where
  // the depth limit alone would still allow wide fan-out. A glyph that names itself as a component
  // fails once depth passes 8.
  if (g < 0 || g >= info.numGlyphs || depth > 8 || --budget < 0) return false;
  size_t entry = info.indexToLocFormat == 0 ? 2 : 4;
  size_t at = static_cast<size_t>(info.loca) + static_cast<size_t>(g) * entry;
  auto locaAt = [&](size_t a) {
    return info.indexToLocFormat == 0 ? size_t{file.U16(a)} * 2 : size_t{file.U32(a)};
  };
  size_t start = locaAt(at), end = locaAt(at + entry);
  if (start == end) return true;  // no outline
  Bytes o = file.Sub(static_cast<size_t>(info.glyf) + start, end - start);
  if (!o.Has(0, 10)) return false;
  int16_t contours = o.S16(0);
  if (contours == 0) return true;
  if (contours > 0) {
    size_t n = static_cast<size_t>(contours);
    if (!o.Has(10, n * 2 + 2)) return false;
    // Contour end points must rise strictly, so the last one gives the point count: ends 3 and 7
    // mean 8 points.
    for (size_t c = 1; c < n; ++c)
      if (o.U16(10 + c * 2) <= o.U16(10 + (c - 1) * 2)) return false;
    size_t points = size_t{o.U16(10 + (n - 1) * 2)} + 1;
    size_t p = 10 + n * 2;
    // May step past the end when the instruction length is too large; the Has() at the top of the
    // flag loop catches that before anything is read.
    p += 2 + o.U16(p);  // instructions
    size_t coordinates = 0;
    for (size_t read = 0; read < points;) {
      if (!o.Has(p, 1)) return false;
      unsigned char flags = o.U8(p++);
      size_t repeat = 1;
      if (flags & 8) {
        if (!o.Has(p, 1)) return false;
        repeat += o.U8(p++);
      }
      // A short coordinate takes 1 byte, one equal to the previous takes none, any other takes 2.
      // Flag 0x08 with repeat count 3 stands for 4 points of 4 bytes each, 16 in all.
      size_t x = (flags & 2) ? 1 : (flags & 16) ? 0 : 2;
      size_t y = (flags & 4) ? 1 : (flags & 32) ? 0 : 2;
      coordinates += (x + y) * repeat;
      read += repeat;
    }
    return o.Has(p, coordinates);
  }
  // Composite: component records until the last one says no more follow.
  size_t p = 10;
  for (bool more = true; more;) {
    if (!o.Has(p, 4)) return false;
    uint16_t flags = o.U16(p);
    int component = o.U16(p + 2);
    // Components placed by matching points rather than offsets abort stb_truetype.
    if (!(flags & 2)) return false;
    // Skips flags and glyph index (4 bytes), then the two offsets as words or bytes, then a scale
    // of 2, 4 or 8 bytes if there is one. Flags 0x2B, for example, give 4 + 4 + 2 = 10.
    p += 4 + ((flags & 1) ? 4 : 2);
    if (flags & 8)
      p += 2;
    else if (flags & 0x40)
      p += 4;
    else if (flags & 0x80)
      p += 8;
    // A count of 0 asks only whether the record just skipped ended inside the glyph.
    if (!o.Has(p, 0)) return false;
    if (!OutlineSound(info, file, component, depth + 1, budget)) return false;
    more = (flags & 0x20) != 0;
  }
  return true;
}

}  // namespace

// `info` points into `data`, so the bytes must not be resized or replaced once stbtt_InitFont has
// run.
struct Font::Impl {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
// Defined here because Impl is a complete type only in this source file.
Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::filesystem::path& file, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<Font> {
    if (error) *error = file.string() + ": " + why;
    return nullptr;
  };
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return fail("cannot be read");
  // Read in one go into a buffer of the file's size (not grown byte by byte, with slack).
  const std::streamoff size = in.tellg();
  // The upper limit is 64 MiB, tested before the buffer is allocated.
  if (size < 0 || size > (std::streamoff{64} << 20)) return fail("cannot be read");
  std::unique_ptr<Font> font(new Font());
  std::vector<unsigned char>& d = font->impl_->data;
  d.resize(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(d.data()), static_cast<std::streamsize>(d.size())))
    return fail("cannot be read");
  // stb_truetype trusts every offset and count it reads; check the parts it will read against
  // the file's size before handing it the bytes.
  if (d.size() < 16) return fail("not a TrueType font");
  // Index 0 picks the first font of a collection; for a plain font file the offset is 0.
  int offset = stbtt_GetFontOffsetForIndex(d.data(), 0);
  if (offset < 0) return fail("not a TrueType font");
  if (std::string why = CheckFont(d, static_cast<size_t>(offset)); !why.empty()) return fail(why);
  if (!stbtt_InitFont(&font->impl_->info, d.data(), offset)) return fail("not a TrueType font");
  const stbtt_fontinfo& info = font->impl_->info;
  // Pixels per font unit: with 2048 units per em, an advance of 1024 becomes half of kBaseSize.
  font->scale_ = stbtt_ScaleForMappingEmToPixels(&info, kBaseSize);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  font->ascent_ = static_cast<float>(ascent) * font->scale_;
  font->descent_ = static_cast<float>(descent) * font->scale_;
  font->lineGap_ = static_cast<float>(gap) * font->scale_;
  // Written as a negation so that NaN is turned down along with equal or inverted metrics.
  if (!(font->ascent_ > font->descent_)) return fail("has no usable line metrics");
  return font;
}

void Font::KeepGlyphsIn(SpriteCache* cache) {
  // Only the pointer is stored, so the cache must outlive its use here. Set it before the first
  // GetGlyph: glyphs already in glyphs_ are neither looked up in the cache nor added to it.
  glyphCache_ = cache;
  if (!cache) return;
  // Named by the file's bytes, so another font (or another version of it) never reads these.
  uint64_t h = 0xCBF29CE484222325ull;
  // Walks every byte of the font, so the cost grows with the file size; the same bytes give the
  // same prefix on each run.
  for (unsigned char c : impl_->data) h = (h ^ c) * 0x100000001B3ull;
  char hex[24];
  std::snprintf(hex, sizeof(hex), "%016llx", static_cast<unsigned long long>(h));
  glyphPrefix_ = std::string("Glyphs/") + hex + "/";
}

const Font::Glyph& Font::GetGlyph(char32_t codepoint, Atlas& atlas) {
  // Keyed by character alone, while the stored uv belongs to the atlas of the first call, so a
  // Font has to be used with one atlas throughout. Failures are stored too: a broken or unplaced
  // glyph is not tried again.
  auto found = glyphs_.find(codepoint);
  if (found != glyphs_.end()) return found->second;
  const stbtt_fontinfo& info = impl_->info;
  Glyph g;
  g.index = stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint));
  // A character map may name a glyph the font does not have: use the missing-glyph box.
  if (g.index < 0 || g.index >= info.numGlyphs) g.index = 0;
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&info, g.index, &advance, &bearing);
  g.advance = static_cast<float>(advance) * scale_;
  // The distance field: kept from an earlier run, else rasterised now (the slow part).
  const std::string keptName =
      glyphCache_ ? glyphPrefix_ + std::to_string(static_cast<uint32_t>(codepoint)) : "";
  const SpriteImage* kept = glyphCache_ ? glyphCache_->Find(keptName) : nullptr;
  SpriteImage made;
  if (!kept) {
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = nullptr;
    // A fresh allowance for each glyph, spent by OutlineSound on the glyph itself and every
    // component under it.
    int budget = 4096;
    const Bytes file(impl_->data.data(), impl_->data.size());
    if (!OutlineSound(info, file, g.index, 0, budget)) {
      // Warns once per font. The glyph stays invisible but keeps its advance, so the text around
      // it does not close up.
      if (!warnedOutline_) {
        warnedOutline_ = true;
        Log::Warning("Font: glyph " + std::to_string(g.index) +
                     " has a broken outline and is not drawn");
      }
    } else {
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      stbtt_GetGlyphBitmapBox(&info, g.index, scale_, scale_, &x0, &y0, &x1, &y1);
      // A glyph far larger than the em (a damaged box) would cost a huge bitmap.
      constexpr int kMaxSide = static_cast<int>(kBaseSize) * 8;
      // An inverted box (a damaged glyph header) would make a bitmap of negative size.
      if (x1 >= x0 && y1 >= y0 && int64_t{x1} - x0 <= kMaxSide && int64_t{y1} - y0 <= kMaxSide)
        sdf = stbtt_GetGlyphSDF(&info, scale_, g.index, kSdfPadding, 128,
                                128.0f / static_cast<float>(kSdfPadding), &w, &h, &xoff, &yoff);
    }
    if (sdf && (w <= 0 || h <= 0)) {
      stbtt_FreeSDF(sdf, nullptr);
      sdf = nullptr;
    }
    if (sdf) {
      made.image = ImageRgba(w, h);
      for (int i = 0; i < w * h; ++i) {
        uint8_t* p = &made.image.pixels[static_cast<size_t>(i) * 4];
        // The field goes into alpha over white, so it can share the atlas with ordinary RGBA
        // sprites.
        p[0] = p[1] = p[2] = 255;
        p[3] = sdf[i];
      }
      stbtt_FreeSDF(sdf, nullptr);
      made.originX = xoff;
      made.originY = yoff;
      // Reached only with a bitmap: a space or a broken glyph is not kept and is worked out afresh
      // in the next run.
      if (glyphCache_) glyphCache_->Keep(keptName, made);
    }
  }
  const SpriteImage& field = kept ? *kept : made;
  if (field.image.width > 0) {
    const int w = field.image.width, h = field.image.height;
    if (atlas.Place(field.image, 1, g.uv)) {
      g.visible = true;
      g.x0 = static_cast<float>(field.originX);
      g.x1 = static_cast<float>(field.originX + w);
      // With originY -40 and a height of 50, the quad runs from 40 above the baseline to 10 below
      // it.
      g.y1 = static_cast<float>(-field.originY);  // stb's y runs down from the baseline
      g.y0 = static_cast<float>(-field.originY - h);
    } else if (!warnedFull_) {
      warnedFull_ = true;
      Log::Warning("Font atlas is full: further characters are not drawn");
    }
  }
  return glyphs_.emplace(codepoint, g).first->second;
}

// Reads back the names GetGlyph builds, prefix plus decimal codepoint. The image pointers belong
// to the cache and last only as long as its entries do.
std::vector<std::pair<char32_t, const SpriteImage*>> Font::KeptGlyphs() const {
  std::vector<std::pair<char32_t, const SpriteImage*>> out;
  if (!glyphCache_) return out;
  glyphCache_->ForEach([&](std::string_view name, const SpriteImage& image) {
    if (!name.starts_with(glyphPrefix_)) return;
    std::string_view digits = name.substr(glyphPrefix_.size());
    uint32_t codepoint = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), codepoint);
    // The whole rest of the name must be digits and in the Unicode range; other names are skipped
    // silently.
    if (ec == std::errc() && end == digits.data() + digits.size() && codepoint <= 0x10FFFF)
      out.emplace_back(static_cast<char32_t>(codepoint), &image);
  });
  return out;
}

// The result is in kBaseSize pixels, like Glyph::advance, and is usually negative when a pair is
// drawn closer.
float Font::Kerning(const Glyph& left, const Glyph& right) const {
  return static_cast<float>(stbtt_GetGlyphKernAdvance(&impl_->info, left.index, right.index)) *
         scale_;
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  // Each byte yields at most one character, so this is always enough.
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
    // The lead byte gives the number of bytes to follow and the top bits. C3 A9 starts with 3,
    // then 3 << 6 | 0x29 gives 0xE9.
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
    // False for a stray continuation byte and for a sequence cut off by the end of the text, so
    // s[i + k] below stays in range.
    bool ok = extra > 0 && i + extra < s.size();
    for (size_t k = 1; ok && k <= extra; ++k) {
      unsigned char n = static_cast<unsigned char>(s[i + k]);
      if ((n & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (n & 0x3F);
    }
    // The smallest value each length may encode, indexed by `extra`; it turns down overlong forms.
    // C0 80 decodes to 0, below 0x80, and so becomes two replacement characters, one for each
    // byte.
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

// One decoded character with its run. `glyph` is null for a newline; it points into the font's
// glyphs_, so that container must not move its elements when later characters are added.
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

// Works in three passes: measure every character, break them into lines, then place quads with y
// running up. Quads are appended to `out`, while its line count and bounds are replaced.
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
      // Kerning applies across runs too, as long as both characters have the same size; after a
      // newline there is no left glyph to kern with.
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
  // `<=` lets an empty text, or one ending in a newline, produce a final empty line that still has
  // height.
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
      // `i > begin` gives each line at least one character, without which a box narrower than a
      // glyph would loop for ever. With advances of 10 and a width of 35, "ab cd" breaks at `c`:
      // the line ends at the space and the next starts at `c`. Spaces themselves never cause a
      // break.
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
      // Trailing spaces do not count towards the width, so centred and right-aligned lines are
      // placed by their last visible character.
      if (i < visibleEnd) l.width += chars[i].advance;
    }
    // A blank line has no characters to take a size from, so it gets the first run's size.
    if (maxSize == 0) maxSize = baseSize;
    float k = maxSize / Font::kBaseSize;
    l.ascent = font.ascent() * k;
    l.height = (font.ascent() - font.descent() + font.lineGap()) * k;
    totalHeight += l.height;
  }
  // The last line needs no gap below it.
  if (!lines.empty()) {
    Line& last = lines.back();
    // Recovers the last line's scale from its height. With ascent 30, descent -10 and gap 5 at
    // scale 1, two lines take 45 + 45 - 5 = 85.
    float k = last.height / (font.ascent() - font.descent() + font.lineGap());
    totalHeight -= font.lineGap() * k;
  }

  const Rect& r = box.rect;
  int a = static_cast<int>(box.alignment);
  // An alignment of 5, for example, gives column 2 and row 1: right, middle.
  int column = a % 3, row = a / 3;  // column 0 left, 1 centre, 2 right; row 0 upper
  // `top` is the upper edge of the text block. In a box 100 high, a middle-aligned block of 40
  // starts at 70 and ends at 30 above r.y.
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
    // The first line sets both limits outright, since the starting 0 may lie outside the text.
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
        // Shifts each corner by a fifth of its height above the baseline: 10 up moves 2 right, and
        // parts below the baseline move left.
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
      // Drawn per character over its full advance, spaces included, so neighbouring pieces join
      // into one line. A newline has no advance and gets none.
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
