// The gunman's clips: the rifle rides on the upper chest and the hands are put on it by IK, so
// these poses move the body (stance, legs, the chest that points the gun) and only hint at the
// arms. A low ready, the aim and the shot's kick, a run, and two cover poses: crouched behind a
// low wall and standing with the back to a tall one.
#include "tools/animgen/clip_builder.h"

namespace animgen {

namespace {

// Arms bent toward the chest, where the rifle is; IK finishes the grip.
void rifleArms(Pose& p) {
    p[B::RightUpperArm] = {-45, 0, 20};
    p[B::RightLowerArm] = {-80, 0, 0};
    p[B::LeftUpperArm] = {-60, 0, -25};
    p[B::LeftLowerArm] = {-70, 0, 0};
}

void stance(Pose& p) {
    p[B::LeftUpperLeg] = {-6, 0, -5};
    p[B::RightUpperLeg] = {8, 0, 5};
    p[B::LeftLowerLeg] = {8, 0, 0};
    p[B::RightLowerLeg] = {8, 0, 0};
}

}  // namespace

void addGunmanClips(ClipSet& set) {
    // Low ready: the muzzle a little down, breathing.
    set.add(ClipBuilder("gunman_idle", 2.6f, true, 9)
                .pose([](float ph) {
                    Pose p;
                    rifleArms(p);
                    stance(p);
                    p[B::Spine] = {4 + wave(ph), 0, 0};
                    p[B::UpperChest] = {12, 0, 0};
                    p[B::Head] = {-10, 4 * wave(ph * 0.5f), 0};
                    return p;
                })
                .hips([](float ph) {
                    return Vec3{0, -0.02f + 0.005f * wave(ph), 0};
                }));

    // Aimed: chest level, the head down to the sight.
    set.add(ClipBuilder("gunman_aim", 2.0f, true, 5).pose([](float ph) {
        Pose p;
        rifleArms(p);
        stance(p);
        p[B::Spine] = {2, 0, 0};
        p[B::Head] = {6, 0, 0.5f * wave(ph)};
        return p;
    }));

    // One shot: the kick throws the chest back and it settles into the aim again.
    set.add(ClipBuilder("gunman_shoot", 0.22f, false, 9).pose([](float ph) {
        Pose p;
        rifleArms(p);
        stance(p);
        float kick = bump(ph, 0, 0.6f);
        p[B::Spine] = {2 - 5 * kick, 0, 0};
        p[B::UpperChest] = {-6 * kick, 0, 0};
        p[B::Head] = {6 - 3 * kick, 0, 0};
        return p;
    }));

    set.add(ClipBuilder("gunman_run", 0.72f, true)
                .pose([](float ph) {
                    Pose p;
                    rifleArms(p);
                    for (int s = 0; s < 2; ++s) {
                        B upper = s == 0 ? B::LeftUpperLeg : B::RightUpperLeg;
                        B lower = s == 0 ? B::LeftLowerLeg : B::RightLowerLeg;
                        B foot = s == 0 ? B::LeftFoot : B::RightFoot;
                        float leg = -40 * wave(ph, s * 0.5f);
                        float lift = 75 * pos(wave(ph, s * 0.5f + 0.25f)) + 5;
                        p[upper] = {leg, 0, 0};
                        p[lower] = {lift, 0, 0};
                        p[foot] = {-0.5f * lift - 0.3f * leg, 0, 0};
                    }
                    p[B::Spine] = {14, 5 * wave(ph), 0};
                    p[B::UpperChest] = {8, -5 * wave(ph), 0};
                    p[B::Head] = {-12, 0, 0};
                    return p;
                })
                .hips([](float ph) {
                    return Vec3{0, -0.05f + 0.04f * std::cos(2 * kTau * ph), 0};
                })
                .root([](float ph) {
                    return Vec3{0, 0, 3.6f * ph};
                }));

    // Behind a low wall: squatting low, the rifle held up and close.
    set.add(ClipBuilder("gunman_cover_crouch", 2.4f, true, 9)
                .pose([](float ph) {
                    Pose p;
                    crouchLegs(p, 0.5f);
                    rifleArms(p);
                    p[B::LeftUpperLeg] += Vec3{0, 0, -8};
                    p[B::RightUpperLeg] += Vec3{0, 0, 8};
                    p[B::Spine] = {22 + wave(ph), 0, 0};
                    p[B::UpperChest] = {-14, 0, 0};
                    p[B::Head] = {-14, 10 * wave(ph * 0.5f), 0};
                    return p;
                })
                .hips([](float ph) {
                    return Vec3{0, -0.5f + 0.006f * wave(ph), -0.05f};
                }));

    // The back to a tall crate or a container: upright, the muzzle up, glancing about.
    set.add(ClipBuilder("gunman_cover_stand", 2.8f, true, 9)
                .pose([](float ph) {
                    Pose p;
                    rifleArms(p);
                    p[B::LeftUpperLeg] = {-4, 0, -6};
                    p[B::RightUpperLeg] = {-4, 0, 6};
                    p[B::LeftLowerLeg] = {10, 0, 0};
                    p[B::RightLowerLeg] = {10, 0, 0};
                    p[B::Spine] = {-4, 0, 0};
                    p[B::UpperChest] = {-25, 0, 0};
                    p[B::Head] = {0, 25 * wave(ph * 0.5f), 0};
                    return p;
                })
                .hips([](float) {
                    return Vec3{0, -0.03f, -0.04f};
                }));
}

}  // namespace animgen
