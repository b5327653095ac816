/*
 * Checks the vector, quaternion, matrix, scalar and colour helpers against hand-worked values and
 * against each other. Rotations are compared by what they do to vectors rather than by their
 * components, because a quaternion and its negation are the same rotation; `Near` and
 * `RotationError` do that comparing. Table-driven tests name the failing row through
 * `SCOPED_TRACE`. The conventions fixed here are that angles are in degrees, +Z is forward and +X
 * is right, so a changed sign or multiplication order shows up as a wrong axis.
 */
#include "platform/math/Math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Random.h"

namespace Tarvio::Engine {
namespace {

::testing::AssertionResult Near(Vec3 a, Vec3 b, float tol = 1e-5f) {
  // The largest difference on one axis decides, so the tolerance applies to each component and not
  // to the distance between the points.
  float d = std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
  if (d <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                       << b.x << ", " << b.y << ", " << b.z << "), off by " << d;
}

// How far apart two rotations are, in radians, read from the axes they produce. Unlike
// Quat::Angle it resolves differences far below a tenth of a degree.
float RotationError(const Quat& a, const Quat& b) {
  float e = 0;
  // For a small turn, an axis at right angles to it moves by a chord about as long as the angle in
  // radians. Taking the worst of three axes covers turns that leave one of them in place.
  for (Vec3 axis : {Vec3::Right(), Vec3::Up(), Vec3::Forward()}) {
    Vec3 d = a * axis - b * axis;
    e = std::max(e, d.Magnitude());
  }
  return e;
}

TEST(MathTest, EulerFollowsTheEngineConvention) {
  // The mixed cases tell the application order apart: Z first, then X, then Y.
  struct Case {
    Vec3 euler, input, expected;
  } cases[] = {
      {{0, 90, 0}, Vec3::Forward(), Vec3::Right()},  // yaw +90 turns forward to +X
      {{0, -90, 0}, Vec3::Forward(), Vec3::Left()},
      {{90, 0, 0}, Vec3::Forward(), Vec3::Down()},    // pitch +90 looks down
      {{0, 0, 90}, Vec3::Right(), Vec3::Up()},        // roll +90 lifts the right side
      {{90, 90, 0}, Vec3::Forward(), Vec3::Down()},   // X before Y
      {{0, 90, 90}, Vec3::Right(), Vec3::Up()},       // Z before Y
      {{90, 0, 90}, Vec3::Right(), Vec3::Forward()},  // Z before X
  };
  // Worked example for {90, 90, 0}: X first takes forward to down, and the turn about Y then
  // leaves down alone. Y first would give right, which the X turn leaves alone, so the row fails
  // if the order is swapped.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "euler " << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    EXPECT_TRUE(Near(Quat::Euler(c.euler) * c.input, c.expected));
  }
}

TEST(MathTest, EulerAnglesReturnsTheCanonicalAngles) {
  // Each pitch here lies in 0..90 or 270..360, the half of the circle the extraction answers with.
  // On the poles yaw and roll turn about the same line, so those two rows have roll 0 and expect
  // the whole turn back as yaw.
  const Vec3 cases[] = {{0, 0, 0},    {30, 45, 60},  {10, 350, 5}, {300, 200, 100},
                        {89, 10, 20}, {271, 30, 40}, {0, 180, 0},  {45, 0, 359},
                        {90, 30, 0},  {270, 300, 0}};  // the last two sit on the poles
  for (Vec3 e : cases) {
    SCOPED_TRACE(::testing::Message() << "euler " << e.x << "," << e.y << "," << e.z);
    Vec3 back = Quat::Euler(e).EulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
      // Compared around the circle, since an angle of 0 may come back as 359.999, which is only
      // 0.001 away.
      EXPECT_NEAR(Mathf::DeltaAngle(back[i], e[i]), 0.0f, 2e-3f) << "axis " << i;
    }
  }
}

TEST(MathTest, EulerAnglesRoundTripsEveryRotation) {
  // Uniform rotations plus a sweep that closes in on the poles, where naive extraction drifts.
  Random rng(42);
  // One maximum is kept over all 20000 random and 18 x 200 near-pole rotations and is asserted
  // once at the end. Rotations are compared, not angles, because a pitch of 90.2 may return as a
  // different triple for the same rotation.
  float worst = 0;
  auto check = [&](const Quat& q) {
    float e = RotationError(q, Quat::Euler(q.EulerAngles()));
    worst = std::max(worst, e);
  };
  for (int i = 0; i < 20000; ++i) check(rng.rotationUniform());
  for (float x : {89.0f, 89.5f, 89.8f, 89.9f, 89.95f, 89.98f, 89.99f, 89.995f, 89.999f, 90.0f,
                  90.01f, 90.2f, 269.8f, 269.95f, 269.99f, 270.0f, 270.05f, 270.3f}) {
    for (int i = 0; i < 200; ++i)
      check(Quat::Euler(x, rng.Range(0.0f, 360.0f), rng.Range(0.0f, 360.0f)));
  }
  EXPECT_LT(worst, 1e-3f);  // radians: well under a tenth of a degree
}

TEST(MathTest, LookRotationPointsForwardAndKeepsUpUpright) {
  struct Case {
    Vec3 forward, up;
  } cases[] = {
      {{0, 0, 1}, Vec3::Up()}, {{1, 0, 0}, Vec3::Up()},      {{0, 0, -1}, Vec3::Up()},
      {{1, 2, 3}, Vec3::Up()}, {{-4, -1, 0.5f}, Vec3::Up()}, {{1, 1, 0}, {0, 0, 1}},
      {{0, 1, 0}, Vec3::Up()}, {{0, -5, 0}, Vec3::Up()},  // parallel to up: any upright will do
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "forward " << c.forward.x << "," << c.forward.y << "," << c.forward.z);
    Quat q = Quat::LookRotation(c.forward, c.up);
    Vec3 f = c.forward.Normalized();
    EXPECT_TRUE(Near(q * Vec3::Forward(), f));
    EXPECT_NEAR(Quat::Dot(q, q), 1.0f, 1e-5f);
    Vec3 up = q * Vec3::Up();
    EXPECT_NEAR(Vec3::Dot(up, f), 0.0f, 1e-5f);
    // When `up` is parallel to `forward` the cross product vanishes and no upright is preferred,
    // so only the perpendicularity above is required.
    if (Vec3::Cross(c.up, f).SqrMagnitude() > 1e-6f) {
      EXPECT_GT(Vec3::Dot(up, c.up), 0.0f);
      EXPECT_NEAR(Vec3::Dot(q * Vec3::Right(), c.up), 0.0f, 1e-5f);  // no roll
    }
  }
  EXPECT_EQ(Quat::LookRotation(Vec3::Zero()), Quat::Identity());
}

