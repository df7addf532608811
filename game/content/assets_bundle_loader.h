#pragma once
// Plays a scene that is not part of the installed game: downloads a scene bundle from the
// content server (once per run; later loaders reuse it), shows the name of its last scene in a
// label, and loads that scene when the play button calls LoadAssetBundleScene().
#include <memory>
#include <string>

#include "engine/assets/scene_bundle.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/sequence.h"
#include "engine/platform/download.h"
#include "engine/ui/button.h"

namespace grit {
class Engine;
}

namespace game {

class AssetsBundleLoader : public grit::Component {
  public:
    /// Address of the bundle file; empty: the game's bundle settings.
    std::string bundleUrl;
    /// Expected SHA-256 of the bundle file (64 hex digits); empty: the settings' pin, if any.
    std::string bundleSha256;
    /// Shows the scene's name.
    grit::Ref<grit::SceneObject> lableText;
    /// Says what is going on in plain words: downloading, ready, or why it failed.
    grit::Ref<grit::SceneObject> statusText;
    /// Shown only while the download runs, with a filled image of its progress.
    grit::Ref<grit::SceneObject> progressBar;
    grit::Ref<grit::SceneObject> progressFill;
    /// Can be pressed once there is a scene to play.
    grit::Ref<grit::Button> playButton;

    static constexpr const char* kUnavailable = "Extra missions are unavailable: ";

    void onEnabled() override;
    void onFirstFrame() override;
    void onFrame() override;

    /// Loads the scene named in the label (for the play button); with no name yet it does
    /// nothing but warn.
    void LoadAssetBundleScene();

    /// The bundle downloaded in this run (one per engine, kept until the game quits), or null.
    static std::shared_ptr<const grit::SceneBundle> assetBundle(const grit::Engine& engine);
    const std::string& sceneName() const { return SceneNameToLoadAB; }
    /// Its download sequence is running.
    bool busy() const { return running_; }

    static void reflect(grit::TypeBuilder<AssetsBundleLoader>& t) {
        t.field("bundleUrl", &AssetsBundleLoader::bundleUrl)
            .field("bundleSha256", &AssetsBundleLoader::bundleSha256)
            .field("lableText", &AssetsBundleLoader::lableText)
            .field("statusText", &AssetsBundleLoader::statusText)
            .field("progressBar", &AssetsBundleLoader::progressBar)
            .field("progressFill", &AssetsBundleLoader::progressFill)
            .field("playButton", &AssetsBundleLoader::playButton)
            .method("LoadAssetBundleScene", &AssetsBundleLoader::LoadAssetBundleScene);
    }

  private:
    void begin();
    grit::Sequence DownloadSequence();
    void showScenes(const grit::SceneBundle& bundle);
    void setPlayable(bool on);

    std::string SceneNameToLoadAB;
    grit::Download download_;
    bool running_ = false;
    bool firstFrameDone_ = false;
};

}  // namespace game
