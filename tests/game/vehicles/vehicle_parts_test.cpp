// A vehicle's companions: the collision-correction copy of its body mesh and the motorcycle's
// suspension strut.
#include "engine/render/mesh_renderer.h"
#include "game/vehicles/mesh_collider_correct.h"
#include "game/vehicles/motorcycle_suspension_scaler.h"
#include "tests/game/vehicles/vehicle_fixture.h"

namespace game::test {
namespace {

using grit::LogCapture;

// Two scene tests step small rigs and compare the transforms of a vehicle's helper parts with what
// they should follow. The first lets a car generate a collider object from its body mesh, drives
// off to see the copy keep up, and then hands objects stuck on it over to the mesh. The second
// runs a table of strut settings on bare objects before fitting a strut to a motorcycle rig. In
// both, the component fields are set before the first step, as the work under test happens while
// the engine steps.
class VehicleParts : public VehicleScene {};

TEST_F(VehicleParts, CorrectionColliderCopiesTheBodyMeshFollowsItAndHandsOverWhatSticksToIt) {
    flatGround();
    Rig r = car();
    grit::SceneObject& mesh = child(*r.root, "BodyMesh", {0, 0.6f, 0});
    mesh.setLocalScale({1.8f, 0.7f, 4});
    mesh.addComponent<grit::render::MeshRenderer>().mesh = "box";
    r.vehicle->VehicleMesh = &mesh;
    r.vehicle->GenerateOnStart = true;
    step(2);

    grit::MeshCollider* collider = r.vehicle->correctionCollider();
    ASSERT_NE(collider, nullptr);
    grit::SceneObject& copy = collider->object();
    EXPECT_EQ(copy.name(), "[Mesh Collider Correct]");
    EXPECT_EQ(copy.layer(), 12);
    EXPECT_EQ(copy.parent(), nullptr) << "at the scene root";
    EXPECT_EQ(copy.getComponent<grit::render::MeshRenderer>(), nullptr) << "invisible";
    EXPECT_EQ(collider->indices().size(), 36u) << "the box's twelve triangles";
    EXPECT_EQ(copy.getComponent<MeshColliderCorrect>()->Mesh.get(), &mesh);

    r.vehicle->GenerateMeshColliderCorrection();
    EXPECT_EQ(r.vehicle->correctionCollider(), collider) << "made once";

    // The second of driving moves the mesh well away from where the copy was made, so a copy that
    // stood still would miss the half-metre limit below.
    r.vehicle->IsOn = true;
    drive(*r.vehicle, 1);
    seconds(1);
    EXPECT_GT(mesh.position().z, 1);
    EXPECT_LT(distance(copy.position(), mesh.position()), 0.5f) << "follows every fixed step";
    // Between fixed steps the copy may lag behind the mesh, hence the loose limit above; an
    // explicit update closes the gap to 1e-5.
    r.vehicle->UpdateMeshColliderCorrection();
    EXPECT_LT(distance(copy.position(), mesh.position()), 1e-5f);

    // A hole stuck on the correction collider moves over to the body mesh at the next contact.
    grit::SceneObject& hole = engine.createObject("Hole", &copy);
    // The mark hangs under the hole, not directly under the copy, so the checks below show that
    // nested children are each re-parented to the mesh and the hierarchy comes out flat.
    grit::SceneObject& mark = engine.createObject("Mark", &hole);
    copy.getComponent<MeshColliderCorrect>()->MoveChildrenToMesh();
    EXPECT_EQ(hole.parent(), &mesh);
    EXPECT_EQ(mark.parent(), &mesh);
    EXPECT_TRUE(copy.children().empty());

    // The capture must exist before the call to catch its message. No VehicleMesh is linked to
    // this second car, so generating logs an error and leaves the collider null.
    LogCapture logs;
    Rig bare = car({6, 0.4f, 0});
    bare.vehicle->GenerateMeshColliderCorrection();
    EXPECT_TRUE(
        logs.contains(grit::LogLevel::Error, "Mesh Collider Correct Generate: need a linked mesh"));
    EXPECT_EQ(bare.vehicle->correctionCollider(), nullptr);
}

TEST_F(VehicleParts, SuspensionStrutAimsStretchesAndPlacesTheWheel) {
    struct Case {
        const char* what;
        bool lookAt;
        // Zero means no limit. The distance is sqrt(2² + 1.5²) = 2.5, which is past a limit of 2
        // but within one of 3.
        float maxDistance;
        float startZ;
        float expectZ;
    };
    // The wheel stands 2 below and 1.5 behind the strut: the stretch is 2.5 x LenghtOffset (1).
    const Case cases[] = {
        {"no limit", true, 0, 1, 2.5f},
        {"limit 2 reached: the scale stays", true, 2, 1, 1},
        {"limit 3 not reached", true, 3, 1, 2.5f},
        {"look-at off: only the stretch", false, 0, 1, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearScene();
        grit::SceneObject& frame = engine.createObject("Frame");
        grit::SceneObject& strut = engine.createObject("Strut", &frame);
        strut.setLocalPosition({0, 2, 0});
        strut.setLocalScale({1, 1, c.startZ});
        // A turned start gives the look-at cases something to override and the last case something
        // to keep.
        const Quat start = Quat::euler(0, 30, 0);
        strut.setLocalRotation(start);
        grit::SceneObject& wheel = engine.createObject("Wheel");
        wheel.setPosition({0, 0, -1.5f});
        auto& s = strut.addComponent<MotorcycleSuspensionScaler>();
        s.WheelTarget = &wheel;
        s.LenghtOffset = 1;
        s.MaxDistance = c.maxDistance;
        s.LookAt = c.lookAt;
        step();
        EXPECT_FLOAT_EQ(strut.localScale().z, c.expectZ);
        if (c.lookAt) {
            // From the wheel (0, 0, -1.5) to the strut (0, 2, 0) is (0, 2, 1.5); divided by its
            // length 2.5 that is (0, 0.8, 0.6).
            EXPECT_LT(distance(strut.forward(), Vec3{0, 0.8f, 0.6f}), 1e-4f)
                << "z runs from the wheel to the strut";
        } else {
            EXPECT_LT(grit::angle(strut.localRotation(), start), 1e-3f);
        }
    }

    // With a z scale of 1 the wheel model sits exactly on the wheel collider.
    clearScene();
    flatGround();
    Rig b = bike();
    grit::SceneObject& strut = child(*b.root, "Fork", {0, 0.9f, 0.7f});
    grit::SceneObject& bar = child(*b.root, "Bar", {0, 1, 0.6f});
    auto& s = strut.addComponent<MotorcycleSuspensionScaler>();
    s.WheelTarget = b.vehicle->Wheels[0];
    // Scaling is switched off to hold z at 1, the scale at which the placing is exact.
    s.Scale = false;
    s.LookAt = false;
    s.WheelColliderTarget = b.wheels[0];
    s.HandleBarForwardDirection = &bar;
    step(16);
    Vec3 p;
    Quat q;
    b.wheels[0]->worldPose(p, q);
    EXPECT_LT(distance(b.vehicle->Wheels[0]->position(), p), 1e-5f);
}

}  // namespace
}  // namespace game::test
