/*
 * Checks what reaches physics from outside: the layer file, sizes and values set by callers, and
 * component fields given as JSON. Settings are parsed on their own first, then installed in an
 * engine, then tried on falling bodies. Bad input must be refused or clamped with a message that
 * names its source, and the simulation must go on with finite values. The last test runs one scene
 * twice and expects equal results.
 */
#include <cmath>

#include "tests/engine/physics/physics_fixture.h"

using namespace grit;
using grit::test::PhysicsTest;

namespace {

const std::string kContentFile = std::string(GRITLINE_SOURCE_DIR) + "/content/physics.json";

TEST(PhysicsSettingsTest, TheGamesLayerFileLoads) {
    PhysicsSettings s;
    std::string error;
    ASSERT_TRUE(s.loadFile(kContentFile, error)) << error;
    EXPECT_EQ(s.layer("Default"), 0);
    EXPECT_EQ(s.layer("TransparentFX"), 1);
    EXPECT_EQ(s.layer("IgnoreRaycast"), 2);
    EXPECT_EQ(s.layer("Water"), 4);
    EXPECT_EQ(s.layer("UI"), 5);
    // An unknown name gives -1, which is no valid shift count; mask() is the way to combine names
    // that may be missing.
    EXPECT_EQ(s.layer("Nope"), -1);
    EXPECT_EQ(s.mask({"Default", "Terrain", "Walls", "Nope"}),
              1u | (1u << s.layer("Terrain")) | (1u << s.layer("Walls")))
        << "unknown names add nothing";
    // Only the lower bound matters here, so these layers may be renumbered from 8 up; Vehicle
    // alone is pinned to 10, by the install test below.
    for (const char* name :
         {"Player", "Enemy", "Vehicle", "Bullet", "Ragdoll", "Terrain", "Trigger"})
        EXPECT_GE(s.layer(name), 8) << name;
    EXPECT_FALSE(s.collides(s.layer("Vehicle"), 12)) << "layer 12 never touches the vehicle body";
    EXPECT_FALSE(s.collides(s.layer("Bullet"), s.layer("Bullet")));
    EXPECT_TRUE(s.collides(s.layer("Player"), s.layer("Default")));
    // Whether two layers collide must not depend on which is named first, so all 32 x 32 ordered
    // pairs are compared with their mirror.
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b)
            ASSERT_EQ(s.collides(a, b), s.collides(b, a));
    EXPECT_NEAR(s.gravity.y, -9.81f, 1e-6f);
}

