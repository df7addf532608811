// Colour blends.
#include "engine/math/color.h"

#include "engine/math/scalar.h"

namespace grit {

// Blends each channel linearly, alpha included; t is clamped, so the result never overshoots.
Color lerp(const Color& a, const Color& b, float t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace grit
