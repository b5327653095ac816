#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace Tarvio::Engine {
namespace {

TEST(RandomTest, IntegerRangeExcludesItsUpperBound) {
  struct Case {
    int min, max;
    int lowest, highest;  // what 20000 draws must reach exactly
  } cases[] = {
      {0, 1, 0, 0},  {-3, 3, -3, 2},
      {5, 5, 5, 5},  {7, 3, 7, 7},  // empty ranges give min
      {0, 10, 0, 9}, {INT_MAX - 2, INT_MAX, INT_MAX - 2, INT_MAX - 1},
  };
  Random rng(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "[" << c.min << ", " << c.max << ")");
    int lo = INT_MAX, hi = INT_MIN;
    for (int i = 0; i < 20000; ++i) {
      int v = rng.Range(c.min, c.max);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    EXPECT_EQ(lo, c.lowest);
    EXPECT_EQ(hi, c.highest);
  }
  // The full int range: no overflow, both signs.
  bool negative = false, positive = false;
  for (int i = 0; i < 1000; ++i) {
    int v = rng.Range(INT_MIN, INT_MAX);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, IntegerRangeIsUnbiased) {
  // Chi-square over 7 buckets (not a power of two, so a modulo bias would show).
  Random rng(11);
  const int kBuckets = 7, kDraws = 70000;
  std::vector<int> counts(kBuckets);
  for (int i = 0; i < kDraws; ++i) ++counts[static_cast<size_t>(rng.Range(0, kBuckets))];
  double expected = static_cast<double>(kDraws) / kBuckets, chi2 = 0;
  for (int c : counts) chi2 += (c - expected) * (c - expected) / expected;
  EXPECT_LT(chi2, 22.5);  // p = 0.001 at 6 degrees of freedom
}

TEST(RandomTest, FloatDrawsStayInsideTheirBounds) {
  struct Case {
    float min, max;
  } cases[] = {{0, 1},       {-1, 1},         {0.1f, 0.3f}, {-1e-3f, 1e-7f},
               {2.5f, 2.5f}, {100, 100.001f}, {-7, 3e4f}};
  Random rng(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "[" << c.min << ", " << c.max << "]");
    double sum = 0;
    for (int i = 0; i < 20000; ++i) {
      float v = rng.Range(c.min, c.max);
      ASSERT_GE(v, c.min);
      ASSERT_LE(v, c.max);
      sum += v;
    }
    EXPECT_NEAR(sum / 20000, (static_cast<double>(c.min) + c.max) / 2,
                (c.max - c.min) * 0.02 + 1e-9);
  }
}

TEST(RandomTest, FloatRangeReachesBothEndsAndNoFurther) {
  // Seed 621 draws an exact 0 and an exact 1 within the first 400000 values. For these bounds
  // min + (max - min) rounds past max, so the top end needs care.
  const float lo = 0.7f, hi = 1.9f;
  Random rng(621);
  bool hitLo = false, hitHi = false;
  for (int i = 0; i < 400000; ++i) {
    float v = rng.Range(lo, hi);
    ASSERT_GE(v, lo);
    ASSERT_LE(v, hi);
    hitLo |= v == lo;
    hitHi |= v == hi;
  }
  EXPECT_TRUE(hitLo);
  EXPECT_TRUE(hitHi);
  Random unit(621);
  bool zero = false, one = false;
  for (int i = 0; i < 400000; ++i) {
    float v = unit.value();
    zero |= v == 0.0f;
    one |= v == 1.0f;
  }
  EXPECT_TRUE(zero && one);
  Random reversed(621);  // reversed bounds stay inside them too
  for (int i = 0; i < 400000; ++i) {
    float v = reversed.Range(-0.2f, -5.5f);
    ASSERT_TRUE(v <= -0.2f && v >= -5.5f) << v;
  }
}

TEST(RandomTest, SpatialDrawsHaveTheRightShape) {
  Random rng(9);
  const int kDraws = 20000;
  int outerShell = 0, upperCap = 0;
  Vec3 meanDir{};
  for (int i = 0; i < kDraws; ++i) {
    Vec3 p = rng.insideUnitSphere();
    ASSERT_LE(p.Magnitude(), 1.0f);
    outerShell += p.Magnitude() > std::cbrt(0.5f);  // half the volume lies outside this radius
    Vec3 s = rng.onUnitSphere();
    ASSERT_NEAR(s.Magnitude(), 1.0f, 1e-5f);
    ASSERT_LE(rng.insideUnitCircle().Magnitude(), 1.0f);

    Quat q = rng.rotationUniform();
    ASSERT_NEAR(Quat::Dot(q, q), 1.0f, 1e-5f);
    Vec3 f = q * Vec3::Forward();
    meanDir += f;
    upperCap += f.y > 0.5f;  // a uniform direction lands there a quarter of the time
  }
  EXPECT_NEAR(outerShell / static_cast<double>(kDraws), 0.5, 0.02);
  EXPECT_LT((meanDir / kDraws).Magnitude(), 0.03f);
  EXPECT_NEAR(upperCap / static_cast<double>(kDraws), 0.25, 0.015);
}

TEST(RandomTest, TheSeedDecidesTheWholeSequence) {
  auto draw = [](Random& r) {
    std::vector<float> out;
    for (int i = 0; i < 64; ++i) {
      out.push_back(static_cast<float>(r.Range(0, 1000)));
      out.push_back(r.value());
      out.push_back(r.rotationUniform().w);
    }
    return out;
  };
  Random a(1234), b(1234), c(1235);
  std::vector<float> first = draw(a);
  EXPECT_EQ(first, draw(b));
  EXPECT_NE(first, draw(c));
  a.Seed(1234);
  EXPECT_EQ(draw(a), first);
  Random zero(0);
  EXPECT_NE(zero.NextU32() | zero.NextU32() | zero.NextU32(), 0u);
}

}  // namespace
}  // namespace Tarvio::Engine
