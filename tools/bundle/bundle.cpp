// bundle: builds a scene bundle from a folder of content, checks one, prints digests.
//
//   bundle build SOURCE OUT   SOURCE/bundle.json lists the scenes in order ({"scenes": [...]});
//                             every other file of SOURCE is an asset. Prints "<sha256>  OUT".
//   bundle list FILE          checks a bundle as the game reads it; lists scenes and assets
//   bundle sha256 FILE        prints "<sha256>  FILE"
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/assets/bundle_folder.h"
#include "engine/assets/scene_bundle.h"
#include "engine/platform/sha256.h"

namespace fs = std::filesystem;

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "bundle: %s\n", message.c_str());
    return 1;
}

int build(const fs::path& source, const fs::path& out) {
    std::string error;
    auto bytes = grit::packBundleFolder(source.string(), error);
    if (!bytes) return fail(error);
    if (!out.parent_path().empty()) fs::create_directories(out.parent_path());
    // Written beside and renamed, so a server never hands out half a file.
    const fs::path temporary = out.string() + ".tmp";
    {
        std::ofstream o(temporary, std::ios::binary | std::ios::trunc);
        o.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
        if (!o) return fail(temporary.string() + ": cannot be written");
    }
    std::error_code ec;
    fs::rename(temporary, out, ec);
    if (ec) return fail(out.string() + ": " + ec.message());
    std::printf("%s  %s\n", grit::sha256Hex(*bytes).c_str(), out.string().c_str());
    return 0;
}

int list(const fs::path& file) {
    auto bytes = grit::readFileBytes(file.string());
    if (!bytes) return fail(file.string() + ": cannot be read");
    std::string error;
    auto bundle = grit::readSceneBundle(*bytes, file.filename().string(), error);
    if (!bundle) return fail(error);
    for (const std::string& s : bundle->scenePaths)
        std::printf("scene %s (%s)\n", grit::SceneBundle::sceneName(s).c_str(), s.c_str());
    for (const std::string& a : bundle->assetPaths)
        std::printf("asset %s\n", a.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "build" && argc == 4) return build(argv[2], argv[3]);
    if (command == "list" && argc == 3) return list(argv[2]);
    if (command == "sha256" && argc == 3) {
        auto bytes = grit::readFileBytes(argv[2]);
        if (!bytes) return fail(std::string(argv[2]) + ": cannot be read");
        std::printf("%s  %s\n", grit::sha256Hex(*bytes).c_str(), argv[2]);
        return 0;
    }
    std::fputs("usage: bundle build SOURCE OUT | bundle list FILE | bundle sha256 FILE\n", stderr);
    return 2;
}