TEST(PhysicsSettingsTest, BadFilesAreRefusedWithTheReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    // Each text breaks one rule, and `reason` is only a fragment of the expected message, so the
    // wording around it may change. Layer numbers must fit a 32-bit mask, 0 to 31, which is why 40
    // is refused.
    const Case cases[] = {
        {R"({"layers": {"40": "Far"}})", "not a layer number"},
        {R"({"layers": {"8": "A", "9": "A"}})", "used twice"},
        {R"({"layers": {"8": "A"}, "matrix": {"B": []}})", "unknown layer 'B'"},
        {R"({"layers": {"8": "A", "9": "B"}, "matrix": {"A": ["A"]}})", "disagree"},
        {R"({"gravity": [0, "down", 0]})", "gravity"},
        {R"([1, 2])", "expected an object"},
    };
    for (const Case& c : cases) {
        PhysicsSettings s;
        std::string error;
        // The texts are all well-formed JSON; a syntax error would throw from the library's parse
        // before the settings saw it.
        EXPECT_FALSE(s.parse(nlohmann::json::parse(c.json), error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(s.layer("Default"), 0) << "a refused file leaves the settings as they were";
    }
    PhysicsSettings s;
    std::string error;
    EXPECT_FALSE(s.loadFile("/nonexistent/physics.json", error));
}

TEST(PhysicsSettingsTest, InstallingFromTheFile) {
    Engine engine;
    PhysicsWorld& w = installPhysics(engine, loadPhysicsSettings(kContentFile));
    EXPECT_EQ(w.settings().layer("Vehicle"), 10);
    // The second call passes no settings and must return the world already installed, hence the
    // comparison of addresses.
    EXPECT_EQ(&installPhysics(engine), &w) << "one world per engine";
    Engine other;
    LogCapture logs;
    // A file that cannot be read is logged as an error, yet the engine still gets a world, with
    // the default settings.
    PhysicsWorld& fallback =
        installPhysics(other, loadPhysicsSettings("/nonexistent/physics.json"));
    EXPECT_TRUE(logs.contains(LogLevel::Error, "/nonexistent/physics.json"));
    EXPECT_EQ(fallback.settings().layer("Default"), 0);
}

struct LayerMatrixTest : PhysicsTest {};

TEST_F(LayerMatrixTest, LayersThatDoNotCollidePassThrough) {
    PhysicsSettings s;
    std::string error;
    ASSERT_TRUE(s.loadFile(kContentFile, error)) << error;
    world->setSettings(s);
    SceneObject& f = floor(0);
    f.setLayer(s.layer("Default"));
    SceneObject& shell = make("shell", {0, 1, 0});
    shell.setLayer(s.layer("Bullet"));
    body(shell, 0.1f);
    sphere(shell, 0.1f);
    // Straight above `shell`: if the two collided, this one would come to rest on top at about 0.1
    // + 0.2 = 0.3 instead of 0.1.
    SceneObject& other = make("other", {0, 2, 0});
    other.setLayer(s.layer("Bullet"));
    body(other, 0.1f);
    sphere(other, 0.1f);
    SceneObject& detail = make("detail", {3, 1, 0});
    detail.setLayer(12);
    body(detail, 1);
    box(detail, {0.5f, 0.5f, 0.5f});
    SceneObject& car = make("car", {3, 0.25f, 0});
    car.setLayer(s.layer("Vehicle"));
    // Kinematic, so it stays put under `detail`. Its top is at 0.25 + 0.25 = 0.5: a detail stopped
    // by it would rest with its centre at 0.75, one that passes through ends on the floor at 0.25,
    // below the 0.3 checked.
    body(car, 1, true);
    box(car, {1, 0.5f, 1});
    // Two seconds; the longest drop, 1.9 m, takes about 0.62 s, and the rest is time to settle.
    step(128);
    EXPECT_NEAR(shell.position().y, 0.1f, 0.02f) << "bullets land on the ground";
    EXPECT_NEAR(other.position().y, 0.1f, 0.02f) << "and fall through each other";
    EXPECT_LT(detail.position().y, 0.3f) << "layer 12 falls through the vehicle body";
}

struct BadInputTest : PhysicsTest {};

TEST_F(BadInputTest, BadSizesAreLeftOutWithAWarningNamingTheObject) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> add;
    };
    const Case cases[] = {
        {"zeroBox",
         [](SceneObject& o) {
             o.addComponent<BoxCollider>().setSize({1, 0, 1});
         }},
        {"negBox",
         [](SceneObject& o) {
             o.addComponent<BoxCollider>().setSize({-1, 1, 1});
         }},
        {"nanBox",
         [](SceneObject& o) {
             o.addComponent<BoxCollider>().setSize({NAN, 1, 1});
         }},
        {"zeroSphere", [](SceneObject& o) { o.addComponent<SphereCollider>().setRadius(0); }},
        {"negCapsule", [](SceneObject& o) { o.addComponent<CapsuleCollider>().setHeight(-2); }},
        {"emptyMesh",
         [](SceneObject& o) {
             o.addComponent<MeshCollider>().setMesh({{0, 0, 0}}, {});
         }},
        {"badIndex",
         [](SceneObject& o) {
             // Indices 1 and 2 point past the only vertex, so they must be checked before any
             // vertex is read through them.
             o.addComponent<MeshCollider>().setMesh({{0, 0, 0}}, {0, 1, 2});
         }},
        {"flatScale",
         [](SceneObject& o) {
             // The box keeps its default size; only the object's scale flattens it, so the check
             // has to look at the scaled size.
             o.setLocalScale({1, 0, 1});
             o.addComponent<BoxCollider>();
         }},
    };
    for (const Case& c : cases) {
        LogCapture logs;
        SceneObject& o = make(c.name, {0, 0, 0});
        c.add(o);
        RaycastHit hit;
        // No step has run since the collider was added, so the query itself must cause it to be
        // examined, left out and warned about.
        EXPECT_FALSE(world->raycast({0, 5, 0}, {0, -1, 0}, 10, hit)) << c.name;
        EXPECT_TRUE(logs.contains(LogLevel::Warning, c.name)) << c.name;
        // All cases sit at the origin, so each object is removed before the next; the count after
        // the loop shows that none stays behind.
        engine.destroy(o);
        step();
    }
    EXPECT_EQ(world->colliderCount(), 0);
}

