#pragma once
// A text label: UTF-8 string, font file and size, colour, alignment in its rect, word
// wrapping and best fit. Glyphs come from the font cache's atlases; the mesh is rebuilt only
// when the string, the size or the rect changes.
#include <string>
#include <vector>

#include "engine/ui/graphic.h"

namespace grit {

class FontFace;

class Text : public Graphic {
  public:
    using ReflectBase = Graphic;
    enum class Align : int32_t {
        UpperLeft = 0,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight,
    };

    std::string text;
    /// Content path of the font file.
    std::string font = "fonts/DejaVuSans.ttf";
    /// In canvas units.
    int fontSize = 14;
    Align alignment = Align::UpperLeft;
    /// Break lines at spaces (or inside a word longer than the rect) to fit the width.
    bool wrap = true;
    /// Use the largest size in [minSize, maxSize] at which the text fits the rect.
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;
    float lineSpacing = 1;

    void buildMesh(UiDrawList& out, const UiBuildContext& ctx) override;

    // Results of the last build.
    /// The font size used, in canvas units (differs from fontSize with best fit).
    int resolvedFontSize() const { return resolvedSize_; }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    /// Size of the laid-out block in screen pixels.
    Vec2 textSize() const { return blockSize_; }
    /// The code points shown (malformed UTF-8 replaced by U+FFFD).
    const std::u32string& codePoints() const { return codePoints_; }
    /// The font could not be loaded: placeholder boxes are drawn in magenta.
    bool showsPlaceholder() const { return placeholder_; }

    static void reflect(TypeBuilder<Text>& t);

  private:
    struct Line {
        size_t begin, end;
        float width;
    };
    struct Quad {
        Rect2 rect;
        Rect2 uv;
    };
    void layout(FontFace& face, float maxWidth, std::vector<Line>& lines) const;
    float measure(FontFace& face, size_t begin, size_t end) const;

    // Cache key of the current mesh.
    std::string builtText_;
    std::string builtFont_;
    int builtFontSize_ = -1, builtPixelSize_ = -1, builtMin_ = -1, builtMax_ = -1;
    Align builtAlign_ = Align::UpperLeft;
    bool builtWrap_ = false, builtBestFit_ = false;
    float builtSpacing_ = 0;
    Rect2 builtRect_;
    Vec2 builtScale_;
    FontFace* builtFace_ = nullptr;  // faces live as long as the font cache
    uint32_t builtGeneration_ = 0;

    std::u32string codePoints_;
    std::vector<Line> lines_;
    std::vector<Quad> quads_;
    TextureId texture_ = kWhiteTexture;
    int resolvedSize_ = 0;
    Vec2 blockSize_;
    bool placeholder_ = false;
};

}  // namespace grit
