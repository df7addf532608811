#pragma once
// The on-screen waypoint indicator: on the object it marks, it keeps a UI marker (an arrow and
// a distance label) over that object while it is in view, and at the screen's edge pointing
// towards it while it is not. Switched off, it hides the marker.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/math/vec.h"

namespace grit {

class IndicatorArrow;
class RectTransform;
class Text;
namespace render {
class Camera;
}

class WaypointIndicator : public Component {
  public:
    /// The marker's rect, anchored at the centre of a full-screen parent; shown while enabled.
    Ref<RectTransform> marker;
    Ref<IndicatorArrow> arrow;
    /// Shows the distance, "42 m".
    Ref<Text> label;
    /// The view the marker is placed in; empty: the live camera of highest depth.
    Ref<render::Camera> camera;
    /// Distances are measured from here; empty: from the camera.
    Ref<SceneObject> measureFrom;
    /// The marked point is this far above the object (metres).
    float heightOffset = 2.5f;
    /// Distance of the marker from the screen's edges, in canvas units.
    float edgeMargin = 90;

    void onEnabled() override;
    void onDisabled() override;
    void onLateFrame() override;

    /// The marker sits at the screen's edge (the object is out of view).
    bool atEdge() const { return atEdge_; }
    /// Distance shown, metres.
    float distance() const { return distance_; }

    /// Where the marker goes on a `size` screen (pixels, y up) for an object projected to
    /// `projected` (pixels, y up; `behind` when it lies behind the view), kept `margin` pixels
    /// inside the edges. Returns the arrow's angle (degrees clockwise from up) and sets
    /// `edge` when the object is out of view.
    static float place(Vec2 size, Vec2 projected, bool behind, float margin, Vec2& at, bool& edge);

    static void reflect(TypeBuilder<WaypointIndicator>& t);

  private:
    render::Camera* view() const;
    void show(bool on);

    bool atEdge_ = false;
    float distance_ = 0;
};

}  // namespace grit
