/*
 * Checks when the engine's pose epoch, a counter, goes up: after an ancestor's move, a layer
 * change and a detach from the parent, but not after reading a pose or setting the same layer
 * again.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"

using namespace grit;

TEST(PoseEpochTest, MovesReparentsAndLayerChangesBumpItReadsDoNot) {
    Engine engine;
    SceneObject& parent = engine.createObject("parent");
    SceneObject& child = engine.createObject("child", &parent);
    uint64_t e = engine.poseEpoch();
    (void)child.worldPose();
    (void)child.position();
    EXPECT_EQ(engine.poseEpoch(), e) << "reading poses changes nothing";
    parent.setPosition({1, 0, 0});
    EXPECT_GT(engine.poseEpoch(), e) << "an ancestor's move counts";
    // Read afresh so that the next check sees the layer change alone.
    e = engine.poseEpoch();
    child.setLayer(3);
    EXPECT_GT(engine.poseEpoch(), e);
    e = engine.poseEpoch();
    child.setLayer(3);
    EXPECT_EQ(engine.poseEpoch(), e) << "setting the same layer is no change";
    child.setParent(nullptr);
    EXPECT_GT(engine.poseEpoch(), e);
}
