/*
 * Holds a colour as four floats with constexpr operations. Values are stored and multiplied
 * without clamping, so callers keep them in range.
 */
#pragma once
// Linear RGBA colour with components in [0, 1].
namespace grit {

struct Color {
    // The default is opaque white, which leaves another colour unchanged when multiplied.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

Color lerp(const Color& a, const Color& b, float t);

}  // namespace grit