TEST(MathTest, FromToRotationTurnsOneDirectionOntoAnother) {
  struct Case {
    Vec3 from, to;
  } cases[] = {{{1, 0, 0}, {0, 1, 0}},  {{0, 0, 2}, {3, 0, 3}},  {{1, 2, 3}, {1, 2, 3}},
               {{1, 0, 0}, {-1, 0, 0}}, {{0, 1, 0}, {0, -2, 0}}, {{1, 1, 1}, {-1, -1, -1}}};
  // Lengths don't matter: {0, 0, 2} to {3, 0, 3} is a plain 45 degree turn. The last three rows
  // are opposite directions, whose cross product is zero and gives no axis to turn about.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "to " << c.to.x << "," << c.to.y << "," << c.to.z);
    EXPECT_TRUE(Near(Quat::FromToRotation(c.from, c.to) * c.from.Normalized(), c.to.Normalized()));
  }
}

TEST(MathTest, InterpolationTakesTheShortWayAndClamps) {
  Quat a = Quat::Identity(), b = Quat::AngleAxis(90, Vec3::Up());
  // Its dot product with `a` is about -0.707. Interpolating without flipping the sign would go the
  // 270 degree way round and be at -135 degrees halfway, not at 45.
  Quat negB{-b.x, -b.y, -b.z, -b.w};  // the same rotation, the other hemisphere
  for (const Quat& target : {b, negB}) {
    EXPECT_LT(RotationError(Quat::Slerp(a, target, 0.5f), Quat::AngleAxis(45, Vec3::Up())), 1e-5f);
    EXPECT_LT(RotationError(Quat::Lerp(a, target, 0.5f), Quat::AngleAxis(45, Vec3::Up())), 1e-5f);
  }
  EXPECT_LT(RotationError(Quat::Slerp(a, b, 2.0f), b), 1e-5f);
  EXPECT_LT(RotationError(Quat::SlerpUnclamped(a, b, 2.0f), Quat::AngleAxis(180, Vec3::Up())),
            1e-5f);
  // The step is in degrees: 30 of the 90 are covered here, and a step of 200 stops at `b` without
  // overshooting.
  EXPECT_LT(RotationError(Quat::RotateTowards(a, b, 30), Quat::AngleAxis(30, Vec3::Up())), 1e-5f);
  EXPECT_LT(RotationError(Quat::RotateTowards(a, b, 200), b), 1e-6f);
  EXPECT_NEAR(Quat::Angle(a, b), 90.0f, 1e-3f);
}

