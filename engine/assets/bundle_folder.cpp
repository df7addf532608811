// Packing a folder of content into a scene bundle.
#include "engine/assets/bundle_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/assets/scene_bundle.h"

namespace grit {

namespace fs = std::filesystem;

// Builds a bundle archive from a folder on disk. packBundleFolder reads the scene list, loads the
// scenes in that order, then walks the folder for the other files and passes the lot to
// writeArchive. The finished archive is read back through readSceneBundle before it is returned.
// File contents are loaded whole by readFileBytes, so the entire bundle sits in memory while it is
// packed.
std::optional<std::string> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::optional<std::string> packBundleFolder(const std::string& folder, std::string& error) {
    const fs::path source(folder);
    const fs::path listFile = source / kBundleManifest;
    auto text = readFileBytes(listFile.string());
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
    // turns into an error text.
    nlohmann::json list = nlohmann::json::parse(text.value_or(""), nullptr, false);
    if (list.is_discarded() || !list.is_object() || list.size() != 1 || !list.contains("scenes") ||
        !list["scenes"].is_array()) {
        error = listFile.string() + ": expected {\"scenes\": [\"scenes/Name.json\", ...]}";
        return std::nullopt;
    }
    std::vector<std::string> scenes;
    for (const auto& s : list["scenes"]) {
        if (!s.is_string()) {
            error = listFile.string() + ": scenes: expected paths";
            return std::nullopt;
        }
        scenes.push_back(s.get<std::string>());
    }

    // The manifest takes the first place now, but its text needs the asset list, so it is filled
    // in after the walk.
    std::vector<ArchiveMember> members{{kBundleManifest, ""}};
    for (const std::string& scene : scenes) {
        auto bytes = readFileBytes((source / scene).string());
        if (!bytes) {
            error = (source / scene).string() + ": no such scene file";
            return std::nullopt;
        }
        members.push_back({scene, std::move(*bytes)});
    }
    std::vector<fs::path> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        // is_directory and is_regular_file follow links, so a link has to be caught by is_symlink
        // first.
        if (it->is_symlink() || (!it->is_directory() && !it->is_regular_file())) {
            error = it->path().string() + ": only plain files and folders go into a bundle";
            return std::nullopt;
        }
        if (it->is_regular_file()) found.push_back(it->path());
    }
    if (ec) {
        error = folder + ": " + ec.message();
        return std::nullopt;
    }
    // Directory iteration has no set order; without the sort the member order could differ between
    // machines.
    std::sort(found.begin(), found.end());
    std::vector<std::string> assets;
    for (const fs::path& file : found) {
        // generic_string uses '/' on each platform, which the comparison with the listed scenes
        // and the archive paths need.
        const std::string path = fs::relative(file, source).generic_string();
        if (path == kBundleManifest ||
            std::find(scenes.begin(), scenes.end(), path) != scenes.end())
            continue;
        auto bytes = readFileBytes(file.string());
        if (!bytes) {
            error = file.string() + ": cannot be read";
            return std::nullopt;
        }
        assets.push_back(path);
        members.push_back({path, std::move(*bytes)});
    }
    members.front().bytes = bundleManifestText(scenes, assets);
    auto archive = writeArchive(members, error);
    if (!archive) return std::nullopt;
    // What the game would refuse is not made.
    if (!readSceneBundle(*archive, source.filename().string(), error)) return std::nullopt;
    return archive;
}

}  // namespace grit