TEST_F(BadInputTest, NonFiniteValuesNeverSpread) {
    floor(0);
    SceneObject& o = make("crate", {0, 2, 0});
    Body& b = body(o, 1);
    box(o, {1, 1, 1});
    step(4);
    LogCapture logs;
    b.setVelocity({NAN, 0, 0});
    b.setAngularVelocity({0, INFINITY, 0});
    b.addForce({0, NAN, 0});
    b.addTorque({NAN, 0, 0}, ForceMode::Impulse);
    // The force is finite and only the point is not: one bad argument is enough to refuse the
    // call, making this the fifth warning.
    b.addForceAtPosition({1, 0, 0}, {NAN, 0, 0});
    EXPECT_GE(logs.count("crate"), 5) << "every refused value is reported with the object's name";
    step(4);
    Vec3 before = o.position();
    // Only x is broken, but the pose is judged as a whole. `before` was read after the refused
    // calls, so it also serves as the last good position to compare with.
    o.setPosition({NAN, 1, 0});  // a broken transform write
    step(4);
    EXPECT_TRUE(logs.contains(LogLevel::Warning, "crate"));
    EXPECT_TRUE(o.position().isFinite()) << "the body restores its last good pose";
    EXPECT_NEAR(o.position().x, before.x, 0.1f);
    EXPECT_TRUE(b.velocity().isFinite());

    SceneObject& s = make("wall", {0, 0, 5});
    box(s, {1, 1, 1});
    s.setPosition({INFINITY, 0, 0});
    RaycastHit hit;
    // The result is left unchecked, since the aim is that a query and further steps get past a
    // static collider at infinity without upsetting the crate.
    world->raycast({0, 0, 0}, {0, 0, 1}, 10, hit);
    step(2);
    EXPECT_TRUE(o.position().isFinite());
}

TEST_F(BadInputTest, NonPositiveMassIsClampedWithAWarning) {
    floor(0);
    LogCapture logs;
    SceneObject& o = make("ghost", {0, 1, 0});
    Body& b = body(o, 0);
    box(o, {1, 1, 1});
    // One second; the fall from 1 to the resting height of 0.5 takes about 0.32 s. A body treated
    // as static because of its zero mass would still be at 1.
    step(64);
    EXPECT_TRUE(logs.contains(LogLevel::Warning, "ghost"));
    EXPECT_GT(b.mass(), 0);
    EXPECT_NEAR(o.position().y, 0.5f, 0.05f) << "still a dynamic body that falls and rests";
    EXPECT_TRUE(o.position().isFinite());
    // The first bad mass was set before the body had ever been stepped; this one reaches a body
    // already simulated, and must be clamped too.
    b.setMass(-5);
    step();
    EXPECT_GT(b.mass(), 0);
}

