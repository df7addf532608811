// The map marker component.
#include "engine/services/map_marker.h"

#include "engine/core/engine.h"

namespace grit {

// The flag goes up first, so of() skips the marker at once and a second call neither disables nor
// destroys it again.
void MapMarker::remove() {
    if (removed_) return;
    removed_ = true;
    setEnabled(false);
    engine().destroy(*this);
}

MapMarker* MapMarker::of(SceneObject& object) {
    for (const auto& c : object.components())
        if (auto* m = dynamic_cast<MapMarker*>(c.get()); m && !m->removed_) return m;
    return nullptr;
}

}  // namespace grit
