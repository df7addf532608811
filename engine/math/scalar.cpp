// Scalar and angle blend helpers.
#include "engine/math/scalar.h"

#include <cmath>

namespace grit {

// Blends, steps and smooths single floats. The angle functions build on repeat through deltaAngle,
// which picks the shorter way round, so inputs may lie outside 0..360. Equal ends in inverseLerp
// return 0 to avoid dividing by zero.
float inverseLerp(float a, float b, float v) {
    if (a == b) return 0;
    return clamp01((v - a) / (b - a));
}

float moveTowards(float current, float target, float maxStep) {
    if (std::fabs(target - current) <= maxStep) return target;
    return current + (target > current ? maxStep : -maxStep);
}

float repeat(float t, float length) {
    if (length <= 0) return 0;
    float r = t - std::floor(t / length) * length;
    // For a tiny negative t the sum rounds up to length itself, which is outside the range.
    return r >= length ? 0 : r;
}

float deltaAngle(float current, float target) {
    // From 350 to 10, -340 wraps to 20; from 10 to 350, 340 becomes -20.
    float d = repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float moveTowardsAngle(float current, float target, float maxStep) {
    float d = deltaAngle(current, target);
    if (-maxStep < d && d < maxStep) return target;
    return moveTowards(current, current + d, maxStep);
}

float smoothStep(float from, float to, float t) {
    t = clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // Polynomial approximation of exp(-x).
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float maxChange = maxSpeed * smoothTime;
    // Limiting the distance to the goal is what enforces maxSpeed.
    change = clampf(change, -maxChange, maxChange);
    float goal = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = goal + (change + temp) * e;
    // Past the target, snap to it and stop, so the spring does not oscillate.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

}  // namespace grit
