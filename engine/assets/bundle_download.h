#pragma once
// A scene bundle from a content server: a finished download taken as a bundle only once it is
// read, checked and mounted; any fault on the way is one error text.
#include <memory>
#include <string>

#include "engine/assets/scene_bundle.h"

namespace grit {

class Download;
class Engine;

/// The file name at the end of an address ("extra.bundle" for "http://host/a/extra.bundle?v=2"),
/// for messages; "bundle" when it has none.
std::string bundleNameOf(const std::string& url);

/// Takes a finished download as a scene bundle: its own error first, then the bundle read and
/// checked (readSceneBundle) and mounted into the engine's content library (mountBundle). Null,
/// with `error` set, on any fault; nothing of a refused bundle is kept.
std::shared_ptr<const SceneBundle> mountDownloadedBundle(Engine& engine, const Download& download,
                                                         const std::string& url, std::string& error,
                                                         const BundleLimits& limits = {});

}  // namespace grit
