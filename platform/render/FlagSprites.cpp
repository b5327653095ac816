#include "platform/render/FlagSprites.h"

#include <cmath>
#include <cstdint>

namespace Tarvio::Engine {

namespace {

constexpr int kWidth = 96, kHeight = 64;

struct Rgb {
  uint8_t r, g, b;
};

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlue{0, 35, 149};    // France
constexpr Rgb kRed{237, 41, 57};    // France
constexpr Rgb kNavy{1, 33, 105};    // Union flag
constexpr Rgb kUkRed{200, 16, 46};  // Union flag
constexpr Rgb kEsRed{170, 21, 27};
constexpr Rgb kEsYellow{241, 191, 0};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kDeRed{221, 0, 0};
constexpr Rgb kGold{255, 206, 0};
constexpr Rgb kPtGreen{0, 102, 0};
constexpr Rgb kPtRed{255, 0, 0};
constexpr Rgb kPtYellow{255, 221, 0};

// u, v in 0..1 over the flag, v down.
using Paint = Rgb (*)(float u, float v);

Rgb France(float u, float) { return u < 1.0f / 3 ? kBlue : u < 2.0f / 3 ? kWhite : kRed; }

Rgb Germany(float, float v) { return v < 1.0f / 3 ? kBlack : v < 2.0f / 3 ? kDeRed : kGold; }

Rgb Spain(float, float v) { return v < 0.25f || v >= 0.75f ? kEsRed : kEsYellow; }

Rgb Portugal(float u, float v) {
  // Green hoist (2/5), red fly, and the armillary sphere as a yellow ring on the divide.
  float dx = (u - 0.4f) * 1.5f, dy = v - 0.5f;
  float d = std::sqrt(dx * dx + dy * dy);
  if (d < 0.25f && d > 0.17f) return kPtYellow;
  if (d <= 0.17f && d > 0.12f) return kWhite;
  return u < 0.4f ? kPtGreen : kPtRed;
}

Rgb Union(float u, float v) {
  // In a 60 × 30 field (the proportions of the pattern), centred.
  float x = (u - 0.5f) * 60.0f, y = (v - 0.5f) * 30.0f;
  float ax = std::fabs(x), ay = std::fabs(y);
  if (ax < 3 || ay < 3) return kUkRed;                  // St George's cross
  if (ax < 5 || ay < 5) return kWhite;                  // its white border
  float diag = std::fabs(ax * 0.5f - ay) / 1.118f;      // distance to the diagonal
  if (diag < 3) {
    // The red saltire is offset: on the upper hoist side of each diagonal arm, counter-clockwise.
    float side = (x * y < 0) ? (ax * 0.5f - ay) : (ay - ax * 0.5f);
    if (side > 0 && diag < 2) return kUkRed;
    return kWhite;
  }
  return kNavy;
}

struct FlagDef {
  std::string_view name;
  Paint paint;
};

constexpr FlagDef kFlags[] = {{"Sprites/I18n/DE", Germany},
                              {"Sprites/I18n/EN", Union},
                              {"Sprites/I18n/ES", Spain},
                              {"Sprites/I18n/FR", France},
                              {"Sprites/I18n/PT", Portugal}};

}  // namespace

const std::vector<std::string_view>& FlagSpriteNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> n;
    for (const FlagDef& f : kFlags) n.push_back(f.name);
    return n;
  }();
  return names;
}

bool MakeFlagSprite(std::string_view name, SpriteImage& out) {
  for (const FlagDef& f : kFlags) {
    if (f.name != name) continue;
    // 2 × 2 samples per pixel keep the stripes' and the saltire's edges smooth.
    ImageRgba img(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        int r = 0, g = 0, b = 0;
        for (int s = 0; s < 4; ++s) {
          float u = (static_cast<float>(x) + 0.25f + 0.5f * static_cast<float>(s % 2)) / kWidth;
          float v = (static_cast<float>(y) + 0.25f + 0.5f * static_cast<float>(s / 2)) / kHeight;
          Rgb c = f.paint(u, v);
          r += c.r;
          g += c.g;
          b += c.b;
        }
        uint8_t* p = img.at(x, y);
        p[0] = static_cast<uint8_t>(r / 4);
        p[1] = static_cast<uint8_t>(g / 4);
        p[2] = static_cast<uint8_t>(b / 4);
        p[3] = 255;
      }
    out.image = std::move(img);
    out.border = 0;
    return true;
  }
  return false;
}

}  // namespace Tarvio::Engine
