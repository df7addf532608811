#pragma once
// Where moving things are drawn. Fixed steps move bodies at their own rate and frames come at
// theirs, so a body drawn at its last step's pose stands still in some frames and jumps in
// others. Every object whose pose changes inside a fixed step keeps its world pose from before
// and after that step, and a frame draws it between the two by the share of a step left in the
// accumulator (one step behind the simulation, never ahead of it). Objects below it are drawn
// with it. Only drawing reads this: the simulation, queries and replays see the real poses.
#include <cstdint>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/transform.h"

namespace grit {

class SceneObject;

class DrawnPoses {
  public:
    /// The pose to draw `object` at this frame.
    Pose pose(const SceneObject& object) const;
    /// Draws `object` and everything below it where they are, without blending from where they
    /// were: for teleports (start points, respawns, warps). Scene loads and new objects need no
    /// call.
    void snap(SceneObject& object);
    /// Share of a fixed step the accumulator holds after this frame's steps, in [0, 1].
    float blend() const { return blend_; }
    /// Objects moved in the last fixed step (their poses are blended).
    size_t movedCount() const { return records_.size(); }

    // Driven by the engine and by SceneObject.
    void beginFixedStep();
    void endFixedStep();
    void setBlend(double share);
    /// `object`'s pose is about to change inside a fixed step: keep where it was.
    void noteMove(SceneObject& object);
    /// A new object is drawn where it is placed until a later step moves it.
    void noteCreated(SceneObject& object) const;

  private:
    struct Record {
        Ref<SceneObject> object;
        Pose before;
        Pose after;
    };
    std::vector<Record> records_;
    /// Fixed steps begun so far; objects carry the number of the step that marked them.
    uint32_t step_ = 1;
    float blend_ = 1;
};

}  // namespace grit
