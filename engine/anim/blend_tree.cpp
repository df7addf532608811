// Blend trees: how a state's motion weights its clips from the parameters (1D thresholds and
// 2D directional blends).
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/scalar.h"

namespace grit {

// Turns the current parameter values into one weight per child of a motion, in the order of its
// children. A lone child or a plain clip gets the full weight, a 1D blend shares it between the
// two thresholds around the value, and a 2D blend rates each child by how near the point lies
// compared with the others.
void Animator::motionWeights(const MotionDef& m, std::vector<float>& w) const {
    size_t n = m.children.size();
    w.assign(n, 0.0f);
    if (n == 1 || m.kind == MotionDef::Kind::Clip) {
        w[0] = 1;
        return;
    }
    // An Int parameter lives in its own field and is converted here; other types read the float
    // field.
    auto value = [&](int p) {
        const ParamValue& v = params_[static_cast<size_t>(p)];
        return asset_->parameters[static_cast<size_t>(p)].type == AnimParamType::Int
                   ? static_cast<float>(v.i)
                   : v.f;
    };
    if (m.kind == MotionDef::Kind::Blend1D) {
        float x = value(m.parameterX);
        if (x <= m.children.front().threshold) {
            w.front() = 1;
            return;
        }
        if (x >= m.children.back().threshold) {
            w.back() = 1;
            return;
        }
        for (size_t i = 0; i + 1 < n; ++i) {
            float a = m.children[i].threshold, b = m.children[i + 1].threshold;
            if (x >= a && x <= b) {
                // With thresholds 0, 2 and 6, a value of 3 gives t = 0.25 and the weights 0, 0.75
                // and 0.25.
                float t = b > a ? (x - a) / (b - a) : 0;
                w[i] = 1 - t;
                w[i + 1] = t;
                return;
            }
        }
        return;
    }
    // 2-D: gradient bands over the children's positions.
    Vec2 p{value(m.parameterX), value(m.parameterY)};
    float total = 0;
    for (size_t i = 0; i < n; ++i) {
        Vec2 pi = m.children[i].position;
        float wi = 1;
        for (size_t j = 0; j < n && wi > 0; ++j) {
            if (j == i) continue;
            Vec2 d = m.children[j].position - pi;
            // h falls from 1 at this child to 0 at the other one, and the smallest h counts. With
            // children at (0, 0) and (1, 0), the point (0.25, 0) gives 0.75 and 0.25.
            float h = 1 - dot(p - pi, d) / d.lengthSquared();
            wi = std::min(wi, clamp01(h));
        }
        w[i] = wi;
        total += wi;
    }
    if (total <= 1e-6f) {
        // Outside every band: the nearest child.
        size_t best = 0;
        for (size_t i = 1; i < n; ++i)
            if ((m.children[i].position - p).lengthSquared() <
                (m.children[best].position - p).lengthSquared())
                best = i;
        std::fill(w.begin(), w.end(), 0.0f);
        w[best] = 1;
        return;
    }
    // Band weights need not add up to 1.
    for (float& x : w)
        x /= total;
}

}  // namespace grit
