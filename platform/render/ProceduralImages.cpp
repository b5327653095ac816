/*
 * Draws the renderer's images in code: grey textures, sprites and icons, and a soft shadow. A
 * texture is a function of u and v evaluated once per texel; a sprite is a paint function giving
 * the colour at a point of a −1..1 square, averaged over 16 samples per pixel. A sprite name is
 * tried against the fallback, the plain shapes, the icon tables and last the flags, and the first
 * match fills the result. Paint functions keep no state and return at the first test that decides
 * the point, so the order of their tests is the order of their layers. The name lists and the
 * cache of built sprites are filled on first use and then kept.
 */
#include "platform/render/ProceduralImages.h"

#include "platform/render/FlagSprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace Tarvio::Engine {

namespace {

constexpr int kTextureSize = 128;
// Sprites are made at about the largest size they are drawn at in the default window (720 px
// wide): badges, portraits and the big shapes at 128 px, small icons smaller, so none wastes
// atlas space or drawing time on pixels nobody sees.
constexpr int kSpriteSize = 128;
constexpr int kIconSize = 64;

// Clamps before scaling, since a value above 1 would wrap in the cast: 1.2 would give 306, stored
// as 50. Rounding sends 0.5 to 128.
uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f));
}

// Stores straight alpha: the colour channels are not multiplied by c.a.
void Put(ImageRgba& img, int x, int y, Color c) {
  uint8_t* p = img.at(x, y);
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

// Mixes the cell and the seed into 32 bits. The arithmetic is unsigned, so overflow wraps by
// definition, and the result depends on the arguments alone, which makes an image come out the
// same on every run.
uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^
               seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return h;
}

