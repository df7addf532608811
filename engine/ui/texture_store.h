#pragma once
// RGBA images the UI draws with (sprites, glyph atlases), kept in memory. A drawing backend
// uploads a texture again when its version changes.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ui/ui_types.h"

namespace grit {

struct UiTexture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom
    uint32_t version = 1;
};

class UiTextureStore {
  public:
    UiTextureStore();
    /// A new texture; pixels are copied when given, else cleared to transparent.
    TextureId create(int width, int height, const uint8_t* rgba = nullptr);
    UiTexture& get(TextureId id) { return textures_[id < textures_.size() ? id : 0]; }
    const UiTexture& get(TextureId id) const { return textures_[id < textures_.size() ? id : 0]; }
    /// Marks a texture changed after its pixels were edited.
    void touch(TextureId id) { ++get(id).version; }
    size_t count() const { return textures_.size(); }

  private:
    std::vector<UiTexture> textures_;
};

/// A sprite image loaded from a PNG (or any format stb_image reads).
struct Sprite {
    TextureId texture = kWhiteTexture;
    int width = 0, height = 0;
    /// The file could not be loaded: this is the magenta stand-in.
    bool placeholder = false;
};

class SpriteCache {
  public:
    SpriteCache(UiTextureStore& textures, std::string contentRoot);
    /// The sprite at `path` (relative to the content root unless absolute), loaded once. A file
    /// that cannot be read or decoded is logged once, naming it, and shows magenta.
    const Sprite& get(const std::string& path);
    const std::string& contentRoot() const { return root_; }

  private:
    UiTextureStore& textures_;
    std::string root_;
    std::unordered_map<std::string, Sprite> sprites_;  // node-based: references stay valid
    TextureId placeholder_ = 0;
};

/// Resolves a content path: absolute paths stay, others are joined to `root`.
std::string resolveContentPath(const std::string& root, const std::string& path);
/// Reads a whole regular file of at most `maxBytes` (paths come from scene files, which may
/// come from a download: no devices, no endless reads). False with `error` set otherwise.
bool readAssetFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error);

}  // namespace grit
