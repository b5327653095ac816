/*
 * Works out the rotations, colour parsing and matrix steps that are too long to sit inline. Slerp
 * and RotateTowards both lean on SlerpUnclamped, and RotateTowards first measures the gap with
 * Angle. Degenerate input, such as a zero direction or a singular matrix, falls back to the
 * identity instead of dividing by almost nothing.
 */
#include "platform/math/Math.h"

#include <cstdlib>
#include <cstring>

namespace Tarvio::Engine {

namespace {
float WrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  // A tiny negative angle such as -1e-6 plus 360 rounds to exactly 360 in float, so this step
  // brings it back to 0 and keeps the range [0, 360).
  if (d >= 360.0f) d -= 360.0f;
  return d;
}
}  // namespace

Vec3 Quat::EulerAngles() const {
  // Inverse of Euler(): R = Ry * Rx * Rz. Row 1 of R is (cos x sin z, cos x cos z, -sin x), which
  // gives x and z. y is read from R * Rz^-1 = Ry * Rx, whose entries stay large near the poles,
  // so whatever z came out as, the three angles rebuild the rotation.
  Quat q = Normalized();
  float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z), m01 = 2.0f * (q.x * q.y - q.w * q.z);
  float m10 = 2.0f * (q.x * q.y + q.w * q.z), m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
  float m12 = 2.0f * (q.y * q.z - q.w * q.x);
  float m20 = 2.0f * (q.x * q.z - q.w * q.y), m21 = 2.0f * (q.y * q.z + q.w * q.x);
  float cosX = std::hypot(m10, m11);
  // cosX is never negative, so x comes out within -90 to 90 before wrapping: a pitch of -30 is
  // returned as 330.
  float ex = std::atan2(-m12, cosX);
  // Gimbal lock: z and y turn about the same axis, so the whole turn goes into y.
  float ez = cosX > 1e-5f ? std::atan2(m10, m11) : 0.0f;
  float sz = std::sin(ez), cz = std::cos(ez);
  float ey = std::atan2(m21 * sz - m20 * cz, m00 * cz - m01 * sz);
  return {WrapDegrees(ex * kRad2Deg), WrapDegrees(ey * kRad2Deg), WrapDegrees(ez * kRad2Deg)};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  if (f.SqrMagnitude() < kEpsilon) return Identity();
  Vec3 r = Vec3::Cross(up, f);
  if (r.SqrMagnitude() < 1e-10f) {
    // Forward parallel to up: pick any right axis perpendicular to forward.
    r = Vec3::Cross(std::fabs(f.x) < 0.9f ? Vec3::Right() : Vec3::Forward(), f);
    // The second cross makes right from the picked axis: looking straight up, right becomes +X and
    // the resulting up is -Z.
    r = Vec3::Cross(f, r);
  }
  r = r.Normalized();
  Vec3 u = Vec3::Cross(f, r);
  // Rotation matrix columns: right, up, forward.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // Each branch divides by four times the component it takes the root for, so the choice keeps
  // that one away from zero. A half turn about Y takes the m11 branch, where s is 4 and y is 1.
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = from.Normalized(), b = to.Normalized();
  float d = Vec3::Dot(a, b);
  if (d >= 1.0f - 1e-6f) return Identity();
  // Opposite directions leave a cross product of almost zero, so a perpendicular axis is made from
  // Right, or from Up when a lies along X.
  if (d <= -1.0f + 1e-6f) {
    Vec3 axis = Vec3::Cross(Vec3::Right(), a);
    if (axis.SqrMagnitude() < 1e-6f) axis = Vec3::Cross(Vec3::Up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vec3 c = Vec3::Cross(a, b);
  // The cross product has length sin and w is 1 + cos, which normalise to the half-angle form: at
  // 90 degrees both are 1, giving 0.707 each.
  return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quat Quat::SlerpUnclamped(const Quat& a, const Quat& b0, float t) {
  Quat b = b0;
  float cosTheta = Dot(a, b);
  // q and -q are the same rotation, so flipping b makes the blend take the shorter way round.
  if (cosTheta < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cosTheta = -cosTheta;
  }
  // sin(theta) is close to zero here and would spoil the divisions below, so a straight blend
  // stands in.
  if (cosTheta > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t}
        .Normalized();
  }
  float theta = std::acos(cosTheta);
  float s = std::sin(theta);
  float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
      .Normalized();
}

Quat Quat::Slerp(const Quat& a, const Quat& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quat Quat::Lerp(const Quat& a, const Quat& b0, float t) {
  t = Mathf::Clamp01(t);
  Quat b = Dot(a, b0) < 0 ? Quat{-b0.x, -b0.y, -b0.z, -b0.w} : b0;
  return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
              a.w + (b.w - a.w) * t}
      .Normalized();
}

float Quat::Angle(const Quat& a, const Quat& b) {
  float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
  // The dot is the cosine of half the angle, hence the doubling; rotations nearer than about 0.16
  // degrees count as equal.
  return d >= 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

Quat Quat::RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

bool Color::FromHex(const char* text, Color& out) {
  if (!text || text[0] != '#') return false;
  size_t n = std::strlen(text + 1);
  if (n != 6 && n != 8) return false;
  // Digits are checked first because strtol would accept signs and spaces and stop quietly at a
  // bad character.
  for (size_t i = 1; i <= n; ++i) {
    char c = text[i];
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  auto byte = [&](int i) {
    char buf[3] = {text[1 + i * 2], text[2 + i * 2], 0};
    return static_cast<float>(std::strtol(buf, nullptr, 16)) / 255.0f;
  };
  out = Color{byte(0), byte(1), byte(2), n == 8 ? byte(3) : 1.0f};
  return true;
}

Mat4 Mat4::TRS(Vec3 t, const Quat& r, Vec3 s) {
  // Columns: the rotated, scaled axes, then the translation.
  const Vec3 cols[4] = {r * Vec3{s.x, 0, 0}, r * Vec3{0, s.y, 0}, r * Vec3{0, 0, s.z}, t};
  Mat4 o;
  for (int c = 0; c < 4; ++c) {
    o.m[c * 4 + 0] = cols[c].x;
    o.m[c * 4 + 1] = cols[c].y;
    o.m[c * 4 + 2] = cols[c].z;
    o.m[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
  }
  return o;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
      r.m[c * 4 + row] = s;
    }
  return r;
}

Mat4 Mat4::InverseAffine() const {
  // Invert the 3×3 part by cofactors, then the translation.
  float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
  float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  float det = a * A + b * B + c * C;
  // The determinant shrinks with the cube of a uniform scale, so a scale below 1e-4 already counts
  // as singular.
  if (std::fabs(det) < 1e-12f) return Identity();
  float inv = 1.0f / det;
  Mat4 r;
  r.m[0] = A * inv;
  r.m[1] = B * inv;
  r.m[2] = C * inv;
  r.m[4] = -(b * i - c * h) * inv;
  r.m[5] = (a * i - c * g) * inv;
  r.m[6] = -(a * h - b * g) * inv;
  r.m[8] = (b * f - c * e) * inv;
  r.m[9] = -(a * f - c * d) * inv;
  r.m[10] = (a * e - b * d) * inv;
  Vec3 t{m[12], m[13], m[14]};
  // The old translation has to pass through the inverted 3×3 part: scale 2 with offset 10 becomes
  // scale 0.5 with offset -5.
  Vec3 it = r.MultiplyVector(t);
  r.m[12] = -it.x;
  r.m[13] = -it.y;
  r.m[14] = -it.z;
  return r;
}

}  // namespace Tarvio::Engine
