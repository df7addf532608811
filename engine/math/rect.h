#pragma once
// An axis-aligned 2D rectangle by its corners (screen rectangles of the UI and the 2D batcher).
#include "engine/math/vec.h"

namespace grit {

struct Rect2 {
    Vec2 min, max;
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    /// The overlap; empty (zero size at the clamped corner) when there is none.
    Rect2 intersect(const Rect2& o) const;
    bool operator==(const Rect2&) const = default;
};

}  // namespace grit
