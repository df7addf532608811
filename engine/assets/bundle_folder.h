#pragma once
// Packing a folder of content into a scene bundle: the folder's "bundle.json" lists the scenes
// in order ({"scenes": ["scenes/Name.json", ...]}); every other file goes in as an asset, in
// path order, so the same folder always gives the same bytes.
#include <optional>
#include <string>

namespace grit {

/// The bundle file's bytes, checked as the game reads them (readSceneBundle); nullopt with
/// `error` for a missing scene, a link or special file, a path the format refuses.
std::optional<std::string> packBundleFolder(const std::string& folder, std::string& error);
/// A whole file's bytes (a bundle made or downloaded before), or nullopt when it cannot be read.
std::optional<std::string> readFileBytes(const std::string& path);

}  // namespace grit
