// Clips of things that are not fighters: a door swinging open on its hinge (the door's hinge
// object stands in the Hips slot) and a captive tied to a chair.
#include "tools/animgen/clip_builder.h"

namespace animgen {

void addPropClips(ClipSet& set) {
    // A quick start that slows to a stop at 100 degrees; its last event holds the door open.
    set.add(ClipBuilder("door_open", 1.2f, false)
                .pose([](float p) {
                    float t = 1 - (1 - p) * (1 - p);
                    return Pose{{B::Hips, {0, -100 * t, 0}}};
                })
                .event(1.0f, "Door_Event"));

    // Seated, wrists behind the chair's back, now and then pulling at the ropes.
    set.add(ClipBuilder("captive_tied", 3.0f, true)
                .pose([](float p) {
                    float pull = bump(p, 0.55f, 0.8f);
                    Pose q;
                    q[B::Spine] = {8 + 6 * pull, 3 * wave(p), 0};
                    q[B::Head] = {12 - 10 * pull, 18 * wave(p, 0.1f), 0};
                    q[B::LeftUpperLeg] = {-88, 0, -6};
                    q[B::RightUpperLeg] = {-88, 0, 6};
                    q[B::LeftLowerLeg] = {86, 0, 0};
                    q[B::RightLowerLeg] = {86, 0, 0};
                    q[B::LeftUpperArm] = {28 + 6 * pull, 0, -12};
                    q[B::RightUpperArm] = {28 + 6 * pull, 0, 12};
                    q[B::LeftLowerArm] = {-35, 0, 0};
                    q[B::RightLowerArm] = {-35, 0, 0};
                    return q;
                })
                .hips([](float) {
                    return Vec3{0, -0.44f, 0.02f};
                }));
}

}  // namespace animgen
