// A finished download taken as a scene bundle.
#include "engine/assets/bundle_download.h"

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/platform/download.h"

namespace grit {

// Turns a finished download into a mounted scene bundle. mountDownloadedBundle looks at the
// download's state and error, reads its body with readSceneBundle under the name bundleNameOf
// takes from the address, and mounts the result in the content library. The first step that fails
// ends the run with null.
std::string bundleNameOf(const std::string& url) {
    // The query goes first, as it may hold slashes of its own.
    std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t scheme = path.find("://");
    if (scheme != std::string::npos) path = path.substr(scheme + 3);
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos || scheme == std::string::npos
                           ? std::string()
                           : path.substr(slash + 1);
    if (name.size() > 64) name.resize(64);
    return name.empty() ? "bundle" : name;
}

std::shared_ptr<const SceneBundle> mountDownloadedBundle(Engine& engine, const Download& download,
                                                         const std::string& url, std::string& error,
                                                         const BundleLimits& limits) {
    if (!download.finished()) {
        error = "the download has not finished";
        return nullptr;
    }
    if (!download.error().empty()) {
        error = download.error();
        return nullptr;
    }
    ContentLibrary* content = engine.service<ContentLibrary>();
    if (!content) {
        error = "no content library to add the bundle to";
        return nullptr;
    }
    std::optional<SceneBundle> read =
        readSceneBundle(download.body(), bundleNameOf(url), error, limits);
    if (!read) return nullptr;
    auto bundle = std::make_shared<const SceneBundle>(std::move(*read));
    if (!content->mountBundle(bundle, error)) return nullptr;
    return bundle;
}

}  // namespace grit
