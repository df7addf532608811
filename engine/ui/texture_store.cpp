// The UI's in-memory textures and their versions.
#include "engine/ui/texture_store.h"

#include <stb/stb_image.h>

#include <cstring>

#include "engine/core/log.h"

namespace grit {

// Holds textures in memory and loads sprites into them by path. Texture ids are indices into the
// store, and the constructor takes the first one for a single white pixel. SpriteCache looks in
// its map, then in memory content, then on disk, decodes to RGBA and keeps the result. Failures
// are kept as well, as a magenta placeholder, so a bad path is logged once and not retried.
UiTextureStore::UiTextureStore() {
    const uint8_t white[4] = {255, 255, 255, 255};
    create(1, 1, white);
}

// `rgba` must hold width * height * 4 tightly packed bytes, which are copied. Null leaves the
// texture transparent black.
TextureId UiTextureStore::create(int width, int height, const uint8_t* rgba) {
    UiTexture t;
    t.width = width;
    t.height = height;
    t.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    if (rgba) std::memcpy(t.rgba.data(), rgba, t.rgba.size());
    textures_.push_back(std::move(t));
    return static_cast<TextureId>(textures_.size() - 1);
}

// Returns nullopt when the path does not resolve or the read yields nothing; `error` is handed to
// both steps to carry the reason.
std::optional<std::string> readContentAsset(const std::string& root, const std::string& path,
                                            files::FileKind kind, std::string& error) {
    std::string full = files::resolveContentPath(root, path, &error);
    if (full.empty()) return std::nullopt;
    return files::readFile(full, kind, &error);
}

SpriteCache::SpriteCache(UiTextureStore& textures, std::string contentRoot, MemoryContent memory)
    : textures_(textures), root_(std::move(contentRoot)), memory_(std::move(memory)) {}

const Sprite& SpriteCache::get(const std::string& path) {
    auto found = sprites_.find(path);
    if (found != sprites_.end()) return found->second;
    Sprite sprite;
    std::string error;
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = nullptr;
    const std::string* held = memory_ ? memory_(path) : nullptr;
    std::optional<std::string> read;
    if (!held) read = readContentAsset(root_, path, files::FileKind::Image, error);
    if (const std::string* bytes = held ? held : read ? &*read : nullptr) {
        // Refuse images whose decoded size would be huge before decoding them.
        if (stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                  static_cast<int>(bytes->size()), &w, &h, &n) &&
            static_cast<uint64_t>(w) * h > (16u << 20))
            error = "image too large (" + std::to_string(w) + "x" + std::to_string(h) + ")";
        else
            pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                           static_cast<int>(bytes->size()), &w, &h, &n, 4);
        if (!pixels && error.empty())
            error = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode the image";
    }
    if (pixels) {
        sprite.texture = textures_.create(w, h, pixels);
        sprite.width = w;
        sprite.height = h;
        // The store made its own copy, so the decoder's buffer can go.
        stbi_image_free(pixels);
    } else {
        log::error("UI: cannot load sprite '" + path + "': " + error);
        // Zero can mean "not created yet" because the store's white texture already occupies id 0.
        // Failed sprites share this one texture.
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
