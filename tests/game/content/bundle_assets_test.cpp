// A bundle's own sounds and pictures: a mounted bundle's scene plays a clip and shows a sprite
// that exist only in the bundle, through the same loaders as the game's own.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/assets/bundle_archive.h"
#include "engine/assets/content_library.h"
#include "engine/audio/audio_system.h"
#include "engine/core/version.h"
#include "engine/ui/ui_system.h"
#include "tests/game/scenes/scene_fixture.h"

namespace game::test {
namespace {

std::string shipped(const std::string& path) {
    std::ifstream in(std::string(GRITLINE_SOURCE_DIR) + "/content/" + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using BundleAssetsTest = SceneTest;

TEST_F(BundleAssetsTest, ABundlesSceneUsesTheBundlesOwnSoundAndPicture) {
    const std::string scene = R"({"format": "gritline-scene", "version": 1, "objects": [
      {"name": "Horn", "components": [{"type": "AudioSource", "fields": {
         "clip": "extra/horn.wav", "playOnEnable": true}}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Badge", "components": [{"type": "RectTransform"},
          {"type": "Image", "fields": {"sprite": "extra/badge.png"}}]}]}]})";
    std::string error;
    auto bytes = grit::writeArchive(
        {{"bundle.json", R"({"format": "gritline-bundle", "version": 1, "engine": ")" +
                             std::string(grit::kEngineVersion) +
                             R"(", "scenes": ["scenes/Harbour.json"],
                             "assets": ["extra/horn.wav", "extra/badge.png"]})"},
         {"scenes/Harbour.json", scene},
         {"extra/horn.wav", shipped("sounds/coin.wav")},
         {"extra/badge.png", shipped("ui/coin.png")}},
        error);
    ASSERT_TRUE(bytes) << error;
    auto bundle = grit::readSceneBundle(*bytes, "harbour.bundle", error);
    ASSERT_TRUE(bundle) << error;
    auto& content = *engine.service<grit::ContentLibrary>();
    ASSERT_TRUE(
        content.mountBundle(std::make_shared<const grit::SceneBundle>(std::move(*bundle)), error))
        << error;

    load("Harbour");
    frames(2);
    EXPECT_EQ(errors(), "");
    auto clip = engine.system<grit::AudioSystem>()->clip("extra/horn.wav");
    EXPECT_FALSE(clip->placeholder);
    EXPECT_FALSE(clip->samples.empty());
    const grit::Sprite& badge = engine.system<grit::UiSystem>()->sprites().get("extra/badge.png");
    EXPECT_FALSE(badge.placeholder);
    EXPECT_GT(badge.width, 2);
    // Not a file of the folder: without the bundle it would be the stand-in.
    EXPECT_TRUE(content.resolve("extra/badge.png").empty());
}

}  // namespace
}  // namespace game::test
