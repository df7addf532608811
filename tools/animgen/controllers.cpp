// The player's and the enemies' controllers, and the one-state graphs of doors and captives.
#include <nlohmann/json.hpp>

#include "tools/animgen/clip_builder.h"

namespace animgen {

namespace {

using nlohmann::json;

// Builds the content path of a clip from its bare name: "player_idle" becomes
// "anim/clips/player_idle.clip.json". animgen's main writes each clip under the same pattern, so
// the folder and the suffix have to change in both places together.
std::string clip(const std::string& name) {
    return "anim/clips/" + name + ".clip.json";
}

// Writes no "default" key, which leaves the starting value to whatever loads the controller; the
// overload below is for parameters that need a definite start.
json param(const std::string& name, const std::string& type) {
    return {{"name", name}, {"type", type}};
}
json param(const std::string& name, const std::string& type, json value) {
    return {{"name", name}, {"type", type}, {"default", value}};
}
// The double braces matter: nlohmann::json makes an object from a list of pairs whose first item
// is a string, while a single pair of braces would give a two-element array.
json is(const std::string& p) {
    return {{"parameter", p}};
}
json isNot(const std::string& p) {
    return {{"parameter", p}, {"op", "ifNot"}};
}
// Compares a parameter with a number. The op strings used in this file are "equals", "greater" and
// "less".
json cmp(const std::string& p, const std::string& op, float v) {
    return {{"parameter", p}, {"op", op}, {"value", v}};
}
// One transition, with `fade` stored as its duration. An empty condition list is left out of the
// JSON, and no exitTime is written, which is what sets it apart from goAfter.
json go(const std::string& to, float fade, json conditions = json::array()) {
    json t = {{"to", to}, {"duration", fade}};
    if (!conditions.empty()) t["conditions"] = conditions;
    return t;
}
// Builds on go and adds the exit time, so a transition can carry both a time and conditions:
// PunchLeft goes on to PunchRight with exitTime 0.55 and the condition "punch".
json goAfter(const std::string& to, float exitTime, float fade, json conditions = json::array()) {
    json t = go(to, fade, conditions);
    t["exitTime"] = exitTime;
    return t;
}
// A state that plays one clip. Callers pass the clip's bare name, since the path is added here. A
// state given no transitions, such as Die, gets no "transitions" key at all.
json clipState(const std::string& name, const std::string& c, json transitions = json::array()) {
    json s = {{"name", name}, {"clip", clip(c)}};
    if (!transitions.empty()) s["transitions"] = transitions;
    return s;
}

// Mask of the Armed layer. It leaves out the hips, legs and spine, so the Base layer keeps those
// while the arms hold a gun. Chest is also in the Lean layer's mask, so both layers act on that
// bone.
const json kUpperBody = {"Chest",        "UpperChest",    "Neck",         "Head",
                         "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm",
                         "LeftLowerArm", "RightLowerArm", "LeftHand",     "RightHand"};

// Builds three layers: Base moves the whole body, Armed lays the gun poses over the upper body,
// and Lean adds a sideways bend on top. States are referred to by name only, so renaming one means
// changing each go and goAfter that targets it.
json playerController() {
    // Only isgrounded and weaponkind carry a default. A false isgrounded together with a false
    // jumping is the condition for Fall, so starting it at true keeps the player out of Fall
    // before the first ground check.
    json params = json::array({
        param("vertical", "float"),
        param("horizontal", "float"),
        param("velocity", "float"),
        param("bodyrotation", "float"),
        param("armed", "bool"),
        param("crouched", "bool"),
        param("isgrounded", "bool", true),
        param("jumping", "bool"),
        param("running", "bool"),
        param("driving", "bool"),
        param("die", "trigger"),
        param("roll", "trigger"),
        param("punch", "trigger"),
        param("reload", "trigger"),
        param("pullbolt", "trigger"),
        // 0 pistol, 1 rifle, 2 shotgun, 3 bolt-action rifle.
        param("weaponkind", "int", 1),
        param("LeftFootHeight", "float"),
        param("RightFootHeight", "float"),
        // Set on the player's controller by test and demo scripts.
        param("IsDemaged", "bool"),
        param("Running", "bool"),
    });

    // Where a move ends: back to the locomotion that suits the hands.
    auto backToGround = [](float exitTime, float fade) {
        // The two transitions share their timing and test opposite values of "armed", so exactly
        // one of them can pass once the exit time is reached.
        return json::array({goAfter("ArmedLocomotion", exitTime, fade, {is("armed")}),
                            goAfter("Locomotion", exitTime, fade, {isNot("armed")})});
    };
    // Appends the exits shared by the standing and crouching states to a state's own list, which
    // therefore stays first. `self` is the name of the state that receives the list.
    auto groundExits = [](json list, const char* self) {
        list.push_back(go("Jump", 0.1f, {is("jumping")}));
        // The test on "jumping" keeps this apart from the Jump exit above: leaving the ground by a
        // jump goes to Jump, and walking off an edge goes to Fall.
        list.push_back(go("Fall", 0.25f, {isNot("isgrounded"), isNot("jumping")}));
        // Keeps Crouch from getting a transition to itself. Wrapping `self` in a std::string
        // compares the text; comparing the bare pointer with the literal would compare addresses.
        if (std::string(self) != "Crouch") list.push_back(go("Crouch", 0.2f, {is("crouched")}));
        return list;
    };

    json base = json::array();
    // Unarmed movement blends by "velocity" between idle at 0, walk at 0.5 and run at 1.5, so a
    // velocity of 1.0 lies midway between walk and run. This is the only state with a transition
    // to PunchLeft, so a punch combo starts with empty hands.
    base.push_back(
        {{"name", "Locomotion"},
         {"blend1d",
          {{"parameter", "velocity"},
           {"children",
            {{{"clip", clip("player_idle")}, {"threshold", 0}},
             {{"clip", clip("player_walk")}, {"threshold", 0.5}},
             {{"clip", clip("player_run")}, {"threshold", 1.5}}}}}},
         {"transitions", groundExits(json::array({go("ArmedLocomotion", 0.2f, {is("armed")}),
                                                  go("PunchLeft", 0.08f, {is("punch")})}),
                                     "Locomotion")}});
    json armedKids = json::array();
    auto armedKid = [&](const char* c, float x, float y) {
        armedKids.push_back({{"clip", clip(c)}, {"position", {x, y}}});
    };
    // The clips form a cross on the horizontal/vertical plane: idle in the centre, walks and
    // strafes 1.5 out, runs 3 out. Diagonals have no clip of their own, so (1.5, 1.5) lies between
    // the forward walk and the right strafe.
    armedKid("player_armed_idle", 0, 0);
    armedKid("player_armed_walk_forward", 0, 1.5f);
    armedKid("player_armed_run_forward", 0, 3);
    armedKid("player_armed_walk_back", 0, -1.5f);
    armedKid("player_armed_run_back", 0, -3);
    armedKid("player_armed_strafe_left", -1.5f, 0);
    armedKid("player_armed_run_left", -3, 0);
    armedKid("player_armed_strafe_right", 1.5f, 0);
    armedKid("player_armed_run_right", 3, 0);
    base.push_back(
        {{"name", "ArmedLocomotion"},
         {"blend2d", {{"x", "horizontal"}, {"y", "vertical"}, {"children", armedKids}}},
         {"transitions", groundExits(json::array({go("Locomotion", 0.2f, {isNot("armed")})}),
                                     "ArmedLocomotion")}});
    // Standing up has two exits that differ only in "armed", so the player goes straight to the
    // matching locomotion without passing through the other one.
    base.push_back(
        {{"name", "Crouch"},
         {"blend1d",
          {{"parameter", "velocity"},
           {"children",
            {{{"clip", clip("player_crouch_idle")}, {"threshold", 0}},
             {{"clip", clip("player_crouch_walk")}, {"threshold", 0.5}}}}}},
         {"transitions",
          groundExits(json::array({go("ArmedLocomotion", 0.25f, {isNot("crouched"), is("armed")}),
                                   go("Locomotion", 0.25f, {isNot("crouched"), isNot("armed")})}),
                      "Crouch")}});
    // Land also waits for "jumping" to clear, because at take-off the player may still count as
    // grounded and would land at once. A jump that lasts past exit time 0.9 turns into Fall
    // without any condition.
    base.push_back(clipState(
        "Jump", "player_jump",
        {go("Land", 0.1f, {is("isgrounded"), isNot("jumping")}), goAfter("Fall", 0.9f, 0.15f)}));
    base.push_back(clipState("Fall", "player_fall", {go("Land", 0.08f, {is("isgrounded")})}));
    base.push_back(clipState("Land", "player_land", backToGround(0.8f, 0.2f)));
    base.push_back(clipState("Roll", "player_roll", backToGround(0.9f, 0.15f)));
    {
        // Each punch can chain into the next from 0.55 of its exit time on; without another
        // "punch" it returns to locomotion at 0.95. UpperPunch ends the chain.
        json left = json::array({goAfter("PunchRight", 0.55f, 0.08f, {is("punch")})});
        // Copied one by one because pushing the whole array would nest it as a single element in
        // the transition list.
        for (auto& t : backToGround(0.95f, 0.15f))
            left.push_back(t);
        base.push_back(clipState("PunchLeft", "player_punch_left", left));
        json right = json::array({goAfter("UpperPunch", 0.55f, 0.08f, {is("punch")})});
        for (auto& t : backToGround(0.95f, 0.15f))
            right.push_back(t);
        base.push_back(clipState("PunchRight", "player_punch_right", right));
        base.push_back(clipState("UpperPunch", "player_punch_up", backToGround(0.95f, 0.2f)));
    }
    base.push_back(clipState("Die", "player_die"));
    // The exit goes to Locomotion even for an armed player; Locomotion's own "armed" exit then
    // leads on to ArmedLocomotion.
    base.push_back(
        clipState("Drive", "player_drive", {go("Locomotion", 0.25f, {isNot("driving")})}));
    // Death, driving and rolling can interrupt whatever the Base layer is doing, so no state has
    // to list them among its own exits.
    json anyState = json::array({go("Die", 0.1f, {is("die")}), go("Drive", 0.25f, {is("driving")}),
                                 go("Roll", 0.1f, {is("roll")})});

    // Layer 1: the armed upper body, weighted in by the controller while a gun is held.
    const char* kinds[] = {"AimPistol", "AimRifle", "AimShotgun", "AimSniper"};
    // The index in both arrays is the value of "weaponkind", so their order must match each other
    // and the numbering given at that parameter.
    const char* kindClips[] = {"player_aim_pistol", "player_aim_rifle", "player_aim_shotgun",
                               "player_aim_sniper"};
    // Lists the transitions to the aim states, each chosen by its "weaponkind" value. `except` is
    // the index to leave out, so that a state doesn't target itself, and -1 leaves out none. A
    // negative `exitTime` means no exit time: toKind(2, -1) gives AimPistol on 0, AimRifle on 1
    // and AimSniper on 3, all at once.
    auto toKind = [&](int except, float exitTime) {
        json list = json::array();
        for (int k = 0; k < 4; ++k) {
            if (k == except) continue;
            json t = exitTime >= 0
                         ? goAfter(kinds[k], exitTime, 0.2f,
                                   {cmp("weaponkind", "equals", static_cast<float>(k))})
                         : go(kinds[k], 0.2f, {cmp("weaponkind", "equals", static_cast<float>(k))});
            list.push_back(t);
        }
        return list;
    };
    json armed = json::array();
    for (int k = 0; k < 4; ++k)
        armed.push_back(clipState(kinds[k], kindClips[k], toKind(k, -1)));
    // Reload and PullBolt list all four kinds, so they end in the pose of the gun held at that
    // moment, even if it changed meanwhile. A weaponkind outside 0 to 3 would match none of these
    // exits.
    armed.push_back(clipState("Reload", "player_reload", toKind(-1, 0.95f)));
    armed.push_back(clipState("PullBolt", "player_pullbolt", toKind(-1, 0.95f)));

    // Maps "bodyrotation" from -1 (left) through 0 (none) to 1 (right). It is the only state of
    // its layer, so it needs no transitions.
    json lean = {{"name", "Lean"},
                 {"blend1d",
                  {{"parameter", "bodyrotation"},
                   {"children",
                    {{{"clip", clip("player_lean_left")}, {"threshold", -1}},
                     {{"clip", clip("player_lean_none")}, {"threshold", 0}},
                     {{"clip", clip("player_lean_right")}, {"threshold", 1}}}}}}};

    // AimRifle is the Armed layer's default to agree with weaponkind's default of 1; change the
    // two together.
    return {{"format", "gritline-controller"},
            {"parameters", params},
            {"layers",
             {{{"name", "Base"},
               {"defaultState", "Locomotion"},
               {"states", base},
               {"anyState", anyState}},
              {{"name", "Armed"},
               {"weight", 0},
               {"mask", kUpperBody},
               {"defaultState", "AimRifle"},
               {"states", armed},
               {"anyState",
                {go("Reload", 0.15f, {is("reload")}), go("PullBolt", 0.1f, {is("pullbolt")})}}},
              {{"name", "Lean"},
               {"blending", "additive"},
               {"ikPass", false},
               {"mask", {"Spine", "Chest"}},
               {"states", {lean}}}}}};
}

// One base layer starting in Idle, with Death from any state on `isDead`: the enemies' layout.
json enemyLayout(const json& params, const json& states) {
    // `states` must contain "Idle" and "Death" and `params` must declare "isDead", because the
    // layout refers to all three by name.
    return {{"format", "gritline-controller"},
            {"parameters", params},
            {"layers",
             {{{"name", "Base"},
               {"defaultState", "Idle"},
               {"states", states},
               {"anyState", {go("Death", 0.2f, {is("isDead")})}}}}}};
}

json enemyController() {
    json params =
        json::array({param("Forward", "float"), param("isDead", "bool"), param("IsWalking", "bool"),
                     param("isTalk", "bool"), param("Running", "bool")});
    auto back = [](float exitTime) { return json::array({goAfter("Idle", exitTime, 0.2f)}); };
    // Idle and Locomotion switch around Forward 0.01 with strict comparisons, so at exactly 0.01
    // neither transition fires. Walk returns to Idle only when both flags are off and Forward is
    // below 0.01. Run, the strafes, the turns and BackOff have no exits of their own, while
    // strikes and reactions fall back to Idle at 0.95.
    json states = json::array({
        clipState("Idle", "enemy_idle",
                  {go("Locomotion", 0.2f, {cmp("Forward", "greater", 0.01f)}),
                   go("Walk", 0.2f, {is("IsWalking")}), go("Run", 0.2f, {is("Running")})}),
        {{"name", "Locomotion"},
         {"blend1d",
          {{"parameter", "Forward"},
           {"children",
            {{{"clip", clip("enemy_idle")}, {"threshold", 0}},
             {{"clip", clip("enemy_walk")}, {"threshold", 0.5}},
             {{"clip", clip("enemy_run")}, {"threshold", 1}}}}}},
         {"transitions", {go("Idle", 0.2f, {cmp("Forward", "less", 0.01f)})}}},
        clipState("Walk", "enemy_walk",
                  {go("Idle", 0.2f,
                      {isNot("IsWalking"), isNot("Running"), cmp("Forward", "less", 0.01f)})}),
        clipState("Run", "enemy_run"),
        clipState("StrafeLeft", "enemy_strafe_left"),
        clipState("StrafeRight", "enemy_strafe_right"),
        clipState("BackOff", "enemy_back_off"),
        clipState("TurnLeft", "enemy_turn_left"),
        clipState("TurnRight", "enemy_turn_right"),
        clipState("Attack", "enemy_attack", back(0.95f)),
        clipState("HeavyAttack", "enemy_heavy_attack", back(0.95f)),
        clipState("Shoot", "enemy_shoot"),
        clipState("Hit", "enemy_hit", back(0.95f)),
        clipState("Hit 2", "enemy_hit_side", back(0.95f)),
        clipState("Surprised", "enemy_surprised", back(0.95f)),
        clipState("Death", "enemy_death"),
    });
    return enemyLayout(params, states);
}

// The gunman: the enemy's reactions and moves on the legs, its own rifle poses and cover poses.
json gunmanController() {
    json params = json::array({param("Forward", "float"), param("isDead", "bool")});
    auto back = [](float exitTime) { return json::array({goAfter("Idle", exitTime, 0.2f)}); };
    // The legs and reactions reuse the enemy_ clips, so an edit in addEnemyClips also changes the
    // gunman. Shoot runs to exit time 1.0 and then settles into Aim rather than Idle, which keeps
    // the rifle up between shots.
    json states = json::array({
        clipState("Idle", "gunman_idle"),
        clipState("Aim", "gunman_aim"),
        clipState("Shoot", "gunman_shoot", json::array({goAfter("Aim", 1.0f, 0.08f)})),
        clipState("Walk", "enemy_walk"),
        clipState("Run", "gunman_run"),
        clipState("StrafeLeft", "enemy_strafe_left"),
        clipState("StrafeRight", "enemy_strafe_right"),
        clipState("BackOff", "enemy_back_off"),
        clipState("TurnLeft", "enemy_turn_left"),
        clipState("TurnRight", "enemy_turn_right"),
        clipState("CoverCrouch", "gunman_cover_crouch"),
        clipState("CoverStand", "gunman_cover_stand"),
        clipState("Hit", "enemy_hit", back(0.95f)),
        clipState("Hit 2", "enemy_hit_side", back(0.95f)),
        clipState("Surprised", "enemy_surprised", back(0.95f)),
        clipState("Death", "enemy_death"),
    });
    return enemyLayout(params, states);
}

/// One looping or one-shot clip, nothing else.
json singleStateController(const std::string& state, const std::string& c) {
    // The one state is also the default, so its clip plays as soon as the controller starts, with
    // no parameter to set.
    return {{"format", "gritline-controller"},
            {"parameters", json::array()},
            {"layers",
             {{{"name", "Base"}, {"defaultState", state}, {"states", {clipState(state, c)}}}}}};
}

}  // namespace

std::map<std::string, std::string> buildControllers() {
    // The keys are paths relative to the content folder: main writes each text there, then loads
    // it again by the same key. The trailing newline is added because dump does not write one.
    return {
        {"anim/player.controller.json", playerController().dump(2) + "\n"},
        {"anim/enemy.controller.json", enemyController().dump(2) + "\n"},
        {"anim/gunman.controller.json", gunmanController().dump(2) + "\n"},
        {"anim/door.controller.json", singleStateController("Open", "door_open").dump(2) + "\n"},
        {"anim/captive.controller.json",
         singleStateController("Tied", "captive_tied").dump(2) + "\n"}};
}

}  // namespace animgen
