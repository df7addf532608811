/*
 * Builds a small scene with objects of different collider kinds and checks which of them shape the
 * navmesh. The scene is examined twice: first as raw triangles from gatherStaticColliders, then as
 * a baked mesh probed with samplePosition. The triangle count shows what was collected, and the
 * samples show where the floor stayed walkable.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/nav/nav_colliders.h"
#include "engine/nav/nav_source.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"

using namespace grit;

namespace {

TEST(NavColliders, StaticSolidCollidersAreBakedAndMovingOnesAreNot) {
    Engine engine;
    NavWorld& world = engine.addSystem(std::make_unique<NavWorld>());

    SceneObject& ground = engine.createObject("ground");
    // Centred at y = -0.5 and 1 m thick, so the top face lies at y = 0, the height the samples
    // below use.
    ground.setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().setSize({30, 1, 30});

    SceneObject& pillar = engine.createObject("pillar");  // static sphere, blocks the middle
    pillar.setPosition({0, 1, 0});
    pillar.setLocalScale({2, 2, 2});
    pillar.addComponent<SphereCollider>().setRadius(1.0f);

    SceneObject& crate = engine.createObject("crate");  // has a body: not part of the bake
    crate.setPosition({8, 0.5f, 8});
    crate.addComponent<Body>();
    crate.addComponent<BoxCollider>().setSize({2, 1, 2});

    SceneObject& zone = engine.createObject("zone");  // a trigger: not solid
    zone.setPosition({-8, 0.5f, -8});
    auto& trigger = zone.addComponent<BoxCollider>();
    trigger.setSize({3, 1, 3});
    trigger.setTrigger(true);

    SceneObject& ramp = engine.createObject("ramp");  // a mesh collider with a marker override
    ramp.setPosition({-8, 0, 8});
    ramp.addComponent<MeshCollider>().setMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}}, {0, 2, 1});
    auto& marker = ramp.addComponent<NavMeshSource>();
    marker.size = {3, 1, 3};
    marker.area = NavArea::NotWalkable;

    NavBakeInput input;
    gatherStaticColliders(engine, input);
    // The box gives 12 triangles and the sphere 128. The ramp's single triangle would make it 141,
    // so its marker also keeps the mesh collider out of this list.
    EXPECT_EQ(input.triangleCount(), 12 + 128) << "ground box and pillar sphere only";

    // Must succeed before mesh() is dereferenced, hence the ASSERT.
    ASSERT_TRUE(world.bakeScene(engine));
    NavMesh& mesh = *world.mesh();
    EXPECT_TRUE(mesh.samplePosition({5, 0, -5}, 0.3f).found);
    EXPECT_FALSE(mesh.samplePosition({0, 0, 0}, 0.5f).found)
        << "under the pillar " << mesh.samplePosition({0, 0, 0}, 0.5f).position.y << " "
        << mesh.samplePosition({0, 0, 0}, 0.5f).position.x;
    EXPECT_TRUE(mesh.samplePosition({8, 0, 8}, 0.3f).found) << "the crate can move: no hole";
    EXPECT_TRUE(mesh.samplePosition({-8, 0, -8}, 0.3f).found) << "triggers do not block";
    EXPECT_FALSE(mesh.samplePosition({-8, 0, 8}, 0.3f).found) << "the marker blocks the spot";
}

}  // namespace
