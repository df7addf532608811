#pragma once
// The extra missions window against a loopback content server the test starts: scenes holding
// the shipped window with the loader pointed at the server, bundles made in the test, and frames
// stepped until a download settles.
#include <chrono>
#include <string>
#include <vector>

#include "engine/assets/bundle_archive.h"
#include "engine/assets/content_library.h"
#include "engine/core/version.h"
#include "engine/platform/download.h"
#include "engine/ui/button.h"
#include "game/content/assets_bundle_loader.h"
#include "game/content/bundle_settings.h"
#include "game/common/widgets.h"
#include "tests/game/scenes/scene_fixture.h"
#include "tests/support/http_test_server.h"

namespace game::test {

/// A bundle file of these scenes (paths) in order, each an empty object named after the scene.
inline std::string bundleOf(const std::vector<std::string>& scenes,
                            const std::string& engineVersion = grit::kEngineVersion) {
    nlohmann::json list = scenes;
    std::vector<grit::ArchiveMember> members{
        {"bundle.json", R"({"format": "gritline-bundle", "version": 1, "engine": ")" +
                            engineVersion + R"(", "scenes": )" + list.dump() +
                            R"(, "assets": []})"}};
    for (const std::string& s : scenes)
        members.push_back({s, R"({"format": "gritline-scene", "version": 1, "objects": [
            {"name": "In)" + grit::SceneBundle::sceneName(s) + R"("}]})"});
    std::string error;
    return grit::writeArchive(members, error).value_or("");
}

class BundleLoaderTest : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        settings = engine.service<BundleSettings>();
        ASSERT_TRUE(settings);
        settings->download.totalTimeoutMs = 1500;
        settings->download.maxBytes = 64 << 10;
        downloads = engine.system<grit::Downloader>();
        ASSERT_TRUE(downloads);
        content = engine.service<grit::ContentLibrary>();
    }

    /// A scene holding the extra missions window, open, its loader pointed at `url` (empty: the
    /// settings), with `pin` as its digest.
    void openWindowScene(const std::string& name, const std::string& url,
                         const std::string& pin = "") {
        content->addSceneText(name, R"({"format": "gritline-scene", "version": 1, "objects": [
          {"name": "Canvas", "components": [{"type": "Canvas", "fields": {
             "referenceResolution": [1920, 1080], "matchWidthOrHeight": 1}}],
           "children": [{"name": "Extra", "template": "templates/ui/extra_missions_panel.json",
             "active": true, "components": [{"type": "AssetsBundleLoader", "fields": {
               "bundleUrl": ")" + url + R"(", "bundleSha256": ")" + pin + R"("}}]}]}]})");
        load(name);
    }

    AssetsBundleLoader& loader() {
        auto* l = engine.findFirst<AssetsBundleLoader>(true);
        if (!l) throw std::runtime_error("no loader in the scene");
        return *l;
    }

    /// Frames until the loader's download sequence has ended (a real-time bound keeps a fault
    /// from hanging the test).
    void settle() {
        frames(1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (loader().busy() && std::chrono::steady_clock::now() < deadline) {
            downloads->waitAndPoll(20);
            frames(1);
        }
        ASSERT_FALSE(loader().busy());
    }

    std::string text(const std::string& path) const { return widgets::text(&need(path)); }
    bool playable() const { return need(kPlay).getComponent<grit::Button>()->isInteractable(); }

    static constexpr const char* kWindow = "Canvas/Extra";
    static constexpr const char* kLabel = "Canvas/Extra/Card/Mission";
    static constexpr const char* kStatus = "Canvas/Extra/Card/Body";
    static constexpr const char* kPlay = "Canvas/Extra/Card/Buttons/PlayButton";
    static constexpr const char* kBar = "Canvas/Extra/Card/Progress";

    grit::test::HttpTestServer server;
    BundleSettings* settings = nullptr;
    grit::Downloader* downloads = nullptr;
    grit::ContentLibrary* content = nullptr;
};

}  // namespace game::test
