/*
 * Tests the easing curves as pure functions of time, in three layers. The first checks the ends
 * and out-of-range input of every curve, the second compares chosen points with known values, and
 * the third samples whole curves for symmetry and shape. A curve that is right at its ends but
 * wrong between them is left to the last two.
 */
#include "platform/tween/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Tarvio::Engine {
namespace {

using Easing::Evaluate;

TEST(TweenEasing, EveryCurveLandsExactlyOnBothEndsAndClampsOutside) {
  // The cast relies on the Ease values running from 0 to kEaseCount - 1 without gaps.
  for (int i = 0; i < kEaseCount; ++i) {
    auto e = static_cast<Ease>(i);
    SCOPED_TRACE(Easing::Name(e));
    EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
    EXPECT_EQ(Evaluate(e, -0.25f), 0.0f);
    EXPECT_EQ(Evaluate(e, 1.5f), 1.0f);
    // NaN fails every ordered comparison, so a plain clamp could let it through; it has to come
    // out as the start value.
    EXPECT_EQ(Evaluate(e, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // Just inside the ends the curve is close to them, not on a wrong branch.
    EXPECT_NEAR(Evaluate(e, 1e-4f), 0.0f, 0.02f);
    EXPECT_NEAR(Evaluate(e, 1.0f - 1e-4f), 1.0f, 0.02f);
  }
}

TEST(TweenEasing, MatchesPennerReferenceValues) {
  // An InOut curve usually packs In into its first half at half height: InQuad at 0.5 is 0.25, so
  // InOutQuad at 0.25 is 0.125. InOutBack breaks this, giving -0.0997 and not half of -0.0877.
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // Worked out by hand from the published formulas.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::InSine, 0.5f, 0.2928932f},
      {Ease::OutSine, 0.5f, 0.7071068f},
      {Ease::InOutSine, 0.25f, 0.1464466f},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InCirc, 0.5f, 0.1339746f},
      {Ease::OutCirc, 0.5f, 0.8660254f},
      {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InOutBack, 0.25f, -0.0996818f},
      {Ease::InElastic, 0.5f, -0.015625f},
      {Ease::OutElastic, 0.5f, 1.015625f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::InOutBounce, 0.25f, 0.1171875f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Easing::Name(c.ease));
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 2e-6f) << "t=" << c.t;
  }
}

TEST(TweenEasing, FamiliesMirrorAndKeepTheirShape) {
  // Monotonic never falls, Overshoots leaves the 0 to 1 range, and StaysInside turns back without
  // leaving it.
  enum class Shape { Monotonic, Overshoots, StaysInside };
  struct Family {
    Ease in, out, inOut;
    Shape shape;
  };
  const Family families[] = {
      {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Shape::Monotonic},
      {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, Shape::Monotonic},
      {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, Shape::Monotonic},
      {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, Shape::Monotonic},
      {Ease::InSine, Ease::OutSine, Ease::InOutSine, Shape::Monotonic},
      {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, Shape::Monotonic},
      {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc, Shape::Monotonic},
      {Ease::InBack, Ease::OutBack, Ease::InOutBack, Shape::Overshoots},
      {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, Shape::Overshoots},
      {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, Shape::StaysInside},
  };
  constexpr int kSamples = 400;
  for (const Family& f : families) {
    SCOPED_TRACE(Easing::Name(f.in));
    EXPECT_NEAR(Evaluate(f.inOut, 0.5f), 0.5f, 1e-6f);
    // Starting at the range's own ends, these move only if a sample falls outside it, so an
    // unchanged pair means no curve left the range.
    float lo = 0, hi = 1;
    bool monotonic = true;
    float previous[3] = {0, 0, 0};
    for (int i = 0; i <= kSamples; ++i) {
      float t = static_cast<float>(i) / kSamples;
      // Out is In played backwards; InOut is point-symmetric about the middle.
      ASSERT_NEAR(Evaluate(f.out, t), 1.0f - Evaluate(f.in, 1.0f - t), 2e-5f) << "t=" << t;
      ASSERT_NEAR(Evaluate(f.inOut, 1.0f - t), 1.0f - Evaluate(f.inOut, t), 2e-5f) << "t=" << t;
      const Ease all[3] = {f.in, f.out, f.inOut};
      for (int k = 0; k < 3; ++k) {
        float v = Evaluate(all[k], t);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        // The slack lets rounding on flat stretches pass without counting as a fall.
        if (v < previous[k] - 1e-6f) monotonic = false;
        previous[k] = v;
      }
    }
    switch (f.shape) {
      case Shape::Monotonic:
        EXPECT_TRUE(monotonic);
        EXPECT_EQ(lo, 0.0f);
        EXPECT_EQ(hi, 1.0f);
        break;
      case Shape::Overshoots:
        // The extremes are pooled over the three curves, so one may supply the dip and another the
        // overshoot: InBack reaches -0.0877 at 0.5 and OutBack 1.0877.
        EXPECT_LT(lo, -0.05f);
        EXPECT_GT(hi, 1.05f);
        break;
      case Shape::StaysInside:
        // The flag is pooled too: a single fall in one of the three curves clears it.
        EXPECT_FALSE(monotonic);
        EXPECT_EQ(lo, 0.0f);
        EXPECT_EQ(hi, 1.0f);
        break;
    }
  }
}

}  // namespace
}  // namespace Tarvio::Engine
