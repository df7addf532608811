// Downloaded bundles in the content library: what a bundle may add, and validating its scenes
// exactly as the game's own before any of it can be loaded.
#include "engine/assets/content_library.h"

namespace grit {

const std::string* ContentLibrary::bundleFile(const std::string& contentPath) const {
    auto it = bundleFiles_.find(contentPath);
    return it == bundleFiles_.end() ? nullptr : it->second;
}

const std::string* ContentLibrary::memoryFile(const std::string& contentPath) const {
    auto text = texts_.find(contentPath);
    return text != texts_.end() ? &text->second : bundleFile(contentPath);
}

void ContentLibrary::unmountFiles(const SceneBundle& bundle) {
    for (const auto& [path, bytes] : bundle.files) {
        bundleFiles_.erase(path);
        templates_.erase(path);
    }
}

bool ContentLibrary::mountBundle(std::shared_ptr<const SceneBundle> bundle, std::string& error) {
    if (!bundle) {
        error = "no bundle";
        return false;
    }
    const std::string& name = bundle->name;
    // A bundle adds scenes and files; it never replaces one of the game's (or an earlier
    // bundle's), so shipped scenes stay what they are.
    for (const std::string& scene : bundle->sceneNames())
        if (hasScene(scene)) {
            error = name + ": the scene '" + scene + "' would replace a scene of the game";
            return false;
        }
    for (const auto& [path, bytes] : bundle->files) {
        // resolve() finds only files that exist (links followed, inside the folder).
        if (texts_.count(path) || bundleFiles_.count(path) || !resolve(path).empty()) {
            error = name + ": '" + path + "' would replace a file of the game";
            return false;
        }
    }
    // Visible while the scenes validate, so they find the bundle's own templates.
    for (const auto& [path, bytes] : bundle->files)
        bundleFiles_[path] = &bytes;
    std::map<std::string, BundleScene> scenes;
    for (const std::string& path : bundle->scenePaths) {
        const std::string label = name + ": " + path;
        if (!parseSceneText(bundle->files.at(path), label, engine_.types(), reader(), error)) {
            unmountFiles(*bundle);
            return false;
        }
        scenes[SceneBundle::sceneName(path)] = {path, label};
    }
    bundleScenes_.merge(scenes);
    bundles_.push_back(std::move(bundle));
    return true;
}

}  // namespace grit
