// The player character's clips.
#include "tools/animgen/clip_builder.h"

namespace animgen {

// Reflects a pose left to right: each bone's angles go to the bone of the opposite side, x is
// kept, and y and z change sign. Bones without a side, such as Spine, stay where they are but
// still have y and z flipped. At full strike jab() gives LeftUpperArm {-85, 0, -4} and Chest y 10;
// here they become RightUpperArm {-85, 0, 4} and Chest y -10. The result goes into a separate pose
// so that the two sides can swap without overwriting each other.
Pose mirror(const Pose& p) {
    Pose out;
    for (const auto& [bone, e] : p) {
        std::string name = grit::humanoidBoneName(bone);
        // rfind with position 0 matches only a prefix. The second test must stay an else, or a
        // name just changed to "Right..." would be turned straight back.
        if (name.rfind("Left", 0) == 0)
            name = "Right" + name.substr(4);
        else if (name.rfind("Right", 0) == 0)
            name = "Left" + name.substr(5);
        // The lookup is dereferenced without a check, so a swapped name has to be a known humanoid
        // bone.
        out[*grit::humanoidBoneFromName(name)] = {e.x, -e.y, -e.z};
    }
    return out;
}

namespace {

// Arms resting a little away from the body.
void armsAtRest(Pose& p, float out = 6) {
    // Everything here is added to what the pose already holds, so a plain assignment to an arm
    // bone after this call discards it. Negative z on the left and positive z on the right move
    // both arms outward.
    p[B::LeftUpperArm] += Vec3{0, 0, -out};
    p[B::RightUpperArm] += Vec3{0, 0, out};
    p[B::LeftLowerArm] += Vec3{-8, 0, 0};
    p[B::RightLowerArm] += Vec3{-8, 0, 0};
}

// A stride: legs swing by `swing` degrees, knees lift by `knee` in the swing phase.
void stride(Pose& p, float ph, float swing, float knee, float armSwing, float elbow) {
    // Both sides run the same formulas, the right one half a cycle later. All angles are added, so
    // a crouch or arm pose set beforehand stays underneath.
    for (int side = 0; side < 2; ++side) {
        float s = side == 0 ? 0.0f : 0.5f;
        // A negative `swing` reverses the leg's motion within the cycle, which the backward armed
        // clips use.
        float leg = -swing * wave(ph, s);  // negative: forward
        // The knee runs a quarter cycle off the thigh's swing. The constant 6 keeps it slightly
        // bent even when the lift term is zero.
        float lift = knee * pos(wave(ph, s + 0.25f)) + 6;
        B upper = side == 0 ? B::LeftUpperLeg : B::RightUpperLeg;
        B lower = side == 0 ? B::LeftLowerLeg : B::RightLowerLeg;
        B foot = side == 0 ? B::LeftFoot : B::RightFoot;
        p[upper] += Vec3{leg, 0, 0};
        p[lower] += Vec3{lift, 0, 0};
        // The ankle takes back half of the knee bend and part of the thigh swing. With leg -24 and
        // lift 6 it gets -3 + 7.2 = 4.2 degrees.
        p[foot] += Vec3{-0.5f * lift - 0.3f * leg, 0, 0};
        B arm = side == 0 ? B::LeftUpperArm : B::RightUpperArm;
        B fore = side == 0 ? B::LeftLowerArm : B::RightLowerArm;
        p[arm] += Vec3{armSwing * wave(ph, s), 0, 0};  // against the leg of its side
        // The elbow folds further while its own arm swings forward (negative x). In the run that
        // is -75 and up to 0.3 * 38 = 11.4 degrees more.
        p[fore] += Vec3{-elbow - 0.3f * armSwing * pos(-wave(ph, s)), 0, 0};
    }
}

// Uses the same quarter-cycle shift as the knee lift in stride(), so the foot height curve rises
// together with the knee. `s` has to match the side's offset there: 0 for left, 0.5 for right.
float footLift(float ph, float s, float height) {
    return height * pos(wave(ph, s + 0.25f));
}

}  // namespace

// Registers the player's clips one after another in `set`. Each pose function starts from an empty
// Pose and computes the angles from the phase `ph` alone, while hip offset and forward travel are
// given as separate functions. Where a pose bends the legs with crouchLegs(), the hips function
// has to lower the body over the same phase window, so the two are edited together.
void addPlayerClips(ClipSet& set) {
    // Idle: breathing in the chest, a slow sway.
    set.add(ClipBuilder("player_idle", 3.0f, true, 13)
                .pose([](float ph) {
                    Pose p;
                    // The arms drift with the breath, between 4.5 and 7.5 degrees out.
                    armsAtRest(p, 6 + 1.5f * wave(ph));
                    p[B::Spine] = {1.0f + 1.0f * wave(ph), 0, 0};
                    // The chest turns against the spine's breathing motion, so the upper body does
                    // not rock as a whole.
                    p[B::Chest] = {-1.5f * wave(ph), 0, 0.5f * wave(ph, 0.25f)};
                    // Half the phase rate makes the head turn slower than the breathing.
                    p[B::Head] = {2 * wave(ph, 0.1f), 3 * wave(ph * 0.5f), 0};
                    return p;
                })
                .hips([](float ph) {
                    // The height stays between -0.008 and 0, so breathing never lifts the hips
                    // above the rest height and pulls the feet up.
                    return Vec3{0.004f * wave(ph, 0.25f), -0.004f + 0.004f * wave(ph), 0};
                })
                .curve("LeftFootHeight", [](float) { return 0.0f; })
                .curve("RightFootHeight", [](float) { return 0.0f; }));

    // Walk: 1.5 m/s, a stride a second.
    set.add(ClipBuilder("player_walk", 1.0f, true)
                .pose([](float ph) {
                    Pose p;
                    armsAtRest(p, 5);
                    // Both helpers bend the forearms: -8 from armsAtRest() and -10 from here give
                    // a base of -18 degrees.
                    stride(p, ph, 24, 38, 16, 10);
                    p[B::Spine] = {3, 4 * wave(ph), 0};
                    // The chest twists against the spine, 4 - 6 = -2 at the peak, so the shoulders
                    // turn opposite to the waist.
                    p[B::Chest] = {0, -6 * wave(ph), 0};
                    return p;
                })
                .hips([](float ph) {
                    // The cosine runs twice per cycle, one dip for each step, while the sideways
                    // sway runs once. Height goes from 0 at phase 0 to -0.04 at phase 0.25.
                    return Vec3{0.015f * wave(ph), -0.02f + 0.02f * std::cos(2 * kTau * ph), 0};
                })
                .root([](float ph) {
                    return Vec3{0, 0, 1.5f * ph};
                })
                .curve("LeftFootHeight", [](float ph) { return footLift(ph, 0, 0.3f); })
                .curve("RightFootHeight", [](float ph) { return footLift(ph, 0.5f, 0.3f); }));

    // Run: 4.5 m/s, leaning in, elbows bent.
    set.add(ClipBuilder("player_run", 0.7f, true)
                .pose([](float ph) {
                    Pose p;
                    armsAtRest(p, 8);
                    stride(p, ph, 45, 85, 38, 75);
                    p[B::Spine] = {10, 6 * wave(ph), 0};
                    p[B::Chest] = {4, -10 * wave(ph), 0};
                    // Lifts the head against the lean of spine and chest: 10 + 4 - 8 leaves 6
                    // degrees.
                    p[B::Head] = {-8, 0, 0};
                    return p;
                })
                .hips([](float ph) {
                    return Vec3{0, -0.05f + 0.04f * std::cos(2 * kTau * ph), 0};
                })
                .root([](float ph) {
                    // Travel per cycle is speed times clip length, 4.5 * 0.7 = 3.15. Changing the
                    // length alone would change the speed.
                    return Vec3{0, 0, 3.15f * ph};
                })
                .curve("LeftFootHeight", [](float ph) { return footLift(ph, 0, 0.6f); })
                .curve("RightFootHeight", [](float ph) { return footLift(ph, 0.5f, 0.6f); }));

    // Crouch: hips down 0.35, breathing.
    set.add(ClipBuilder("player_crouch_idle", 2.5f, true, 9)
                .pose([](float ph) {
                    Pose p;
                    // The same 0.35 as the hip drop below; the two have to change together to keep
                    // the leg bend matched to the body height.
                    crouchLegs(p, 0.35f);
                    armsAtRest(p, 10);
                    p[B::Spine] = {18 + wave(ph), 0, 0};
                    p[B::Chest] = {6, 0, 0};
                    p[B::Head] = {-20, 0, 0};
                    return p;
                })
                .hips([](float) {
                    return Vec3{0, -0.35f, 0};
                }));

    set.add(ClipBuilder("player_crouch_walk", 1.2f, true)
                .pose([](float ph) {
                    Pose p;
                    // The crouch comes first and stride() adds the steps to it. 0.33 is also the
                    // middle height of the hip bob.
                    crouchLegs(p, 0.33f);
                    armsAtRest(p, 10);
                    stride(p, ph, 16, 20, 8, 15);
                    p[B::Spine] = {20, 3 * wave(ph), 0};
                    p[B::Head] = {-22, 0, 0};
                    return p;
                })
                .hips([](float ph) {
                    return Vec3{0, -0.33f + 0.015f * std::cos(2 * kTau * ph), 0};
                })
                .root([](float ph) {
                    // 1.2 per cycle over 1.2 seconds is 1 m/s.
                    return Vec3{0, 0, 1.2f * ph};
                }));

    // Jump: push off, legs tuck, arms up.
    set.add(ClipBuilder("player_jump", 0.5f, false, 11)
                .pose([](float ph) {
                    Pose p;
                    // The tuck starts at 0.25, before the push ends at 0.35, so one flows into the
                    // other. The push returns to zero, while the tuck is a ramp and leaves the
                    // clip ending in the tucked pose.
                    float push = bump(ph, 0, 0.35f), tuck = ramp(ph, 0.25f, 0.8f);
                    crouchLegs(p, 0.15f * push);
                    p[B::LeftUpperLeg] += Vec3{-35 * tuck, 0, 0};
                    p[B::LeftLowerLeg] += Vec3{60 * tuck, 0, 0};
                    p[B::RightUpperLeg] += Vec3{-10 * tuck, 0, 0};
                    p[B::RightLowerLeg] += Vec3{30 * tuck, 0, 0};
                    // At zero tuck the arms sit 6 degrees out, the default of armsAtRest(); at
                    // full tuck they are 31 degrees out.
                    p[B::LeftUpperArm] = {-40 * tuck, 0, -25 * tuck - 6};
                    p[B::RightUpperArm] = {-30 * tuck, 0, 25 * tuck + 6};
                    p[B::LeftLowerArm] = {-30 * tuck, 0, 0};
                    p[B::RightLowerArm] = {-30 * tuck, 0, 0};
                    p[B::Spine] = {10 * push - 4 * tuck, 0, 0};
                    return p;
                })
                .hips([](float ph) {
                    // Same depth and window as `push` in the pose, so the hips sink exactly while
                    // the knees bend.
                    return Vec3{0, -0.15f * bump(ph, 0, 0.35f), 0};
                }));

    // Fall: arms out for balance, legs apart.
    set.add(ClipBuilder("player_fall", 0.8f, true, 9).pose([](float ph) {
        Pose p;
        // The arms waver between 50 and 60 degrees out, both sides together.
        p[B::LeftUpperArm] = {-20, 0, -55 - 5 * wave(ph)};
        p[B::RightUpperArm] = {-20, 0, 55 + 5 * wave(ph)};
        p[B::LeftLowerArm] = {-25, 0, 0};
        p[B::RightLowerArm] = {-25, 0, 0};
        p[B::LeftUpperLeg] = {-25, 0, -5};
        p[B::LeftLowerLeg] = {40, 0, 0};
        p[B::RightUpperLeg] = {5, 0, 5};
        p[B::RightLowerLeg] = {25, 0, 0};
        p[B::Spine] = {-5, 0, 2 * wave(ph)};
        return p;
    }));

    // Land: knees take the weight; no steering until it settles.
    set.add(ClipBuilder("player_land", 0.45f, false, 11)
                .pose([](float ph) {
                    Pose p;
                    // One dip drives legs, arms and back. The hips repeat its window and the 0.28
                    // depth, so all three edits belong together.
                    float dip = bump(ph, 0, 0.9f);
                    crouchLegs(p, 0.28f * dip);
                    armsAtRest(p, 6 + 14 * dip);
                    p[B::Spine] = {22 * dip, 0, 0};
                    p[B::Head] = {-15 * dip, 0, 0};
                    return p;
                })
                .hips([](float ph) {
                    return Vec3{0, -0.28f * bump(ph, 0, 0.9f), 0};
                })
                .event(0.02f, "nomove")
                .event(0.75f, "move"));

    // Roll: a forward somersault; the controller moves the body along.
    set.add(ClipBuilder("player_roll", 0.9f, false, 19)
                .pose([](float ph) {
                    Pose p;
                    // The tuck window encloses the turn: the body starts folding before it rotates
                    // at 0.1 and is still opening after the rotation ends at 0.85.
                    float tuck = bump(ph, 0.05f, 0.95f);
                    // Ending on a full 360 brings the body back to its starting orientation, so
                    // the clip finishes upright.
                    float turn = 360 * ramp(ph, 0.1f, 0.85f);
                    p[B::Hips] = {turn, 0, 0};
                    crouchLegs(p, 0.4f * tuck);
                    // Pulls the thighs in further than the crouch does, which goes with a hip drop
                    // of 0.5 against the 0.4 given to crouchLegs().
                    p[B::LeftUpperLeg] += Vec3{-50 * tuck, 0, 0};
                    p[B::RightUpperLeg] += Vec3{-50 * tuck, 0, 0};
                    p[B::Spine] = {35 * tuck, 0, 0};
                    p[B::Chest] = {20 * tuck, 0, 0};
                    p[B::Head] = {30 * tuck, 0, 0};
                    p[B::LeftUpperArm] = {-70 * tuck, 0, -10};
                    p[B::RightUpperArm] = {-70 * tuck, 0, 10};
                    p[B::LeftLowerArm] = {-90 * tuck, 0, 0};
                    p[B::RightLowerArm] = {-90 * tuck, 0, 0};
                    return p;
                })
                .hips([](float ph) {
                    return Vec3{0, -0.5f * bump(ph, 0.05f, 0.95f), 0};
                })
                .event(0.05f, "roll")
                .event(0.85f, "rollout"));

    // Punches: left jab, right cross, left uppercut. Each strike lands at its event.
    auto guard = [](Pose& p) {
        // The guard assigns its angles, so it has to run before the strikes add theirs; called
        // later, it would wipe them out.
        p[B::LeftUpperArm] = {-45, 0, -12};
        p[B::RightUpperArm] = {-45, 0, 12};
        p[B::LeftLowerArm] = {-110, 0, 0};
        p[B::RightLowerArm] = {-110, 0, 0};
        p[B::LeftUpperLeg] = {-12, 0, 0};
        p[B::LeftLowerLeg] = {10, 0, 0};
        p[B::RightUpperLeg] = {8, 0, 0};
        p[B::RightLowerLeg] = {12, 0, 0};
    };
    // `guard` is captured by value, so the function held by a clip does not depend on this scope.
    auto jab = [guard](float ph) {
        Pose p;
        guard(p);
        float hit = bump(ph, 0.15f, 0.7f);
        p[B::LeftUpperArm] += Vec3{-40 * hit, 0, 8 * hit};
        // At full strike the elbow goes from -110 to -15 degrees, nearly straight, while the upper
        // arm rises from -45 to -85.
        p[B::LeftLowerArm] += Vec3{95 * hit, 0, 0};
        p[B::Spine] = {5, 18 * hit, 0};
        p[B::Chest] = {0, 10 * hit, 0};
        // Turns the head back against the 28 degrees of twist in spine and chest, leaving 8, so
        // the face stays near the target.
        p[B::Head] = {0, -20 * hit, 0};
        return p;
    };
    // Event times are fractions of the clip, not seconds. The strike window 0.15 to 0.7 has its
    // middle at 0.425, so the punch event at 0.42 falls there; move the window and the event
    // together.
    set.add(ClipBuilder("player_punch_left", 0.6f, false, 13)
                .pose(jab)
                .event(0.02f, "nomove")
                .event(0.42f, "Lpunch")
                .event(0.95f, "move"));
    // Mirroring the whole jab also swaps the stance, putting the right leg forward, and keeps the
    // timing, so the event phases are the same as for the left.
    set.add(ClipBuilder("player_punch_right", 0.6f, false, 13)
                .pose([jab](float ph) { return mirror(jab(ph)); })
                .event(0.02f, "nomove")
                .event(0.42f, "Rpunch")
                .event(0.95f, "move"));
    set.add(ClipBuilder("player_punch_up", 0.7f, false, 15)
                .pose([guard](float ph) {
                    Pose p;
                    guard(p);
                    // The dip and the strike overlap between 0.25 and 0.4, so the body is already
                    // rising as the fist comes up.
                    float dip = bump(ph, 0, 0.4f), hit = bump(ph, 0.25f, 0.8f);
                    crouchLegs(p, 0.12f * dip);
                    p[B::LeftUpperArm] += Vec3{-75 * hit, 0, 10 * hit};
                    p[B::LeftLowerArm] += Vec3{30 * hit, 0, 0};
                    // The spine leans forward 12 degrees in the dip and passes to 12 degrees back
                    // in the strike.
                    p[B::Spine] = {12 * dip - 12 * hit, 15 * hit, 0};
                    p[B::Head] = {-10 * hit, 0, 0};
                    return p;
                })
                .hips([](float ph) {
                    return Vec3{0, -0.12f * bump(ph, 0, 0.4f) + 0.03f * bump(ph, 0.3f, 0.8f), 0};
                })
                .event(0.02f, "nomove")
                .event(0.5f, "uppunch")
                .event(0.95f, "move"));

    // Aim poses of the upper body, one per gun kind; hand IK grips the gun on top.
    struct Aim {
        const char* name;
        // The rows below fill these by position and all share one type, so a swapped pair would
        // still compile.
        Vec3 rightArm, rightFore, leftArm, leftFore, chest, head;
    };
    // For the long guns the chest is turned and the head turned back by nearly as much: for the
    // rifle -12 + 10 leaves -2 degrees.
    const Aim aims[] = {
        {"player_aim_pistol",
         {-82, 0, -8},
         {-12, 0, 0},
         {-78, 0, 14},
         {-20, 0, 0},
         {0, 0, 0},
         {0, 0, 0}},
        {"player_aim_rifle",
         {-55, 0, 28},
         {-85, 0, 0},
         {-72, 0, 22},
         {-35, 0, 0},
         {0, -12, 0},
         {5, 10, 0}},
        {"player_aim_shotgun",
         {-40, 0, 30},
         {-80, 0, 0},
         {-60, 0, 18},
         {-40, 0, 0},
         {4, -15, 0},
         {8, 12, 0}},
        {"player_aim_sniper",
         {-58, 0, 30},
         {-88, 0, 0},
         {-75, 0, 20},
         {-30, 0, 0},
         {6, -14, 0},
         {14, 12, 4}},
    };
    for (const Aim& a : aims) {
        // `a` is captured by copy because `aims` is a local array that is gone once this function
        // returns.
        set.add(ClipBuilder(a.name, 2.0f, true, 5).pose([a](float ph) {
            Pose p;
            // Both upper arms get the same offset, so the hands rise and fall together and keep
            // their distance on the gun.
            float breathe = 0.8f * wave(ph);
            p[B::RightUpperArm] = a.rightArm + Vec3{breathe, 0, 0};
            p[B::RightLowerArm] = a.rightFore;
            p[B::LeftUpperArm] = a.leftArm + Vec3{breathe, 0, 0};
            p[B::LeftLowerArm] = a.leftFore;
            p[B::Chest] = a.chest;
            p[B::Head] = a.head;
            return p;
        }));
    }

    // Reload: the left hand leaves the grip, fetches a magazine, seats it.
    set.add(ClipBuilder("player_reload", 1.6f, false, 17)
                .pose([](float ph) {
                    Pose p;
                    // "noik" at 0.05 comes before the hand leaves at 0.08, and "ik" at 0.92 after
                    // it is back at 0.9; otherwise IK would hold the hand on the gun during the
                    // move. "reload" at 0.7 falls inside the seating window.
                    float away = bump(ph, 0.08f, 0.9f), seat = bump(ph, 0.55f, 0.8f);
                    p[B::RightUpperArm] = {-45, 0, 25};
                    p[B::RightLowerArm] = {-80, 0, 0};
                    // Fully away the arm is at x -10 and z -5; with both terms back at zero it
                    // returns to the grip at -70 and 20.
                    p[B::LeftUpperArm] = {-70 + 60 * away - 20 * seat, 0, 20 - 25 * away};
                    p[B::LeftLowerArm] = {-35 - 50 * away, 0, 0};
                    p[B::Chest] = {8 * away, -10, 0};
                    p[B::Head] = {15 * away, 5, 0};
                    return p;
                })
                .event(0.05f, "noik")
                .event(0.7f, "reload")
                .event(0.92f, "ik"));

    // Working the bolt after a shot; the case flies out when the bolt is back.
    set.add(ClipBuilder("player_pullbolt", 0.8f, false, 11)
                .pose([](float ph) {
                    Pose p;
                    // The whole pull lies between "noik" at 0.08 and "ik" at 0.9, so the right
                    // hand is free for all of it.
                    float pull = bump(ph, 0.1f, 0.85f);
                    // With no pull, the arm and chest angles equal those of player_aim_sniper
                    // without its breathing, so the clips join smoothly. A change to that row
                    // belongs here too.
                    p[B::RightUpperArm] = {-58 + 25 * pull, 0, 30 + 10 * pull};
                    p[B::RightLowerArm] = {-88 - 30 * pull, 0, 0};
                    p[B::LeftUpperArm] = {-75, 0, 20};
                    p[B::LeftLowerArm] = {-30, 0, 0};
                    p[B::Chest] = {6, -14 + 5 * pull, 0};
                    return p;
                })
                .event(0.08f, "noik")
                .event(0.45f, "bulletcasing")
                .event(0.9f, "ik"));

    // Die: knees give, the body falls back and stays down.
    set.add(ClipBuilder("player_die", 1.4f, false, 15)
                .pose([](float ph) {
                    // The knees give first and the fall begins at 0.2, before the buckling ends at
                    // 0.35. Both are ramps, so the last pose is the lying one and does not spring
                    // back.
                    float buckle = ramp(ph, 0, 0.35f), fall = ramp(ph, 0.2f, 0.8f);
                    Pose p;
                    p[B::Hips] = {-85 * fall, 0, 0};
                    // The fall takes back most of the buckling: the left thigh ends at -40 + 30 =
                    // -10 degrees and the left knee at 70 - 50 = 20.
                    p[B::LeftUpperLeg] = {-40 * buckle + 30 * fall, 0, -8 * fall};
                    p[B::RightUpperLeg] = {-20 * buckle + 25 * fall, 0, 10 * fall};
                    p[B::LeftLowerLeg] = {70 * buckle - 50 * fall, 0, 0};
                    p[B::RightLowerLeg] = {40 * buckle - 25 * fall, 0, 0};
                    p[B::Spine] = {10 * buckle - 15 * fall, 0, 0};
                    p[B::Head] = {-20 * fall, 25 * fall, 0};
                    p[B::LeftUpperArm] = {-30 * buckle, 0, -60 * fall};
                    p[B::RightUpperArm] = {-20 * buckle, 0, 75 * fall};
                    p[B::LeftLowerArm] = {-30 * fall, 0, 0};
                    p[B::RightLowerArm] = {-15 * fall, 0, 0};
                    return p;
                })
                .hips([](float ph) {
                    // The drop starts slightly before the backward tilt and ends slightly after
                    // it, and the hips shift back over the same window as the tilt.
                    return Vec3{0, -0.82f * ramp(ph, 0.15f, 0.85f), -0.25f * ramp(ph, 0.2f, 0.8f)};
                }));

    // Driving: seated, hands forward to the wheel (IK places them), a small sway.
    set.add(ClipBuilder("player_drive", 2.0f, true, 9)
                .pose([](float ph) {
                    Pose p;
                    // The seated angles are assigned first and the outward spread is added
                    // afterwards; in the other order the assignment would erase the spread.
                    for (B upper : {B::LeftUpperLeg, B::RightUpperLeg})
                        p[upper] = {-88, 0, 0};
                    p[B::LeftUpperLeg] += Vec3{0, 0, -6};
                    p[B::RightUpperLeg] += Vec3{0, 0, 6};
                    for (B lower : {B::LeftLowerLeg, B::RightLowerLeg})
                        p[lower] = {80, 0, 0};
                    for (B foot : {B::LeftFoot, B::RightFoot})
                        p[foot] = {-10, 0, 0};
                    // The z signs are opposite to those in armsAtRest(), so the arms turn inward,
                    // toward the wheel.
                    p[B::LeftUpperArm] = {-55, 0, 10};
                    p[B::RightUpperArm] = {-55, 0, -10};
                    p[B::LeftLowerArm] = {-35, 0, 0};
                    p[B::RightLowerArm] = {-35, 0, 0};
                    p[B::Spine] = {-8, 0, 1.5f * wave(ph)};
                    return p;
                })
                .hips([](float) {
                    return Vec3{0, -0.42f, 0.05f};
                }));

    // Armed locomotion for the strafing blend: the body faces the aim, legs carry it.
    struct Strafe {
        const char* name;
        float length;
        Vec3 travel;  // per cycle
        // Only used for forward and backward clips. Its sign follows the direction of travel, so
        // the legs step backward when it is negative.
        float swing;
    };
    // Speed is travel divided by length: the walks give 1.5 m/s, and the runs 3 m/s, as in 2.1 /
    // 0.7 and 2.4 / 0.8.
    const Strafe moves[] = {
        {"player_armed_idle", 2.0f, {0, 0, 0}, 0},
        {"player_armed_walk_forward", 1.0f, {0, 0, 1.5f}, 22},
        {"player_armed_walk_back", 1.0f, {0, 0, -1.5f}, -18},
        {"player_armed_run_forward", 0.7f, {0, 0, 2.1f}, 38},
        {"player_armed_run_back", 0.8f, {0, 0, -2.4f}, -30},
        {"player_armed_strafe_left", 1.0f, {-1.5f, 0, 0}, 0},
        {"player_armed_strafe_right", 1.0f, {1.5f, 0, 0}, 0},
        {"player_armed_run_left", 0.7f, {-2.1f, 0, 0}, 0},
        {"player_armed_run_right", 0.7f, {2.1f, 0, 0}, 0},
    };
    for (const Strafe& m : moves) {
        // The kind of motion is read from the travel vector, not the name. A row with both x and z
        // set would be treated as a side step.
        bool sideways = m.travel.x != 0;
        bool moving = sideways || m.travel.z != 0;
        float side = m.travel.x < 0 ? -1.0f : 1.0f;
        // The threshold of 2 is on distance per cycle, not speed: walks at 1.5 get 1.0, runs at
        // 2.1 and 2.4 get 1.6.
        float fast = std::fabs(m.travel.x) + std::fabs(m.travel.z) > 2 ? 1.6f : 1.0f;
        ClipBuilder b(m.name, m.length, true, moving ? 17 : 5);
        // Capturing by value copies the row and the flags, so the function does not refer to this
        // pass of the loop.
        b.pose([=](float ph) {
            Pose p;
            p[B::Spine] = {4, 0, 0};
            if (!moving) {
                p[B::LeftUpperLeg] = {-6, 0, -3};
                p[B::RightUpperLeg] = {4, 0, 3};
                p[B::LeftLowerLeg] = {8, 0, 0};
                p[B::RightLowerLeg] = {8, 0, 0};
                p[B::Spine] = {4 + 0.8f * wave(ph), 0, 0};
                return p;
            }
            if (!sideways) {
                // The arm values are zero, so the legs step without swinging the arms. A run lifts
                // the knee by 30 * 1.6 = 48 degrees plus the fixed 6.
                stride(p, ph, m.swing, 30 * fast, 0, 0);
                return p;
            }
            // Side steps: legs open and close about z, knees lift in the swing.
            for (int s = 0; s < 2; ++s) {
                // The half-cycle offset gives the legs opposite angles, so they spread and close
                // instead of tilting the same way. The spread reaches 14 degrees at a walk and
                // 22.4 at a run.
                float open = 14 * fast * wave(ph, s * 0.5f);
                B upper = s == 0 ? B::LeftUpperLeg : B::RightUpperLeg;
                B lower = s == 0 ? B::LeftLowerLeg : B::RightLowerLeg;
                // `side` reverses the opening for leftward travel, so one formula serves both
                // directions.
                p[upper] = {-6, 0, side * open};
                p[lower] = {10 + 25 * fast * pos(wave(ph, s * 0.5f + 0.25f)), 0, 0};
            }
            return p;
        });
        // The idle row gets no hip bob and no travel.
        if (moving) {
            b.hips([=](float ph) {
                return Vec3{0, -0.02f * fast + 0.015f * std::cos(2 * kTau * ph), 0};
            });
            b.root([=](float ph) { return m.travel * ph; });
        }
        set.add(b);
    }

    // Leaning into turns, added on top of whatever plays.
    set.add(ClipBuilder("player_lean_left", 1.0f, true, 2).pose([](float) {
        // Spine and chest share the lean, 13 degrees in total; the right lean has the same values
        // negated, so the two need to change together.
        return Pose{{B::Spine, {0, 0, 8}}, {B::Chest, {0, 0, 5}}};
    }));
    set.add(ClipBuilder("player_lean_none", 1.0f, true, 2).pose([](float) {
        // The neutral point between the two leans: a zero angle adds nothing to the pose
        // underneath.
        return Pose{{B::Spine, {0, 0, 0}}};
    }));
    set.add(ClipBuilder("player_lean_right", 1.0f, true, 2).pose([](float) {
        return Pose{{B::Spine, {0, 0, -8}}, {B::Chest, {0, 0, -5}}};
    }));
}

}  // namespace animgen
