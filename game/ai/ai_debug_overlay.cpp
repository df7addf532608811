/*
 * Rebuilds three lines for each agent on every visible frame: cone, path and target. The line
 * objects come from a pool handed out by a running index; the pool grows on demand, and entries
 * past the final index are switched off, not destroyed. While the overlay is off the index stays
 * 0, so the same last step hides them all.
 */
#include "game/ai/ai_debug_overlay.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/math/quat.h"
#include "engine/render/components.h"
#include "engine/render/render_system.h"

namespace game {

using grit::Color;
using grit::Vec3;
using State = VigilAI::State;

// Related states share a colour, such as alert and returningToAlert. A value outside the enum
// falls through to white, the colour of hit.
Color AiDebugOverlay::stateColor(State s) {
    switch (s) {
        case State::normal:
            return {0.2f, 0.9f, 0.3f, 1};
        case State::alert:
        case State::returningToAlert:
            return {1.0f, 0.8f, 0.1f, 1};
        case State::attack:
        case State::goingToCover:
            return {1.0f, 0.15f, 0.1f, 1};
        case State::sawAlertTag:
        case State::distracted:
            return {0.2f, 0.7f, 1.0f, 1};
        case State::surprised:
            return {1.0f, 0.4f, 0.9f, 1};
        case State::hit:
            return {1.0f, 1.0f, 1.0f, 1};
        case State::death:
            return {0.3f, 0.3f, 0.3f, 1};
    }
    return {1, 1, 1, 1};
}

grit::render::LineRenderer& AiDebugOverlay::line(grit::Engine& engine, size_t index) {
    while (pool_.size() <= index) {
        grit::SceneObject& o = engine.createObject("AiDebugLine");
        auto& l = o.addComponent<grit::render::LineRenderer>();
        l.startWidth = l.endWidth = 0.12f;
        pool_.push_back(&o);
    }
    // The slot is refilled in place, so the indexes of the lines after it do not shift.
    if (!pool_[index]) {  // a scene load took it
        grit::SceneObject& o = engine.createObject("AiDebugLine");
        auto& l = o.addComponent<grit::render::LineRenderer>();
        l.startWidth = l.endWidth = 0.12f;
        pool_[index] = &o;
    }
    grit::SceneObject& o = *pool_[index];
    if (!o.activeSelf()) o.setActive(true);
    return *o.getComponent<grit::render::LineRenderer>();
}

void AiDebugOverlay::hideFrom(size_t index) {
    for (size_t i = index; i < pool_.size(); ++i)
        if (grit::SceneObject* o = pool_[i].get(); o && o->activeSelf()) o->setActive(false);
}

void AiDebugOverlay::animate(grit::Engine& engine, float dt) {
    (void)dt;
    auto* rs = engine.system<grit::render::RenderSystem>();
    // Without a render system only forceVisible can turn the drawing on.
    const bool visible = forceVisible || (rs && rs->overlayVisible());
    size_t used = 0;
    if (visible) {
        agents_.clear();
        engine.findAll(agents_);
        for (VigilAI* a : agents_) {
            a->debugView(view_);
            const Color c = stateColor(view_.state);
            // Cone outline at eye height: eye, one edge, the arc, the other edge, eye.
            grit::render::LineRenderer& cone = line(engine, used++);
            cone.positions.clear();
            cone.startColor = cone.endColor = c;
            // The cap keeps the two edges of a full-circle cone from coinciding: 360 degrees is
            // drawn as 359, half being 179.5.
            const float half = std::min(view_.coneAngle, 359.0f) * 0.5f;
            // The cone is drawn level, so the height of the facing is dropped. An agent looking
            // almost straight up or down leaves too short a vector to normalise and gets the
            // world's forward instead.
            Vec3 fwd{view_.forward.x, 0, view_.forward.z};
            fwd = fwd.lengthSquared() > 1e-8f ? fwd.normalized() : Vec3::forward();
            cone.positions.push_back(view_.eye);
            for (int i = 0; i <= kConeSegments; ++i) {
                // Sweeps from -half to +half in 12 equal steps, which takes 13 points. For a
                // 90-degree cone half is 45 and the step 7.5: i = 0 gives -45, i = 6 gives 0 and i
                // = 12 gives 45.
                const float ang = -half + 2 * half * static_cast<float>(i) / kConeSegments;
                cone.positions.push_back(view_.eye + grit::Quat::angleAxis(ang, Vec3::up()) * fwd *
                                                         view_.sightRange);
            }
            cone.positions.push_back(view_.eye);
            // Path from the agent through its corners, slightly above the ground.
            grit::render::LineRenderer& path = line(engine, used++);
            path.startColor = path.endColor = Color{0.3f, 0.6f, 1.0f, 1};
            path.positions.clear();
            for (Vec3 p : view_.path)
                path.positions.push_back(p + Vec3{0, 0.1f, 0});
            // A single corner is joined to the eye; an empty path leaves just the eye point.
            if (path.positions.size() < 2) path.positions.push_back(view_.eye);
            // Target line.
            grit::render::LineRenderer& target = line(engine, used++);
            target.startColor = target.endColor = Color{1, 0.1f, 0.1f, 1};
            // Without a target both ends are the eye, a line of no length, so the agent still
            // takes its three pool entries.
            target.positions.assign({view_.eye, view_.hasTarget ? view_.target : view_.eye});
        }
    }
    hideFrom(used);
    shown_ = static_cast<int>(used);
}

}  // namespace game