TEST(MathTest, AffineMatrixAgreesWithTheQuaternionPathAndInverts) {
  Vec3 t{1, -2, 3}, s{2, 0.5f, 3};
  Quat r = Quat::Euler(20, 130, -40);
  Mat4 m = Mat4::TRS(t, r, s);
  Mat4 inv = m.InverseAffine();
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, 2, 3}, Vec3{-5, 0.25f, 7}}) {
    Vec3 world = m.MultiplyPoint(p);
    EXPECT_TRUE(Near(world, t + r * Vec3::Scale(s, p), 1e-4f));
    EXPECT_TRUE(Near(inv.MultiplyPoint(world), p, 1e-4f));
  }
  Mat4 id = m * inv;
  // Indices 0, 5, 10 and 15 are the diagonal, whether the matrix is stored by rows or by columns.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(id.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-5f) << i;
  Mat4 flat = Mat4::TRS(t, r, {1, 0, 1});
  EXPECT_EQ(flat.InverseAffine().m[0], 1.0f);  // singular: identity, not NaN
}

TEST(MathTest, ScalarHelpers) {
  // A half turn can carry either sign: 0 to 180 gives 180, while 90 to -90 gives -180.
  struct Angle {
    float current, target, delta;
  } angles[] = {{10, 350, -20}, {350, 10, 20},  {0, 180, 180},  {0, 540, 180},
                {720, 10, 10},  {-190, 170, 0}, {90, -90, -180}};
  for (const Angle& a : angles)
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(a.current, a.target), a.delta)
        << a.current << " -> " << a.target;
  // The result is not wrapped: 350 plus half of the 20 degree way is 360, not 0.
  EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 3), 2);
  EXPECT_FLOAT_EQ(Mathf::Repeat(7, 3), 1);
  // 4 climbs to 3 and comes back one, giving 2; 7 is a full cycle of 6 plus 1.
  EXPECT_FLOAT_EQ(Mathf::PingPong(4, 3), 2);
  EXPECT_FLOAT_EQ(Mathf::PingPong(7, 3), 1);
  // Equal ends give 0 instead of a division by zero, and the next case is clamped to 1 rather than
  // 1.5.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 2, 5), 0);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(0, 10, 15), 1);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(9, 10, 3), 10);
  EXPECT_TRUE(Near(Vec3::MoveTowards({0, 0, 0}, {0, 0, 10}, 4), {0, 0, 4}));
  EXPECT_NEAR(Vec3::Angle({1, 0, 0}, {1, 1, 0}), 45.0f, 1e-4f);
  EXPECT_EQ(Vec3::Angle({0, 0, 0}, {1, 0, 0}), 0.0f);
}

TEST(MathTest, ColorFromHex) {
  struct Case {
    const char* text;
    bool ok;
    Color expected;
  } cases[] = {
      {"#FF0000", true, {1, 0, 0, 1}},
      {"#00ff0080", true, {0, 1, 0, 128 / 255.0f}},
      {"FF0000", false, {}},
      {"#FF00", false, {}},
      {"#GG0000", false, {}},
      {"#FF00001", false, {}},
      {"", false, {}},
      {nullptr, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    // Starts as a grey that no row expects, so a write on a failed parse is noticed.
    Color out{0.5f, 0.5f, 0.5f, 0.5f};
    EXPECT_EQ(Color::FromHex(c.text, out), c.ok);
    EXPECT_EQ(out, c.ok ? c.expected : Color(0.5f, 0.5f, 0.5f, 0.5f));  // untouched on bad text
  }
}

}  // namespace
}  // namespace Tarvio::Engine
