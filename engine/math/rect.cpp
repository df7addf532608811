// The overlap of two rectangles.
#include "engine/math/rect.h"

#include <algorithm>

namespace grit {

// Takes the larger minimum and smaller maximum per axis; spans 0..1 and 3..4 give 3..1, which
// collapses to 3..3.
Rect2 Rect2::intersect(const Rect2& o) const {
    Rect2 r{{std::max(min.x, o.min.x), std::max(min.y, o.min.y)},
            {std::min(max.x, o.max.x), std::min(max.y, o.max.y)}};
    if (r.max.x < r.min.x) r.max.x = r.min.x;
    if (r.max.y < r.min.y) r.max.y = r.min.y;
    return r;
}

}  // namespace grit
