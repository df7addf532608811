#pragma once
// The waypoint indicator's arrow: a solid arrow head filling its rect, turned about the rect's
// centre to point `angle` degrees clockwise from screen up.
#include "engine/ui/graphic.h"

namespace grit {

class IndicatorArrow : public Graphic {
  public:
    using ReflectBase = Graphic;

    /// Where the tip points: degrees clockwise from screen up (90 = right, 180 = down).
    float angle = 0;

    void buildMesh(UiDrawList& out, const UiBuildContext& ctx) override;

    static void reflect(TypeBuilder<IndicatorArrow>& t) {
        t.field("angle", &IndicatorArrow::angle);
    }
};

}  // namespace grit
