// The bundle loader in the extra missions window, against a content server on 127.0.0.1: the
// scenes of a bundle in its order, one download a run, every bad download an error with its
// reason and no label, and a play button that loads nothing before there is a scene.
#include <gtest/gtest.h>

#include "engine/platform/sha256.h"
#include "engine/ui/button.h"
#include "game/content/extra_missions_panel.h"
#include "tests/game/content/bundle_loader_fixture.h"

namespace game::test {
namespace {

// The tests route a bundle on the local server, open a window scene whose loader asks for it, step
// frames until the loader is idle or partway, and read the outcome from the log, the card and the
// downloader. A loaded bundle outlives its scene within a run, while a failed or abandoned
// download must leave neither a bundle nor a running transfer. This helper returns the scene name
// lines in log order, matching the prefix only at the start of an entry.
std::vector<std::string> sceneNameLines(const grit::LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& e : log.entries())
        if (e.text.rfind("Scene Name in file", 0) == 0) out.push_back(e.text);
    return out;
}

TEST_F(BundleLoaderTest, NamesTheLastSceneOfTheBundleAndPlaysIt) {
    server.route("/extra.bundle", {200, bundleOf({"scenes/A.json", "missions/B.json"})});
    // The checks up to settle see the window before the download is done: a dash for the mission
    // and a button that cannot be pressed.
    openWindowScene("Window", server.url("/extra.bundle"));
    EXPECT_EQ(text("Card/Mission"), "\u2014");
    EXPECT_FALSE(playable());
    settle();

    EXPECT_EQ(sceneNameLines(log),
              (std::vector<std::string>{"Scene Name in fileA", "Scene Name in fileB"}));
    EXPECT_EQ(text("Card/Mission"), "B");
    EXPECT_EQ(text("Card/Body"), "Ready to play");
    EXPECT_FALSE(need(part("Card/Progress")).activeSelf());
    EXPECT_TRUE(playable());
    EXPECT_EQ(errors(), "");

    tap(part("Card/Buttons/PlayButton"));
    EXPECT_TRUE(log.contains("Click On btn to play the Scene"));
    // The tap only asks for the scene; the change shows after a frame. The object InB is written
    // by bundleOf, so finding it proves that the scene came out of the bundle.
    frames(1);
    EXPECT_EQ(engine.activeSceneName(), "B");
    EXPECT_TRUE(engine.findByName("InB"));

    // A loader in a later scene of the run takes the same bundle without a new request.
    log.clear();
    openWindowScene("LaterWindow", server.url("/extra.bundle"));
    // Two frames without settle are enough, as nothing is fetched. The log was cleared, so the two
    // name lines belong to this second loader, and the hit count stays at 1.
    frames(2);
    EXPECT_FALSE(loader().busy());
    EXPECT_EQ(text("Card/Mission"), "B");
    EXPECT_EQ(sceneNameLines(log).size(), 2u);
    EXPECT_EQ(server.hits("/extra.bundle"), 1);
    EXPECT_TRUE(AssetsBundleLoader::assetBundle(engine));
}

// A ustar archive (gzip'd) whose one member climbs out of the bundle.
std::string escapingBundle() {
    // A tar header is one block of 512 bytes with fields at fixed offsets. Numbers are octal text,
    // so the size at 124 reads 2, the length of the "{}" body.
    std::string header(512, '\0');
    const std::string name = "../../.config/autostart.json";
    header.replace(0, name.size(), name);
    header.replace(100, 7, "0000644");
    header.replace(124, 11, "00000000002");
    header[156] = '0';
    // The length is given because the text holds a zero byte that would otherwise end it. The
    // literal is split so that the zero escape does not swallow the digits after it.
    header.replace(257, 8,
                   std::string("ustar\0"
                               "00",
                               8));
    // The checksum is defined over the header with its own field filled with spaces, so this comes
    // after all other fields are set and before the sum is taken.
    header.replace(148, 8, "        ");
    unsigned sum = 0;
    for (unsigned char c : header)
        sum += c;
    char digits[8];
    // Six octal digits and the ending zero byte fill seven of the eight bytes; the last keeps its
    // space.
    std::snprintf(digits, sizeof digits, "%06o", sum);
    header.replace(148, 7, std::string(digits, 7));
    // The two bytes of content are padded by 510 to a full block, and two empty blocks end the
    // archive.
    return grit::gzipBytes(header + "{}" + std::string(510, '\0') + std::string(1024, '\0'));
}

TEST_F(BundleLoaderTest, ABadDownloadIsAnErrorWithItsReasonAndLeavesTheLabel) {
    const std::string good = bundleOf({"scenes/A.json"});
    struct Case {
        const char* route;
        grit::test::HttpResponse response;
        const char* reason;
        std::string pin;
    };
    // The fixture's limits decide two rows: 70 << 10 is 71680 bytes against a maximum of 65536,
    // and the body that stalls after 10 bytes runs into the 1500 ms total.
    const Case cases[] = {
        {"/missing", {404, "<h1>Not Found</h1>"}, "HTTP 404 Not Found", ""},
        {"/garbage", {200, "<html>maintenance</html>"}, "extra.bundle: not a gzip file", ""},
        {"/truncated",
         {.status = 200, .body = good, .declaredLength = 5000},
         "the download ended early",
         ""},
        {"/slow", {.status = 200, .body = good, .stallAfter = 10}, "timed out", ""},
        {"/big", {200, std::string(70 << 10, 'x')}, "larger than the limit of 65536 bytes", ""},
        {"/pinned", {200, good}, "the file's SHA-256 is", grit::sha256Hex("another file")},
        {"/escape",
         {200, escapingBundle()},
         "extra.bundle: member '../../.config/autostart.json' at byte 0: a '..' in the path",
         ""},
        {"/old", {200, bundleOf({"scenes/A.json"}, "0.0.1")}, "made for engine 0.0.1", ""},
        {"/collides",
         {200, bundleOf({"scenes/MainMenu.json"})},
         "the scene 'MainMenu' would replace a scene of the game",
         ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        // The path ends in the same file name for each route because several expected reasons
        // start with it.
        const std::string path = std::string(c.route) + "/extra.bundle";
        server.route(path, c.response);
        openWindowScene("Window" + std::to_string(n++), server.url(path), c.pin);
        settle();
        // The last match wins, so a failure from an earlier case that is still in the log is not
        // taken for this one. With no match the text stays empty and the search for the reason
        // fails.
        std::string logged;
        for (const auto& e : log.entries())
            if (e.level == grit::LogLevel::Error &&
                e.text.rfind("Failed to download AssetBundle!", 0) == 0)
                logged = e.text;
        EXPECT_NE(logged.find(c.reason), std::string::npos) << logged;
        EXPECT_EQ(text("Card/Mission"), "\u2014");
        EXPECT_EQ(text("Card/Body").rfind("Extra missions are unavailable: ", 0), 0u)
            << text("Card/Body");
        EXPECT_NE(text("Card/Body").find(c.reason), std::string::npos) << text("Card/Body");
        EXPECT_FALSE(playable());
        EXPECT_FALSE(need(part("Card/Progress")).activeSelf());
        EXPECT_FALSE(AssetsBundleLoader::assetBundle(engine));
        EXPECT_FALSE(log.contains("Scene Name in file"));
        EXPECT_EQ(downloads->runningCount(), 0u) << "released";
    }
}

TEST_F(BundleLoaderTest, PlayBeforeTheDownloadEndsLoadsNothingAndClosingTheWindowReleasesIt) {
    // Raised from the fixture's 1500 ms so that the stalled transfer cannot time out while the
    // test works on it. It stops after 300 of 1000 bytes, hence 30% and a fill of 0.3.
    settings->download.totalTimeoutMs = 60000;
    server.route("/slow.bundle",
                 {.status = 200, .body = std::string(1000, 'x'), .stallAfter = 300});
    openWindowScene("Window", server.url("/slow.bundle"));
    waitForStatus("Downloading extra missions... 30%");
    EXPECT_TRUE(need(part("Card/Progress")).activeInHierarchy());
    EXPECT_FLOAT_EQ(widgets::fill(&need(part("Card/Progress/Fill"))), 0.3f);

    tap(part("Card/Buttons/PlayButton"));  // not yet pressable
    // Called directly to get past the disabled button, so the loader's own check has to refuse.
    loader().LoadAssetBundleScene();
    EXPECT_TRUE(log.contains(grit::LogLevel::Warning, "No extra mission to play yet"));
    EXPECT_FALSE(log.contains("Click On btn to play the Scene"));
    EXPECT_EQ(engine.pendingLoad(), "");
    frames(1);
    EXPECT_EQ(engine.activeSceneName(), "Window");

    // Closed while it waits: the download goes; opened again, it asks again.
    tap(part("Card/Buttons/CloseButton"));
    EXPECT_FALSE(need(window).activeSelf());
    downloads->poll();
    EXPECT_EQ(downloads->runningCount(), 0u);
    EXPECT_FALSE(loader().busy());
    // The route now serves a whole bundle. The second hit shows that reopening starts a new
    // request and does not resume the released one.
    server.route("/slow.bundle", {200, bundleOf({"scenes/Later.json"})});
    need(window).getComponent<ExtraMissionsPanel>()->Open();
    settle();
    EXPECT_EQ(text("Card/Mission"), "Later");
    EXPECT_EQ(server.hits("/slow.bundle"), 2);
}

TEST_F(BundleLoaderTest, ABundleWithoutScenesLeavesTheLabelAndNothingToPlay) {
    server.route("/empty.bundle", {200, bundleOf({})});
    openWindowScene("Window", server.url("/empty.bundle"));
    settle();
    EXPECT_EQ(text("Card/Mission"), "\u2014");
    EXPECT_EQ(text("Card/Body"), "The content server has no extra missions yet");
    EXPECT_FALSE(playable());
    EXPECT_FALSE(log.contains("Scene Name in file"));
    EXPECT_EQ(errors(), "");
    // An empty bundle is no error, yet a direct call must still find nothing to load.
    loader().LoadAssetBundleScene();
    EXPECT_FALSE(log.contains("Click On btn to play the Scene"));
    EXPECT_EQ(engine.pendingLoad(), "");
}

TEST_F(BundleLoaderTest, LeavingTheSceneWhileItDownloadsReleasesTheDownload) {
    settings->download.totalTimeoutMs = 60000;
    server.route("/slow.bundle",
                 {.status = 200, .body = std::string(1000, 'x'), .stallAfter = 300});
    openWindowScene("Window", server.url("/slow.bundle"));
    // Waiting for 30% makes sure that the transfer is under way when the scene is left.
    waitForStatus("Downloading extra missions... 30%");
    EXPECT_EQ(downloads->runningCount(), 1u);

    content->addSceneText("Elsewhere", R"({"format": "gritline-scene", "version": 1,
                                           "objects": [{"name": "Here"}]})");
    // The new scene has no loader, so loader() would throw here; the checks go through the
    // downloader and the bundle kept for the engine.
    load("Elsewhere");
    downloads->poll();
    EXPECT_EQ(downloads->runningCount(), 0u);
    EXPECT_FALSE(AssetsBundleLoader::assetBundle(engine));
    EXPECT_FALSE(log.contains("Failed to download AssetBundle!"));
    EXPECT_EQ(errors(), "");
}

}  // namespace
}  // namespace game::test
