/*
 * Checks that sprites and font glyphs drawn once are kept in a file and come back with the same
 * pixels, and that a missing, stale or damaged file leads to drawing again. The usual path is that
 * one cache draws and saves, then a second cache over the same file stands in for a later run. A
 * cache reads its file as it is constructed, so the file must be saved or altered before the next
 * cache is made. The dirty flag tells an image that was read back from one that was drawn anew.
 */
#include "platform/render/SpriteCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/Font.h"
#include "tests/support/ScratchDir.h"

namespace Tarvio::Engine::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The empty braces make the end-of-stream iterator, so this copies every byte up to the end. A
  // file that cannot be opened gives an empty string.
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const fs::path& file, const std::string& bytes) {
  // The stream is a temporary, closed at the end of this statement, so the bytes are written out
  // before a caller opens a cache on the file. Truncating drops the tail of a longer old file.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Draws the sprite afresh with MakeSprite and compares it with what the cache returns, so it holds
// whether the cache read the image or drew it. Get may draw and so turn the cache dirty; callers
// check the flag afterwards to learn which happened.
void ExpectDrawnAsMade(SpriteCache& cache, std::string_view name) {
  SCOPED_TRACE(std::string(name));
  SpriteImage made;
  ASSERT_TRUE(MakeSprite(name, made));
  const SpriteImage* got = cache.Get(name);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->image.width, made.image.width);
  EXPECT_EQ(got->image.height, made.image.height);
  EXPECT_EQ(got->border, made.border);
  EXPECT_TRUE(got->image.pixels == made.image.pixels) << "pixels differ from the drawing code's";
}

// The folder must be declared before the path, because members are initialised in order and the
// path is built from the folder.
struct Fixture {
  Testing::ScratchDir dir{"sprites"};
  fs::path file = dir.path() / SpriteCache::kFileName;

  // A cache file of two sprites (one nine-sliced), as a first run leaves it.
  void Fill(uint64_t key = SpriteCache::BuiltKey()) {
    // Passing another key writes a file that a cache opened with the default key treats as stale.
    SpriteCache first(file, key);
    EXPECT_EQ(first.fileState(), SpriteCache::FileState::Missing);
    ASSERT_NE(first.Get("Sprites/Coin"), nullptr);
    ASSERT_NE(first.Get(kFallbackSprite), nullptr);
    EXPECT_TRUE(first.dirty());
    ASSERT_TRUE(first.Save());
    EXPECT_FALSE(first.dirty());
  }
};

TEST(SpriteCacheTest, ALaterRunReadsTheSpritesAnEarlierOneDrew) {
  Fixture f;
  f.Fill();
  SpriteCache next(f.file);
  EXPECT_EQ(next.fileState(), SpriteCache::FileState::Read);
  EXPECT_EQ(next.size(), 2u);
  ExpectDrawnAsMade(next, "Sprites/Coin");
  ExpectDrawnAsMade(next, kFallbackSprite);
  EXPECT_FALSE(next.dirty()) << "nothing was drawn again";

  // A sprite the file lacks is drawn and joins it; an unknown name is neither drawn nor kept.
  EXPECT_EQ(next.Get("Sprites/NoSuchSprite"), nullptr);
  EXPECT_FALSE(next.dirty());
  ExpectDrawnAsMade(next, "Sprites/SpellLeaf");
  EXPECT_TRUE(next.dirty());
  ASSERT_TRUE(next.Save());
  // Three are the two from Fill and the leaf; the unknown name added nothing.
  EXPECT_EQ(SpriteCache(f.file).size(), 3u);
}