TEST(PhysicsTypesTest, SceneFilesCanCreateTheComponents) {
    TypeRegistry types;
    registerPhysicsTypes(types);
    // The listed fields must exist; extra ones in the registry do not fail the test. Renaming a
    // listed field breaks it, as it would break scene files that use the name.
    struct Expect {
        const char* type;
        std::vector<const char*> fields;
    };
    const Expect expected[] = {
        {"Body",
         {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "centerOfMass",
          "continuousCollision", "freezeRotationZ"}},
        {"BoxCollider", {"isTrigger", "center", "material", "size"}},
        {"SphereCollider", {"isTrigger", "radius"}},
        {"CapsuleCollider", {"radius", "height"}},
        {"MeshCollider", {"vertices", "indices"}},
        {"WheelCollider",
         {"radius", "suspensionDistance", "spring", "damper", "targetPosition", "forwardFriction",
          "sidewaysFriction", "motorTorque", "brakeTorque", "steerAngle", "mass"}},
    };
    for (const Expect& e : expected) {
        const TypeInfo* t = types.find(e.type);
        ASSERT_NE(t, nullptr) << e.type;
        EXPECT_TRUE(t->create) << e.type;
        for (const char* f : e.fields)
            EXPECT_NE(t->field(f), nullptr) << e.type << "." << f;
    }
    // Field values arrive through the codecs, as a scene file would give them.
    auto c = types.find("BoxCollider")->create();
    FieldContext ctx;
    // Decoding writes straight into the component made by create(), so the checks further down
    // read the values back through its ordinary getters.
    ASSERT_TRUE(types.find("BoxCollider")->field("size")->decode(*c, nlohmann::json{2, 3, 4}, ctx));
    ASSERT_TRUE(types.find("BoxCollider")
                    ->field("material")
                    ->decode(*c, nlohmann::json{{"friction", 0.1}, {"bounceCombine", 3}}, ctx))
        << ctx.error;
    auto& box = static_cast<BoxCollider&>(*c);
    EXPECT_EQ(box.size(), (Vec3{2, 3, 4}));
    EXPECT_FLOAT_EQ(box.material().friction, 0.1f);
    // The 3 in the JSON stands for Maximum, so the enum's numbers are part of the scene format:
    // reordering it would change the meaning of stored scenes.
    EXPECT_EQ(box.material().bounceCombine, CombineRule::Maximum);
}

TEST_F(PhysicsTest, SameInputSameRun) {
    // Builds a complete engine on each call, so nothing carried over from the first run can
    // influence the second.
    auto run = [](std::vector<Vec3>& out) {
        Engine e;
        e.time().fixedDeltaTime = static_cast<float>(grit::test::kDt);
        installPhysics(e);
        SceneObject& f = e.createObject("floor");
        f.setPosition({0, -0.5f, 0});
        f.addComponent<BoxCollider>().setSize({20, 1, 20});
        std::vector<SceneObject*> crates;
        for (int i = 0; i < 12; ++i) {
            SceneObject& o = e.createObject("c" + std::to_string(i));
            // The small offsets repeat every three crates in x and every two in z while the height
            // climbs from 1 to 13.1, so crates land on one another off centre and the run depends
            // on many contacts.
            o.setPosition({0.3f * (i % 3), 1.0f + i * 1.1f, 0.2f * (i % 2)});
            o.setRotation(Quat::euler(0, 17.0f * i, 5));
            o.addComponent<Body>();
            o.addComponent<BoxCollider>();
            crates.push_back(&o);
        }
        // 200 steps are 3.125 s, and the highest crate needs about 1.6 s to fall, so the compared
        // positions come after the pile has collided.
        grit::test::stepFrames(e, 200);
        for (SceneObject* o : crates)
            out.push_back(o->position());
    };
    std::vector<Vec3> a, b;
    run(a);
    run(b);
    EXPECT_EQ(a, b);
}

}  // namespace
