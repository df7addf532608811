#pragma once
// The extra missions window against a loopback content server the test starts: scenes holding
// the shipped window with the loader pointed at the server, bundles made in the test, and frames
// stepped until a download settles.
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/bundle_archive.h"
#include "engine/assets/content_library.h"
#include "engine/core/version.h"
#include "engine/platform/download.h"
#include "engine/ui/button.h"
#include "game/common/widgets.h"
#include "game/content/assets_bundle_loader.h"
#include "game/content/bundle_settings.h"
#include "tests/game/scenes/scene_fixture.h"
#include "tests/support/http_test_server.h"

namespace game::test {

/// A bundle file of these scenes (paths) in order, each one object named "In" + the scene.
inline std::string bundleOf(const std::vector<std::string>& scenes,
                            const std::string& engineVersion = grit::kEngineVersion) {
    nlohmann::json list = scenes;
    std::vector<grit::ArchiveMember> members{
        {"bundle.json", R"({"format": "gritline-bundle", "version": 1, "engine": ")" +
                            engineVersion + R"(", "scenes": )" + list.dump() +
                            R"(, "assets": []})"}};
    for (const std::string& s : scenes)
        members.push_back({s, R"({"format": "gritline-scene", "version": 1, "objects": [
            {"name": "In)" + grit::SceneBundle::sceneName(s) +
                                  R"("}]})"});
    std::string error;
    return grit::writeArchive(members, error).value_or("");
}

/// Over a scene test (SceneTest, or ScreenshotTest for pictures).
template <class Base>
class BundleWindowTest : public Base {
  protected:
    using Base::frames;
    using Base::need;

    void SetUp() override {
        Base::SetUp();
        if (this->IsSkipped()) return;
        grit::Engine& engine = this->engine;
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
               "bundleUrl": ")" + url + R"(", "bundleSha256": ")" +
                                        pin + R"("}}]}]}]})");
        this->load(name);
        window = "Canvas/Extra";
    }

    AssetsBundleLoader& loader() {
        grit::Engine& engine = this->engine;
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

    /// Frames until the window's status reads `status`.
    void waitForStatus(const std::string& status) {
        frames(1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (text("Card/Body") != status && std::chrono::steady_clock::now() < deadline) {
            downloads->waitAndPoll(20);
            frames(1);
        }
        ASSERT_EQ(text("Card/Body"), status);
    }

    /// A part of the window ("Card/Mission").
    std::string part(const std::string& path) const { return window + "/" + path; }
    std::string text(const std::string& path) const { return widgets::text(&need(part(path))); }
    bool playable() const {
        const grit::SceneObject& play = need(part("Card/Buttons/PlayButton"));
        return play.getComponent<grit::Button>()->isInteractable();
    }

    grit::test::HttpTestServer server;
    BundleSettings* settings = nullptr;
    grit::Downloader* downloads = nullptr;
    grit::ContentLibrary* content = nullptr;
    /// The window's path: "Canvas/Extra" in a test scene, "MenuCanvas/ExtraMissionsPanel" in
    /// the menu.
    std::string window = "MenuCanvas/ExtraMissionsPanel";
};

using BundleLoaderTest = BundleWindowTest<SceneTest>;

}  // namespace game::test
