#include "engine/services/indicator_arrow.h"

#include <cmath>

#include "engine/math/scalar.h"
#include "engine/render/draw_list2d.h"
#include "engine/ui/ui_system.h"

namespace grit {

void IndicatorArrow::buildMesh(UiDrawList& out, const UiBuildContext& ctx) {
    const Rect2& r = ctx.rect;
    const Vec2 c = r.center();
    const Vec2 half = r.size() * 0.5f;
    const float a = angle * kDeg2Rad;
    const float s = std::sin(a), k = std::cos(a);
    // Points of an upward arrow head in the rect's half-extents, notched at the back.
    const Vec2 shape[4] = {{0, 1}, {1, -0.8f}, {0, -0.35f}, {-1, -0.8f}};
    uint32_t base = 0;
    out.beginTriangles(kWhiteTexture, base);
    for (const Vec2& p : shape) {
        const Vec2 q{p.x * half.x, p.y * half.y};
        // Clockwise turn on a y-up screen.
        const Vec2 turned{q.x * k + q.y * s, -q.x * s + q.y * k};
        out.vertices.push_back(render::makeVertex(c + turned, {0.5f, 0.5f}, ctx.color));
    }
    out.addTriangle(base, base + 1, base + 2);
    out.addTriangle(base, base + 2, base + 3);
}

}  // namespace grit
