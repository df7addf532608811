#pragma once
// A minimap marker on a scene object: the map shows it while it is there and live.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/color.h"

namespace grit {

class Engine;

class MapMarker : public Component {
  public:
    /// Icon content path; empty draws a dot.
    std::string icon;
    Color color = Color::white();

    /// Takes the marker off the map at once (and off the object at the end of the step).
    void remove();
    bool removed() const { return removed_; }

    /// The marker of `object`, or null.
    static MapMarker* of(SceneObject& object);

    static void reflect(TypeBuilder<MapMarker>& t) {
        t.field("icon", &MapMarker::icon)
            .field("color", &MapMarker::color)
            .method("Remove", &MapMarker::remove);
    }

  private:
    bool removed_ = false;
};

}  // namespace grit
