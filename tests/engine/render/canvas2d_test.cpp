/*
 * Draws small scenes through a Canvas2D on an offscreen GL context, reads the pixels back and
 * compares single ones with hand-worked colours. Each test clears first, draws between begin and
 * end, and only then calls grab, whose default 160 by 120 area matches the size given to begin.
 * Where no context can be made, the fixture skips the tests.
 */
#include "engine/render/canvas2d.h"

#include "tests/engine/render/gl_fixture.h"

namespace grit::test {
namespace {

using render::Canvas2D;
using render::Rect;
using render::StencilTest;
using render::Texture;

void clear(float r, float g, float b) {
    glClearColor(r, g, b, 1);
    // glClear obeys the stencil write mask, so a mask left at zero by earlier drawing would let
    // old stencil values survive.
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

std::array<int, 4> px(const render::Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

class Canvas2DTest : public GlTest {};

TEST_F(Canvas2DTest, RectsLandAtTopLeftPixelCoordinatesAndBlend) {
    Canvas2D canvas;
    clear(0, 0, 0);
    canvas.begin(160, 120);
    canvas.drawRect({10, 20, 30, 10}, Color(1, 0, 0, 1));
    canvas.drawRect({100, 100, 20, 20}, Color(0, 1, 0, 0.5f));
    canvas.end();
    EXPECT_EQ(canvas.drawCalls(), 1);  // same (no) texture: one batch
    auto img = grab();
    EXPECT_EQ(px(img, 12, 22), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(px(img, 9, 22)[0], 0);            // left of the rect
    EXPECT_EQ(px(img, 12, 31)[0], 0);           // below it (y down)
    EXPECT_NEAR(px(img, 110, 110)[1], 128, 2);  // half-transparent green over black
}

TEST_F(Canvas2DTest, AlphaTextureTintsAndTextureChangesSplitBatches) {
    Canvas2D canvas;
    // One byte per texel, stretched over 40 by 40 pixels, so each texel covers 20 by 20: (5, 5)
    // reads the first 255, (25, 5) a 0 and (25, 25) the last 255.
    const uint8_t alpha[4] = {255, 0, 0, 255};  // 2x2 checker
    Texture atlas = Texture::fromPixels(alpha, 2, 2, Texture::Format::Alpha8, false);
    const uint8_t rgba[4] = {0, 0, 255, 255};
    Texture blue = Texture::fromPixels(rgba, 1, 1);
    clear(0, 0, 0);
    canvas.begin(160, 120);
    canvas.drawImage(&atlas, {0, 0, 40, 40}, {0, 0, 1, 1}, Color(1, 1, 0, 1));
    canvas.drawImage(&blue, {50, 0, 10, 10});
    canvas.drawRect({70, 0, 10, 10}, Color::white());
    canvas.end();
    EXPECT_EQ(canvas.drawCalls(), 3);
    auto img = grab();
    EXPECT_EQ(px(img, 5, 5), (std::array<int, 4>{255, 255, 0, 255}));  // opaque texel, tinted
    EXPECT_EQ(px(img, 25, 5)[0], 0);                                   // transparent texel
    EXPECT_EQ(px(img, 25, 25)[1], 255);
    EXPECT_EQ(px(img, 55, 5)[2], 255);
}

TEST_F(Canvas2DTest, ScissorClipsAndStencilCutsOut) {
    Canvas2D canvas;
    clear(0, 0, 0);
    canvas.begin(160, 120);
    canvas.setScissor({0, 0, 50, 50});
    canvas.drawRect({0, 0, 160, 120}, Color(1, 0, 0, 1));
    // The mask and the rects below start at x = 80 or beyond, so the 50 pixel scissor would clip
    // them all away.
    canvas.clearScissor();
    // Mask a square, then draw green everywhere except the mask.
    canvas.clearStencil();
    canvas.beginStencilWrite(1);
    canvas.drawRect({100, 60, 20, 20}, Color::white());
    canvas.endStencilWrite();
    canvas.setStencilTest(StencilTest::NotEqual, 1);
    canvas.drawRect({80, 40, 80, 80}, Color(0, 1, 0, 1));
    // Green and blue cover the same area, so the stencil test alone decides each pixel: (110, 70)
    // holds 1 and takes blue, (90, 50) holds 0 and keeps green.
    canvas.setStencilTest(StencilTest::Equal, 1);
    canvas.drawRect({80, 40, 80, 80}, Color(0, 0, 1, 1));
    canvas.end();
    auto img = grab();
    EXPECT_EQ(px(img, 10, 10)[0], 255);
    EXPECT_EQ(px(img, 60, 10)[0], 0);                                   // outside the scissor
    EXPECT_EQ(px(img, 110, 70), (std::array<int, 4>{0, 0, 255, 255}));  // inside the mask
    EXPECT_EQ(px(img, 90, 50), (std::array<int, 4>{0, 255, 0, 255}));   // outside it
}

}  // namespace
}  // namespace grit::test
