// The text widget: layout, wrapping and best fit of glyph quads.
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/font_cache.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/utf8.h"

namespace grit {

// Turns a UTF-8 string into textured quads in screen pixels. buildMesh compares its inputs with
// those of the last build and, when they differ, decodes the string, optionally searches for a
// size, lets layout split the code points into lines, and places a quad per drawable glyph.
// Measuring, wrapping and placement must add up advances and kerning alike, or alignment and line
// breaks drift from what is drawn. Colour is applied when the quads are emitted, so a new tint
// needs no rebuild.
float Text::measure(FontFace& face, size_t begin, size_t end) const {
    float x = 0;
    char32_t prev = 0;
    for (size_t i = begin; i < end; ++i) {
        char32_t c = codePoints_[i];
        x += face.advance(c) + face.kerning(prev, c);
        prev = c;
    }
    return x;
}

// Greedy line breaking over half-open index ranges. With advances of 1 and a width of 4, "ab cd"
// overflows at 'd', so the line ends at the space as {0, 2} with width 2, and the next one starts
// at 'c'. At least one line comes out, even for an empty string, and a trailing newline adds an
// empty line.
void Text::layout(FontFace& face, float maxWidth, std::vector<Line>& lines) const {
    lines.clear();
    const size_t n = codePoints_.size();
    size_t lineStart = 0, breakAt = std::u32string::npos;
    float x = 0, widthAtBreak = 0;
    char32_t prev = 0;
    size_t i = 0;
    while (i < n) {
        char32_t c = codePoints_[i];
        if (c == '\n') {
            lines.push_back({lineStart, i, x});
            lineStart = i + 1;
            x = 0;
            prev = 0;
            breakAt = std::u32string::npos;
            ++i;
            continue;
        }
        float adv = face.advance(c) + face.kerning(prev, c);
        // Spaces never trigger a wrap and may hang over the edge. The `i > lineStart` test puts at
        // least one character on a line, so the loop ends even when the width is smaller than a
        // glyph.
        if (wrap && c != ' ' && i > lineStart && x + adv > maxWidth) {
            if (breakAt != std::u32string::npos) {
                lines.push_back({lineStart, breakAt, widthAtBreak});
                // Skips the space that was broken at; it belongs to neither line.
                lineStart = breakAt + 1;
            } else {
                lines.push_back({lineStart, i, x});
                lineStart = i;
            }
            breakAt = std::u32string::npos;
            // Characters after the break were already counted on the old line, so their width is
            // summed afresh from the new start, without kerning against what came before it.
            x = measure(face, lineStart, i);
            prev = i > lineStart ? codePoints_[i - 1] : 0;
            continue;  // place `c` again on the new line
        }
        if (c == ' ') {
            breakAt = i;
            // Width before the space, so that centred and right-aligned lines ignore it.
            widthAtBreak = x;
        }
        x += adv;
        prev = c;
        ++i;
    }
    lines.push_back({lineStart, n, x});
}

void Text::buildMesh(UiDrawList& out, const UiBuildContext& ctx) {
    FontCache& fonts = ctx.ui.fonts();
    // Faces are picked in pixels from the vertical scale: size 14 at scale 1.5 uses a 21 pixel
    // face. The absolute value handles mirrored rects and the lower limit a zero scale.
    float unitToPx = std::max(1e-4f, std::fabs(ctx.scale.y));
    auto faceFor = [&](int size) -> FontFace& {
        return fonts.face(font, std::max(1, static_cast<int>(std::lround(size * unitToPx))));
    };
    int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * unitToPx)));
    bool same = builtText_ == text && builtFont_ == font && builtFontSize_ == fontSize &&
                builtPixelSize_ == pixelSize && builtMin_ == minSize && builtMax_ == maxSize &&
                builtAlign_ == alignment && builtWrap_ == wrap && builtBestFit_ == bestFit &&
                builtSpacing_ == lineSpacing && builtRect_ == ctx.rect && builtScale_ == ctx.scale;
    // The generation check catches an atlas that changed since the build, for instance through
    // another label's glyphs, which would leave the stored UVs stale.
    if (same && builtFace_ && builtGeneration_ == builtFace_->generation()) {
        // Nothing changed: reuse the quads.
    } else {
        FontFace* face = &faceFor(fontSize);
        if (builtText_ != text || codePoints_.empty()) decodeUtf8(text, codePoints_);
        float width = ctx.rect.width(), height = ctx.rect.height();
        auto blockHeight = [&](FontFace& f, size_t lineCount) {
            // The last line counts its full cell instead of a line skip: 3 lines with skip 20,
            // cell 24 and spacing 1 take 2 * 20 + 24 = 64.
            return lineCount == 0 ? 0.0f
                                  : (lineCount - 1) * f.lineSkip() * lineSpacing + f.cellHeight();
        };
        resolvedSize_ = fontSize;
        if (bestFit) {
            int lo = std::min(minSize, maxSize), hi = std::max(minSize, maxSize);
            int best = lo;
            // Binary search for the largest size that fits, relying on larger sizes taking more
            // room. For 10 to 40 it tries 25 first, then 33 if that fits or 17 if not. When
            // nothing fits, the smaller bound is used and the text overflows.
            while (lo <= hi) {
                int mid = (lo + hi) / 2;
                FontFace& f = faceFor(mid);
                layout(f, width, lines_);
                float w = 0;
                for (const Line& l : lines_)
                    w = std::max(w, l.width);
                // Half a pixel of slack keeps rounding from rejecting a size that just fits.
                if (w <= width + 0.5f && blockHeight(f, lines_.size()) <= height + 0.5f) {
                    best = mid;
                    lo = mid + 1;
                } else {
                    hi = mid - 1;
                }
            }
            resolvedSize_ = best;
            face = &faceFor(best);
        }
        // Needed after the search too, since lines_ then holds the last size tried, not
        // necessarily the best one.
        layout(*face, width, lines_);
        // Rasterise first: the atlas may grow while new glyphs come in, which moves UVs.
        for (char32_t c : codePoints_)
            face->glyph(c);
        // Read after the glyphs are in, so it describes the atlas the UVs below are computed from.
        uint32_t generation = face->generation();

        float blockW = 0;
        for (const Line& l : lines_)
            blockW = std::max(blockW, l.width);
        float blockH = blockHeight(*face, lines_.size());
        blockSize_ = {blockW, blockH};
        int a = static_cast<int>(alignment);
        // Relies on the order of Align, three columns per row: MiddleRight is 5, giving column 2
        // and row 1.
        int col = a % 3, row = a / 3;
        float top =
            row == 0 ? ctx.rect.max.y
                     : (row == 1 ? ctx.rect.center().y + blockH * 0.5f : ctx.rect.min.y + blockH);
        // Line origins are snapped to whole pixels to keep the glyph bitmaps sharp.
        top = std::round(top);
        quads_.clear();
        placeholder_ = !face->valid();
        texture_ = face->valid() ? face->atlas() : kWhiteTexture;
        float aw = static_cast<float>(std::max(1, face->atlasWidth()));
        float ah = static_cast<float>(std::max(1, face->atlasHeight()));
        for (size_t li = 0; li < lines_.size(); ++li) {
            const Line& l = lines_[li];
            float x = col == 0 ? ctx.rect.min.x
                               : (col == 1 ? ctx.rect.center().x - l.width * 0.5f
                                           : ctx.rect.max.x - l.width);
            x = std::round(x);
            // y points up, so later lines are subtracted from the top.
            float lineTop = top - std::round(li * face->lineSkip() * lineSpacing);
            char32_t prev = 0;
            for (size_t i = l.begin; i < l.end; ++i) {
                char32_t c = codePoints_[i];
                const Glyph& g = face->glyph(c);
                x += face->kerning(prev, c);
                if (g.drawable) {
                    Quad q;
                    // Without a usable font the box is lowered until its bottom lies one ascent
                    // below the line top, on the baseline.
                    float cellTop = face->valid() ? lineTop : lineTop - (face->ascent() - g.height);
                    q.rect = {{x + g.offsetX, cellTop - g.height},
                              {x + g.offsetX + g.width, cellTop}};
                    if (face->valid())
                        q.uv = {{g.atlasX / aw, g.atlasY / ah},
                                {(g.atlasX + g.width) / aw, (g.atlasY + g.height) / ah}};
                    else
                        q.uv = {{0, 0}, {1, 1}};
                    quads_.push_back(q);
                }
                x += g.advance;
                prev = c;
            }
        }
        // Record the inputs last, now that the quads match them. An input that affects the mesh
        // must be added both here and to the comparison above.
        builtText_ = text;
        builtFont_ = font;
        builtFontSize_ = fontSize;
        builtPixelSize_ = pixelSize;
        builtMin_ = minSize;
        builtMax_ = maxSize;
        builtAlign_ = alignment;
        builtWrap_ = wrap;
        builtBestFit_ = bestFit;
        builtSpacing_ = lineSpacing;
        builtRect_ = ctx.rect;
        builtScale_ = ctx.scale;
        builtFace_ = face;
        builtGeneration_ = generation;
    }
    // The placeholder keeps the requested alpha, so it still fades with its surroundings.
    Color c = placeholder_ ? Color{1, 0, 1, ctx.color.a} : ctx.color;
    for (const Quad& q : quads_)
        out.addQuad(texture_, q.rect, q.uv, c);
}

void Text::reflect(TypeBuilder<Text>& t) {
    t.field("text", &Text::text)
        .field("font", &Text::font)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("wrap", &Text::wrap)
        .field("bestFit", &Text::bestFit)
        .field("minSize", &Text::minSize)
        .field("maxSize", &Text::maxSize)
        .field("lineSpacing", &Text::lineSpacing);
}

}  // namespace grit
