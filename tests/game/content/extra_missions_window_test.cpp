// The menu's EXTRA MISSIONS window, opened from its button against a loopback content server:
// a mission ready to play, a download on its way, and a server that has none, each drawn
// offscreen against its golden image.
#include <gtest/gtest.h>

#include "tests/game/content/bundle_loader_fixture.h"
#include "tests/game/scenes/screenshot_fixture.h"
#include "tests/support/image_compare.h"

namespace game::test {
namespace {

using ExtraMissionsMenuTest = BundleLoaderTest;
using ExtraMissionsPicture = BundleWindowTest<ScreenshotTest<640, 360>>;

TEST_F(ExtraMissionsMenuTest, TheMenuButtonOpensTheWindowWhichDownloadsFromTheSettingsAddress) {
    server.route("/extra_missions.bundle", {200, bundleOf({"scenes/Rooftops.json"})});
    // The route and address are in place before the menu loads, and the hit count is read before
    // the tap. Zero hits there, followed by a mission name on the card, ties the download to the
    // opening of the window.
    settings->bundleUrl = server.url("/extra_missions.bundle");
    load("MainMenu");
    frames(2);
    EXPECT_FALSE(need(window).activeSelf());
    EXPECT_EQ(server.hits("/extra_missions.bundle"), 0)
        << "nothing is asked before the window opens";

    tap("MenuCanvas/MainPanel/ExtraButton");
    EXPECT_TRUE(need(window).activeInHierarchy());
    settle();
    // The bundle holds scenes/Rooftops.json. The card shows that path without its folder and
    // extension, and Play then loads a scene under the same short name.
    EXPECT_EQ(text("Card/Mission"), "Rooftops");
    tap(part("Card/Buttons/PlayButton"));
    frames(1);
    EXPECT_EQ(engine.activeSceneName(), "Rooftops");
    EXPECT_EQ(errors(), "");
}

TEST_F(ExtraMissionsPicture, AMissionReadyToPlay) {
    server.route("/extra_missions.bundle", {200, bundleOf({"scenes/Rooftops.json"})});
    settings->bundleUrl = server.url("/extra_missions.bundle");
    load("MainMenu");
    tap("MenuCanvas/MainPanel/ExtraButton");
    settle();
    frames(10);
    EXPECT_TRUE(grit::test::matchesGolden(shot(), "scene_extra_missions_ready"));
}

TEST_F(ExtraMissionsPicture, ADownloadOnItsWay) {
    // A full minute is allowed so that the stalled transfer is still pending, not timed out, when
    // the picture is taken.
    settings->download.totalTimeoutMs = 60000;
    // The body stops after 450 of its 1000 bytes, which holds progress at 450 / 1000 = 45%. Both
    // the awaited status text and the golden image depend on that figure.
    server.route("/extra_missions.bundle",
                 {.status = 200, .body = std::string(1000, 'x'), .stallAfter = 450});
    settings->bundleUrl = server.url("/extra_missions.bundle");
    load("MainMenu");
    tap("MenuCanvas/MainPanel/ExtraButton");
    waitForStatus("Downloading extra missions... 45%");
    frames(10);
    EXPECT_TRUE(grit::test::matchesGolden(shot(), "scene_extra_missions_downloading"));
}

TEST_F(ExtraMissionsPicture, AServerWithoutTheBundle) {
    // No route is set for this address, so the server answers 404 and the card has to show the
    // failure.
    settings->bundleUrl = server.url("/extra_missions.bundle");
    load("MainMenu");
    tap("MenuCanvas/MainPanel/ExtraButton");
    settle();
    frames(10);
    EXPECT_EQ(text("Card/Body"), "Extra missions are unavailable: HTTP 404 Not Found");
    EXPECT_TRUE(grit::test::matchesGolden(shot(), "scene_extra_missions_unavailable"));
}

}  // namespace
}  // namespace game::test
