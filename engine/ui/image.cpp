// The image widget: sprites, fills and aspect.
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/math/scalar.h"
#include "engine/ui/ui_system.h"

namespace grit {

Rect2 Image::drawRect(const Rect2& rect, int sw, int sh) const {
    if (!preserveAspect || sw <= 0 || sh <= 0 || rect.width() <= 0 || rect.height() <= 0)
        return rect;
    float aspect = static_cast<float>(sw) / sh;
    float w = rect.width(), h = rect.height();
    // The rect is too wide for the sprite, so height limits it: a square sprite in a 200x100 rect
    // covers the middle 100x100.
    if (w / h > aspect)
        w = h * aspect;
    else
        h = w / aspect;
    Vec2 c = rect.center();
    return {{c.x - w * 0.5f, c.y - h * 0.5f}, {c.x + w * 0.5f, c.y + h * 0.5f}};
}

namespace {

// Point on the rect's border in direction `angle` (degrees clockwise from up) from its centre.
Vec2 borderPoint(const Rect2& r, float angleDeg) {
    float a = angleDeg * kDeg2Rad;
    Vec2 d{std::sin(a), std::cos(a)};
    Vec2 half = r.size() * 0.5f;
    // Distance along `d` to the vertical sides; the huge value means they are never reached, so
    // the other axis wins the minimum below. With half sizes 50 and 25 at 45 degrees, tx is 70.7
    // and ty 35.4, giving the offset (25, 25).
    float tx = std::fabs(d.x) > 1e-6f ? half.x / std::fabs(d.x) : 1e30f;
    float ty = std::fabs(d.y) > 1e-6f ? half.y / std::fabs(d.y) : 1e30f;
    float t = std::min(tx, ty);
    return r.center() + d * t;
}

Vec2 uvAt(const Rect2& r, const Rect2& uv, Vec2 p) {
    float fx = r.width() > 0 ? (p.x - r.min.x) / r.width() : 0;
    float fy = r.height() > 0 ? (p.y - r.min.y) / r.height() : 0;
    // v runs against y: the bottom of the rect takes `uv.max.y`, the image's last row.
    return {uv.min.x + (uv.max.x - uv.min.x) * fx, uv.max.y + (uv.min.y - uv.max.y) * fy};
}

}  // namespace

void Image::buildMesh(UiDrawList& out, const UiBuildContext& ctx) {
    // With no sprite the size stays 0x0, which makes `drawRect` return the whole rect even with
    // `preserveAspect`.
    TextureId tex = kWhiteTexture;
    int sw = 0, sh = 0;
    if (!sprite.empty()) {
        const Sprite& s = ctx.ui.sprites().get(sprite);
        tex = s.texture;
        sw = s.width;
        sh = s.height;
    }
    Rect2 r = drawRect(ctx.rect, sw, sh);
    Rect2 uv{{0, 0}, {1, 1}};
    if (type == Type::Simple) {
        out.addQuad(tex, r, uv, ctx.color);
        return;
    }
    float amount = clamp01(fillAmount);
    if (amount <= 0) return;
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        Rect2 q = r, quv = uv;
        if (fillMethod == FillMethod::Horizontal) {
            float w = r.width() * amount;
            if (fillOrigin == 1) {
                q.min.x = r.max.x - w;
                // The uv range shrinks with the quad, so the image is cropped, not squeezed: 0.25
                // from the right shows u from 0.75 to 1.
                quv.min.x = 1 - amount;
            } else {
                q.max.x = r.min.x + w;
                quv.max.x = amount;
            }
        } else {
            float h = r.height() * amount;
            if (fillOrigin == 1) {
                q.min.y = r.max.y - h;
                quv.max.y = amount;  // top rows of the image
            } else {
                q.max.y = r.min.y + h;
                quv.min.y = 1 - amount;
            }
        }
        out.addQuad(tex, q, quv, ctx.color);
        return;
    }
    // Radial: a fan from the centre, sweeping 360 x amount degrees from the origin side.
    static constexpr float kOriginAngle[4] = {180, 90, 0, 270};  // bottom, right, top, left
    float start = kOriginAngle[std::clamp(fillOrigin, 0, 3)];
    float sweep = 360.0f * amount * (fillClockwise ? 1.0f : -1.0f);
    float end = start + sweep;
    // Break the sweep at every corner so each triangle's outer edge lies on one side.
    float cornerAngles[4];
    {
        Vec2 half = r.size() * 0.5f;
        // The arguments are x then y because angles run clockwise from up. A 200x100 rect gives
        // 63.4 degrees, and the other corners follow by symmetry at 116.6, 243.4 and 296.6.
        float c = std::atan2(half.x, half.y) * kRad2Deg;  // angle of the upper-right corner
        cornerAngles[0] = c;
        cornerAngles[1] = 180 - c;
        cornerAngles[2] = 180 + c;
        cornerAngles[3] = 360 - c;
    }
    std::vector<float> stops{start};
    float lo = std::min(start, end), hi = std::max(start, end);
    // The sweep can reach from -360 (counter-clockwise from 0) to 630 (clockwise from 270), so
    // corners are tried in neighbouring turns too. The small margin drops corners that coincide
    // with either end and would add empty triangles.
    for (int turn = -1; turn <= 2; ++turn)
        for (float ca : cornerAngles) {
            float a = ca + 360.0f * turn;
            if (a > lo + 1e-4f && a < hi - 1e-4f) stops.push_back(a);
        }
    stops.push_back(end);
    // Stops must follow the sweep direction for the fan to be contiguous; `start` and `end` are
    // already in place and stay out of the sort.
    if (fillClockwise)
        std::sort(stops.begin() + 1, stops.end() - 1);
    else
        std::sort(stops.begin() + 1, stops.end() - 1, std::greater<float>());
    uint32_t base = 0;
    out.beginTriangles(tex, base);
    Vec2 centre = r.center();
    out.vertices.push_back(makeVertex(centre, uvAt(r, uv, centre), ctx.color));
    for (float a : stops) {
        Vec2 p = borderPoint(r, a);
        out.vertices.push_back(makeVertex(p, uvAt(r, uv, p), ctx.color));
    }
    // Vertex `base` is the centre and the stops follow it, so n stops make n - 1 triangles. A
    // clockwise quarter from the top of a square has stops 0, 45 and 90, hence two.
    for (uint32_t i = 1; i + 1 < static_cast<uint32_t>(stops.size()) + 1; ++i)
        out.addTriangle(base, base + i, base + i + 1);
}

void Image::reflect(TypeBuilder<Image>& t) {
    t.field("sprite", &Image::sprite)
        .field("type", &Image::type)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillAmount", &Image::fillAmount)
        .field("fillClockwise", &Image::fillClockwise)
        .field("preserveAspect", &Image::preserveAspect);
}

}  // namespace grit
