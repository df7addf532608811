// Writes the game's animation content: every clip from its procedural description and the
// controllers that use them, then loads everything back to prove it valid.
//   animgen <content folder>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/assets/content_library.h"
#include "engine/assets/scene_file.h"
#include "engine/core/engine.h"
#include "engine/render/components.h"
#include "tools/animgen/clip_builder.h"

namespace fs = std::filesystem;

namespace {

bool writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: animgen <content folder>\n";
        return 2;
    }
    const fs::path root = argv[1];
    animgen::ClipSet set;
    animgen::addPlayerClips(set);
    animgen::addEnemyClips(set);
    animgen::addGunmanClips(set);
    animgen::addPropClips(set);

    int written = 0;
    for (const grit::Clip& c : set.clips) {
        std::string path = "anim/clips/" + c.name + ".clip.json";
        if (!writeFile(root / path, grit::clipToJson(c).dump() + "\n")) {
            std::cerr << "animgen: cannot write " << path << "\n";
            return 1;
        }
        ++written;
    }
    auto controllers = animgen::buildControllers();
    for (const auto& [path, text] : controllers) {
        if (!writeFile(root / path, text)) {
            std::cerr << "animgen: cannot write " << path << "\n";
            return 1;
        }
        ++written;
    }

    std::vector<std::pair<std::string, std::string>> templates;
    for (const animgen::CharacterLook& look : animgen::characterLooks()) {
        std::string text = animgen::characterTemplate(look).dump(1) + "\n";
        if (!writeFile(root / look.file, text)) {
            std::cerr << "animgen: cannot write " << look.file << "\n";
            return 1;
        }
        templates.emplace_back(look.file, text);
        ++written;
    }

    // Read back through the engine's own loaders.
    grit::Engine engine;
    grit::registerAnimationTypes(engine.types());
    grit::render::registerRenderTypes(engine.types());
    // Templates the characters carry (a gun) are read from the folder written to, else from the
    // game's content folder (a scratch folder holds only what animgen writes).
    const auto fromOut = grit::contentFileReader(root.string());
    const auto shipped = grit::contentFileReader(grit::defaultContentRoot());
    const grit::TemplateReader reader = [&](const std::string& path) {
        std::optional<std::string> text = fromOut(path);
        return text ? text : shipped(path);
    };
    for (const auto& [path, text] : templates) {
        std::string error;
        auto desc = grit::parseSceneText(text, path, engine.types(), reader, error, true);
        if (!desc) {
            std::cerr << "animgen: " << error << "\n";
            return 1;
        }
    }
    grit::AnimationLibrary library(grit::contentFileReader(root.string()));
    for (const auto& [path, text] : controllers) {
        std::string error;
        if (!library.controller(path, error)) {
            std::cerr << "animgen: " << error << "\n";
            return 1;
        }
    }
    std::cout << "animgen: wrote " << written << " files under " << root.string() << "\n";
    return 0;
}
