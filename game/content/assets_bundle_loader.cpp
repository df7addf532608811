/*
 * Fetches a scene bundle, mounts it and offers its last scene for play. begin() starts a sequence
 * that waits for the download while onFrame() draws the progress; showScenes() then records the
 * scene name and enables the play button, whose press requests the load. The mounted bundle sits
 * in an engine service, so a later loader finds it there and goes straight to showing scenes.
 * SceneNameToLoadAB doubles as the ready flag: while it is empty nothing can be played.
 */
#include "game/content/assets_bundle_loader.h"

#include <cstdio>

#include "engine/assets/bundle_download.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/common/widgets.h"
#include "game/content/bundle_settings.h"

namespace game {

namespace {

// The bundle of this run, shared by every loader: one per engine, as a run has one.
struct LoadedAssetBundle {
    // Stays null after a failed attempt, so the next one downloads again.
    std::shared_ptr<const grit::SceneBundle> bundle;
};

// Creates the service on first use; the sequence keeps the returned reference across its wait.
LoadedAssetBundle& slot(grit::Engine& engine) {
    if (auto* s = engine.service<LoadedAssetBundle>()) return *s;
    return engine.provide<LoadedAssetBundle>(std::make_shared<LoadedAssetBundle>());
}

// Both counts at 0 mean no answer yet. A known total gives a percentage (512 of 2048 bytes is
// 25%); an unknown one, 0, gives the amount so far (3072 bytes is 3 KB) and avoids dividing by
// zero.
std::string percentText(uint64_t got, uint64_t total) {
    char text[64];
    if (got == 0 && total == 0) return "Connecting to the content server...";
    if (total > 0)
        std::snprintf(text, sizeof text, "Downloading extra missions... %d%%",
                      static_cast<int>(got * 100 / total));
    else
        std::snprintf(text, sizeof text, "Downloading extra missions... %llu KB",
                      static_cast<unsigned long long>(got / 1024));
    return text;
}

}  // namespace

std::shared_ptr<const grit::SceneBundle> AssetsBundleLoader::assetBundle(
    const grit::Engine& engine) {
    // Only looks the service up, so asking before a loader has run gives null and creates nothing.
    const auto* s = engine.service<LoadedAssetBundle>();
    return s ? s->bundle : nullptr;
}

void AssetsBundleLoader::onFirstFrame() {
    // Until this is set, onEnabled() leaves the start to this method.
    firstFrameDone_ = true;
    begin();
}

void AssetsBundleLoader::onEnabled() {
    // Switching the loader off (its panel closed) ends the download; switched on again it
    // tries again, unless it already has its scene.
    if (firstFrameDone_ && SceneNameToLoadAB.empty()) begin();
}

void AssetsBundleLoader::begin() {
    // One sequence at a time: download_ and running_ belong to the one in progress.
    if (running_) return;
    setPlayable(!SceneNameToLoadAB.empty());
    startSequence(DownloadSequence(), "DownloadSequence");
}

void AssetsBundleLoader::onFrame() {
    // Once the download has finished, the status text belongs to the sequence, whose result or
    // error must not be overwritten here.
    if (!download_.valid() || download_.finished()) return;
    const uint64_t got = download_.bytesReceived(), total = download_.bytesTotal();
    widgets::setText(statusText, percentText(got, total));
    widgets::setFill(progressFill, total > 0 ? static_cast<float>(got) / total : 0.0f);
}

grit::Sequence AssetsBundleLoader::DownloadSequence() {
    running_ = true;
    // On every way out, the end included, and when the sequence is abandoned while it waits.
    struct Release {
        AssetsBundleLoader& self;
        ~Release() {
            self.download_.release();
            self.running_ = false;
        }
    } release{*this};

    LoadedAssetBundle& run = slot(engine());
    if (!run.bundle) {
        const BundleSettings& settings = BundleSettings::of(engine());
        const std::string url = bundleUrl.empty() ? settings.bundleUrl : bundleUrl;
        std::string error;
        // A fault in the settings matters only to a loader that takes its address from them; one
        // with its own bundleUrl goes ahead.
        if (bundleUrl.empty() && !settings.fault.empty()) error = settings.fault;
        if (error.empty()) {
            grit::DownloadOptions options = settings.download;
            // The settings' pin describes the settings' file, so it applies only when the loader
            // has neither an address nor a hash of its own.
            options.sha256 =
                bundleSha256.empty() && bundleUrl.empty() ? settings.sha256 : bundleSha256;
            if (auto* downloads = engine().system<grit::Downloader>()) {
                widgets::setFill(progressFill, 0);
                widgets::setActive(progressBar, true);
                widgets::setText(statusText, percentText(0, 0));
                download_ = downloads->start(url, options);
                co_await grit::wait::until(download_.operation());
                widgets::setActive(progressBar, false);
                // A loader that finished meanwhile already added the bundle: take that one.
                if (!run.bundle)
                    run.bundle = grit::mountDownloadedBundle(engine(), download_, url, error);
            } else {
                error = "this game has no downloads";
            }
        }
        if (!run.bundle) {
            grit::log::error("Failed to download AssetBundle!" + error);
            widgets::setText(statusText, kUnavailable + error);
            co_return;
        }
    }
    showScenes(*run.bundle);
}

void AssetsBundleLoader::showScenes(const grit::SceneBundle& bundle) {
    // Each pass overwrites the name, so with several scenes the last path wins; an empty list
    // leaves the name as it was.
    for (const std::string& path : bundle.scenePaths) {
        SceneNameToLoadAB = grit::SceneBundle::sceneName(path);
        grit::log::info("Scene Name in file" + SceneNameToLoadAB);
    }
    if (SceneNameToLoadAB.empty()) {
        widgets::setText(statusText, "The content server has no extra missions yet");
        return;
    }
    widgets::setText(lableText, SceneNameToLoadAB);
    widgets::setText(statusText, "Ready to play");
    setPlayable(true);
}

void AssetsBundleLoader::setPlayable(bool on) {
    if (grit::Button* b = playButton.get()) b->interactable = on;
}

void AssetsBundleLoader::LoadAssetBundleScene() {
    if (SceneNameToLoadAB.empty()) {
        grit::log::warning("No extra mission to play yet: the bundle has not been downloaded");
        return;
    }
    engine().requestLoad(SceneNameToLoadAB);
    grit::log::info("Click On btn to play the Scene");
}

}  // namespace game
