// The player walking with the camera behind: the camera's drawn position moves evenly from frame
// to frame while the fixed step moves the body and the pivot at its own rate.
#include <algorithm>
#include <vector>

#include "tests/game/player/player_fixture.h"

namespace game::test {
namespace {

/// (largest - smallest) / mean of the per-frame moves of a track of positions.
float judder(const std::vector<Vec3>& track) {
    std::vector<float> moves;
    for (size_t i = 1; i < track.size(); ++i)
        moves.push_back(grit::distance(track[i], track[i - 1]));
    float sum = 0;
    for (float m : moves)
        sum += m;
    const float mean = sum / static_cast<float>(moves.size());
    const auto [lo, hi] = std::minmax_element(moves.begin(), moves.end());
    return mean > 0 ? (*hi - *lo) / mean : 0;
}

TEST_F(PlayerScene, TheCameraIsDrawnMovingEvenlyWhileThePlayerWalks) {
    flatGround();
    spawnPlayer({0, 0, -20}, 30);
    keyDown(Key::W);
    seconds(2);  // up to walking speed, the pivot caught up
    const grit::SceneObject& camera = cam->mCamera->object();
    std::vector<Vec3> drawn, simulated;
    for (int frame = 0; frame <= 120; ++frame) {
        step();
        drawn.push_back(engine.drawnPoses().pose(camera).position);
        simulated.push_back(camera.position());
    }
    EXPECT_GT(grit::distance(drawn.front(), drawn.back()), 2) << "the player did not walk";
    // The simulated camera moves in steps of 1/50 s seen in frames of 1/64 s: some frames it
    // stands, others it jumps; drawn between the steps it moves nearly the same every frame.
    EXPECT_GT(judder(simulated), 0.9f);
    EXPECT_LT(judder(drawn), 0.15f);
}

}  // namespace
}  // namespace game::test
