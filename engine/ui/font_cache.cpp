// Font faces and their glyph atlases.
#include "engine/ui/font_cache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "engine/ui/utf8.h"

namespace grit {

namespace {
constexpr int kAtlasWidth = 512;
constexpr int kAtlasStartHeight = 256;
constexpr int kAtlasMaxHeight = 4096;
constexpr int kPad = 1;
}  // namespace

// Owns `font` from here on and closes it in the destructor. A null font is allowed: the metrics
// are then estimated from the pixel size, so size 20 gives a line skip and height of 23 and an
// ascent of 19.
FontFace::FontFace(UiTextureStore& textures, TTF_Font* font, int pixelSize)
    : textures_(textures), font_(font), pixelSize_(pixelSize) {
    if (font_) {
        lineSkip_ = TTF_FontLineSkip(font_);
        height_ = TTF_FontHeight(font_);
        ascent_ = TTF_FontAscent(font_);
    } else {
        lineSkip_ = static_cast<int>(std::lround(pixelSize * 1.17));
        height_ = lineSkip_;
        ascent_ = static_cast<int>(std::lround(pixelSize * 0.93));
    }
}

FontFace::~FontFace() {
    if (font_) TTF_CloseFont(font_);
}

int FontFace::atlasWidth() const {
    return textures_.get(atlas_).width;
}
int FontFace::atlasHeight() const {
    return textures_.get(atlas_).height;
}

// The returned reference survives later insertions into the map, but not the clearing of `glyphs_`
// when `reserve` finds the atlas full, so looking up a new character can invalidate it.
const Glyph& FontFace::glyph(char32_t cp) {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    Glyph g = rasterise(cp);
    return glyphs_.emplace(cp, g).first->second;
}

// Looks for an already rasterised glyph first, then in its own cache, which an atlas clear leaves
// alone. The fallback choice must match the one in `rasterise`, or text would be measured with one
// width and drawn with another.
int FontFace::advance(char32_t cp) {
    auto g = glyphs_.find(cp);
    if (g != glyphs_.end()) return g->second.advance;
    auto it = advances_.find(cp);
    if (it != advances_.end()) return it->second;
    int adv = 0;
    if (!font_) {
        adv = std::max(1, static_cast<int>(std::lround(pixelSize_ * 0.6)));
    } else {
        char32_t shown = cp;
        if (!TTF_GlyphIsProvided32(font_, cp))
            shown = TTF_GlyphIsProvided32(font_, kReplacementChar) ? kReplacementChar : U'?';
        int minx, maxx, miny, maxy;
        if (TTF_GlyphMetrics32(font_, shown, &minx, &maxx, &miny, &maxy, &adv) != 0) adv = 0;
    }
    advances_.emplace(cp, adv);
    return adv;
}

int FontFace::kerning(char32_t prev, char32_t cp) {
    if (!font_ || prev == 0) return 0;
    uint64_t key = (static_cast<uint64_t>(prev) << 32) | cp;
    auto it = kerning_.find(key);
    if (it != kerning_.end()) return it->second;
    int k = TTF_GetFontKerningSizeGlyphs32(font_, prev, cp);
    kerning_.emplace(key, k);
    return k;
}

// Packs cells left to right on shelves, each as tall as its tallest cell. With one pixel of
// padding, a 20-wide cell on an empty shelf lands at x = 1 and moves `shelfX_` to 21, so the next
// one starts at 22.
bool FontFace::reserve(int w, int h, int& x, int& y) {
    if (w + kPad > kAtlasWidth) return false;
    // The white texture's id doubles as the mark for "no atlas yet"; a face without a font never
    // gets here and keeps it.
    if (atlas_ == kWhiteTexture) atlas_ = textures_.create(kAtlasWidth, kAtlasStartHeight);
    if (shelfX_ + w + kPad > kAtlasWidth) {
        shelfY_ += shelfH_ + kPad;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    UiTexture& tex = textures_.get(atlas_);
    while (shelfY_ + h + kPad > tex.height) {
        if (tex.height >= kAtlasMaxHeight) {
            // Full: start over. Glyphs already handed out are re-rasterised on demand.
            std::fill(tex.rgba.begin(), tex.rgba.end(), 0);
            glyphs_.clear();
            shelfX_ = shelfY_ = shelfH_ = 0;
            ++generation_;
            break;
        }
        tex.height *= 2;
        tex.rgba.resize(static_cast<size_t>(tex.width) * tex.height * 4, 0);
        // The width is fixed, so pixels keep their place in the buffer, but normalised v
        // coordinates shift: row 128 goes from 0.5 to 0.25 when 256 rows become 512.
        ++generation_;
    }
    x = shelfX_ + kPad;
    y = shelfY_ + kPad;
    shelfX_ += w + kPad;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

Glyph FontFace::rasterise(char32_t cp) {
    Glyph g;
    if (!font_) {
        // Placeholder boxes: visible, so a missing font is noticed.
        g.advance = std::max(1, static_cast<int>(std::lround(pixelSize_ * 0.6)));
        // Blanks get an advance only. The box needs no atlas cell because `atlas_` is still the
        // white texture; size 20 yields a 10x14 box with an advance of 12.
        if (cp != ' ' && cp != '\t') {
            g.drawable = true;
            g.width = std::max(1, static_cast<int>(std::lround(pixelSize_ * 0.5)));
            g.height = std::max(1, static_cast<int>(std::lround(pixelSize_ * 0.7)));
            g.offsetX = 0;
        }
        return g;
    }
    if (!TTF_GlyphIsProvided32(font_, cp)) {
        char32_t fallback =
            TTF_GlyphIsProvided32(font_, kReplacementChar) ? kReplacementChar : U'?';
        // Going through `glyph` rasterises the fallback once and lets other missing characters
        // share its cell. If `cp` is itself the fallback, this call would recurse without end, so
        // it falls through to the metrics instead.
        if (cp != fallback) return glyph(fallback);
    }
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font_, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) return g;
    g.advance = advance;
    if (maxx <= minx || maxy <= miny) return g;  // nothing to draw (spaces)
    SDL_Surface* s = TTF_RenderGlyph32_Blended(font_, cp, SDL_Color{255, 255, 255, 255});
    if (!s) return g;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(s);
    if (!rgba) return g;
    int x = 0, y = 0;
    if (reserve(rgba->w, rgba->h, x, y)) {
        UiTexture& tex = textures_.get(atlas_);
        SDL_LockSurface(rgba);
        for (int row = 0; row < rgba->h; ++row) {
            const auto* src = static_cast<const uint8_t*>(rgba->pixels) + row * rgba->pitch;
            uint8_t* dst = tex.rgba.data() + (static_cast<size_t>(y + row) * tex.width + x) * 4;
            for (int col = 0; col < rgba->w; ++col) {
                dst[col * 4 + 0] = 255;
                dst[col * 4 + 1] = 255;
                dst[col * 4 + 2] = 255;
                dst[col * 4 + 3] = src[col * 4 + 3];
            }
        }
        SDL_UnlockSurface(rgba);
        textures_.touch(atlas_);
        g.drawable = true;
        g.atlasX = x;
        g.atlasY = y;
        g.width = rgba->w;
        g.height = rgba->h;
        // The rendered cell starts at the glyph's left bearing when that is negative.
        g.offsetX = std::min(0, minx);
    }
    SDL_FreeSurface(rgba);
    return g;
}

FontCache::FontCache(UiTextureStore& textures, std::string contentRoot)
    : textures_(textures), root_(std::move(contentRoot)) {
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) log::error(std::string("UI: text rendering unavailable: ") + TTF_GetError());
}

FontCache::~FontCache() {
    // Faces close their fonts when destroyed, which has to happen before `TTF_Quit`.
    faces_.clear();
    if (ttfReady_) TTF_Quit();
}

FontCache::File& FontCache::file(const std::string& path) {
    auto it = files_.find(path);
    if (it != files_.end()) return *it->second;
    auto f = std::make_unique<File>();
    std::string error;
    std::optional<std::string> bytes = readContentAsset(root_, path, files::FileKind::Font, error);
    if (bytes) f->bytes = std::move(*bytes);
    // `bytes` still tests true after the move above, since moving the string out leaves the
    // optional engaged.
    f->ok = bytes && !f->bytes.empty() && ttfReady_;
    if (!f->ok && error.empty())
        error = f->bytes.empty() ? "empty file" : "text rendering unavailable";
    if (!f->ok) log::error("UI: cannot open font '" + path + "': " + error);
    return *files_.emplace(path, std::move(f)).first->second;
}

FontFace& FontCache::face(const std::string& path, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    std::string key = path + '#' + std::to_string(pixelSize);
    auto it = faces_.find(key);
    if (it != faces_.end()) return *it->second;
    File& f = file(path);
    TTF_Font* font = nullptr;
    if (f.ok) {
        // SDL reads straight from this memory without copying it, so `bytes` must outlive the
        // fonts opened on it. Holding each `File` by pointer keeps it in place when `files_`
        // rehashes. The 1 below hands `rw` to SDL_ttf to close.
        SDL_RWops* rw = SDL_RWFromConstMem(f.bytes.data(), static_cast<int>(f.bytes.size()));
        font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
        if (!font) {
            log::error("UI: cannot read font '" + path + "': " + TTF_GetError());
            // Later sizes of this file skip the open and its error message, and get placeholder
            // faces.
            f.ok = false;
        }
    }
    return *faces_.emplace(key, std::make_unique<FontFace>(textures_, font, pixelSize))
                .first->second;
}

}  // namespace grit
