// What the renderer builds on the CPU: shapes, filled-image polygons, text layout and batches.

#include <cmath>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <numeric>

#include <gtest/gtest.h>

#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Font.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneBatch.h"
#include "platform/render/UiGeometry.h"

namespace Tarvio::Engine {
namespace {

// ---- shapes ---------------------------------------------------------------------------------

TEST(MeshBuilderTest, EveryShapeWindsOutwardsAndSpansItsSize) {
  // The half extent is half the size along each axis, so the 2 by 1 by 3 box expects 1, 0.5 and
  // 1.5. The flat shapes have a zero on the axis they lack: y for the plane, z for the quad.
  struct Case {
    const char* name;
    Vec3 size;
    Vec3 halfExtent;
  };
  const Case cases[] = {
      {"box", {2, 1, 3}, {1, 0.5f, 1.5f}},         {"rounded_box", {2, 1, 3}, {1, 0.5f, 1.5f}},
      {"sphere", {1, 1, 1}, {0.5f, 0.5f, 0.5f}},   {"capsule", {1, 3, 1}, {0.5f, 1.5f, 0.5f}},
      {"cylinder", {1, 1, 1}, {0.5f, 0.5f, 0.5f}}, {"cone", {1, 1, 1}, {0.5f, 0.5f, 0.5f}},
      {"plane", {1, 1, 1}, {0.5f, 0, 0.5f}},       {"quad", {1, 1, 1}, {0.5f, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshShape shape;
    ASSERT_TRUE(ParseMeshShape(c.name, shape));
    // Both variants must pass the same checks, so a facet pass that flipped a triangle or changed
    // the extents would show up here.
    for (bool faceted : {false, true}) {
      SCOPED_TRACE(faceted ? "faceted" : "smooth");
      MeshData m = faceted ? Facet(BuildMesh(shape, c.size)) : BuildMesh(shape, c.size);
      ASSERT_FALSE(m.indices.empty());
      // The loop below reads three indices at a time, so a count that is not a multiple of three
      // would run past the end. That is why this is an ASSERT and not an EXPECT.
      ASSERT_EQ(m.indices.size() % 3, 0u);
      for (int a = 0; a < 3; ++a) EXPECT_NEAR(m.halfExtent[a], c.halfExtent[a], 0.02f);
      for (size_t i = 0; i < m.indices.size(); i += 3) {
        const MeshVertex &va = m.vertices[m.indices[i]], &vb = m.vertices[m.indices[i + 1]],
                         &vc = m.vertices[m.indices[i + 2]];
        // The cross product points to the side from which the corners run counter-clockwise. A
        // triangle with no area gives a zero vector, so it fails the strict comparisons below as
        // surely as one wound the wrong way.
        Vec3 n = Vec3::Cross(vb.position - va.position, vc.position - va.position);
        // Outwards: along the vertex normals, and (these shapes are convex about the origin)
        // away from the centre.
        EXPECT_GT(Vec3::Dot(n, va.normal + vb.normal + vc.normal), 0) << "triangle " << i / 3;
        Vec3 centroid = (va.position + vb.position + vc.position) / 3.0f;
        // A plane or quad lies flat through the origin, so its centroids are at right angles to
        // its normal and the dot product would be 0. Only the solid shapes can be tested this way.
        if (shape != MeshShape::Plane && shape != MeshShape::Quad) {
          EXPECT_GT(Vec3::Dot(n, centroid), 0) << "triangle " << i / 3;
        }
        // After faceting, a vertex normal is the normal of its own triangle, so the dot product of
        // the two unit vectors is 1. Smooth meshes blend normals across neighbours and would miss
        // this on curved surfaces.
        if (faceted) {
          EXPECT_NEAR(Vec3::Dot(n.Normalized(), va.normal), 1.0f, 1e-3f);
        }
      }
      for (const MeshVertex& v : m.vertices) EXPECT_NEAR(v.normal.Magnitude(), 1.0f, 1e-3f);
    }
  }
}

TEST(MeshBuilderTest, TheCacheSharesStretchingShapesAndKeysTheOthersBySize) {
  MeshLibrary lib;
  // Two very different sizes must come back with the same id. The stretch flag marks an entry
  // whose one mesh serves different sizes.
  MeshLibrary::Entry a = lib.Get("sphere", {1, 1, 1});
  MeshLibrary::Entry b = lib.Get("sphere", {3, 0.5f, 2});
  EXPECT_EQ(a.id, b.id);
  EXPECT_TRUE(a.stretch);
  // Stretching a capsule unevenly would squash its round caps, so its size is part of the key:
  // equal sizes share an id, and a height of 3 gets a mesh of its own with a half extent of 1.5.
  MeshLibrary::Entry c1 = lib.Get("capsule", {1, 2, 1});
  MeshLibrary::Entry c2 = lib.Get("capsule", {1, 2, 1});
  MeshLibrary::Entry c3 = lib.Get("capsule", {1, 3, 1});
  EXPECT_EQ(c1.id, c2.id);
  EXPECT_NE(c1.id, c3.id);
  EXPECT_FALSE(c1.stretch);
  EXPECT_NEAR(lib.data(c3.id).halfExtent.y, 1.5f, 1e-3f);

  // Bad sizes and names never crash: a NaN size is a flat capsule, an unknown name a box.
  LogCapture log;
  // Nothing is expected of the result; the check is that the call returns with a NaN, a negative
  // and an infinite size.
  lib.Get("capsule", {NAN, -1, INFINITY});
  MeshLibrary::Entry u1 = lib.Get("teapot", {1, 1, 1});
  MeshLibrary::Entry u2 = lib.Get("teapot", {1, 1, 1});
  EXPECT_EQ(u1.id, lib.Get("box", {1, 1, 1}).id);
  EXPECT_EQ(u1.id, u2.id);
  // The name was looked up twice above, yet the warning is logged once. The capture has to exist
  // before the first lookup, or that one warning would be missed.
  EXPECT_EQ(log.Count("Unknown mesh \"teapot\": drawn as a box"), 1);
}

// ---- filled images --------------------------------------------------------------------------

float Area(const std::vector<std::vector<Vec2>>& polys) {
  // Shoelace sum over the edges, with the last corner joined back to the first. It is signed:
  // counter-clockwise polygons add and clockwise ones subtract, so a wrongly wound piece lowers
  // the total. For the unit square the four edges give 0 + 0.5 + 0.5 + 0 = 1. Overlapping pieces
  // would count twice.
  float total = 0;
  for (const auto& p : polys)
    for (size_t i = 0; i < p.size(); ++i) {
      Vec2 a = p[i], b = p[(i + 1) % p.size()];
      total += 0.5f * (a.x * b.y - b.x * a.y);
    }
  return total;
}

// Tells whether a point lies in at least one polygon. It holds only for convex polygons wound
// counter-clockwise, since the point must be on the left of each edge. An empty list covers
// nothing.
bool Covers(const std::vector<std::vector<Vec2>>& polys, Vec2 q) {
  for (const auto& p : polys) {
    bool inside = true;
    for (size_t i = 0; i < p.size(); ++i) {
      Vec2 a = p[i], b = p[(i + 1) % p.size()];
      // The small negative tolerance counts a point on an edge as inside, so rounding along a seam
      // between two pieces leaves no gap.
      if ((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x) < -1e-6f) inside = false;
    }
    if (inside) return true;
  }
  return false;
}

TEST(FillTest, FilledImagesShowTheirShareFromTheirOrigin) {
  using M = Image::FillMethod;
  // Points and areas are in a unit square with y upwards. The meaning of the origin depends on the
  // method: 2 is the top for a full radial fill, while 1 is the right for a horizontal fill and
  // the top for a vertical one.
  struct Case {
    const char* what;
    M method;
    float amount;
    bool clockwise;
    int origin;
    float area;
    Vec2 shown, hidden;
  };
  const Case cases[] = {
      {"radial, a quarter clockwise from the top",
       M::Radial360,
       0.25f,
       true,
       2,
       0.25f,
       {0.7f, 0.9f},
       {0.3f, 0.9f}},
      {"radial, a quarter counter-clockwise from the top",
       M::Radial360,
       0.25f,
       false,
       2,
       0.25f,
       {0.3f, 0.9f},
       {0.7f, 0.9f}},
      {"radial, three quarters clockwise from the top",
       M::Radial360,
       0.75f,
       true,
       2,
       0.75f,
       {0.1f, 0.1f},
       {0.2f, 0.9f}},
      {"radial, half clockwise from the bottom",
       M::Radial360,
       0.5f,
       true,
       0,
       0.5f,
       {0.1f, 0.5f},
       {0.9f, 0.5f}},
      {"half a corner sweep from the bottom-left",
       M::Radial90,
       0.5f,
       true,
       0,
       0.5f,
       {0.2f, 0.8f},
       {0.8f, 0.2f}},
      {"half an edge sweep from the bottom",
       M::Radial180,
       0.5f,
       true,
       0,
       0.5f,
       {0.2f, 0.3f},
       {0.8f, 0.3f}},
      {"horizontal from the left", M::Horizontal, 0.3f, true, 0, 0.3f, {0.2f, 0.5f}, {0.4f, 0.5f}},
      {"horizontal from the right", M::Horizontal, 0.3f, true, 1, 0.3f, {0.8f, 0.5f}, {0.6f, 0.5f}},
      {"vertical from the top", M::Vertical, 0.4f, true, 1, 0.4f, {0.5f, 0.9f}, {0.5f, 0.5f}},
  };
  // The area alone would accept the right share in the wrong place, so two points pin it down. A
  // quarter clockwise from the top fills the upper right quarter: (0.7, 0.9) is in it and (0.3,
  // 0.9) is its mirror image outside. A vertical fill of 0.4 from the top starts at y = 0.6, which
  // shows 0.9 and hides 0.5.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto polys = FillPolygons(c.method, c.amount, c.clockwise, c.origin);
    EXPECT_NEAR(Area(polys), c.area, 1e-3f);
    EXPECT_TRUE(Covers(polys, c.shown));
    EXPECT_FALSE(Covers(polys, c.hidden));
  }
  // The ends of the range: nothing filled gives no polygons at all, not polygons without area, and
  // a full fill gives the whole square. An origin of 7, beyond those in the table, must still give
  // the right area.
  EXPECT_TRUE(FillPolygons(M::Radial360, 0, true, 2).empty());
  EXPECT_NEAR(Area(FillPolygons(M::Radial360, 1, true, 2)), 1.0f, 1e-4f);
  EXPECT_NEAR(Area(FillPolygons(M::Radial360, 0.999f, true, 7)), 0.999f, 2e-3f);
}

// ---- text -----------------------------------------------------------------------------------

class TextLayoutTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the tests can use the font
  // without checking it for null.
  void SetUp() override {
    std::string error;
    font = Font::Load(std::filesystem::path(TARVIO_DEFAULT_ASSETS_DIR) / "Fonts/DejaVuSans.ttf",
                      &error);
    ASSERT_NE(font, nullptr) << error;
  }
  // Lays out a single run at scale 1, so canvas units and pixels are the same in the tests that
  // use it. The atlas is shared by the calls within one test.
  TextBlock Lay(const std::string& text, Rect box, TextAnchor anchor, bool wrap = true,
                float size = 20) {
    TextRun run;
    run.text = text;
    run.fontSize = size;
    TextBlock block;
    LayoutText(*font, atlas, {run}, {box, anchor, 1, wrap}, block);
    return block;
  }
  std::unique_ptr<Font> font;
  Atlas atlas{512};
};

TEST_F(TextLayoutTest, LinesWrapAtSpacesAndBreakWhereTold) {
  TextBlock one = Lay("Hello world", {0, 0, 1000, 100}, TextAnchor::UpperLeft);
  EXPECT_EQ(one.lines, 1);
  EXPECT_EQ(one.quads.size(), 10u);  // the space draws nothing
  float wide = one.bounds.width;

  // At 70 percent of its one-line width the text no longer fits, but either word does, so it has
  // to break at the space. The space has no quad, which makes index 5 the \"w\" after the five
  // letters of \"Hello\".
  TextBlock wrapped = Lay("Hello world", {0, 0, wide * 0.7f, 100}, TextAnchor::UpperLeft);
  EXPECT_EQ(wrapped.lines, 2);
  EXPECT_LE(wrapped.bounds.width, wide * 0.7f);
  // "world" starts the second line at the left edge.
  const TextQuad& w = wrapped.quads[5];
  EXPECT_LT(w.corners[0].x, 3.0f);
  // y grows upwards here, so a lower line has smaller y values.
  EXPECT_LT(w.corners[2].y, wrapped.quads[0].corners[0].y);

  // The newline at the end opens a line of its own, so the count is \"a\", \"b\" and an empty
  // third line.
  EXPECT_EQ(Lay("a\nb\n", {0, 0, 100, 100}, TextAnchor::UpperLeft).lines, 3);
  // Without wrapping a long line overflows; a word longer than the box breaks inside itself.
  EXPECT_EQ(Lay("Hello world", {0, 0, 10, 100}, TextAnchor::UpperLeft, false).lines, 1);
  EXPECT_GT(Lay("Supercalifragilistic", {0, 0, 60, 300}, TextAnchor::UpperLeft).lines, 2);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheTextInItsBox) {
  // The box runs from 100 to 400 across and from 200 to 320 upwards, with its centre at (250,
  // 260). An offset in either axis is therefore visible, and mixing up the two axes cannot pass.
  const Rect box{100, 200, 300, 120};
  struct Case {
    TextAnchor anchor;
    int column, row;  // 0 left/top, 1 centre, 2 right/bottom
  };
  const Case cases[] = {{TextAnchor::UpperLeft, 0, 0},  {TextAnchor::MiddleCenter, 1, 1},
                        {TextAnchor::LowerRight, 2, 2}, {TextAnchor::UpperRight, 2, 0},
                        {TextAnchor::MiddleLeft, 0, 1}, {TextAnchor::LowerCenter, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    Rect b = Lay("Coins", box, c.anchor).bounds;
    // The distance is measured at the edge the anchor names: left edges, centres or right edges.
    // The same goes for y below, where row 0 compares the tops, which are the larger values.
    float x = c.column == 0   ? b.x - box.x
              : c.column == 1 ? b.center().x - box.center().x
                              : b.xMax() - box.xMax();
    float y = c.row == 0   ? b.yMax() - box.yMax()
              : c.row == 1 ? b.center().y - box.center().y
                           : b.y - box.y;
    EXPECT_NEAR(x, 0, 0.5f);
    EXPECT_NEAR(y, 0, 0.5f);
  }
}

TEST_F(TextLayoutTest, RichRunsKeepTheirStyles) {
  TextRun base;
  base.color = Color::White();
  base.fontSize = 20;
  std::vector<TextRun> runs = ParseRichText("<color=#FF0000>A</color><b>B</b><u>C</u>", base);
  TextBlock block;
  LayoutText(*font, atlas, runs, {{0, 0, 500, 100}, TextAnchor::UpperLeft, 2, true}, block);
  // The underline is a quad of its own, placed after the glyphs and marked solid. The indices
  // below rely on this order and on the count, hence the ASSERT.
  ASSERT_EQ(block.quads.size(), 4u);  // A, B, C and C's underline
  EXPECT_EQ(block.quads[0].color, Color::Red());
  EXPECT_TRUE(block.quads[1].bold);
  EXPECT_TRUE(block.quads[3].solid);
  // Sizes are canvas units times the scale: a 20-unit line at scale 2 is about 40 pixels high.
  EXPECT_NEAR(block.bounds.height, 40 * (font->ascent() - font->descent()) / Font::kBaseSize, 1.0f);
}

TEST(AtlasTest, PlacedImagesGoUpOnceWithClearPaddingAndFillShelves) {
  // A new atlas already has an upload waiting. It is taken first so that the count below covers
  // the two placed images alone.
  Atlas atlas(64);
  (void)atlas.TakeUploads();  // the white texel
  ImageRgba red(10, 6);
  for (size_t i = 0; i < red.pixels.size(); i += 4) red.pixels[i] = red.pixels[i + 3] = 255;
  AtlasRect a, b;
  ASSERT_TRUE(atlas.Place(red, 2, a));
  ASSERT_TRUE(atlas.Place(red, 2, b));
  // Taking the uploads also empties the queue, which the next check but one confirms.
  std::vector<AtlasUpload> ups = atlas.TakeUploads();
  ASSERT_EQ(ups.size(), 2u);
  EXPECT_FALSE(atlas.hasUploads()) << "each image goes up once";
  const AtlasUpload& up = ups[0];
  // The upload includes the padding on both sides: 10 + 2 * 2 = 14 wide and 6 + 2 * 2 = 10 high.
  // The image's own texels then run from (2, 2) to (11, 7).
  ASSERT_EQ(up.image.width, 14);
  ASSERT_EQ(up.image.height, 10);
  EXPECT_EQ(up.image.at(0, 0)[3], 0) << "the padding is clear";
  EXPECT_EQ(up.image.at(13, 9)[3], 0);
  EXPECT_EQ(up.image.at(2, 2)[0], 255) << "the image sits inside its padding";
  EXPECT_EQ(up.image.at(11, 7)[3], 255);
  // The rectangle handed out is the image's own texels, where the upload put them.
  EXPECT_FLOAT_EQ(a.u0 * 64, static_cast<float>(up.x + 2));
  EXPECT_FLOAT_EQ(a.v0 * 64, static_cast<float>(up.y + 2));
  EXPECT_FLOAT_EQ((a.u1 - a.u0) * 64, 10.0f);
  // The second image starts one padded width further on, 14 texels and not 10, so the paddings do
  // not overlap.
  EXPECT_FLOAT_EQ((b.u0 - a.u0) * 64, 14.0f) << "side by side on one shelf";
  EXPECT_FLOAT_EQ(b.v0, a.v0);

  // Once no shelf has room, Place says so and hands out nothing.
  ImageRgba big(60, 60);
  // With its padding this image needs 64 by 64 texels, the whole atlas, and the two placed before
  // already take up part of it.
  AtlasRect c;
  EXPECT_FALSE(atlas.Place(big, 2, c));
  EXPECT_FALSE(atlas.hasUploads());
}

TEST(MipmapTest, EachLevelHalvesTheSizeAndAveragesWhatItCovers) {
  struct Case {
    int w, h, halfW, halfH;
  };
  // Odd sizes round down, so 5 by 3 becomes 2 by 1, and a side of 1 stays 1 instead of vanishing.
  for (Case c : {Case{4, 4, 2, 2}, Case{5, 3, 2, 1}, Case{1, 8, 1, 4}, Case{1, 1, 1, 1}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    ImageRgba img(c.w, c.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) img.at(x, y)[0] = static_cast<uint8_t>((x + y) % 2 ? 200 : 100);
    ImageRgba half = HalfSize(img);
    EXPECT_EQ(half.width, c.halfW);
    EXPECT_EQ(half.height, c.halfH);
    // In the 4 by 4 case the first texel covers 100, 200, 200 and 100, which average 150. An image
    // one texel wide or high has no full 2 by 2 block, so it is left out.
    if (c.w > 1 && c.h > 1) {
      EXPECT_EQ(half.at(0, 0)[0], 150) << "a checker averages to grey";
    }
  }
  // A soft edge keeps its alpha gradient, white stays white.
  ImageRgba edge(2, 2);
  // The alphas are 0, 60, 120 and 180, which sum to 360 and average 90. The colour must stay 255
  // even though one of the four texels is fully clear.
  for (int i = 0; i < 4; ++i) {
    uint8_t* p = edge.at(i % 2, i / 2);
    p[0] = p[1] = p[2] = 255;
    p[3] = static_cast<uint8_t>(i * 60);
  }
  const ImageRgba edgeHalf = HalfSize(edge);
  const uint8_t* p = edgeHalf.at(0, 0);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[3], 90);
}

TEST(Utf8Test, DecodesTextAndReplacesMalformedBytes) {
  struct Case {
    std::string in;
    std::u32string out;
  };
  // A malformed sequence gives one U+FFFD for each of its bytes, and decoding picks up again at
  // the next byte. So E2 82 followed by \"z\" gives two replacements and keeps the \"z\". C0 AF
  // would be a two-byte form of \"/\", and ED A0 80 would be U+D800; both are refused although
  // their bit patterns look regular.
  const Case cases[] = {
      {"Gold", U"Gold"},
      {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
      {"\xE2\x82\xAC", U"\u20AC"},
      {"\xF0\x9F\x92\x8E", U"\U0001F48E"},
      {"a\xFFz", U"a\uFFFDz"},
      {"\xC3", U"\uFFFD"},                      // cut short at the end
      {"\xE2\x82z", U"\uFFFD\uFFFDz"},          // cut short before an ordinary character
      {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.in), c.out) << c.in;
}

TEST(FontTest, AFileThatIsNotAFontIsRefused) {
  // The two refusals must be told apart by their message: a path that cannot be opened, and a file
  // that reads well but holds something other than a font.
  std::string error;
  EXPECT_EQ(Font::Load("/nonexistent/font.ttf", &error), nullptr);
  EXPECT_NE(error.find("cannot be read"), std::string::npos);
  EXPECT_EQ(Font::Load(std::filesystem::path(TARVIO_DEFAULT_ASSETS_DIR) / "KPManager.json", &error),
            nullptr);
  EXPECT_NE(error.find("not a TrueType font"), std::string::npos);
}

// A font cut short anywhere, or with a table pointing past its end, is refused with the file's
// name; a damaged outline only loses that glyph. Every cut must come back as an error, never a
// crash inside the rasteriser.
TEST(FontTest, ACutOrDamagedFontIsRefusedWithItsName) {
  const auto shipped = std::filesystem::path(TARVIO_DEFAULT_ASSETS_DIR) / "Fonts/DejaVuSans.ttf";
  std::ifstream in(shipped, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // If the font could not be read, the string would be empty and the cuts and patches below would
  // mean nothing, so the test stops here.
  ASSERT_GT(bytes.size(), 100000u);
  // The process id keeps test processes that run at the same time from overwriting each other's
  // files.
  const auto dir = std::filesystem::temp_directory_path() / ("tarvio_font_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto write = [&](const std::string& name, const std::string& data) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the caller loads the file.
    std::ofstream(dir / name, std::ios::binary) << data;
    return dir / name;
  };
  // The cuts range from inside the first table record, which fills bytes 12 to 27, to a file that
  // lacks only its last byte.
  for (size_t cut : {size_t{16}, size_t{200}, size_t{340}, bytes.size() / 10, bytes.size() / 2,
                     bytes.size() - 1}) {
    std::string error;
    auto file = write("cut.ttf", bytes.substr(0, cut));
    EXPECT_EQ(Font::Load(file, &error), nullptr) << cut;
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  }
  // The table directory's first record (FFTM) moved past the end of the file.
  std::string moved = bytes;
  // The directory starts after a 12-byte header, and a record holds its tag, checksum, offset and
  // length in four bytes each. Byte 8 of the record is the high byte of the big-endian offset, so
  // 0x7f moves the table beyond two billion bytes.
  moved[12 + 8] = '\x7f';
  std::string error;
  EXPECT_EQ(Font::Load(write("moved.ttf", moved), &error), nullptr);
  EXPECT_NE(error.find("cut short (table FFTM)"), std::string::npos) << error;

  // The character map that lookups use (the last Unicode one) given a format the rasteriser
  // aborts on at the first character.
  {
    std::string odd = bytes;
    // Font files are big-endian. The casts to unsigned char matter because a plain char may be
    // signed, and a byte of 0x80 or more would then spoil the combined value.
    auto be16 = [&](size_t at) {
      return static_cast<size_t>(static_cast<unsigned char>(odd[at]) << 8 |
                                 static_cast<unsigned char>(odd[at + 1]));
    };
    size_t cmap = 0;
    // The number of tables is at byte 4 of the header. The 32-bit offset of the table is put
    // together from two 16-bit halves.
    for (size_t i = 0, n = be16(4); i < n; ++i)
      if (odd.compare(12 + 16 * i, 4, "cmap") == 0)
        cmap = be16(12 + 16 * i + 8) << 16 | be16(12 + 16 * i + 10);
    ASSERT_NE(cmap, 0u);
    size_t chosen = 0;
    for (size_t i = 0, n = be16(cmap + 2); i < n; ++i) {
      size_t rec = cmap + 4 + 8 * i, platform = be16(rec), encoding = be16(rec + 2);
      // Platform 0 is Unicode, and platform 3 is Windows with encoding 1 or 10 for Unicode. There
      // is no break, so the last match wins. The offset in the record counts from the start of the
      // cmap table, not of the file.
      if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
        chosen = cmap + (be16(rec + 4) << 16 | be16(rec + 6));
    }
    ASSERT_NE(chosen, 0u);
    // The subtable begins with its 16-bit format number, which these two bytes set to 2.
    odd[chosen] = 0;
    odd[chosen + 1] = 2;
    EXPECT_EQ(Font::Load(write("format.ttf", odd), &error), nullptr);
    EXPECT_NE(error.find("character map of a format"), std::string::npos) << error;
  }

  // The glyph of 'A' (found through the font's own map) with a contour count far beyond its
  // bytes: the font loads, 'A' keeps its advance and draws nothing, other glyphs still draw.
  auto intact = Font::Load(shipped, &error);
  ASSERT_NE(intact, nullptr) << error;
  Atlas atlas(256);
  const float advanceA = intact->GetGlyph(U'A', atlas).advance;
  std::string damaged = bytes;
  // This and the next helper read the string by reference, so they see the patches made further
  // down.
  auto u16 = [&](size_t at) {
    return static_cast<size_t>(static_cast<unsigned char>(damaged[at]) << 8 |
                               static_cast<unsigned char>(damaged[at + 1]));
  };
  auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
  size_t loca = 0, glyf = 0, head = 0;
  for (size_t i = 0, n = u16(4); i < n; ++i) {
    std::string tag = damaged.substr(12 + 16 * i, 4);
    size_t at = u32(12 + 16 * i + 8);
    if (tag == "loca") loca = at;
    if (tag == "glyf") glyf = at;
    if (tag == "head") head = at;
  }
  ASSERT_TRUE(loca && glyf && head);
  // Nothing is damaged yet: this load is there to learn the glyph index of 'A', which is needed to
  // find its outline in the file.
  auto damagedFont = Font::Load(write("outline.ttf", damaged), &error);
  ASSERT_NE(damagedFont, nullptr) << error;
  const int indexA = damagedFont->GetGlyph(U'A', atlas).index;
  // Byte 50 of the head table says how loca stores its offsets: 1 means 32-bit byte offsets, 0
  // means 16-bit values holding half the offset. A short entry of 300 therefore stands for byte
  // 600 of glyf.
  const bool longLoca = u16(head + 50) == 1;
  size_t glyphA = glyf + (longLoca ? u32(loca + 4 * indexA) : u16(loca + 2 * indexA) * 2);
  // The two bytes make 0x7f00, or 32512 contours. The value stays positive as a signed number, so
  // the glyph still reads as a simple one and not as a composite.
  damaged[glyphA] = 0x7f;  // numberOfContours
  damaged[glyphA + 1] = 0x00;
  damagedFont = Font::Load(write("outline.ttf", damaged), &error);
  ASSERT_NE(damagedFont, nullptr) << error;
  const Font::Glyph& a = damagedFont->GetGlyph(U'A', atlas);
  EXPECT_FALSE(a.visible);
  EXPECT_FLOAT_EQ(a.advance, advanceA);
  EXPECT_TRUE(damagedFont->GetGlyph(U'B', atlas).visible);

  // Two more damages the rasteriser would abort or overflow on, each losing only its glyph:
  // 'C' with its box upside down (xMin > xMax), and the composite 'é' with a component placed
  // by matching points instead of an offset.
  auto glyphAt = [&](int index) {
    return glyf + (longLoca ? u32(loca + 4 * index) : u16(loca + 2 * index) * 2);
  };
  // The indices come from the character map, which the outline damage does not touch, so they can
  // be read from the damaged font.
  const int indexC = damagedFont->GetGlyph(U'C', atlas).index;
  const int indexE = damagedFont->GetGlyph(U'\u00E9', atlas).index;
  const size_t glyphC = glyphAt(indexC), glyphE = glyphAt(indexE);
  // A glyph starts with its contour count, then xMin, yMin, xMax and yMax, two bytes each. Both
  // bytes of xMin and xMax have to be swapped.
  std::swap(damaged[glyphC + 2], damaged[glyphC + 6]);  // xMin <-> xMax
  std::swap(damaged[glyphC + 3], damaged[glyphC + 7]);
  // A negative contour count marks a composite. The next patch depends on it, because in a simple
  // glyph byte 11 is not part of any component flags.
  ASSERT_LT(static_cast<int16_t>(u16(glyphE)), 0) << "the shipped 'é' is no longer a composite";
  // The component flags fill bytes 10 and 11, right after the 10-byte glyph header. Clearing the
  // bit of value 2 makes the two arguments point numbers instead of x and y offsets.
  damaged[glyphE + 11] = static_cast<char>(damaged[glyphE + 11] & ~2);  // first component's flags
  damagedFont = Font::Load(write("outline.ttf", damaged), &error);
  ASSERT_NE(damagedFont, nullptr) << error;
  EXPECT_FALSE(damagedFont->GetGlyph(U'C', atlas).visible);
  EXPECT_FALSE(damagedFont->GetGlyph(U'\u00E9', atlas).visible);
  EXPECT_TRUE(damagedFont->GetGlyph(U'e', atlas).visible);
  std::filesystem::remove_all(dir);
}

// ---- batches --------------------------------------------------------------------------------

class SceneBatchTest : public ::testing::Test {
 protected:
  // The camera sits at z = -10 and looks towards positive z, so an object with a larger z is
  // farther away.
  void SetUp() override {
    GameObject* cam = world.CreateObject("Camera");
    cam->tag(Camera::kMainCameraTag);
    cam->transform().position({0, 0, -10});
    camera = cam->AddComponent<Camera>();
  }
  // Shadows are switched off so that blob batches do not disturb the counts in tests about
  // something else. The renderer is returned so that a test can change it before building.
  MeshRenderer* Add(const std::string& shape, Vec3 pos, Color color = Color::White(),
                    const std::string& texture = "") {
    GameObject* go = world.CreateObject(shape);
    go->transform().position(pos);
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->mesh = shape;
    mr->materials[0].color = color;
    mr->materials[0].texture = texture;
    mr->castShadows = false;
    return mr;
  }
  // The render list is gathered anew on each call, so changes to the world or settings take
  // effect, while the batcher and its libraries live on between calls.
  SceneFrame Build() {
    SceneFrame f;
    batcher.Build(RenderList::Of(world), camera, settings, f);
    return f;
  }
  static int Count(const SceneFrame& f, RenderPass pass) {
    int n = 0;
    for (const DrawBatch& b : f.batches) n += b.pass == pass ? 1 : 0;
    return n;
  }

  World world;
  Camera* camera = nullptr;
  MeshLibrary meshes;
  TextureLibrary textures;
  // Members are constructed in the order they are declared, so both libraries must stand above the
  // batcher that is built from them.
  SceneBatcher batcher{meshes, textures};
  SceneSettings settings;
};

TEST_F(SceneBatchTest, InstancesOfOneKindShareADrawWhateverTheirColourOrSize) {
  // The three kinds are added in turn, so instances must be grouped by kind and not merely merged
  // with their neighbour. The colours differ only in red and stay opaque, since transparency would
  // put them in another pass.
  for (int i = 0; i < 20; ++i) {
    Add("box", {0, 0, static_cast<float>(i)}, {0.05f * static_cast<float>(i), 0, 0, 1})->size = {
        1, 1 + 0.1f * static_cast<float>(i), 1};
    Add("sphere", {1, 0, static_cast<float>(i)});
    Add("sphere", {-1, 0, static_cast<float>(i)}, Color::White(), "Textures/Checker");
  }
  SceneFrame f = Build();
  EXPECT_EQ(f.instances.size(), 60u);
  ASSERT_EQ(f.batches.size(), 3u);  // box; sphere; sphere with a texture
  for (const DrawBatch& b : f.batches) EXPECT_EQ(b.instanceCount, 20u);
}

TEST_F(SceneBatchTest, TransparentInstancesComeLastFarthestFirst) {
  Add("box", {0, 0, 0});
  Add("box", {0, 0, 1}, {1, 0, 0, 0.5f});
  Add("box", {0, 0, 8}, {0, 1, 0, 0.5f});
  Add("sphere", {0, 0, 4}, {0, 0, 1, 0.5f});
  SceneFrame f = Build();
  ASSERT_EQ(f.batches.size(), 4u);
  EXPECT_EQ(f.batches[0].pass, RenderPass::Opaque);
  std::vector<float> z;
  // The two transparent boxes at z = 8 and z = 1 cannot share a draw, because the sphere at 4 has
  // to be drawn between them. That gives three batches after the opaque one. Element 14 of the
  // column-major matrix is the z position.
  for (size_t i = 1; i < f.batches.size(); ++i) {
    EXPECT_EQ(f.batches[i].pass, RenderPass::Transparent);
    z.push_back(f.instances[f.batches[i].firstInstance].model[14]);
  }
  EXPECT_EQ(z, (std::vector<float>{8, 4, 1}));
}

TEST_F(SceneBatchTest, WhatIsHiddenOrOutOfViewIsNotDrawn) {
  Add("box", {0, 0, 0});
  Add("box", {0, 0, -20});  // behind the camera
  Add("box", {500, 0, 0});  // far to the side
  Add("box", {0, 0, 1})->gameObject().SetActive(false);
  Add("box", {0, 0, 2})->enabled(false);
  Add("box", {0, 0, 3}, {1, 1, 1, 0});       // fully transparent
  Add("box", {0, 0, 4})->materials.clear();  // no material: drawn white
  SceneFrame f = Build();
  // What remains is the first box and the one without a material. Only the two boxes outside the
  // view count as culled; the inactive, disabled and fully transparent ones are dropped without
  // being counted.
  EXPECT_EQ(f.instances.size(), 2u);
  EXPECT_EQ(f.culled, 2);
  settings.frustumCulling = false;
  // Without culling the two boxes outside the view come back, which makes four. The other three
  // stay out.
  EXPECT_EQ(Build().instances.size(), 4u);

  SceneFrame none;
  batcher.Build(RenderList::Of(world), nullptr, settings, none);
  EXPECT_FALSE(none.hasCamera);
  EXPECT_TRUE(none.batches.empty());
}

TEST_F(SceneBatchTest, SmallObjectsOnOrAboveTheGroundCastBlobs) {
  Add("sphere", {0, 0.5f, 0})->castShadows = true;  // standing on the ground
  Add("sphere", {2, 3.0f, 0})->castShadows = true;  // in the air: a fainter blob
  Add("sphere", {4, 9.0f, 0})->castShadows = true;  // too high
  Add("box", {0, -0.5f, 0})->castShadows = true;    // the ground itself, below it
  MeshRenderer* wall = Add("box", {0, 1, 5});
  wall->castShadows = true;
  wall->size = {20, 2, 1};                                            // too wide
  Add("sphere", {-2, 0.5f, 0}, {1, 1, 1, 0.5f})->castShadows = true;  // transparent
  SceneFrame f = Build();
  // Exactly one shadow batch is required before the search below, so the pointer it sets cannot be
  // null when it is used.
  ASSERT_EQ(Count(f, RenderPass::Shadow), 1);
  const DrawBatch* shadows = nullptr;
  for (const DrawBatch& b : f.batches)
    if (b.pass == RenderPass::Shadow) shadows = &b;
  ASSERT_EQ(shadows->instanceCount, 2u);
  EXPECT_EQ(shadows->texture, TextureLibrary::kShadow);
  const InstanceData& low = f.instances[shadows->firstInstance];
  const InstanceData& high = f.instances[shadows->firstInstance + 1];
  // Element 13 is the height of the blob: it lies at the ground height and not at that of the
  // sphere, with a small allowance. Element 0 is its scale along x, so the blob of the higher
  // sphere is both fainter and wider.
  EXPECT_NEAR(low.model[13], settings.shadowGroundHeight, 0.05f);
  EXPECT_GT(low.color[3], high.color[3]);
  EXPECT_LT(low.model[0], high.model[0]);
}

TEST_F(SceneBatchTest, UnknownTexturesDrawPlainWithOneWarning) {
  LogCapture log;
  Add("box", {0, 0, 0}, Color::White(), "Textures/Marble");
  Add("box", {0, 0, 1}, Color::White(), "Textures/Marble");
  Add("box", {0, 0, 2});
  SceneFrame f = Build();
  Build();
  // The unknown texture falls back to the plain white one, so these boxes share a single draw with
  // the box that names no texture.
  ASSERT_EQ(f.batches.size(), 1u);
  EXPECT_EQ(f.batches[0].texture, TextureLibrary::kWhite);
  // Two objects in two builds ask for the name four times in effect, yet it is reported once, so a
  // missing texture does not fill the log frame after frame.
  EXPECT_EQ(log.Count("Unknown texture \"Textures/Marble\": drawn plain"), 1);
}

}  // namespace
}  // namespace Tarvio::Engine
