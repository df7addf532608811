// The ragdoll: rig files checked entry by entry, a rig that does not fit its skeleton refused
// whole, bones without physical presence while animated, and the shipped humanoid rig falling
// ten metres with every joint inside its limits.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/humanoid_rig.h"
#include "engine/anim/ragdoll_rig.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/math.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/ragdoll/ragdoll.h"
#include "tests/support/manual_clock.h"

using namespace grit;
using nlohmann::json;

namespace {

constexpr const char* kShippedRig = "anim/ragdoll/player.ragdoll.json";

// A null parent makes a root bone. A null joint leaves the key out altogether, which lets a case
// build a child that lacks its joint.
json bone(const char* name, const char* parent, json joint = nullptr) {
    json b = {{"bone", name}, {"shape", "capsule"}, {"radius", 0.05}, {"height", 0.3}, {"mass", 2}};
    if (parent) b["parent"] = parent;
    if (!joint.is_null()) b["joint"] = joint;
    return b;
}
// The limits are in degrees, and the joint may turn one way only, from -90 up to the rest pose at
// 0.
json hinge() {
    return {{"kind", "hinge"}, {"axis", {1, 0, 0}}, {"low", -90}, {"high", 0}};
}
json rigOf(json bones) {
    return {{"format", "gritline-ragdoll"}, {"version", 1}, {"bones", bones}};
}
/// `a` with the keys of `b` added.
json operator+(json a, const json& b) {
    // update() replaces a key that both sides have, so `b` wins.
    a.update(b);
    return a;
}

// Builds a world with physics, animation and a floor. Rig files that a test puts into `files` are
// found before the shipped ones, so a test can supply a bad rig without touching the disk.
struct RagdollTest : ::testing::Test {
    Engine engine;
    std::shared_ptr<std::map<std::string, std::string>> files =
        std::make_shared<std::map<std::string, std::string>>();
    PhysicsWorld* world = nullptr;

    void SetUp() override {
        engine.time().fixedDeltaTime = static_cast<float>(test::kDt);
        PhysicsSettings settings;
        world = &installPhysics(engine, settings);
        // The reader keeps its own share of the map, so it does not depend on the fixture's
        // lifetime, and it sees files added after SetUp.
        auto f = files;
        const auto shipped = contentFileReader(animationContentRoot());
        AnimationConfig config;
        config.reader = [f, shipped](const std::string& path) -> std::optional<std::string> {
            if (auto it = f->find(path); it != f->end()) return it->second;
            return shipped(path);
        };
        installAnimation(engine, config);
        registerRagdollTypes(engine.types());
        // The box is 1 thick and centred at -0.5, so its top lies at height 0 and the heights
        // checked later are measured from the ground.
        SceneObject& ground = engine.createObject("Ground");
        ground.setPosition({0, -0.5f, 0});
        ground.addComponent<BoxCollider>().setSize({40, 1, 40});
    }