TEST(SpriteCacheTest, ReleasedPixelsComeBackFromTheFileWhenNeeded) {
  Fixture f;
  f.Fill();
  SpriteCache next(f.file);
  // Nothing has been asked for yet, so a count above zero shows that opening the file loads the
  // pixels.
  const size_t held = next.pixelBytes();
  ASSERT_GT(held, 0u);
  next.ReleasePixels();
  EXPECT_EQ(next.pixelBytes(), 0u) << "the file holds every image";
  EXPECT_EQ(next.size(), 2u);

  // A new sprite keeps its pixels through a release until a save puts them in the file; the
  // save writes the released ones too, read back from the file.
  ExpectDrawnAsMade(next, "Sprites/SpellLeaf");
  // At this point only the leaf is missing from the file, so it alone keeps its pixels.
  next.ReleasePixels();
  EXPECT_GT(next.pixelBytes(), 0u);
  ASSERT_TRUE(next.Save());
  next.ReleasePixels();
  EXPECT_EQ(next.pixelBytes(), 0u);
  SpriteCache third(f.file);
  EXPECT_EQ(third.fileState(), SpriteCache::FileState::Read);
  EXPECT_EQ(third.size(), 3u);
  ExpectDrawnAsMade(third, "Sprites/Coin");
  ExpectDrawnAsMade(third, "Sprites/SpellLeaf");

  // Asked for again, a released image is read back whole.
  ExpectDrawnAsMade(next, kFallbackSprite);
  ExpectDrawnAsMade(next, "Sprites/Coin");

  // Glyph fields (kept, not drawn by name) too.
  next.Keep("Glyphs/0123456789abcdef/65", SpriteImage{ImageRgba(3, 2)});
  ASSERT_TRUE(next.Save());
  next.ReleasePixels();
  const SpriteImage* glyph = next.Find("Glyphs/0123456789abcdef/65");
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->image.pixels.size(), 3u * 2u * 4u);
}

TEST(SpriteCacheTest, AFileChangedUnderReleasedPixelsLosesNothingButThoseImages) {
  Fixture f;
  f.Fill();
  SpriteCache next(f.file);
  next.ReleasePixels();
  // Another run (or the user) damages the file meanwhile: the released images are forgotten,
  // drawn again on request, and the next save writes a sound file.
  std::string bytes = ReadAll(f.file);
  // An exclusive or with a nonzero value always changes the byte, whatever it held.
  bytes[bytes.size() / 2] ^= 0x5A;
  WriteAll(f.file, bytes);
  // The released image cannot be read from the altered file, so Get draws it again, and that makes
  // the cache dirty.
  ExpectDrawnAsMade(next, "Sprites/Coin");
  EXPECT_TRUE(next.dirty());
  ASSERT_TRUE(next.Save());
  SpriteCache third(f.file);
  EXPECT_EQ(third.fileState(), SpriteCache::FileState::Read);
  ExpectDrawnAsMade(third, "Sprites/Coin");
  // Find looks up without drawing, where Get would make the sprite again and hide the loss.
  EXPECT_EQ(third.Find(kFallbackSprite), nullptr) << "lost with the damage, not made up";
}

TEST(SpriteCacheTest, AFileFromOtherDrawingCodeIsIgnoredAndReplaced) {
  Fixture f;
  // Flipping one bit gives a key sure to differ from the current one.
  f.Fill(SpriteCache::BuiltKey() ^ 1);
  SpriteCache next(f.file);
  EXPECT_EQ(next.fileState(), SpriteCache::FileState::Stale);
  EXPECT_EQ(next.size(), 0u);
  EXPECT_TRUE(next.dirty()) << "the stale file is replaced at the next save";
  ExpectDrawnAsMade(next, "Sprites/Coin");
  ASSERT_TRUE(next.Save());
  EXPECT_EQ(SpriteCache(f.file).fileState(), SpriteCache::FileState::Read);
}

TEST(SpriteCacheTest, ADamagedFileIsReportedAndItsSpritesDrawnAgain) {
  Fixture f;
  f.Fill();
  const std::string good = ReadAll(f.file);
  // Makes sure that the fixed offsets used below, such as byte 46 (32 + 2 + 12), lie inside the
  // file.
  ASSERT_GT(good.size(), 1000u);
  auto flip = [&](size_t at) {
    // Works on a copy, so each case starts from the same sound bytes.
    std::string s = good;
    s[at] = static_cast<char>(s[at] ^ 0x5A);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"not a cache", std::string(200, 'x')},
      {"header cut short", good.substr(0, 20)},
      {"entries cut short", good.substr(0, good.size() / 2)},
      {"a pixel altered", flip(good.size() - 7)},
      {"a size altered", flip(32 + 2 + 12)},
      {"a byte added", good + "!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rewritten on each pass, because the save at the end of the pass before left a sound file.
    WriteAll(f.file, c.bytes);
    // Must exist before the cache, whose constructor is what reports the damage.
    LogCapture log;
    SpriteCache cache(f.file);
    EXPECT_EQ(cache.fileState(), SpriteCache::FileState::Damaged);
    EXPECT_TRUE(log.ContainsFragment("is damaged")) << "the damage is reported";
    EXPECT_EQ(cache.size(), 0u) << "nothing of the damaged file is used";
    ExpectDrawnAsMade(cache, "Sprites/Coin");
    ASSERT_TRUE(cache.Save());
    EXPECT_EQ(SpriteCache(f.file).fileState(), SpriteCache::FileState::Read) << "replaced";
  }
}

