/*
 * Implements the engine's rotation, angle and interpolation helpers on top of glm, plus number
 * formatting. Angles are degrees at the interface and radians inside, converted through kDeg.
 * Euler and ToEuler share one axis order and must change together. Near-zero, parallel and
 * opposite vectors are handled apart from the general formulas, which would divide by zero or lose
 * their axis there.
 */
#include "platform/core/math.h"

#include <cmath>
#include <cstdio>

namespace eng {

namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.f;
}

Quat Euler(const Vec3& d) {
    Quat qx = glm::angleAxis(d.x * kDeg, Vec3{1, 0, 0});
    Quat qy = glm::angleAxis(d.y * kDeg, Vec3{0, 1, 0});
    Quat qz = glm::angleAxis(d.z * kDeg, Vec3{0, 0, 1});
    // The rightmost factor acts first: Z, then X, then Y.
    return qy * qx * qz;
}

float WrapAngle360(float a) {
    float r = std::fmod(a, 360.f);
    // fmod keeps the sign of its input: -30 stays -30 and becomes 330 here. A tiny negative value
    // can round up to exactly 360, which the next line turns into 0.
    if (r < 0) r += 360.f;
    if (r >= 360.f) r -= 360.f;
    return r;
}

float WrapAngle180(float a) {
    // 190 becomes 370, wraps to 10 and gives -170; 180 gives -180.
    float r = WrapAngle360(a + 180.f) - 180.f;
    return r;
}

Vec3 ToEuler(const Quat& qin) {
    Quat q = glm::normalize(qin);
    glm::mat3 m = glm::mat3_cast(q);  // m[col][row]
    // R = Ry * Rx * Rz, so R(1,2) = -sin(x), R(0,2) = sy*cx, R(2,2) = cy*cx,
    // R(1,0) = cx*sz, R(1,1) = cx*cz.
    float m12 = m[2][1];
    // Rounding can push the value just past 1, where asin returns NaN.
    float sx = Clamp(-m12, -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put all of the turn about Y.
        z = 0;
        // With z fixed at 0 the first matrix column is (cos y, 0, -sin y), which gives y back.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {WrapAngle360(x / kDeg), WrapAngle360(y / kDeg), WrapAngle360(z / kDeg)};
}

float Angle(const Vec3& a, const Vec3& b) {
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-15f || lb < 1e-15f) return 0.f;
    float c = Clamp(glm::dot(a, b) / (la * lb), -1.f, 1.f);
    return std::acos(c) / kDeg;
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    float lf = glm::length(from), lt = glm::length(to);
    if (lf < 1e-12f || lt < 1e-12f) return Quat{1, 0, 0, 0};
    Vec3 f = from / lf, t = to / lt;
    float d = glm::dot(f, t);
    if (d > 0.999999f) return Quat{1, 0, 0, 0};
    if (d < -0.999999f) {
        // Opposite vectors have no cross product to turn about, so any perpendicular axis serves;
        // Y replaces X when f lies along X.
        Vec3 axis = glm::cross(Vec3{1, 0, 0}, f);
        if (glm::length(axis) < 1e-6f) axis = glm::cross(Vec3{0, 1, 0}, f);
        return glm::angleAxis(3.14159265358979f, glm::normalize(axis));
    }
    Vec3 axis = glm::cross(f, t);
    // s is twice the cosine of the half angle. For a right angle d = 0, s = 1.414, and both w and
    // the axis part come to 0.707.
    float s = std::sqrt((1 + d) * 2);
    return glm::normalize(Quat{s * 0.5f, axis.x / s, axis.y / s, axis.z / s});
}

Quat LookRotation(const Vec3& fwd, const Vec3& up) {
    float len = glm::length(fwd);
    if (len < 1e-12f) return Quat{1, 0, 0, 0};
    Vec3 f = fwd / len;
    Vec3 r = glm::cross(up, f);
    // up is parallel to the view direction here, so Z stands in as the hint.
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3{0, 0, 1}, f);
    if (glm::length(r) < 1e-6f) r = Vec3{1, 0, 0};
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: x, y, z axes
    return glm::normalize(glm::quat_cast(m));
}

Vec3 Slerp(const Vec3& a, const Vec3& b, float t) {
    float la = glm::length(a), lb = glm::length(b);
    float len = Lerp(la, lb, t);
    if (la < 1e-12f || lb < 1e-12f) return a + (b - a) * t;
    Vec3 na = a / la, nb = b / lb;
    float d = Clamp(glm::dot(na, nb), -1.f, 1.f);
    float theta = std::acos(d);
    // Nearly parallel directions give a cross product too short for a reliable axis, so they are
    // lerped.
    if (theta < 1e-5f) return glm::normalize(na + (nb - na) * t) * len;
    Vec3 axis;
    if (d < -0.99999f) {
        axis = glm::cross(Vec3{1, 0, 0}, na);
        if (glm::length(axis) < 1e-6f) axis = glm::cross(Vec3{0, 1, 0}, na);
    } else {
        axis = glm::cross(na, nb);
    }
    Quat r = glm::angleAxis(theta * t, glm::normalize(axis));
    return (r * na) * len;
}

Quat Nlerp(const Quat& a, Quat b, float t) {
    // b and -b are the same rotation; flipping the sign takes the shorter way round.
    if (glm::dot(a, b) < 0) b = -b;
    Quat q{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    return glm::normalize(q);
}

int RoundToEven(float v) { return static_cast<int>(std::nearbyint(v)); }

std::string FormatF0(float v) {
    double r = std::round(static_cast<double>(v));  // half away from zero
    if (r == 0) r = 0;                                // drops the sign of -0
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", r);
    return buf;
}

std::string ToString(const Vec3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buf;
}

}  // namespace eng