    /// A standard humanoid at `at` carrying a ragdoll of `rig`.
    Ragdoll& character(const std::string& rig, Vec3 at = {}, const char* name = "Hero") {
        // The rig name is set only after the component is added, so the batch holds skeleton,
        // component and name together. The tests look at built() directly after it ends.
        engine.beginBatch();
        SceneObject& root = engine.createObject(name);
        root.setPosition(at);
        buildHumanoidSkeleton(engine, root);
        Ragdoll& r = root.addComponent<Ragdoll>();
        r.rig = rig;
        engine.endBatch();
        return r;
    }
    // Counts the bodies and colliders under a character; 0 means that a refused rig left no part
    // of itself behind.
    static int componentsBelow(SceneObject& root) {
        std::vector<Body*> bodies;
        std::vector<Collider*> colliders;
        root.getComponentsInChildren(bodies, true);
        root.getComponentsInChildren(colliders, true);
        return static_cast<int>(bodies.size() + colliders.size());
    }
};

// Each faulty rig must give a null result, a message naming the fault, and the file's path at the
// front of that message. Most cases hold a single fault, so that no other check can answer first.
TEST_F(RagdollTest, RigFileFaultsNameTheirEntry) {
    struct Case {
        json rig;
        const char* fault;
    };
    const Case cases[] = {
        {json{{"format", "gritline-clip"}}, "not a ragdoll rig"},
        {rigOf(json::array()), "'bones' must be a non-empty list"},
        {rigOf({bone("Hips", nullptr), bone("Spline", "Hips", hinge())}),
         "no humanoid bone 'Spline'"},
        {rigOf({bone("Hips", nullptr), bone("Chest", "Hips")}), "needs a 'joint'"},
        {rigOf({bone("Hips", nullptr), bone("LeftLowerLeg", "LeftUpperLeg", hinge())}),
         "bones[1] (LeftLowerLeg): parent 'LeftUpperLeg' must be listed before it"},
        {rigOf({bone("Hips", nullptr), bone("Hips", "Hips", hinge())}), "bone listed twice"},
        {rigOf({bone("Hips", nullptr),
                bone("Chest", "Hips", {{"kind", "hinge"}, {"low", 30}, {"high", -30}})}),
         "hinge limits must run from low to high"},
        {rigOf({bone("Hips", nullptr), bone("Chest", "Hips", {{"kind", "ball"}})}),
         "bones[1].joint: 'kind' must be"},
        {rigOf({json{{"bone", "Hips"}, {"shape", "box"}, {"size", {0.3, -1, 0.2}}, {"mass", 3}}}),
         "a box needs a positive 'size'"},
        {rigOf({bone("Hips", nullptr)}) + json{{"colour", "red"}}, "unknown key 'colour'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(parseRagdollRig(c.rig, "anim/ragdoll/bad.json", error), nullptr) << c.fault;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
        // rfind with position 0 can match only at the very start of the message.
        EXPECT_EQ(error.rfind("anim/ragdoll/bad.json", 0), 0u) << error;
    }
    // What the generator writes reads back the same.
    std::string error;
    auto shipped = engine.system<AnimationSystem>()->library().ragdollRig(kShippedRig, error);
    ASSERT_TRUE(shipped) << error;
    auto again = parseRagdollRig(ragdollRigToJson(*shipped), "again", error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(ragdollRigToJson(*again), ragdollRigToJson(*shipped));
}

// These rigs name real humanoid bones and list parents first, so the fault shows only against the
// skeleton: an arm hung from the other side, a link that jumps over a bone the rig also has, and a
// foot the skeleton does not know. The last file does not exist at all.
TEST_F(RagdollTest, ARigThatDoesNotFitTheSkeletonIsRefusedWhole) {
    (*files)["bad/cross.json"] =
        rigOf({bone("Hips", nullptr), bone("RightUpperArm", "Hips", hinge()),
               bone("LeftLowerArm", "RightUpperArm", hinge())})
            .dump();
    (*files)["bad/skips.json"] =
        rigOf({bone("Hips", nullptr), bone("LeftUpperArm", "Hips", hinge()),
               bone("LeftLowerArm", "Hips", hinge())})
            .dump();
    (*files)["bad/nofoot.json"] =
        rigOf({bone("Hips", nullptr), bone("LeftFoot", "Hips", hinge())}).dump();
    struct Case {
        const char* rig;
        const char* fault;
    };
    const Case cases[] = {
        {"bad/cross.json", "'LeftLowerArm' does not hang below 'RightUpperArm'"},
        {"bad/skips.json", "'LeftLowerArm' hangs from 'Hips' past 'LeftUpperArm'"},
        {"bad/nofoot.json", "bone 'LeftFoot' is not in the skeleton's humanoid map"},
        {"bad/missing.json", "bad/missing.json: cannot be read"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new capture for each case, so that the count at the end covers this character alone.
        LogCapture logs;
        const std::string name = "Odd" + std::to_string(n++);
        engine.beginBatch();
        SceneObject& root = engine.createObject(name);
        buildHumanoidSkeleton(engine, root);
        if (std::string(c.rig) == "bad/nofoot.json")  // a skeleton that names its foot otherwise
            root.findChild("Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot")->setName("LeftAnkle");
        Ragdoll& r = root.addComponent<Ragdoll>();
        r.rig = c.rig;
        engine.endBatch();
        EXPECT_FALSE(r.built()) << c.rig;
        EXPECT_TRUE(logs.contains(LogLevel::Error, "Ragdoll on '" + name + "'")) << c.rig;
        EXPECT_TRUE(logs.contains(c.fault)) << c.rig;
        EXPECT_TRUE(logs.contains("no ragdoll built")) << c.rig;
        EXPECT_EQ(componentsBelow(root), 0) << c.rig << ": nothing half-built";
        // The rig was already refused, so the count of 1 below covers both the first attempt and
        // this call.
        r.setSimulated(true);  // asking again neither builds nor logs twice
        EXPECT_EQ(logs.count("no ragdoll built"), 1);
    }
}

TEST_F(RagdollTest, AnimatedBonesHaveNoPhysicalPresence) {
    Ragdoll& r = character(kShippedRig);
    ASSERT_TRUE(r.built());
    Animator& a = r.object().addComponent<Animator>();
    test::stepFrames(engine, 2);
    // The ray starts at z = 2 and is 4 long, so it passes right through the character at the
    // origin, well above the floor. A miss means that the bones have no colliders in the world.
    const Vec3 from{0, 1.2f, 2}, toward{0, 0, -1};  // through the chest
    EXPECT_FALSE(world->raycast(from, toward, 4));
    EXPECT_EQ(world->bodyCount(), 0);

    // From here the bones belong to the physics: the bodies enter the world, the ray hits one of
    // them and the animator is switched off.
    r.setSimulated(true, {1, 0, 0});
    test::stepFrames(engine, 1);
    EXPECT_EQ(world->bodyCount(), static_cast<int>(r.bodies().size()));
    EXPECT_FALSE(a.enabled()) << "the animation lets go of the bones";
    RaycastHit hit;
    ASSERT_TRUE(world->raycast(from, toward, 4, hit));
    EXPECT_EQ(hit.object->layer(), 13);
    // The start was 1 m/s; the bound of 0.5 leaves room for what the joints take away within the
    // first frame.
    EXPECT_GT(r.bodyOf(HumanoidBone::Hips)->velocity().x, 0.5f) << "it keeps the velocity given";

    // Going back must undo both changes: the bodies leave the world and the animator runs again.
    r.setSimulated(false);
    test::stepFrames(engine, 1);
    EXPECT_EQ(world->bodyCount(), 0);
    EXPECT_TRUE(a.enabled());
}

// The turn of `child` from its rest pose relative to `parent`, split into the swing of `axis`
// (degrees) and the twist about it (signed degrees).
void swingTwist(const SceneObject& parent, const SceneObject& child, Quat restRelative, Vec3 axis,
                float& swing, float& twist) {
    // The child's turn as seen from its parent, with the rest pose taken out. A joint at rest
    // gives the identity, so swing and twist are both 0.
    const Quat rel = restRelative.inverse() * (parent.rotation().inverse() * child.rotation());
    const Vec3 a = axis.normalized();
    // A turn about the axis leaves the axis where it is, so only the part that tips it over counts
    // as swing.
    swing = angle(a, rel * a);
    const Vec3 v{rel.x, rel.y, rel.z};
    const float along = dot(v, a);
    // For a pure turn by t about the axis, `along` is sin(t/2) and w is cos(t/2), so twice the
    // arctangent gives t back; the factor turns radians into degrees.
    twist = 2 * std::atan2(along, rel.w) * 57.2957795f;
    // Twice an arctangent can reach 360 either way, and a quaternion and its negative mean the
    // same turn. A twist of 350 is thus brought back to -10, to be compared with signed limits.
    if (twist > 180) twist -= 360;
    if (twist < -180) twist += 360;
}

// Drops three characters, one after another, and checks each joint after each step: its angles
// against the rig's limits, and the bone's place against its pivot. Afterwards the body must lie
// still on the floor.
TEST_F(RagdollTest, JointsHoldTheirLimitsThroughATenMetreFall) {
    std::string error;
    auto rig = engine.system<AnimationSystem>()->library().ragdollRig(kShippedRig, error);
    ASSERT_TRUE(rig) << error;
    // Landing flat, on the head and on the feet, tipped and spun, so every joint is tried.
    int n = 0;
    for (const float tilt : {0.0f, 60.0f, -60.0f}) {
        SCOPED_TRACE("tipped " + std::to_string(tilt));
        // Earlier fallers stay in the world, so each new one starts 4 metres further along x, at
        // 0, 4 and 8, all above the floor that reaches to 20.
        Ragdoll& r =
            character(kShippedRig, {n * 4.0f, 10, 0}, ("Faller" + std::to_string(n)).c_str());
        ++n;
        ASSERT_TRUE(r.built());
        // Turned before the simulation takes over, so the fall begins in this pose.
        r.object().findChild("Hips")->setRotation(Quat::euler(tilt, 20, 30));
        r.setSimulated(true, {1, 0, 0.5f});
        HumanoidMap& map = *r.object().getComponent<HumanoidMap>();
        // `def` points into the rig's bone list, so `rig` must outlive these entries.
        struct Rest {
            const RagdollBoneDef* def;
            Quat relative;
        };
        // Recorded before the first step, while the bones still hold their rest pose towards each
        // other. Turning the hips does not disturb this, as it carries the bones below along.
        std::vector<Rest> rests;
        for (const RagdollBoneDef& d : rig->bones)
            if (d.hasParent)
                rests.push_back(
                    {&d, (map.bone(d.parent)->rotation().inverse() * map.bone(d.bone)->rotation())
                             .normalized()});
        // How far a joint is past its limits, in degrees (0 inside them).
        auto overshoot = [&](const Rest& rest) {
            const RagdollBoneDef& d = *rest.def;
            float swing = 0, twist = 0;
            swingTwist(*map.bone(d.parent), *map.bone(d.bone), rest.relative, d.joint.axis, swing,
                       twist);
            // A hinge should not swing at all, so the whole swing counts as overshoot. With limits
            // of -90 and 0, a twist of 10 and one of -100 are both 10 degrees too far.
            if (d.joint.kind == RagdollJointKind::Hinge)
                return std::max({0.0f, swing, d.joint.low - twist, twist - d.joint.high});
            // The swing is held against the larger of the two swing limits, so excess in the
            // narrower direction alone does not show here.
            return std::max({0.0f, swing - std::max(d.joint.swing1, d.joint.swing2),
                             std::fabs(twist) - d.joint.twist});
        };
        // The limits are soft: the impact at 14 m/s bends them and stretches the pivots for a
        // moment, then they hold.
        constexpr float kAtImpact = 35, kAfter = 8;
        constexpr int kImpactSteps = 32;
        // Stays -1 until the lowest bone first drops under 0.4 metres. During the fall the strict
        // bounds apply.
        int landedAt = -1;
        for (int i = 0; i < 64 * 5; ++i) {
            test::stepFrames(engine, 1);
            float lowest = 1e9f;
            for (const Ref<Body>& b : r.bodies())
                lowest = std::min(lowest, b->object().position().y);
            if (landedAt < 0 && lowest < 0.4f) landedAt = i;
            // Landing at step 90 gives the wide bounds for steps 90 to 121; from 122 on the strict
            // ones hold again.
            const bool settling = landedAt >= 0 && i - landedAt < kImpactSteps;
            for (const Rest& rest : rests) {
                const RagdollBoneDef& d = *rest.def;
                SCOPED_TRACE(std::string(humanoidBoneName(d.bone)) + " at step " +
                             std::to_string(i));
                // ASSERT rather than EXPECT: the first breach ends the test, instead of repeating
                // for the remaining bones and steps.
                ASSERT_LT(overshoot(rest), settling ? kAtImpact : kAfter);
                // The bone stays on its pivot in the parent.
                const SceneObject& b = *map.bone(d.bone);
                const Joint* j = b.getComponent<Joint>();
                ASSERT_NE(j, nullptr);
                // The anchor is stored in the parent's own space, so it is carried into the world
                // before measuring. The bone may drift 8 cm from it around the impact and 2 cm at
                // other times.
                ASSERT_LT(
                    distance(b.position(), map.bone(d.parent)->transformPoint(j->connectedAnchor)),
                    settling ? 0.08f : 0.02f);
            }
        }
        // Down on the ground and at rest.
        const SceneObject& hips = *r.rootBone();
        // The hips must be low enough to be lying down, but not under the floor's top at 0.
        EXPECT_LT(hips.position().y, 0.35f);
        EXPECT_GT(hips.position().y, 0.0f);
        EXPECT_LT(r.bodyOf(HumanoidBone::Hips)->velocity().length(), 0.1f);
        for (const Ref<Body>& b : r.bodies())
            EXPECT_GT(b->object().position().y, -0.05f)
                << b->object().name() << " sank into the ground";
    }
}

}  // namespace
