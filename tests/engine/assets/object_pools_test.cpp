// The pools of template instances: a handed-back object is switched off and comes back at its
// next spawn, fresh (its delayed calls gone, its "when enabled" run again), a timed hand-back
// meant for an earlier use is dropped, a decal comes off what it was stuck to, and objects
// that died with a scene are never handed out.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/content_library.h"
#include "engine/assets/object_pools.h"
#include "tests/support/manual_clock.h"

using namespace grit;

namespace {

// Counts its switch-ons and fires a delayed call, as an effect would.
struct Spark : Component {
    int enables = 0;
    int fizzles = 0;
    void onEnabled() override {
        ++enables;
        callLater("Fizzle", 1);
    }
    void Fizzle() { ++fizzles; }
    static void reflect(TypeBuilder<Spark>& t) { t.method("Fizzle", &Spark::Fizzle); }
};

constexpr const char* kSpark = R"({"format": "gritline-template", "version": 1, "object": {
    "name": "Spark", "components": [{"type": "Spark"}], "children": [{"name": "Glow"}]}})";

class PoolsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.types().add<Spark>("Spark");
        installContent(engine).addText("templates/spark.json", kSpark);
        pools = &installPools(engine);
    }
    SceneObject* spawn(Vec3 at = {}, SceneObject* parent = nullptr) {
        return pools->spawn("templates/spark.json", at, Quat::identity(), parent);
    }
    void seconds(double s) { test::stepSeconds(engine, s); }

    Engine engine;
    ObjectPools* pools = nullptr;
};

TEST_F(PoolsTest, AHandedBackObjectComesBackFreshAtItsNextSpawn) {
    SceneObject* first = spawn({1, 0, 0});
    ASSERT_NE(first, nullptr);
    Ref<SceneObject> ref(first);
    Spark* spark = first->getComponent<Spark>();
    pools->despawn(*first);
    EXPECT_TRUE(first->activeSelf()) << "handed back at the end of the frame, like a destroy";
    engine.step(test::kDt);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(pools->freeCount("templates/spark.json"), 1);

    SceneObject* again = spawn({5, 0, 2});
    EXPECT_EQ(again, first) << "the free one, not a new one";
    EXPECT_EQ(pools->createdCount(), 1);
    EXPECT_TRUE(again->activeInHierarchy());
    EXPECT_EQ(again->position(), (Vec3{5, 0, 2}));
    EXPECT_EQ(spark->enables, 2);
    seconds(1.1);
    EXPECT_EQ(spark->fizzles, 1) << "the first use's delayed call went with its hand-back";

    SceneObject* second = spawn();
    EXPECT_NE(second, first) << "a pool with none free makes another";
    EXPECT_EQ(pools->createdCount(), 2);
}

TEST_F(PoolsTest, ATimedHandBackMeantForAnEarlierUseIsDropped) {
    SceneObject* o = spawn();
    pools->despawn(*o, 2);  // first use: back in 2 s
    seconds(0.5);
    pools->despawn(*o);  // back early (it hit something)
    engine.step(test::kDt);
    ASSERT_EQ(spawn(), o);  // second use
    pools->despawn(*o, 5);
    seconds(2);
    EXPECT_TRUE(o->activeSelf()) << "the first use's 2 s are no business of the second";
    seconds(3.1);
    EXPECT_FALSE(o->activeSelf());
}

TEST_F(PoolsTest, ADecalComesOffWhatItWasStuckToWhenHandedBack) {
    SceneObject& wall = engine.createObject("Wall");
    SceneObject* hole = spawn({0, 1, 0}, &wall);
    ASSERT_EQ(hole->parent(), &wall);
    pools->despawn(*hole, 1);
    seconds(1.1);
    EXPECT_EQ(hole->parent(), nullptr);
    engine.destroy(wall);
    engine.step(test::kDt);
    EXPECT_EQ(spawn(), hole) << "it outlived the wall";
}

TEST_F(PoolsTest, ObjectsGoneWithTheirSceneOrTheirParentAreNeverHandedOut) {
    SceneObject& enemy = engine.createObject("Enemy");
    SceneObject* stuck = spawn({}, &enemy);
    pools->despawn(*stuck, 10);
    SceneObject* free = spawn();
    pools->despawn(*free);
    engine.step(test::kDt);
    engine.destroy(enemy);  // takes the decal with it
    engine.destroy(*free);  // as a scene load would
    engine.step(test::kDt);
    seconds(10);
    SceneObject* fresh = spawn();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(pools->createdCount(), 3);
    EXPECT_TRUE(fresh->activeInHierarchy());
}

TEST_F(PoolsTest, WarmedInstancesWaitSwitchedOffAndObjectsOfNoPoolAreDestroyed) {
    pools->warm("templates/spark.json", 3);
    EXPECT_EQ(pools->freeCount("templates/spark.json"), 3);
    SceneObject* o = spawn();
    EXPECT_EQ(pools->createdCount(), 3);
    EXPECT_EQ(o->getComponent<Spark>()->enables, 1) << "its first switch-on is its spawn";

    SceneObject& plain = engine.createObject("Plain");
    Ref<SceneObject> ref(&plain);
    despawnPooled(plain, 0.5);
    seconds(0.6);
    EXPECT_FALSE(ref);
}

}  // namespace
