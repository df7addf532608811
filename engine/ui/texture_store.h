#pragma once
// RGBA images the UI draws with (sprites, glyph atlases), kept in memory. A drawing backend
// uploads a texture again when its version changes.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/files.h"
#include "engine/core/memory_content.h"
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
    /// `memory` (optional) holds sprites looked at before the folder.
    SpriteCache(UiTextureStore& textures, std::string contentRoot, MemoryContent memory = {});
    /// The sprite at content path `path`, loaded once. A path outside the content folder or a
    /// file that cannot be read or decoded is logged once, naming it, and shows magenta.
    const Sprite& get(const std::string& path);
    const std::string& contentRoot() const { return root_; }

  private:
    UiTextureStore& textures_;
    std::string root_;
    MemoryContent memory_;
    std::unordered_map<std::string, Sprite> sprites_;  // node-based: references stay valid
    TextureId placeholder_ = 0;
};

/// A content file's bytes: the content-path rule (files::resolveContentPath), then the bounded
/// reader. Nullopt with `error` saying why.
std::optional<std::string> readContentAsset(const std::string& root, const std::string& path,
                                            files::FileKind kind, std::string& error);

}  // namespace grit
