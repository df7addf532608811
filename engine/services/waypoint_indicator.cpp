/*
 * Each late frame measures the distance, projects a point above the object onto the screen, lets
 * place() choose the marker position and arrow angle, and converts that position into the marker
 * parent's local units. place() works on plain numbers and touches no scene state. When the
 * marker, camera or UI system is absent the frame is skipped, and the distance and edge state keep
 * their last values.
 */
#include "engine/services/waypoint_indicator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/scalar.h"
#include "engine/render/camera.h"
#include "engine/services/indicator_arrow.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace grit {

void WaypointIndicator::reflect(TypeBuilder<WaypointIndicator>& t) {
    t.field("marker", &WaypointIndicator::marker)
        .field("arrow", &WaypointIndicator::arrow)
        .field("label", &WaypointIndicator::label)
        .field("camera", &WaypointIndicator::camera)
        .field("measureFrom", &WaypointIndicator::measureFrom)
        .field("heightOffset", &WaypointIndicator::heightOffset)
        .field("edgeMargin", &WaypointIndicator::edgeMargin);
}

void WaypointIndicator::onEnabled() {
    show(true);
}

void WaypointIndicator::onDisabled() {
    show(false);
}

void WaypointIndicator::show(bool on) {
    if (RectTransform* m = marker.get()) m->object().setActive(on);
}

// An assigned camera is used without a liveness test. The fallback searches again on every call,
// and on equal depth the first one found stays.
render::Camera* WaypointIndicator::view() const {
    if (render::Camera* c = camera.get()) return c;
    std::vector<render::Camera*> all;
    engine().findAll(all);
    render::Camera* best = nullptr;
    for (render::Camera* c : all)
        if (c->isLive() && (!best || c->depth > best->depth)) best = c;
    return best;
}

float WaypointIndicator::place(Vec2 size, Vec2 projected, bool behind, float margin, Vec2& at,
                               bool& edge) {
    const Vec2 centre = size * 0.5f;
    Vec2 d = projected - centre;
    // Behind the view the projection is mirrored: the object lies the other way.
    if (behind) d = d * -1.0f;
    // Half the box the marker may move in; the floor of 1 pixel keeps it from turning negative
    // when the margin exceeds half the screen.
    const Vec2 half{std::max(centre.x - margin, 1.0f), std::max(centre.y - margin, 1.0f)};
    edge = behind || std::abs(d.x) > half.x || std::abs(d.y) > half.y;
    if (!edge) {
        at = projected;
        return 180;  // over the object, pointing down at it
    }
    if (d.lengthSquared() < 1e-6f) d = {0, -1};  // right behind: point down, to turn round
    // Scales d to the nearer box edge. On 1920 by 1080 with margin 90 the half box is 870 by 450;
    // d of (1740, 300) gives sx 0.5 and sy 1.5, so the marker lands 870 right of and 150 above the
    // centre. The huge value takes an axis with no offset out of the choice.
    const float sx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
    const float sy = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
    at = centre + d * std::min(sx, sy);
    // With x as the first argument, 0 is up and 90 is right.
    return std::atan2(d.x, d.y) * kRad2Deg;
}

void WaypointIndicator::onLateFrame() {
    RectTransform* m = marker.get();
    render::Camera* cam = view();
    UiSystem* ui = engine().system<UiSystem>();
    if (!m || !cam || !ui) return;
    const Vec3 point = object().position() + Vec3{0, heightOffset, 0};
    const SceneObject* from = measureFrom.get();
    // Measured to the object itself, without heightOffset.
    distance_ =
        ((from ? from->position() : cam->object().position()) - object().position()).length();
    if (Text* t = label.get()) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%d m", static_cast<int>(std::lround(distance_)));
        t->text = buffer;
    }

    const Vec2 size = ui->screenSize();
    const Vec3 s = cam->worldToScreen(point, static_cast<int>(size.x), static_cast<int>(size.y));
    const SceneObject* parent = m->object().parent();
    const RectTransform* area = parent ? parent->getComponent<RectTransform>() : nullptr;
    const float pixelsPerUnit = area ? std::max(area->screenScale().x, 1e-4f) : 1.0f;
    Vec2 at;
    // The subtraction flips y, because place() expects y to grow upwards.
    const float angle =
        place(size, {s.x, size.y - s.y}, s.z < 0, edgeMargin * pixelsPerUnit, at, atEdge_);
    if (IndicatorArrow* a = arrow.get()) a->angle = angle;
    Vec2 local = at - size * 0.5f;
    if (area) {
        // On failure the marker stays where it was, though the arrow and label are already
        // updated.
        if (!area->screenPointToLocal(at, local)) return;
        // Relative to the parent's centre, where the marker is anchored.
        local = local - area->rect().center();
    }
    m->anchoredPosition = local;
}

}  // namespace grit