// Keeps the low 24 bits, which a float holds exactly, so the result covers 0 to 1 with both ends
// included.
float Hash01(int x, int y, uint32_t seed) {
  return static_cast<float>(Hash(x, y, seed) & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

// Value noise on a lattice of `cells` per side that wraps, so the texture tiles.
float TileNoise(float u, float v, int cells, uint32_t seed) {
  float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  // Takes the remainder twice because % keeps the sign of a negative index: with 4 cells, −1 gives
  // −1, then 3. Index 4 gives 0, so the right edge blends towards the same values the left edge
  // starts from.
  auto lattice = [&](int i, int j) {
    return Hash01(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed);
  };
  // Smoothstep weights have zero slope at the lattice points, so the cell borders don't show as
  // creases.
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float a = lattice(x0, y0) + (lattice(x0 + 1, y0) - lattice(x0, y0)) * sx;
  float b = lattice(x0, y0 + 1) + (lattice(x0 + 1, y0 + 1) - lattice(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}

// Adds three octaves, each with twice the cells of the one before and a seed of its own. The
// weights 0.55, 0.3 and 0.15 sum to 1, so the result stays within 0..1 like a single octave.
float Fractal(float u, float v, int cells, uint32_t seed) {
  return 0.55f * TileNoise(u, v, cells, seed) + 0.3f * TileNoise(u, v, cells * 2, seed + 1) +
         0.15f * TileNoise(u, v, cells * 4, seed + 2);
}

ImageRgba GreyTexture(const std::function<float(float, float)>& f) {
  ImageRgba img(kTextureSize, kTextureSize);
  for (int y = 0; y < kTextureSize; ++y)
    for (int x = 0; x < kTextureSize; ++x) {
      // Samples texel centres, from 0.5/128 to 127.5/128. u and v therefore stay below 1, and a
      // function that does int(u * 8) gets 0 to 7, never 8.
      float g = f((static_cast<float>(x) + 0.5f) / kTextureSize,
                  (static_cast<float>(y) + 0.5f) / kTextureSize);
      Put(img, x, y, {g, g, g, 1});
    }
  return img;
}

// ---- sprite shapes, in coordinates −1..1 with y up ----

// Rasterises with 4 × 4 samples per pixel, so edges come out smooth.
template <class Paint>
ImageRgba Rasterise(int w, int h, Paint paint) {
  ImageRgba img(w, h);
  constexpr int kSamples = 4;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          // Sub-sample centres lie at 1/8, 3/8, 5/8 and 7/8 of the pixel. Image rows run downwards
          // while shape coordinates have y up, so py is flipped and row 0 lands near +1.
          float px = (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples) /
                         static_cast<float>(w) * 2.0f -
                     1.0f;
          float py = 1.0f - (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples) /
                                static_cast<float>(h) * 2.0f;
          Color c = paint({px, py});
          // Colours are weighted by alpha, so clear samples add coverage information but no
          // colour. Without the weight, the white of kClear would bleed into every outline.
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      if (a > 0) {
        // Dividing by the summed alpha restores the straight colour, and dividing that sum by 16
        // gives the coverage. With 4 opaque red samples out of 16 the pixel is pure red at alpha
        // 0.25.
        Put(img, x, y, {r / a, g / a, b / a, a / (kSamples * kSamples)});
      } else {
        // With no coverage there is nothing to divide by; the pixel gets the same clear white as
        // kClear.
        Put(img, x, y, {1, 1, 1, 0});
      }
    }
  return img;
}

// Signed distance to a rounded rectangle centred on the origin: negative inside, 0 on the edge,
// positive outside. q is measured from the centre of the corner arc, so only points beyond it in
// both axes are rounded. For half {1, 1} and radius 0.75, the point (1, 1) has q = (0.75, 0.75)
// and a distance of about 0.31, so the corner is cut off.
float RoundedRectDistance(Vec2 p, Vec2 half, float radius) {
  float qx = std::fabs(p.x) - half.x + radius, qy = std::fabs(p.y) - half.y + radius;
  float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Even-odd test: counts the edges crossed by a ray from p towards +x, and an odd count means
// inside. The winding of the points doesn't matter, the last point joins the first, and an empty
// polygon contains nothing.
bool InPolygon(Vec2 p, const std::vector<Vec2>& poly) {
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Vec2 &a = poly[i], &b = poly[j];
    // The first comparison is false for a horizontal edge, which keeps the division away from b.y
    // − a.y = 0. Using the same strict > at both ends also counts a vertex shared by two edges
    // consistently.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

// Ten points 36 degrees apart, starting at the top and alternating between the outer and inner
// radius.
std::vector<Vec2> StarPolygon(float outer, float inner) {
  std::vector<Vec2> pts;
  for (int i = 0; i < 10; ++i) {
    float a = kPi * 0.5f + static_cast<float>(i) * kPi / 5.0f;
    float r = i % 2 == 0 ? outer : inner;
    // A five-pointed star reaches higher than it reaches low, so it is moved down a little: with
    // outer 0.97 it spans about −0.83 to 0.92.
    pts.push_back({r * std::cos(a), r * std::sin(a) - 0.05f});
  }
  return pts;
}

constexpr Color kClear{1, 1, 1, 0};

Color Circle(Vec2 p) {
  return p.SqrMagnitude() <= 0.96f * 0.96f ? Color::White() : kClear;
}

Color Heart(Vec2 p) {
  // Scaling p up shrinks the heart to fit the square, and the added 0.15 moves it down. The
  // outline is the curve (x² + y² − 1)³ = x²y³, and points where the left side is larger lie
  // outside.
  float x = p.x * 1.25f, y = p.y * 1.25f + 0.15f;
  float q = x * x + y * y - 1.0f;
  if (q * q * q - x * x * y * y * y > 0) return kClear;
  // A lighter spot on the upper left lobe.
  float hl = (p.x + 0.4f) * (p.x + 0.4f) + (p.y - 0.35f) * (p.y - 0.35f);
  return hl < 0.03f ? Color{1.0f, 0.55f, 0.6f} : Color{0.9f, 0.15f, 0.22f};
}

Color Coin(Vec2 p) {
  float r2 = p.SqrMagnitude();
  if (r2 > 0.95f * 0.95f) return kClear;
  // The radii are tested from the outside in, so each line only has to give the inner limit of its
  // ring.
  if (r2 > 0.78f * 0.78f) return {0.85f, 0.55f, 0.08f};
  if (r2 > 0.62f * 0.62f) return {1.0f, 0.8f, 0.2f};
  // Scaling the point by 1.6 shrinks the star by as much: its tip sits at 0.85 / 1.6, about 0.53,
  // inside the 0.62 face.
  if (InPolygon(p * 1.6f, StarPolygon(0.9f, 0.4f))) return {0.92f, 0.62f, 0.1f};
  return {1.0f, 0.84f, 0.28f};
}

Color Star(Vec2 p) {
  if (!InPolygon(p, StarPolygon(0.97f, 0.42f))) return kClear;
  if (InPolygon(p, StarPolygon(0.7f, 0.3f))) return {1.0f, 0.88f, 0.3f};
  return {0.98f, 0.72f, 0.1f};
}

Color Lock(Vec2 p) {
  bool body = RoundedRectDistance(p - Vec2{0, -0.3f}, {0.72f, 0.55f}, 0.12f) <= 0;
  Vec2 s = p - Vec2{0, 0.25f};
  float r = s.Magnitude();
  // A half ring between radii 0.36 and 0.55 with straight legs below it. The legs are centred on
  // 0.455 with a half width of 0.095, which gives the same 0.36 to 0.55, so ring and legs meet
  // without a step.
  bool shackle = (s.y >= 0 && r <= 0.55f && r >= 0.36f) ||
                 (s.y < 0 && s.y > -0.3f && std::fabs(std::fabs(s.x) - 0.455f) <= 0.095f);
  // The body is tested before the shackle, so it hides the legs that run down behind it.
  if (body) {
    Vec2 k = p - Vec2{0, -0.25f};
    bool hole = k.SqrMagnitude() < 0.02f || (std::fabs(k.x) < 0.05f && k.y < 0 && k.y > -0.3f);
    return hole ? Color{0.3f, 0.3f, 0.33f} : Color{0.75f, 0.75f, 0.8f};
  }
  return shackle ? Color{0.6f, 0.6f, 0.65f} : kClear;
}

Color Egg(Vec2 p) {
  float y = p.y;
  float widen = 0.78f - 0.12f * y;  // narrower at the top
  // q is 0 at the centre and 1 on the shell, whatever the height, so it serves both as the outline
  // test and, above 0.85, as the darker rim.
  float q = (p.x * p.x) / (widen * widen) + (y * y) / (0.95f * 0.95f);
  if (q > 1) return kClear;
  Vec2 spots[] = {{-0.3f, 0.2f}, {0.25f, -0.15f}, {0.05f, 0.55f}, {-0.1f, -0.5f}, {0.4f, 0.35f}};
  for (Vec2 s : spots)
    if ((p - s).SqrMagnitude() < 0.012f) return {0.45f, 0.7f, 0.35f};
  return q > 0.85f ? Color{0.88f, 0.82f, 0.66f} : Color{0.98f, 0.95f, 0.85f};
}

// A round flask with a neck and a stopper, in light tones so that an image's tint colours it.
Color Potion(Vec2 p) {
  Vec2 bulb{0, -0.28f};
  float r2 = (p - bulb).SqrMagnitude();
  bool inBulb = r2 < 0.62f * 0.62f;
  bool inNeck = std::fabs(p.x) < 0.2f && p.y > 0.1f && p.y < 0.68f;
  bool inStopper = std::fabs(p.x) < 0.26f && p.y >= 0.68f && p.y < 0.9f;
  // The order sets the layers: the stopper, then everything outside the glass, the rim of the
  // bulb, the highlight and last the contents.
  if (inStopper) return {0.75f, 0.62f, 0.5f};
  if (!inBulb && !inNeck) return kClear;
  if (inBulb && r2 > 0.54f * 0.54f) return {0.7f, 0.7f, 0.72f};  // the glass rim
  float hl = (p.x + 0.25f) * (p.x + 0.25f) + (p.y + 0.05f) * (p.y + 0.05f);
  if (hl < 0.012f) return Color::White();
  // Liquid fills the bulb to just below its top; the neck above it is empty glass.
  return p.y < -0.05f ? Color{0.92f, 0.92f, 0.92f} : Color{0.8f, 0.84f, 0.88f, 0.55f};
}

Color Gem(Vec2 p) {
  std::vector<Vec2> outline{
      {-0.55f, 0.6f}, {0.55f, 0.6f}, {0.95f, 0.2f}, {0, -0.9f}, {-0.95f, 0.2f}};
  if (!InPolygon(p, outline)) return kClear;
  // Three flat tones stand for facets: a bright band above y = 0.2, where the outline is widest,
  // and two sides that meet on the centre line.
  if (p.y > 0.2f) return {0.55f, 0.95f, 1.0f};
  return p.x < 0 ? Color{0.2f, 0.7f, 0.95f} : Color{0.1f, 0.5f, 0.85f};
}

Color Ring(Vec2 p) {
  float r2 = p.SqrMagnitude();
  return r2 <= 0.96f * 0.96f && r2 >= 0.8f * 0.8f ? Color::White() : kClear;
}

// Distance from p to the segment from a to b. The two ends must differ, or the projection divides
// by zero.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  // t is the position of the nearest point along the segment. Clamping it to 0..1 makes points
  // past an end measure to that end, so strokes get round caps.
  float t = Mathf::Clamp01(Vec2::Dot(p - a, ab) / ab.SqrMagnitude());
  return (p - (a + ab * t)).Magnitude();
}

Color Check(Vec2 p) {
  // The nearer of two segments sharing an end gives one stroke with a rounded joint; the limit of
  // 0.16 is half its width.
  float d = std::min(SegmentDistance(p, {-0.7f, 0.0f}, {-0.2f, -0.5f}),
                     SegmentDistance(p, {-0.2f, -0.5f}, {0.75f, 0.6f}));
  return d <= 0.16f ? Color::White() : kClear;
}

Color Cross(Vec2 p) {
  float d = std::min(SegmentDistance(p, {-0.65f, -0.65f}, {0.65f, 0.65f}),
                     SegmentDistance(p, {-0.65f, 0.65f}, {0.65f, -0.65f}));
  return d <= 0.16f ? Color::White() : kClear;
}

Color Square(Vec2) {
  return Color::White();
}

// A bold arrow head pointing up (+y), warm with a dark rim, turned by swapping the axes.
Color ArrowHead(Vec2 p) {
  std::vector<Vec2> outer{{0, 0.92f}, {0.85f, -0.2f}, {0.38f, -0.2f}, {0.38f, -0.9f},
                          {-0.38f, -0.9f}, {-0.38f, -0.2f}, {-0.85f, -0.2f}};
  if (!InPolygon(p, outer)) return kClear;
  std::vector<Vec2> inner{{0, 0.72f}, {0.6f, -0.08f}, {0.26f, -0.08f}, {0.26f, -0.78f},
                          {-0.26f, -0.78f}, {-0.26f, -0.08f}, {-0.6f, -0.08f}};
  return InPolygon(p, inner) ? Color{1.0f, 0.45f, 0.35f} : Color{0.25f, 0.05f, 0.05f};
}
// Each variant turns the sample point rather than the polygon, so the turn is the inverse of the
// one seen. For the left arrow the point (−0.92, 0) becomes (0, 0.92), the tip of the upright one.
Color ArrowUp(Vec2 p) { return ArrowHead(p); }
Color ArrowDown(Vec2 p) { return ArrowHead({p.x, -p.y}); }
Color ArrowLeft(Vec2 p) { return ArrowHead({p.y, -p.x}); }
Color ArrowRight(Vec2 p) { return ArrowHead({-p.y, p.x}); }

// The paint function is a plain function pointer, which lets the whole table be constexpr.
struct SpriteDef {
  std::string_view name;
  Color (*paint)(Vec2);
  int size;  // pixels per side
};

// SpriteNames and MakeSprite both read this table, so a shape added here is listed and can be
// built without further changes. Square is a flat colour, so 16 px lose nothing.
constexpr SpriteDef kSprites[] = {
    {"Sprites/Circle", Circle, kSpriteSize},     {"Sprites/Heart", Heart, kIconSize},
    {"Sprites/Coin", Coin, kIconSize},           {"Sprites/Star", Star, kSpriteSize},
    {"Sprites/Lock", Lock, kIconSize},           {"Sprites/Egg", Egg, kSpriteSize},
    {"Sprites/Gem", Gem, kIconSize},             {"Sprites/Ring", Ring, kSpriteSize},
    {"Sprites/Check", Check, kIconSize},         {"Sprites/Cross", Cross, kIconSize},
    {"Sprites/Square", Square, 16},              {"Sprites/ArrowUp", ArrowUp, kIconSize},
    {"Sprites/ArrowDown", ArrowDown, kIconSize}, {"Sprites/ArrowLeft", ArrowLeft, kIconSize},
    {"Sprites/ArrowRight", ArrowRight, kIconSize}, {"Sprites/Potion", Potion, 80}};

// ---- icons: spell badges, monster portraits and eggs ----
//
// A spell's icon is a round badge in its element's colours with the element's glyph; a
// monster's a portrait of its round face in its own colour on its element's badge; an egg's the
// egg shape with its monster's colour in the spots and the band.

enum class Glyph { Leaf, Seed, Flower, Flame, Fang, Drop, Wave, Bubble, Spiral, Bolt, Ring, Rock,
                   Spikes, Quake, Wind, Feather, Snow, Sun, Blob, Dots, Arcs };

// Whether the glyph covers a point, in the same −1..1 coordinates as the badge. The shapes are
// kept well within the badge, and soft edges come from the sampling in Rasterise, so a yes or no
// is enough here.
bool GlyphCovers(Glyph g, Vec2 p) {
  switch (g) {
    case Glyph::Leaf: {
      // An almond along the diagonal with its midrib left open.
      Vec2 q{(p.x + p.y) * 0.7071f, (p.y - p.x) * 0.7071f};
      bool body = (q.x * q.x) / 0.36f + (q.y * q.y) / 0.07f <= 1;
      return body && std::fabs(q.y) > 0.03f;
    }
    case Glyph::Seed:
      return (p.x * p.x) / 0.12f + ((p.y + 0.1f) * (p.y + 0.1f)) / 0.25f <= 1 ||
             SegmentDistance(p, {0, 0.35f}, {0.25f, 0.6f}) < 0.07f;
    case Glyph::Flower: {
      for (int i = 0; i < 5; ++i) {
        // Five round petals 72 degrees apart, the first at the top.
        float a = kPi * 0.5f + static_cast<float>(i) * 2 * kPi / 5;
        Vec2 c{0.32f * std::cos(a), 0.32f * std::sin(a)};
        if ((p - c).SqrMagnitude() < 0.07f) return true;
      }
      return false;
    }
    case Glyph::Flame: {
      // A drop pointing up with a flicker cut into its side.
      Vec2 q = p - Vec2{0, -0.2f};
      bool round = q.SqrMagnitude() < 0.3f;
      bool tip = InPolygon(p, {{-0.52f, -0.1f}, {0.0f, 0.75f}, {0.52f, -0.1f}});
      bool cut = (p - Vec2{0.28f, 0.25f}).SqrMagnitude() < 0.05f;
      return (round || tip) && !cut;
    }
    case Glyph::Fang:
      return InPolygon(p, {{-0.55f, 0.45f}, {-0.1f, 0.45f}, {-0.32f, -0.5f}}) ||
             InPolygon(p, {{0.1f, 0.45f}, {0.55f, 0.45f}, {0.32f, -0.5f}});
    case Glyph::Drop: {
      Vec2 q = p - Vec2{0, -0.18f};
      return q.SqrMagnitude() < 0.25f || InPolygon(p, {{-0.46f, -0.05f}, {0, 0.7f}, {0.46f, -0.05f}});
    }
    case Glyph::Wave: {
      for (float y0 : {0.25f, -0.15f}) {
        // Two bands along a sine, the upper around y = 0.25 and the lower around −0.15, each 0.18
        // high.
        float y = y0 + 0.15f * std::sin(p.x * 5.0f);
        if (std::fabs(p.x) < 0.62f && std::fabs(p.y - y) < 0.09f) return true;
      }
      return false;
    }
    case Glyph::Bubble: {
      // Two hollow rings, with a small dot as a glint in the larger one.
      float r1 = (p - Vec2{-0.15f, -0.1f}).Magnitude(), r2 = (p - Vec2{0.3f, 0.35f}).Magnitude();
      return (r1 < 0.42f && r1 > 0.3f) || (r2 < 0.2f && r2 > 0.12f) ||
             (p - Vec2{-0.28f, 0.05f}).SqrMagnitude() < 0.006f;
    }
    case Glyph::Spiral: {
      float r = p.Magnitude(), a = std::atan2(p.y, p.x);
      if (r > 0.65f) return false;
      // The radius adds two turns from the centre to the edge and the angle takes off up to half a
      // turn either way. Points with the same fraction of a turn form a spiral arm: at angle 0 one
      // arm covers radii 0.325 to about 0.43. Where atan2 jumps by 2π, turns jumps by exactly 1,
      // so the fraction has no seam there.
      float turns = (r / 0.65f) * 2.0f - a / (2 * kPi);
      float f = turns - std::floor(turns);
      return f < 0.32f && r > 0.06f;
    }
    case Glyph::Bolt:
      return InPolygon(p, {{0.1f, 0.75f}, {-0.45f, -0.05f}, {-0.02f, -0.05f}, {-0.15f, -0.75f},
                           {0.45f, 0.1f}, {0.04f, 0.1f}});
    case Glyph::Ring: {
      float r = p.Magnitude();
      bool ring = r < 0.6f && r > 0.42f;
      bool spark = InPolygon(p, {{0.05f, 0.3f}, {-0.18f, -0.02f}, {0.0f, -0.02f}, {-0.06f, -0.3f},
                                 {0.18f, 0.04f}, {0.0f, 0.04f}});
      return ring || spark;
    }
    case Glyph::Rock:
      return InPolygon(p, {{-0.6f, -0.4f}, {-0.5f, 0.15f}, {-0.15f, 0.5f}, {0.35f, 0.42f},
                           {0.62f, 0.0f}, {0.5f, -0.42f}});
    case Glyph::Spikes:
      return InPolygon(p, {{-0.65f, -0.45f}, {-0.42f, 0.4f}, {-0.2f, -0.45f}}) ||
             InPolygon(p, {{-0.25f, -0.45f}, {0.0f, 0.7f}, {0.25f, -0.45f}}) ||
             InPolygon(p, {{0.2f, -0.45f}, {0.42f, 0.4f}, {0.65f, -0.45f}});
    case Glyph::Quake: {
      // A slab of ground with a zigzag crack left open, and three strokes rising from it.
      bool ground = p.y < -0.2f && p.y > -0.5f && std::fabs(p.x) < 0.65f;
      float crack = std::min(SegmentDistance(p, {-0.1f, -0.2f}, {0.1f, -0.35f}),
                             SegmentDistance(p, {0.1f, -0.35f}, {-0.05f, -0.5f}));
      bool lines = SegmentDistance(p, {-0.45f, 0.05f}, {-0.3f, 0.45f}) < 0.06f ||
                   SegmentDistance(p, {0, 0.05f}, {0, 0.55f}) < 0.06f ||
                   SegmentDistance(p, {0.45f, 0.05f}, {0.3f, 0.45f}) < 0.06f;
      return (ground && crack > 0.05f) || lines;
    }
    case Glyph::Wind: {
      for (auto [y, len] : {std::pair{0.3f, 0.5f}, std::pair{0.0f, 0.65f}, std::pair{-0.3f, 0.4f}})
        if (SegmentDistance(p, {-0.6f, y}, {-0.6f + 2 * len * 0.9f, y}) < 0.075f) return true;
      return false;
    }
    case Glyph::Feather: {
      // q.y runs along the feather towards the upper right and q.x across it. The vane is an
      // ellipse cut off at q.y = −0.5 with a gap along its middle, and the quill carries on below
      // it.
      Vec2 q{(p.x - p.y) * 0.7071f, (p.x + p.y) * 0.7071f};
      bool vane = (q.x * q.x) / 0.06f + (q.y * q.y) / 0.42f <= 1 && q.y > -0.5f;
      return (vane && std::fabs(q.x) > 0.025f) || SegmentDistance(q, {0, -0.75f}, {0, -0.4f}) < 0.03f;
    }
    case Glyph::Snow: {
      for (int i = 0; i < 3; ++i) {
        float a = static_cast<float>(i) * kPi / 3;
        Vec2 d{0.62f * std::cos(a), 0.62f * std::sin(a)};
        if (SegmentDistance(p, d * -1.0f, d) < 0.07f) return true;
      }
      return false;
    }
    case Glyph::Sun: {
      float r = p.Magnitude();
      if (r < 0.3f) return true;
      // The angle in eighths of a turn, so the eight rays are centred on whole numbers and 45
      // degrees gives 1. A ray covers 0.18 to either side, about 8 degrees. At the atan2 jump, −4
      // and 4 are both whole, so the ray there is unbroken.
      float a = std::atan2(p.y, p.x) * 8 / (2 * kPi);
      return r > 0.4f && r < 0.68f && std::fabs(a - std::round(a)) < 0.18f;
    }
    case Glyph::Blob:
      return (p.x * p.x) / 0.3f + ((p.y + 0.1f) * (p.y + 0.1f)) / 0.16f <= 1 ||
             (p - Vec2{0.05f, 0.35f}).SqrMagnitude() < 0.03f;
    case Glyph::Dots:
      for (Vec2 c : {Vec2{-0.3f, 0.25f}, Vec2{0.25f, 0.35f}, Vec2{0.0f, -0.05f}, Vec2{-0.35f, -0.35f},
                     Vec2{0.35f, -0.3f}})
        if ((p - c).SqrMagnitude() < 0.022f) return true;
      return false;
    case Glyph::Arcs: {
      // Rings around a point at the left, cut to 0.8 radians either side of +x, so they spread to
      // the right like sound.
      Vec2 q = p - Vec2{-0.45f, 0};
      float r = q.Magnitude(), a = std::atan2(q.y, q.x);
      if (std::fabs(a) > 0.8f) return false;
      for (float ring : {0.35f, 0.65f, 0.95f})
        if (std::fabs(r - ring) < 0.07f) return true;
      return false;
    }
  }
  return false;
}

// The two ends of an element's colour range: Badge shades its rim and fill from them, and the
// glyph takes a whitened light.
struct Element {
  Color dark, light;
};
constexpr Element kGrass{{0.2f, 0.5f, 0.22f}, {0.55f, 0.88f, 0.4f}};
constexpr Element kFire{{0.7f, 0.2f, 0.1f}, {1.0f, 0.6f, 0.25f}};
constexpr Element kWater{{0.12f, 0.3f, 0.7f}, {0.4f, 0.7f, 1.0f}};
constexpr Element kElectric{{0.72f, 0.55f, 0.05f}, {1.0f, 0.9f, 0.3f}};
constexpr Element kStone{{0.38f, 0.33f, 0.28f}, {0.7f, 0.64f, 0.56f}};
constexpr Element kWind{{0.4f, 0.32f, 0.6f}, {0.78f, 0.72f, 0.95f}};
constexpr Element kIce{{0.3f, 0.55f, 0.78f}, {0.82f, 0.95f, 1.0f}};
constexpr Element kSunlight{{0.85f, 0.45f, 0.08f}, {1.0f, 0.85f, 0.4f}};
constexpr Element kWild{{0.35f, 0.3f, 0.4f}, {0.75f, 0.7f, 0.8f}};

struct SpellIcon {
  std::string_view name;
  Element element;
  Glyph glyph;
};

constexpr SpellIcon kSpellIcons[] = {
    {"Sprites/SpellLeaf", kGrass, Glyph::Leaf},
    {"Sprites/SpellLeafStorm", kGrass, Glyph::Spiral},
    {"Sprites/SpellSeed", kGrass, Glyph::Seed},
    {"Sprites/SpellRazorLeaf", kGrass, Glyph::Fang},
    {"Sprites/SpellPetals", kGrass, Glyph::Flower},
    {"Sprites/SpellEmber", kFire, Glyph::Flame},
    {"Sprites/SpellFireBall", kFire, Glyph::Blob},
    {"Sprites/SpellFlameWave", kFire, Glyph::Wave},
    {"Sprites/SpellFang", kFire, Glyph::Fang},
    {"Sprites/SpellFireBreath", kFire, Glyph::Wind},
    {"Sprites/SpellInferno", kFire, Glyph::Sun},
    {"Sprites/SpellSplash", kWater, Glyph::Drop},
    {"Sprites/SpellWaterJet", kWater, Glyph::Wind},
    {"Sprites/SpellTideWave", kWater, Glyph::Wave},
    {"Sprites/SpellTailSlap", kWater, Glyph::Arcs},
    {"Sprites/SpellBubble", kWater, Glyph::Bubble},
    {"Sprites/SpellMaelstrom", kWater, Glyph::Spiral},
    {"Sprites/SpellSpark", kElectric, Glyph::Dots},
    {"Sprites/SpellChargeBolt", kElectric, Glyph::Bolt},
    {"Sprites/SpellThunderRing", kElectric, Glyph::Ring},
    {"Sprites/SpellVoltTackle", kElectric, Glyph::Arcs},
    {"Sprites/SpellLightningFlip", kElectric, Glyph::Spiral},
    {"Sprites/SpellChainLightning", kElectric, Glyph::Wave},
    {"Sprites/SpellRockPunch", kStone, Glyph::Rock},
    {"Sprites/SpellStoneSpikes", kStone, Glyph::Spikes},
    {"Sprites/SpellBoulder", kStone, Glyph::Blob},
    {"Sprites/SpellQuake", kStone, Glyph::Quake},
    {"Sprites/SpellGust", kWind, Glyph::Wind},
    {"Sprites/SpellCyclone", kWind, Glyph::Spiral},
    {"Sprites/SpellFeather", kWind, Glyph::Feather},
    {"Sprites/SpellIceFang", kIce, Glyph::Fang},
    {"Sprites/SpellFrostBreath", kIce, Glyph::Wind},
    {"Sprites/SpellBlizzard", kIce, Glyph::Snow},
    {"Sprites/SpellSunRay", kSunlight, Glyph::Sun},
    {"Sprites/SpellSolarFlare", kSunlight, Glyph::Flame},
    {"Sprites/SpellSupernova", kSunlight, Glyph::Ring},
    {"Sprites/SpellSlime", kGrass, Glyph::Blob},
    {"Sprites/SpellSpores", kWild, Glyph::Dots},
    {"Sprites/SpellScreech", kWild, Glyph::Arcs},
    {"Sprites/SpellSlam", kWild, Glyph::Quake},
    {"Sprites/SpellShockWave", kWild, Glyph::Ring},
    {"Sprites/SpellMeteor", kFire, Glyph::Rock},
    {"Sprites/SpellSpikes", kWild, Glyph::Spikes},
    {"Sprites/SpellBite", kWild, Glyph::Fang},
};

// One row gives a portrait and, with hasEgg, an egg, both painted from the same body colour.
struct CreatureIcon {
  std::string_view monster;  // "Sproutle": "Sprites/MonsterSproutle" and "Sprites/EggSproutle"
  Element element;
  Color body;
  bool hasEgg;
};

constexpr CreatureIcon kCreatureIcons[] = {
    {"Sproutle", kGrass, {0.45f, 0.8f, 0.35f}, true},
    {"Emberpup", kFire, {0.95f, 0.45f, 0.2f}, true},
    {"Aquafin", kWater, {0.3f, 0.6f, 0.95f}, true},
    {"Voltmouse", kElectric, {0.98f, 0.85f, 0.25f}, true},
    {"Pebblit", kStone, {0.62f, 0.58f, 0.52f}, true},
    {"Galeowl", kWind, {0.7f, 0.6f, 0.85f}, true},
    {"Frostfang", kIce, {0.75f, 0.9f, 1.0f}, true},
    {"Solaris", kSunlight, {1.0f, 0.75f, 0.3f}, true},
    {"Slime", kGrass, {0.4f, 0.85f, 0.55f}, false},
    {"Mushroom", kWild, {0.9f, 0.25f, 0.25f}, false},
    {"Bat", kWind, {0.45f, 0.3f, 0.6f}, false},
    {"Wolf", kStone, {0.55f, 0.57f, 0.62f}, false},
    {"Golem", kStone, {0.5f, 0.47f, 0.42f}, false},
    {"", kWild, {0.8f, 0.8f, 0.85f}, false},  // "Sprites/Monster": any monster
};

// Blends from a (t = 0) to b (t = 1). The alpha is always 1, whatever a and b hold, so callers
// must deal with clear points first. t is not clamped.
Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

/// The round badge every icon stands on: a rim, and a fill lighter towards the upper left.
Color Badge(Vec2 p, const Element& e) {
  float r = p.Magnitude();
  if (r > 0.96f) return kClear;
  if (r > 0.84f) return Mix(e.dark, Color{0, 0, 0, 1}, 0.25f);
  // The bracketed part grows along the diagonal towards the upper left. At the edge of the fill,
  // radius 0.84, t runs from about 0.12 at the lower right to 0.88 at the upper left, so the fill
  // goes from about 31% to 69% of the way from dark to light.
  float t = Mathf::Clamp01(0.5f + 0.45f * (p.y - p.x) * 0.7071f);
  return Mix(e.dark, e.light, 0.25f + 0.5f * t);
}

Color SpellPaint(const SpellIcon& icon, Vec2 p) {
  Color base = Badge(p, icon.element);
  // Alpha 0 means outside the badge. Returning here clips the glyph and its shadow to the circle.
  if (base.a == 0) return base;
  if (GlyphCovers(icon.glyph, p)) return Mix(icon.element.light, Color::White(), 0.7f);
  // A soft shadow under the glyph, down and to the right.
  if (GlyphCovers(icon.glyph, p + Vec2{-0.05f, 0.05f})) return Mix(base, Color{0, 0, 0, 1}, 0.35f);
  return base;
}

Color MonsterPaint(const CreatureIcon& icon, Vec2 p) {
  Color base = Badge(p, icon.element);
  if (base.a == 0) return base;
  // The face is an ellipse centred a little below the badge's centre; body is 1 on its outline.
  // The ears are triangles in badge coordinates that overlap it.
  Vec2 face = p - Vec2{0, -0.08f};
  float body = (face.x * face.x) / 0.36f + (face.y * face.y) / 0.3f;
  bool ear = InPolygon(p, {{-0.5f, 0.2f}, {-0.42f, 0.68f}, {-0.15f, 0.38f}}) ||
             InPolygon(p, {{0.5f, 0.2f}, {0.42f, 0.68f}, {0.15f, 0.38f}});
  if (body > 1 && !ear) return base;
  for (float side : {-1.0f, 1.0f}) {
    Vec2 eye = p - Vec2{side * 0.22f, 0.0f};
    // The pupil is tested before the white around it: radii of about 0.11 and 0.17 on the same
    // centre, so the other order would hide it.
    if (eye.SqrMagnitude() < 0.012f) return {0.1f, 0.1f, 0.12f, 1};
    if (eye.SqrMagnitude() < 0.03f) return Color::White();
  }
  if (SegmentDistance(p, {-0.12f, -0.3f}, {0.12f, -0.3f}) < 0.03f) return Mix(icon.body, Color{0, 0, 0, 1}, 0.6f);
  // The darker rim is left out where an ear overlaps the face, so that no line is drawn between
  // the two.
  return body > 0.8f && !ear ? Mix(icon.body, Color{0, 0, 0, 1}, 0.2f) : icon.body;
}

Color EggPaint(const CreatureIcon& icon, Vec2 p) {
  // The half width shrinks with height, so the egg is narrower at the top, and q is again 1 on the
  // outline.
  float widen = 0.74f - 0.12f * p.y;
  float q = (p.x * p.x) / (widen * widen) + (p.y * p.y) / (0.93f * 0.93f);
  if (q > 1) return kClear;
  Color shell = Mix(icon.body, Color::White(), 0.7f);
  // A wavy band 0.14 high around y = −0.05; at x = 0 it covers −0.12 to 0.02. It is tested before
  // the spots, so it would lie over them.
  if (std::fabs(p.y + 0.05f + 0.08f * std::sin(p.x * 9.0f)) < 0.07f) return icon.body;
  for (Vec2 s : {Vec2{-0.3f, 0.35f}, Vec2{0.25f, 0.5f}, Vec2{0.2f, -0.4f}, Vec2{-0.25f, -0.45f}})
    if ((p - s).SqrMagnitude() < 0.016f) return Mix(icon.body, Color{0, 0, 0, 1}, 0.15f);
  return q > 0.85f ? Mix(shell, Color{0, 0, 0, 1}, 0.12f) : shell;
}

// Builds a spell, monster or egg icon by its full name. An unknown name gives false and leaves out
// as it was.
bool MakeIcon(std::string_view name, ImageRgba& out) {
  for (const SpellIcon& icon : kSpellIcons)
    if (icon.name == name) {
      out = Rasterise(kSpriteSize, kSpriteSize, [&](Vec2 p) { return SpellPaint(icon, p); });
      return true;
    }
  for (const CreatureIcon& icon : kCreatureIcons) {
    // The names are put together here just as in IconNames, and the two must stay alike, or a
    // listed icon could not be built. The row with an empty monster name matches "Sprites/Monster"
    // itself.
    if (name == "Sprites/Monster" + std::string(icon.monster)) {
      out = Rasterise(kSpriteSize, kSpriteSize, [&](Vec2 p) { return MonsterPaint(icon, p); });
      return true;
    }
    // Without hasEgg the name of the egg falls through to false rather than giving an image.
    if (icon.hasEgg && name == "Sprites/Egg" + std::string(icon.monster)) {
      out = Rasterise(kSpriteSize, kSpriteSize, [&](Vec2 p) { return EggPaint(icon, p); });
      return true;
    }
  }
  return false;
}

std::vector<std::string> IconNames() {
  std::vector<std::string> names;
  for (const SpellIcon& icon : kSpellIcons) names.emplace_back(icon.name);
  for (const CreatureIcon& icon : kCreatureIcons) {
    names.push_back("Sprites/Monster" + std::string(icon.monster));
    if (icon.hasEgg) names.push_back("Sprites/Egg" + std::string(icon.monster));
  }
  return names;
}

}  // namespace

const std::vector<std::string_view>& TextureNames() {
  static const std::vector<std::string_view> names{
      "Textures/Checker", "Textures/Stripes", "Textures/Noise", "Textures/Grass",
      "Textures/Water",   "Textures/Sand",    "Textures/Dots",  "Textures/Bricks"};
  return names;
}

const std::vector<std::string_view>& SpriteNames() {
  // The list is built on the first call and not changed afterwards, so the returned reference
  // stays valid. Its entries are views, which is why the composed icon names need static strings
  // behind them.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> n;
    for (const SpriteDef& d : kSprites) n.push_back(d.name);
    n.push_back(kFallbackSprite);
    // The icons' names are made once and live as long as the list.
    static const std::vector<std::string> icons = IconNames();
    for (const std::string& icon : icons) n.push_back(icon);
    for (std::string_view flag : FlagSpriteNames()) n.push_back(flag);
    return n;
  }();
  return names;
}

// Fills out with the named texture; an unknown name gives false and leaves out untouched. Greys
// stay near white because the material's colour is multiplied in, and a dark pattern would dull
// it.
bool MakeTexture(std::string_view name, ImageRgba& out) {
  if (name == "Textures/Checker") {
    out = GreyTexture([](float u, float v) {
      // Eight squares a side: u = 0.3, v = 0.1 gives cx = 2, cy = 0, an even sum and so a bright
      // square. The even count keeps the alternation going across the seam when the texture
      // repeats.
      int cx = static_cast<int>(u * 8), cy = static_cast<int>(v * 8);
      return (cx + cy) % 2 == 0 ? 1.0f : 0.72f;
    });
  } else if (name == "Textures/Stripes") {
    // Stripes across v, so a scrolling v offset moves them.
    out = GreyTexture([](float, float v) {
      // Six whole periods, so the pattern meets itself at the edge. The next line stretches s from
      // 0.35..0.6 to 0..1 and clamps the rest, which turns the sine into flat stripes with short
      // soft edges.
      float s = 0.5f + 0.5f * std::sin(v * 2.0f * kPi * 6.0f);
      return 0.7f + 0.3f * Mathf::Clamp01((s - 0.35f) * 4.0f);
    });
  } else if (name == "Textures/Noise") {
    out = GreyTexture([](float u, float v) { return 0.7f + 0.3f * Fractal(u, v, 4, 11); });
  } else if (name == "Textures/Grass") {
    out = GreyTexture([](float u, float v) {
      // Across u there are 4 × 32 = 128 lattice cells, one per texel, but only 32 along v, four
      // texels each. The noise thus changes quickly across and slowly along.
      float blades = TileNoise(u * 4.0f, v, 32, 23);  // streaks along v
      return 0.72f + 0.18f * Fractal(u, v, 4, 21) + 0.1f * blades;
    });
  } else if (name == "Textures/Water") {
    out = GreyTexture([](float u, float v) {
      // The inner sine bends the wave crests sideways. Both sines make whole numbers of periods, 2
      // across u and 5 along v, so the texture still tiles. With the noise the grey stays within
      // 0.68 to 1.
      float w = std::sin((v + 0.15f * std::sin(u * 2.0f * kPi * 2.0f)) * 2.0f * kPi * 5.0f);
      return 0.78f + 0.1f * w + 0.12f * Fractal(u, v, 4, 31);
    });
  } else if (name == "Textures/Sand") {
    out = GreyTexture([](float u, float v) {
      // Gets back the texel's own indices, since u is (x + 0.5) / 128, so each texel gets a grain
      // of its own on top of the smooth noise.
      int x = static_cast<int>(u * kTextureSize), y = static_cast<int>(v * kTextureSize);
      return 0.8f + 0.1f * Fractal(u, v, 8, 41) + 0.1f * Hash01(x, y, 43);
    });
  } else if (name == "Textures/Dots") {
    out = GreyTexture([](float u, float v) {
      // The position within one of 8 × 8 cells, from −0.5 to 0.5, so the dot is centred in its
      // cell with a radius of about a quarter of it.
      float fx = u * 8 - std::floor(u * 8) - 0.5f, fy = v * 8 - std::floor(v * 8) - 0.5f;
      return fx * fx + fy * fy < 0.06f ? 0.7f : 1.0f;
    });
  } else if (name == "Textures/Bricks") {
    out = GreyTexture([](float u, float v) {
      float rows = v * 8;
      int row = static_cast<int>(rows);
      // Odd rows are moved by half a brick, which gives the running bond.
      float x = u * 4 + (row % 2 == 0 ? 0.0f : 0.5f);
      float fx = x - std::floor(x), fy = rows - std::floor(rows);
      bool mortar = fx < 0.05f || fy < 0.1f;
      // The hash takes the brick's column and row, not the texel, so a brick has one even shade
      // between 0.85 and 1.
      return mortar ? 0.6f : 0.85f + 0.15f * Hash01(static_cast<int>(std::floor(x)), row, 51);
    });
  } else {
    return false;
  }
  return true;
}

// Fills the image and its slice border for a sprite name, or returns what the flags answer. Shapes
// and icons set border to 0 explicitly, because out may hold an earlier sprite's value.
bool MakeSprite(std::string_view name, SpriteImage& out) {
  if (name == kFallbackSprite) {
    // 64 px with a 24 px corner: stretched by its slices, the corners keep their shape.
    out.image = Rasterise(64, 64, [](Vec2 p) {
      return RoundedRectDistance(p, {1, 1}, 0.75f) <= 0 ? Color::White() : kClear;
    });
    // The radius of 0.75 covers 24 of the 32 px from centre to edge. A border of 26 keeps the
    // whole curve inside the corner slices and leaves 64 − 52 = 12 px in the middle to stretch.
    out.border = 26;
    return true;
  }
  for (const SpriteDef& d : kSprites)
    if (d.name == name) {
      out.image = Rasterise(d.size, d.size, d.paint);
      out.border = 0;
      return true;
    }
  if (MakeIcon(name, out.image)) {
    out.border = 0;
    return true;
  }
  return MakeFlagSprite(name, out);
}

// The returned pointer is null for an unknown name. Otherwise it stays valid as the cache grows,
// since the vector moves only the unique_ptrs and entries are never removed. Nothing here locks,
// so calls must not run at the same time.
const SpriteImage* BuiltSprite(std::string_view name) {
  // Icons take a moment to rasterise: each is made on first use and shared by every renderer
  // of the process (the main thread's only).
  static std::vector<std::pair<std::string, std::unique_ptr<SpriteImage>>> built;
  for (const auto& [n, s] : built)
    if (n == name) return s.get();
  auto sprite = std::make_unique<SpriteImage>();
  // A failed name is not remembered, so asking for it again goes through the whole search again.
  if (!MakeSprite(name, *sprite)) return nullptr;
  built.emplace_back(std::string(name), std::move(sprite));
  return built.back().second.get();
}

// Averages blocks of 2 × 2 pixels into an image of half the size, as for a smaller mip level. With
// an odd size above 1 the last row or column is not read: a width of 5 gives 2, from columns 0 to
// 3.
ImageRgba HalfSize(const ImageRgba& image) {
  // A side never drops below 1, so a long thin image can go on being halved along its other side.
  ImageRgba half(std::max(image.width / 2, 1), std::max(image.height / 2, 1));
  for (int y = 0; y < half.height; ++y)
    for (int x = 0; x < half.width; ++x) {
      // The clamps matter when a side is 1 px: x1 would be 1, outside the image, and becomes 0, so
      // the one column counts twice.
      int x0 = std::min(2 * x, image.width - 1), x1 = std::min(2 * x + 1, image.width - 1);
      int y0 = std::min(2 * y, image.height - 1), y1 = std::min(2 * y + 1, image.height - 1);
      const uint8_t *a = image.at(x0, y0), *b = image.at(x1, y0), *c = image.at(x0, y1),
                    *d = image.at(x1, y1);
      uint8_t* out = half.at(x, y);
      // The sum is computed as int, so it can't overflow a byte, and the added 2 rounds to
      // nearest: four values of 255 give 1022 / 4 = 255.
      for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
    }
  return half;
}

// A white disc whose shape lies in the alpha alone.
ImageRgba MakeShadowBlob() {
  constexpr int kSize = 64;
  ImageRgba img(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float dx = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1;
      float dy = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
      float r = std::sqrt(dx * dx + dy * dy);
      // Solid in the middle, fading over the outer half.
      float a = Mathf::Clamp01((1.0f - r) / 0.45f);
      // Alpha is full up to a radius of 0.55 and 0 from 1 outwards, so the square's corners stay
      // clear. The smoothstep flattens both ends of the fade to avoid visible rings; halfway, at
      // radius 0.775, a is 0.5 and stays 0.5.
      Put(img, x, y, {1, 1, 1, a * a * (3 - 2 * a)});
    }
  return img;
}

}  // namespace Tarvio::Engine
