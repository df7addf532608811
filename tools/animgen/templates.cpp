// The characters as templates: a skeleton of bone objects under the root, primitive
// body parts on the bones in team colours, and the animator with its controller.
#include <nlohmann/json.hpp>

#include "engine/anim/humanoid_rig.h"
#include "tools/animgen/clip_builder.h"

namespace animgen {

namespace {

using nlohmann::json;

// Decides both the mesh name and the scaling rule in boneObject: a box takes its extents as the
// scale, a capsule takes half its y.
enum class Shape { Box, Capsule };
// Shirt and Pants parts are also widened by the look's bulk. Trim is the last branch of the colour
// choice, so a value added here without its own branch there gets the trim colour.
enum class Paint { Shirt, Pants, Skin, Shoes, Trim };

// One primitive hung on a bone. The numbers are for a figure 1.8 tall; boneObject multiplies
// centre and size by height / 1.8.
struct Part {
    B bone;
    Shape shape;
    Vec3 centre;  // in the bone's space, at height 1.8
    Vec3 size;    // full extents; a capsule's y is its length
    Paint paint;
};

// characterTemplate keeps pointers into this list, which is why it is static and const. A bone may
// appear more than once, as Head does; the order here sets the order and the number suffix of its
// parts.
const std::vector<Part>& bodyParts() {
    static const std::vector<Part> parts = {
        {B::Hips, Shape::Box, {0, 0.0f, 0}, {0.3f, 0.16f, 0.18f}, Paint::Pants},
        {B::Spine, Shape::Box, {0, 0.07f, 0}, {0.28f, 0.15f, 0.17f}, Paint::Shirt},
        {B::Chest, Shape::Box, {0, 0.07f, 0}, {0.32f, 0.15f, 0.19f}, Paint::Shirt},
        {B::UpperChest, Shape::Box, {0, 0.07f, 0}, {0.37f, 0.15f, 0.2f}, Paint::Shirt},
        {B::Neck, Shape::Capsule, {0, 0.05f, 0}, {0.09f, 0.12f, 0.09f}, Paint::Skin},
        {B::Head, Shape::Box, {0, 0.1f, 0.01f}, {0.19f, 0.23f, 0.21f}, Paint::Skin},
        {B::Head, Shape::Box, {0, 0.13f, 0.1f}, {0.16f, 0.05f, 0.03f}, Paint::Trim},  // eyes band
        {B::LeftUpperArm, Shape::Capsule, {0, -0.14f, 0}, {0.1f, 0.32f, 0.1f}, Paint::Shirt},
        {B::RightUpperArm, Shape::Capsule, {0, -0.14f, 0}, {0.1f, 0.32f, 0.1f}, Paint::Shirt},
        {B::LeftLowerArm, Shape::Capsule, {0, -0.13f, 0}, {0.085f, 0.3f, 0.085f}, Paint::Skin},
        {B::RightLowerArm, Shape::Capsule, {0, -0.13f, 0}, {0.085f, 0.3f, 0.085f}, Paint::Skin},
        {B::LeftHand, Shape::Box, {0, -0.06f, 0}, {0.06f, 0.12f, 0.09f}, Paint::Skin},
        {B::RightHand, Shape::Box, {0, -0.06f, 0}, {0.06f, 0.12f, 0.09f}, Paint::Skin},
        {B::LeftUpperLeg, Shape::Capsule, {0, -0.21f, 0}, {0.15f, 0.47f, 0.15f}, Paint::Pants},
        {B::RightUpperLeg, Shape::Capsule, {0, -0.21f, 0}, {0.15f, 0.47f, 0.15f}, Paint::Pants},
        {B::LeftLowerLeg, Shape::Capsule, {0, -0.21f, 0}, {0.12f, 0.45f, 0.12f}, Paint::Pants},
        {B::RightLowerLeg, Shape::Capsule, {0, -0.21f, 0}, {0.12f, 0.45f, 0.12f}, Paint::Pants},
        {B::LeftFoot, Shape::Box, {0, -0.03f, 0.05f}, {0.1f, 0.07f, 0.23f}, Paint::Shoes},
        {B::RightFoot, Shape::Box, {0, -0.03f, 0.05f}, {0.1f, 0.07f, 0.23f}, Paint::Shoes},
    };
    return parts;
}

// Rounds to four decimals in double, so 0.1f is written as 0.1 and not as 0.10000000149.
json vec(Vec3 v) {
    auto r = [](double x) { return std::round(x * 10000.0) / 10000.0; };
    return {r(v.x), r(v.y), r(v.z)};
}

// Same idea as vec with three decimals; alpha is written too, so the array has four numbers.
json color(grit::Color c) {
    auto r = [](double x) { return std::round(x * 1000.0) / 1000.0; };
    return {r(c.r), r(c.g), r(c.b), r(c.a)};
}

// Builds one bone with all that hangs below it, calling itself for each child bone. Children come
// in a fixed order: body parts, carried objects, then bones. The bone must have an entry in
// offsets, or at() throws; missing entries in the other maps just mean nothing to add.
json boneObject(B bone, const CharacterLook& look,
                const std::map<B, std::vector<const Part*>>& parts,
                const std::map<B, std::vector<B>>& kids, const std::map<B, Vec3>& offsets) {
    // Bones are written with a position but no scale, so nothing is inherited and each length has
    // to be multiplied by k here. A height of 1.95 gives k = 1.083.
    const float k = look.height / 1.8f;
    json o = {{"name", grit::humanoidBoneName(bone)}, {"position", vec(offsets.at(bone) * k)}};
    json children = json::array();
    int n = 0;
    if (auto it = parts.find(bone); it != parts.end()) {
        for (const Part* p : it->second) {
            Vec3 size = p->size * k;
            // Bulk thickens clothed parts across x and z only, so limbs keep their length and
            // joints still meet. For the brute the Chest box becomes 0.32 * 1.083 * 1.25 = 0.433
            // wide but only 0.15 * 1.083 = 0.163 high.
            if (p->paint == Paint::Shirt || p->paint == Paint::Pants)
                size = {size.x * look.bulk, size.y, size.z * look.bulk};
            grit::Color c = p->paint == Paint::Shirt   ? look.shirt
                            : p->paint == Paint::Pants ? look.pants
                            : p->paint == Paint::Skin  ? look.skin
                            : p->paint == Paint::Shoes ? look.shoes
                                                       : look.trim;
            std::string shape = p->shape == Shape::Box ? "box" : "capsule";
            // The capsule primitive is 2 long with radius 0.5: scale to the part.
            Vec3 scale = p->shape == Shape::Box ? size : Vec3{size.x, size.y * 0.5f, size.z};
            // The first part of a bone has no number and the second ends in 1, which keeps the
            // names within a bone distinct.
            json part = {{"name", std::string(grit::humanoidBoneName(bone)) + "Part" +
                                      (n ? std::to_string(n) : "")},
                         {"position", vec(p->centre * k)},
                         {"scale", vec(scale)}};
            // The component comes from a callback the look supplies; with none set, the part is
            // only a named, placed and scaled object.
            if (look.partComponent)
                part["components"] = json::array({look.partComponent(shape, c)});
            children.push_back(part);
            ++n;
        }
    }
    // Carried objects are copied in as they are: neither k nor bulk touches them, so a rifle keeps
    // its size on a taller body.
    if (auto it = look.carried.find(bone); it != look.carried.end())
        for (const json& c : it->second)
            children.push_back(c);
    if (auto it = kids.find(bone); it != kids.end())
        for (B c : it->second)
            children.push_back(boneObject(c, look, parts, kids, offsets));
    // Bones at the ends of the limbs with nothing on them get no children key instead of an empty
    // array.
    if (!children.empty()) o["children"] = children;
    return o;
}

// The rifle at the right shoulder, pointing where the chest faces, with the muzzle and the two
// grips the hands are put on.
json heldRifle() {
    // A marker object: a name and a position, nothing to draw.
    auto at = [](const char* name, Vec3 p) { return json{{"name", name}, {"position", vec(p)}}; };
    // The turn and the half scale sit on Model alone. Muzzle and the grips are its siblings, so
    // their positions are in the rifle's own unscaled space.
    return {{"name", "Rifle"},
            {"position", vec({0.11f, 0.04f, 0.2f})},
            {"children", json::array({{{"name", "Model"},
                                       {"template", "templates/props/gun_rifle.json"},
                                       {"rotation", {0, -90, 0}},
                                       {"scale", {0.5, 0.5, 0.5}}},
                                      at("Muzzle", {0, 0.015f, 0.5f}),
                                      at("GripRight", {0, -0.06f, -0.07f}),
                                      at("GripLeft", {0, -0.03f, 0.17f})})}};
}

}  // namespace

// Turns the flat part list and rig into lookup tables by bone, then lets boneObject walk the tree
// from Hips. A bone that cannot be reached from Hips would not be written.
json characterTemplate(const CharacterLook& look) {
    std::map<B, std::vector<const Part*>> parts;
    for (const Part& p : bodyParts())
        parts[p.bone].push_back(&p);
    std::map<B, std::vector<B>> kids;
    std::map<B, Vec3> offsets;
    // Children are listed in rig order, which therefore fixes their order in the file. A bone
    // without a parent gets an offset but is nobody's child.
    for (const grit::RigBone& r : grit::standardHumanoidRig()) {
        offsets[r.bone] = r.offset;
        if (auto parent = grit::humanoidParent(r.bone)) kids[*parent].push_back(r.bone);
    }
    json components =
        json::array({{{"type", "HumanoidMap"}, {"fields", json::object()}},
                     {{"type", "Animator"}, {"fields", {{"controller", look.controller}}}}});
    // The explicit json::array keeps the single Hips object wrapped in a list, as children is
    // elsewhere.
    json root = {{"name", look.name},
                 {"tag", look.tag},
                 {"components", components},
                 {"children", json::array({boneObject(B::Hips, look, parts, kids, offsets)})}};
    return {{"format", "gritline-template"}, {"version", 1}, {"object", root}};
}

// Looks are built by copying an earlier one and overriding fields, so a change to player or grunt
// reaches the copies wherever they do not set that field themselves.
std::vector<CharacterLook> characterLooks() {
    const grit::Color skin{0.86f, 0.67f, 0.54f};
    CharacterLook player;
    player.file = "templates/player_body.json";
    player.name = "Player";
    player.tag = "Player";
    player.controller = "anim/player.controller.json";
    player.shirt = {0.16f, 0.38f, 0.82f};
    player.pants = {0.16f, 0.18f, 0.27f};
    player.skin = skin;
    player.shoes = {0.08f, 0.08f, 0.09f};
    player.trim = {0.05f, 0.05f, 0.07f};

    // Keeps the player's skin and shoes.
    CharacterLook grunt = player;
    grunt.file = "templates/enemy_grunt.json";
    grunt.name = "EnemyGrunt";
    grunt.tag = "Enemy";
    grunt.controller = "anim/enemy.controller.json";
    grunt.shirt = {0.78f, 0.14f, 0.1f};
    grunt.pants = {0.27f, 0.24f, 0.2f};
    grunt.trim = {0.95f, 0.8f, 0.1f};

    // Keeps the grunt's tag and controller, so it shares the grunt's animations; height and bulk
    // make the difference.
    CharacterLook brute = grunt;
    brute.file = "templates/enemy_brute.json";
    brute.name = "EnemyBrute";
    brute.height = 1.95f;
    brute.bulk = 1.25f;
    brute.shirt = {0.42f, 0.05f, 0.08f};
    brute.pants = {0.12f, 0.12f, 0.12f};
    brute.skin = {0.62f, 0.45f, 0.36f};
    brute.trim = {0.9f, 0.45f, 0.08f};
    CharacterLook gunman = grunt;
    gunman.file = "templates/enemy_gunman.json";
    gunman.name = "EnemyGunman";
    gunman.controller = "anim/gunman.controller.json";
    gunman.shirt = {0.36f, 0.4f, 0.22f};
    gunman.pants = {0.22f, 0.21f, 0.17f};
    gunman.trim = {0.85f, 0.12f, 0.1f};
    gunman.shoes = {0.12f, 0.1f, 0.08f};
    // Hung on UpperChest, the rifle follows the chest's turns and not those of a hand.
    gunman.carried[B::UpperChest] = {heldRifle()};
    // The captive of the kidnapping mission, tied to a chair.
    CharacterLook captive = player;
    // Copied from player, not from an enemy, so no rifle or enemy tag comes along.
    captive.file = "templates/captive.json";
    captive.name = "Captive";
    captive.tag = "Civilian";
    captive.controller = "anim/captive.controller.json";
    captive.height = 1.66f;
    captive.bulk = 0.85f;
    captive.shirt = {0.93f, 0.78f, 0.2f};
    captive.pants = {0.2f, 0.36f, 0.55f};
    captive.skin = {0.8f, 0.6f, 0.47f};
    captive.trim = {0.25f, 0.14f, 0.08f};
    // Goes through pointers to change the locals themselves, and must run before the return, which
    // copies them into the vector.
    for (CharacterLook* l : {&player, &grunt, &brute, &gunman, &captive})
        l->partComponent = [](const std::string& shape, grit::Color c) {
            return json{{"type", "MeshRenderer"},
                        {"fields", {{"mesh", shape}, {"color", color(c)}}}};
        };
    return {player, grunt, brute, gunman, captive};
}

}  // namespace animgen