TEST(SpriteCacheTest, WithoutAFileSpritesAreDrawnAndNothingIsWritten) {
  SpriteCache none;
  ExpectDrawnAsMade(none, "Sprites/Coin");
  EXPECT_FALSE(none.Save());

  // A folder that cannot hold the file: a warning, and no retry at every frame.
  Testing::ScratchDir dir{"sprites"};
  // The "missing" folder is never created, and Save does not create it.
  SpriteCache lost(dir.path() / "missing" / SpriteCache::kFileName);
  ASSERT_NE(lost.Get("Sprites/Coin"), nullptr);
  LogCapture log;
  EXPECT_FALSE(lost.Save());
  EXPECT_TRUE(log.ContainsFragment("could not be written"));
  // A failed save clears the flag too, so a caller that saves while dirty does not try again until
  // something new is drawn.
  EXPECT_FALSE(lost.dirty());
}

TEST(SpriteCacheTest, GlyphsRasterisedOnceComeBackTheSameFromTheFile) {
  Fixture f;
  const fs::path ttf = fs::path(TARVIO_DEFAULT_ASSETS_DIR) / "Fonts/DejaVuSans.ttf";
  std::string error;
  struct Drawn {
    Font::Glyph glyph;
    std::vector<uint8_t> pixels;
  };
  // Lays out the same characters with a fresh font over `cache`; what each put in the atlas.
  auto draw = [&](SpriteCache& cache) {
    // A new font on each call holds no glyphs from an earlier pass, so what returns in the second
    // pass comes from the cache.
    std::unique_ptr<Font> font = Font::Load(ttf, &error);
    EXPECT_NE(font, nullptr) << error;
    font->KeepGlyphsIn(&cache);
    Atlas atlas(512);
    (void)atlas.TakeUploads();
    std::vector<Drawn> out;
    for (char32_t c : {U'A', U'g', U'\u00e9', U' '}) {
      Drawn d{font->GetGlyph(c, atlas), {}};
      // Emptying the uploads after each character ties the pixels to that glyph. With no upload,
      // as for a space without ink, the pixels stay empty.
      for (const AtlasUpload& up : atlas.TakeUploads()) d.pixels = up.image.pixels;
      out.push_back(d);
    }
    return out;
  };
  SpriteCache first(f.file);
  std::vector<Drawn> made = draw(first);
  EXPECT_TRUE(first.dirty());
  ASSERT_TRUE(first.Save());

  SpriteCache next(f.file);
  EXPECT_EQ(next.size(), 3u) << "three glyphs have ink; the space has none";
  std::vector<Drawn> kept = draw(next);
  EXPECT_FALSE(next.dirty()) << "nothing was rasterised again";
  // Stops here on a mismatch, since the loop indexes both lists by the same number.
  ASSERT_EQ(kept.size(), made.size());
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kept[i].glyph.visible, made[i].glyph.visible);
    EXPECT_EQ(kept[i].glyph.x0, made[i].glyph.x0);
    EXPECT_EQ(kept[i].glyph.y0, made[i].glyph.y0);
    EXPECT_EQ(kept[i].glyph.x1, made[i].glyph.x1);
    EXPECT_EQ(kept[i].glyph.y1, made[i].glyph.y1);
    EXPECT_EQ(kept[i].glyph.advance, made[i].glyph.advance);
    EXPECT_TRUE(kept[i].pixels == made[i].pixels);
  }
  EXPECT_LT(made[1].glyph.y0, 0.0f) << "'g' reaches below the baseline (the origin is kept)";

  // A returning start lists the kept glyphs to place them up front: this font's, by character.
  next.Keep("Glyphs/0123456789abcdef/66", SpriteImage{ImageRgba(2, 2)});  // another font's
  std::unique_ptr<Font> font = Font::Load(ttf, &error);
  ASSERT_NE(font, nullptr) << error;
  font->KeepGlyphsIn(&next);
  std::vector<char32_t> listed;
  // The list must leave out the field just kept under another font's key; otherwise it would hold
  // four entries instead of three.
  for (const auto& [c, field] : font->KeptGlyphs()) {
    listed.push_back(c);
    EXPECT_GT(field->image.width, 0);
  }
  // Sorting makes the check independent of the order in which the glyphs are listed.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<char32_t>{U'A', U'g', U'\u00e9'}));
}

}  // namespace
}  // namespace Tarvio::Engine::testing
