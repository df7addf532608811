#include "engine/ui/texture_store.h"

#include <stb/stb_image.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"

namespace grit {

UiTextureStore::UiTextureStore() {
    const uint8_t white[4] = {255, 255, 255, 255};
    create(1, 1, white);
}

TextureId UiTextureStore::create(int width, int height, const uint8_t* rgba) {
    UiTexture t;
    t.width = width;
    t.height = height;
    t.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    if (rgba) std::memcpy(t.rgba.data(), rgba, t.rgba.size());
    textures_.push_back(std::move(t));
    return static_cast<TextureId>(textures_.size() - 1);
}

std::string resolveContentPath(const std::string& root, const std::string& path) {
    if (path.empty() || path[0] == '/' || root.empty()) return path;
    return root.back() == '/' ? root + path : root + "/" + path;
}

SpriteCache::SpriteCache(UiTextureStore& textures, std::string contentRoot)
    : textures_(textures), root_(std::move(contentRoot)) {}

const Sprite& SpriteCache::get(const std::string& path) {
    auto found = sprites_.find(path);
    if (found != sprites_.end()) return found->second;
    Sprite sprite;
    std::string full = resolveContentPath(root_, path);
    std::ifstream in(full, std::ios::binary);
    std::string bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = nullptr;
    // stb_image takes an int length; anything that large is not a UI sprite.
    if (!bytes.empty() && bytes.size() < (1u << 30))
        pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                       static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (pixels) {
        sprite.texture = textures_.create(w, h, pixels);
        sprite.width = w;
        sprite.height = h;
        stbi_image_free(pixels);
    } else {
        log::error(
            "UI: cannot load sprite '" + full + "': " +
            (!in ? std::string("file not found")
                 : std::string(stbi_failure_reason() ? stbi_failure_reason() : "empty file")));
        if (placeholder_ == 0) {
            const uint8_t magenta[4 * 4] = {255, 0, 255, 255, 255, 0, 255, 255,
                                            255, 0, 255, 255, 255, 0, 255, 255};
            placeholder_ = textures_.create(2, 2, magenta);
        }
        sprite.texture = placeholder_;
        sprite.width = sprite.height = 2;
        sprite.placeholder = true;
    }
    return sprites_.emplace(path, sprite).first->second;
}

}  // namespace grit
