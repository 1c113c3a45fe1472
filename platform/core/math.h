// Vectors, rotations and colours shared by the whole engine.
//
// Space is left-handed, Y up, X right, Z forward. Euler angles are degrees,
// applied about Z, then X, then Y (q = qY * qX * qZ); angles read back from a
// rotation lie in [0, 360).
#pragma once

#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// RGBA, components usually 0..1 (values outside are kept: emission is scaled freely).
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    Color operator*(float k) const { return {r * k, g * k, b * k, a * k}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    bool operator==(const Color&) const = default;
    Vec4 vec4() const { return {r, g, b, a}; }

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace vec3 {
inline constexpr Vec3 zero{0, 0, 0};
inline constexpr Vec3 one{1, 1, 1};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 forward{0, 0, 1};
}  // namespace vec3

inline constexpr float kSqrt2 = 1.4142135f;

// Rotation from Euler angles in degrees (Z, then X, then Y).
Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
// Euler angles in degrees of a rotation, each in [0, 360).
Vec3 ToEuler(const Quat& q);
// Wraps an angle in degrees into [0, 360).
float WrapAngle360(float degrees);
// Wraps an angle difference in degrees into [-180, 180).
float WrapAngle180(float degrees);

// Angle between two vectors in degrees, 0..180; 0 if either is near zero length.
float Angle(const Vec3& a, const Vec3& b);
// Shortest-arc rotation turning direction `from` onto `to` (identity for zero or equal vectors).
Quat FromToRotation(const Vec3& from, const Vec3& to);
// Rotation whose forward (+Z) looks along `forward` with `up` as the up hint.
Quat LookRotation(const Vec3& forward, const Vec3& up = vec3::up);
// Spherical interpolation of directions (length lerped); antiparallel uses any perpendicular axis.
Vec3 Slerp(const Vec3& a, const Vec3& b, float t);
// Normalised quaternion lerp with hemisphere check.
Quat Nlerp(const Quat& a, Quat b, float t);

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// Round half to even (2.5 -> 2, 3.5 -> 4).
int RoundToEven(float v);
// Fixed-point text with no decimals, midpoint away from zero, never "-0".
std::string FormatF0(float v);

std::string ToString(const Vec3& v);

}  // namespace eng
