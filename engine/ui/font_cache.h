#pragma once
// Fonts through SDL_ttf. Each (file, pixel size) face rasterises glyphs on first use into its
// own RGBA atlas (white, coverage in alpha), so text that changes every frame costs no
// rasterising once its characters have been seen.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ui/texture_store.h"

typedef struct _TTF_Font TTF_Font;

namespace grit {

struct Glyph {
    int atlasX = 0, atlasY = 0, width = 0, height = 0;  // cell in the atlas, in pixels
    int offsetX = 0;                                    // cell's left edge relative to the pen
    int advance = 0;
    bool drawable = false;  // has pixels (spaces do not)
};

class FontFace {
  public:
    FontFace(UiTextureStore& textures, TTF_Font* font, int pixelSize);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    /// False for a font file that could not be opened: glyphs are then placeholder boxes.
    bool valid() const { return font_ != nullptr; }
    int pixelSize() const { return pixelSize_; }
    int lineSkip() const { return lineSkip_; }
    /// Height of a glyph cell (ascent + descent).
    int cellHeight() const { return height_; }
    int ascent() const { return ascent_; }

    /// The glyph of `cp`; characters the font lacks show as U+FFFD (or '?').
    const Glyph& glyph(char32_t cp);
    /// Pen advance of `cp` in pixels, from the metrics alone (nothing is rasterised).
    int advance(char32_t cp);
    int kerning(char32_t prev, char32_t cp);
    TextureId atlas() const { return atlas_; }
    /// Bumped when the atlas is resized or cleared: cached text meshes must be rebuilt.
    uint32_t generation() const { return generation_; }
    int atlasWidth() const;
    int atlasHeight() const;

  private:
    Glyph rasterise(char32_t cp);
    bool reserve(int w, int h, int& x, int& y);

    UiTextureStore& textures_;
    TTF_Font* font_;
    int pixelSize_;
    int lineSkip_ = 0, height_ = 0, ascent_ = 0;
    TextureId atlas_ = kWhiteTexture;
    uint32_t generation_ = 1;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::unordered_map<char32_t, int> advances_;
    std::unordered_map<uint64_t, int> kerning_;
};

class FontCache {
  public:
    FontCache(UiTextureStore& textures, std::string contentRoot);
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    /// The face for `path` (relative to the content root unless absolute) at a pixel size. A
    /// missing or broken file is logged once, naming it; its faces draw placeholder boxes.
    FontFace& face(const std::string& path, int pixelSize);
    size_t faceCount() const { return faces_.size(); }

  private:
    struct File {
        std::string bytes;
        bool ok = false;
    };
    File& file(const std::string& path);

    UiTextureStore& textures_;
    std::string root_;
    bool ttfReady_ = false;
    std::unordered_map<std::string, std::unique_ptr<File>> files_;
    std::unordered_map<std::string, std::unique_ptr<FontFace>> faces_;
};

}  // namespace grit
