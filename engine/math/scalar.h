#pragma once
// Scalar blend helpers. Angles are in degrees.
#include <algorithm>

namespace grit {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

constexpr float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
constexpr float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
constexpr float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
/// Inverse of lerp: where v lies between a and b, clamped to [0, 1].
float inverseLerp(float a, float b, float v);
float moveTowards(float current, float target, float maxStep);
/// Wraps t into [0, length).
float repeat(float t, float length);
/// Shortest signed difference from `current` to `target`, in (-180, 180].
float deltaAngle(float current, float target);
/// Lerp between angles along the shorter arc.
float lerpAngle(float a, float b, float t);
float moveTowardsAngle(float current, float target, float maxStep);
float smoothStep(float from, float to, float t);
/// Critically damped spring toward target; velocity is carried by the caller.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed = 1e30f);

}  // namespace grit
