// The enemies' clips: a guarded stance, moves in four directions, strikes and reactions.
#include "tools/animgen/clip_builder.h"

namespace animgen {

namespace {

// Sets the arms outright instead of adding to them, so call it before any += on an arm bone; a
// later call would wipe those changes. The z angles mirror each other from side to side.
void guardArms(Pose& p) {
    p[B::LeftUpperArm] = {-35, 0, -14};
    p[B::RightUpperArm] = {-35, 0, 14};
    p[B::LeftLowerArm] = {-95, 0, 0};
    p[B::RightLowerArm] = {-95, 0, 0};
}

// Adds a walking cycle to both legs, with the right leg half a cycle behind the left. `swing` is
// the thigh's reach in degrees each way and `knee` is the extra bend while the leg comes forward.
void legs(Pose& p, float ph, float swing, float knee) {
    for (int s = 0; s < 2; ++s) {
        float o = s * 0.5f;
        B upper = s == 0 ? B::LeftUpperLeg : B::RightUpperLeg;
        B lower = s == 0 ? B::LeftLowerLeg : B::RightLowerLeg;
        B foot = s == 0 ? B::LeftFoot : B::RightFoot;
        // The minus sign makes a positive wave swing the leg forwards. With swing 22 at phase
        // 0.25, the left thigh is at -22 (forward) and the right at +22 (back).
        float leg = -swing * wave(ph, o);
        // The quarter-cycle offset puts the deepest bend where the thigh passes under the body on
        // its way forward: with knee 35 the left knee reaches 40 at phase 0. pos() cuts off the
        // other half of the wave, and the 5 keeps the leg from locking straight.
        float lift = knee * pos(wave(ph, o + 0.25f)) + 5;
        p[upper] += Vec3{leg, 0, 0};
        p[lower] += Vec3{lift, 0, 0};
        // Turns the foot against the shin and thigh so that it stays closer to level: at lift 40
        // and leg 0 it gets -20.
        p[foot] += Vec3{-0.5f * lift - 0.3f * leg, 0, 0};
    }
}

// Sideways stepping: the thighs swing about z in opposite directions, because half a cycle of
// offset flips the wave's sign. `side` is -1 or 1 and mirrors the motion, and `open` is the swing
// in degrees.
void sideLegs(Pose& p, float ph, float side, float open, float knee) {
    for (int s = 0; s < 2; ++s) {
        B upper = s == 0 ? B::LeftUpperLeg : B::RightUpperLeg;
        B lower = s == 0 ? B::LeftLowerLeg : B::RightLowerLeg;
        p[upper] += Vec3{-5, 0, side * open * wave(ph, s * 0.5f)};
        p[lower] += Vec3{8 + knee * pos(wave(ph, s * 0.5f + 0.25f)), 0, 0};
    }
}

}  // namespace

// The names given here are the ones controllers.cpp passes to clip(), so a rename has to be made
// there too. In looping clips the pose and hips must have the same value at phase 0 and 1, since
// both ends are sampled; only root travel and turn may keep growing.
void addEnemyClips(ClipSet& set) {
    set.add(ClipBuilder("enemy_idle", 2.4f, true, 9)
                .pose([](float ph) {
                    Pose p;
                    guardArms(p);
                    p[B::LeftUpperLeg] = {-8, 0, -4};
                    p[B::RightUpperLeg] = {6, 0, 4};
                    p[B::LeftLowerLeg] = {10, 0, 0};
                    p[B::RightLowerLeg] = {10, 0, 0};
                    p[B::Spine] = {6 + wave(ph), 4, 0};
                    // Half a wave per clip: the head turns 0 to 6 degrees and back to 0, to one
                    // side only. It still loops without a jump, because sin is 0 at both ends.
                    p[B::Head] = {-4, 6 * wave(ph * 0.5f), 0};
                    return p;
                })
                .hips([](float ph) {
                    return Vec3{0, -0.02f + 0.005f * wave(ph), 0};
                }));

    set.add(ClipBuilder("enemy_walk", 1.1f, true)
                .pose([](float ph) {
                    Pose p;
                    guardArms(p);
                    legs(p, ph, 22, 35);
                    p[B::Spine] = {6, 4 * wave(ph), 0};
                    return p;
                })
                .hips([](float ph) {
                    // Two bobs per cycle, one for each step: the hips are highest at phases 0 and
                    // 0.5, as a leg passes under the body, and lowest at 0.25 and 0.75, when the
                    // legs are furthest apart.
                    return Vec3{0, -0.02f + 0.018f * std::cos(2 * kTau * ph), 0};
                })
                .root([](float ph) {
                    // Distance over the whole clip, so the speed also depends on its length: 1.45
                    // in 1.1 s is about 1.3 units per second, and the run's 3.6 in 0.72 s is 5.
                    return Vec3{0, 0, 1.45f * ph};
                }));

    set.add(ClipBuilder("enemy_run", 0.72f, true)
                .pose([](float ph) {
                    Pose p;
                    // Each arm swings against the leg on its own side: at phase 0.25 the left arm
                    // is 35 degrees back while the left thigh is 42 degrees forward.
                    p[B::LeftUpperArm] = {35 * wave(ph), 0, -10};
                    p[B::RightUpperArm] = {35 * wave(ph, 0.5f), 0, 10};
                    p[B::LeftLowerArm] = {-80, 0, 0};
                    p[B::RightLowerArm] = {-80, 0, 0};
                    legs(p, ph, 42, 80);
                    p[B::Spine] = {12, 6 * wave(ph), 0};
                    p[B::Head] = {-8, 0, 0};
                    return p;
                })
                .hips([](float ph) {
                    return Vec3{0, -0.05f + 0.04f * std::cos(2 * kTau * ph), 0};
                })
                .root([](float ph) {
                    return Vec3{0, 0, 3.6f * ph};
                }));

    for (int side = 0; side < 2; ++side) {
        // One body serves both directions: `dir` flips the leg swing, the tilt of the spine and
        // the sideways travel.
        float dir = side == 0 ? -1.0f : 1.0f;
        set.add(ClipBuilder(side == 0 ? "enemy_strafe_left" : "enemy_strafe_right", 1.0f, true)
                    .pose([dir](float ph) {
                        Pose p;
                        guardArms(p);
                        sideLegs(p, ph, dir, 14, 25);
                        p[B::Spine] = {6, 0, -3 * dir};
                        return p;
                    })
                    .hips([](float ph) {
                        return Vec3{0, -0.03f + 0.012f * std::cos(2 * kTau * ph), 0};
                    })
                    .root([dir](float ph) {
                        return Vec3{1.4f * dir * ph, 0, 0};
                    }));
    }

    set.add(ClipBuilder("enemy_back_off", 1.2f, true)
                .pose([](float ph) {
                    Pose p;
                    guardArms(p);
                    // Running the phase backwards reverses the step, so the knee bends while the
                    // leg swings back, to match the negative root travel. The cycle still closes,
                    // because phases 0 and 1 give the same pose.
                    legs(p, 1 - ph, 18, 30);
                    p[B::Spine] = {-4, 0, 0};
                    return p;
                })
                .hips([](float ph) {
                    return Vec3{0, -0.03f + 0.015f * std::cos(2 * kTau * ph), 0};
                })
                .root([](float ph) {
                    return Vec3{0, 0, -1.1f * ph};
                }));

    // Strikes: the hit lands at the event; two receivers exist, one per enemy kind.
    auto strike = [](float ph) {
        Pose p;
        guardArms(p);
        // The wind-up peaks at phase 0.2 and the blow at 0.525. They overlap from 0.3 to 0.4, so
        // the arm flows from one into the other without stopping at the guard.
        float wind = bump(ph, 0, 0.4f), hit = bump(ph, 0.3f, 0.75f);
        // Added to the guard: at the peak of the blow the upper arm reaches -35 - 60 = -95 and the
        // elbow opens from -95 to -10, an almost straight arm.
        p[B::RightUpperArm] += Vec3{-60 * hit + 25 * wind, 0, 20 * wind};
        p[B::RightLowerArm] += Vec3{85 * hit - 20 * wind, 0, 0};
        p[B::Spine] = {8 + 10 * hit, -25 * wind + 30 * hit, 0};
        p[B::Chest] = {0, -10 * wind + 15 * hit, 0};
        p[B::LeftUpperLeg] = {-25 * hit, 0, 0};
        p[B::LeftLowerLeg] = {20 * hit, 0, 0};
        return p;
    };
    // The event fires at phase 0.5, where the blow is at about 98% of its reach, just before its
    // peak. Moving the bump's range means moving the event as well.
    set.add(ClipBuilder("enemy_attack", 1.0f, false, 15).pose(strike).event(0.5f, "Attacking"));
    set.add(ClipBuilder("enemy_heavy_attack", 1.3f, false, 15)
                .pose([strike](float ph) {
                    Pose p = strike(ph);
                    float lift = bump(ph, 0, 0.45f), slam = bump(ph, 0.4f, 0.8f);
                    // Assigned, so the left arm drops the guard that strike gave it, while the
                    // spine below uses += to keep the strike's own twist and lean.
                    p[B::LeftUpperArm] = {-120 * lift - 40 * slam, 0, -10};
                    p[B::LeftLowerArm] = {-60 * lift, 0, 0};
                    p[B::Spine] += Vec3{-10 * lift + 25 * slam, 0, 0};
                    return p;
                })
                .hips([](float ph) {
                    // The hips sink deepest at phase 0.65, slightly after the slam peaks at 0.6,
                    // so the body's weight follows the arm.
                    return Vec3{0, -0.12f * bump(ph, 0.4f, 0.9f), 0};
                })
                .event(0.55f, "TarnAttackEvent"));

    set.add(ClipBuilder("enemy_hit", 0.5f, false, 11)
                .pose([](float ph) {
                    Pose p;
                    guardArms(p);
                    // The jolt peaks at phase 0.4 and is gone by 0.8, so the clip is back in the
                    // guard before the controllers leave it at exit time 0.95.
                    float jolt = bump(ph, 0, 0.8f);
                    p[B::Spine] = {-15 * jolt, 8 * jolt, 0};
                    p[B::Chest] = {-10 * jolt, 0, 0};
                    p[B::Head] = {-20 * jolt, -10 * jolt, 0};
                    p[B::LeftUpperArm] += Vec3{20 * jolt, 0, -20 * jolt};
                    p[B::RightUpperArm] += Vec3{20 * jolt, 0, 20 * jolt};
                    return p;
                })
                .hips([](float ph) {
                    return Vec3{0, -0.03f * bump(ph, 0, 0.8f), -0.05f * bump(ph, 0, 0.8f)};
                }));

    // A second hit reaction: struck from the side, the body twists away.
    set.add(ClipBuilder("enemy_hit_side", 0.6f, false, 11)
                .pose([](float ph) {
                    Pose p;
                    guardArms(p);
                    float jolt = bump(ph, 0, 0.85f);
                    p[B::Spine] = {-6 * jolt, -25 * jolt, 12 * jolt};
                    p[B::Chest] = {0, -10 * jolt, 6 * jolt};
                    p[B::Head] = {-10 * jolt, -25 * jolt, 10 * jolt};
                    p[B::LeftUpperArm] += Vec3{30 * jolt, 0, -35 * jolt};
                    p[B::RightLowerArm] += Vec3{40 * jolt, 0, 0};
                    p[B::RightUpperLeg] = {-15 * jolt, 0, 8 * jolt};
                    p[B::RightLowerLeg] = {25 * jolt, 0, 0};
                    return p;
                })
                .hips([](float ph) {
                    return Vec3{-0.06f * bump(ph, 0, 0.85f), -0.04f * bump(ph, 0, 0.85f), 0};
                }));

    set.add(ClipBuilder("enemy_surprised", 0.9f, false, 13)
                .pose([](float ph) {
                    Pose p;
                    // `start` throws the arms up and fades out while `settle` brings in the guard.
                    // At phase 1 the arms are exactly at guardArms' angles (-35, 14 to each side,
                    // -95), so the return to Idle is smooth; if those angles change, change these
                    // too.
                    float start = bump(ph, 0, 0.6f), settle = ramp(ph, 0.5f, 1);
                    p[B::LeftUpperArm] = {-60 * start - 35 * settle, 0, -30 * start - 14 * settle};
                    p[B::RightUpperArm] = {-60 * start - 35 * settle, 0, 30 * start + 14 * settle};
                    p[B::LeftLowerArm] = {-40 * start - 95 * settle, 0, 0};
                    p[B::RightLowerArm] = {-40 * start - 95 * settle, 0, 0};
                    p[B::Spine] = {-12 * start + 6 * settle, 0, 0};
                    p[B::Head] = {-15 * start, 0, 0};
                    p[B::LeftUpperLeg] = {-10 * start, 0, 0};
                    p[B::LeftLowerLeg] = {20 * start, 0, 0};
                    return p;
                })
                .hips([](float ph) {
                    return Vec3{0, 0.04f * bump(ph, 0, 0.35f), -0.08f * ramp(ph, 0, 0.5f)};
                })
                .root([](float ph) {
                    return Vec3{0, 0, -0.3f * ramp(ph, 0, 0.5f)};
                }));

    set.add(ClipBuilder("enemy_death", 1.5f, false, 15)
                .pose([](float ph) {
                    Pose p;
                    // Ramps, unlike bumps, stay at 1, so the body lies still from phase 0.85 to
                    // the end. The knees give way first and the fall then takes most of that bend
                    // back: the left shin goes to 80 and ends at 80 - 60 = 20.
                    float buckle = ramp(ph, 0, 0.3f), fall = ramp(ph, 0.2f, 0.85f);
                    p[B::Hips] = {80 * fall, -15 * fall, 0};  // face down
                    p[B::LeftUpperLeg] = {-50 * buckle + 45 * fall, 0, -6};
                    p[B::RightUpperLeg] = {-30 * buckle + 35 * fall, 0, 8};
                    p[B::LeftLowerLeg] = {80 * buckle - 60 * fall, 0, 0};
                    p[B::RightLowerLeg] = {50 * buckle - 35 * fall, 0, 0};
                    p[B::Spine] = {15 * buckle - 10 * fall, 0, 0};
                    p[B::Head] = {10 * fall, 40 * fall, 0};
                    p[B::LeftUpperArm] = {-40 * fall, 0, -50 * fall};
                    p[B::RightUpperArm] = {-70 * fall, 0, 30 * fall};
                    p[B::LeftLowerArm] = {-20 * fall, 0, 0};
                    p[B::RightLowerArm] = {-40 * fall, 0, 0};
                    return p;
                })
                .hips([](float ph) {
                    return Vec3{0, -0.8f * ramp(ph, 0.15f, 0.85f), 0.3f * ramp(ph, 0.2f, 0.85f)};
                }));

    for (int side = 0; side < 2; ++side) {
        float dir = side == 0 ? -1.0f : 1.0f;
        // The root stays in place and only yaws, 90 degrees over one second, while small side
        // steps move the feet. The position function is still needed, because root() takes the
        // yaw's key times from the position track.
        set.add(ClipBuilder(side == 0 ? "enemy_turn_left" : "enemy_turn_right", 1.0f, true)
                    .pose([dir](float ph) {
                        Pose p;
                        guardArms(p);
                        sideLegs(p, ph, dir, 8, 20);
                        p[B::Head] = {0, 15 * dir, 0};
                        return p;
                    })
                    .root([](float) { return Vec3{}; }, [dir](float ph) { return 90 * dir * ph; }));
    }

    set.add(ClipBuilder("enemy_shoot", 0.4f, true, 9).pose([](float ph) {
        Pose p;
        // The recoil is over by phase 0.35, so the 0.4 s loop closes cleanly for repeated fire.
        // With 9 keys the nearest samples are at 0.125 and 0.25, so the stored kick reaches about
        // 0.9 rather than 1. The pose sets no leg bones, so the clip has no tracks for them.
        float kick = bump(ph, 0, 0.35f);
        p[B::RightUpperArm] = {-78 - 6 * kick, 0, -6};
        p[B::RightLowerArm] = {-12 - 8 * kick, 0, 0};
        p[B::LeftUpperArm] = {-72, 0, 16};
        p[B::LeftLowerArm] = {-22, 0, 0};
        p[B::Spine] = {4 - 3 * kick, 0, 0};
        p[B::Head] = {4, 0, 0};
        return p;
    }));
}

}  // namespace animgen
