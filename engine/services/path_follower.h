#pragma once
// Walks a character along a list of points while switched on: over the navmesh through the
// NavAgent on the same object when there is one, otherwise straight from point to point. It
// faces where it walks and stops at the last point (or starts again with `loop`).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/vec.h"

namespace grit {

class NavAgent;

class PathFollower : public Component {
  public:
    /// The points, in order (world space, or the parent's space with `inParentSpace`).
    std::vector<Vec3> points;
    bool inParentSpace = false;
    /// Walking speed (m/s).
    float speed = 1.4f;
    /// Ground-plane distance at which a point counts as reached.
    float arriveDistance = 0.4f;
    /// After the last point walk to the first again.
    bool loop = false;
    /// Turning speed toward the walking direction (degrees a second).
    float turnSpeed = 360;

    void onCreated() override;
    void onEnabled() override;
    void onDisabled() override;
    void onFrame() override;

    /// Index of the point walked to; points.size() once the walk is over.
    size_t currentPoint() const { return next_; }
    bool finished() const { return !points.empty() && next_ >= points.size(); }
    /// The world position of point `i`.
    Vec3 worldPoint(size_t i) const;

    static void reflect(TypeBuilder<PathFollower>& t);

  private:
    void walkStraight(Vec3 to, float dt);
    void face(Vec3 direction, float dt);
    Ref<NavAgent> agent_;
    size_t next_ = 0;
    bool destinationSet_ = false;
};

}  // namespace grit
