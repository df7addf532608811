#pragma once
// Scene bundles: extra scenes, with their templates and assets, in one downloadable file. The
// first member, "bundle.json", names the format and version, the engine version the bundle was
// made for, its scenes in order and its assets; it lists exactly the other members.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/bundle_archive.h"

namespace grit {

inline constexpr const char* kBundleManifest = "bundle.json";
inline constexpr const char* kBundleFormat = "gritline-bundle";
inline constexpr int kBundleVersion = 1;

struct BundleLimits {
    ArchiveLimits archive;
    size_t maxScenes = 64;
    size_t maxManifestBytes = size_t{64} << 10;
};

struct SceneBundle {
    /// For messages: the bundle's file name.
    std::string name;
    /// Scene files in the bundle's order ("scenes/Yard.json").
    std::vector<std::string> scenePaths;
    std::vector<std::string> assetPaths;
    /// Every member but the manifest, by path.
    std::map<std::string, std::string> files;

    /// A scene's name: its file name without the extension.
    static std::string sceneName(std::string_view path);
    std::vector<std::string> sceneNames() const;
};

/// Reads and checks a bundle file. nullopt and `error` ("<name>: <member>: <fault>") when the
/// archive is damaged or beyond the limits, the manifest is missing, malformed or made for
/// another engine version, or the manifest and the members disagree.
std::optional<SceneBundle> readSceneBundle(std::string_view bytes, const std::string& name,
                                           std::string& error, const BundleLimits& limits = {});

/// The manifest of a bundle with these scenes and assets, for this engine version.
std::string bundleManifestText(const std::vector<std::string>& scenes,
                               const std::vector<std::string>& assets);

}  // namespace grit
