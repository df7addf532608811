// The 2D batcher on a real GL context: where quads land, blending, texture slots, stencil masks.
#include "engine/render/draw2d.h"

#include "engine/render/texture.h"
#include "tests/engine/render/gl_fixture.h"

namespace grit::test {
namespace {

using render::DrawList2D;
using render::StencilFunc;
using render::StencilOp;
using render::Texture;

constexpr int kW = 160, kH = 120;

void clear() {
    glClearColor(0, 0, 0, 1);
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

/// A rectangle given from the top-left corner (the way the image is read), in the list's y-up.
Rect2 topLeft(float x, float y, float w, float h) {
    return {{x, kH - (y + h)}, {x + w, kH - y}};
}

std::array<int, 4> px(const render::Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

class Draw2DTest : public GlTest {
  protected:
    DrawList2D list() {
        DrawList2D l;
        l.width = kW;
        l.height = kH;
        return l;
    }
    const Rect2 full{{0, 0}, {1, 1}};
};

TEST_F(Draw2DTest, QuadsLandOnTheirPixelsAndBlend) {
    render::Draw2D batcher;
    ASSERT_TRUE(batcher.ok());
    const uint8_t white[4] = {255, 255, 255, 255};
    Texture tex = Texture::fromPixels(white, 1, 1);
    const GLuint slots[] = {tex.id()};
    DrawList2D l = list();
    l.addQuad(0, topLeft(10, 20, 30, 10), full, Color(1, 0, 0, 1));
    l.addQuad(0, topLeft(100, 100, 20, 20), full, Color(0, 1, 0, 0.5f));
    clear();
    batcher.draw(l, slots);
    EXPECT_EQ(batcher.drawCalls(), 1);  // one texture, one state: one batch
    auto img = grab();
    EXPECT_EQ(px(img, 12, 22), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(px(img, 9, 22)[0], 0);            // left of the quad
    EXPECT_EQ(px(img, 12, 31)[0], 0);           // below it
    EXPECT_NEAR(px(img, 110, 110)[1], 128, 2);  // half-transparent green over black
}

TEST_F(Draw2DTest, AlphaTexturesTintAndEachSlotChangeIsADraw) {
    render::Draw2D batcher;
    const uint8_t white[4] = {255, 255, 255, 255};
    Texture plain = Texture::fromPixels(white, 1, 1);
    const uint8_t alpha[4] = {255, 0, 0, 255};  // 2x2 checker
    Texture atlas = Texture::fromPixels(alpha, 2, 2, Texture::Format::Alpha8, false);
    const uint8_t rgba[4] = {0, 0, 255, 255};
    Texture blue = Texture::fromPixels(rgba, 1, 1);
    const GLuint slots[] = {plain.id(), atlas.id(), blue.id()};
    DrawList2D l = list();
    l.addQuad(1, topLeft(0, 0, 40, 40), full, Color(1, 1, 0, 1));
    l.addQuad(2, topLeft(50, 0, 10, 10), full, Color::white());
    l.addQuad(0, topLeft(70, 0, 10, 10), full, Color::white());
    l.addQuad(7, topLeft(90, 0, 10, 10), full, Color(1, 0, 1, 1));  // no such slot: white
    clear();
    batcher.draw(l, slots);
    EXPECT_EQ(batcher.drawCalls(), 4);
    auto img = grab();
    EXPECT_EQ(px(img, 5, 5), (std::array<int, 4>{255, 255, 0, 255}));  // opaque texel, tinted
    EXPECT_EQ(px(img, 25, 5)[0], 0);                                   // transparent texel
    EXPECT_EQ(px(img, 25, 25)[1], 255);
    EXPECT_EQ(px(img, 55, 5), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(px(img, 75, 5), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(px(img, 95, 5), (std::array<int, 4>{255, 0, 255, 255}));
}

TEST_F(Draw2DTest, NestedStencilMasksCutInsideAndOut) {
    render::Draw2D batcher;
    const uint8_t white[4] = {255, 255, 255, 255};
    Texture tex = Texture::fromPixels(white, 1, 1);
    const GLuint slots[] = {tex.id()};
    DrawList2D l = list();
    // Mask a square (no colour), then green outside it and blue inside it.
    l.setStencil(StencilFunc::Always, StencilOp::Increment, 0, false);
    l.addQuad(0, topLeft(100, 60, 20, 20), full, Color::white());
    l.setStencil(StencilFunc::NotEqual, StencilOp::Keep, 1, true);
    l.addQuad(0, topLeft(80, 40, 80, 80), full, Color(0, 1, 0, 1));
    l.setStencil(StencilFunc::Equal, StencilOp::Keep, 1, true);
    l.addQuad(0, topLeft(80, 40, 80, 80), full, Color(0, 0, 1, 1));
    // The left half of the mask is taken back out: only there does a 0-test draw again.
    l.setStencil(StencilFunc::Always, StencilOp::Decrement, 0, false);
    l.addQuad(0, topLeft(100, 60, 10, 20), full, Color::white());
    l.setStencil(StencilFunc::Equal, StencilOp::Keep, 0, true);
    l.addQuad(0, topLeft(100, 60, 20, 20), full, Color(1, 0, 0, 1));
    clear();
    batcher.draw(l, slots);
    EXPECT_EQ(batcher.drawCalls(), 5);
    auto img = grab();
    EXPECT_EQ(px(img, 115, 70), (std::array<int, 4>{0, 0, 255, 255}));  // inside the mask
    EXPECT_EQ(px(img, 90, 50), (std::array<int, 4>{0, 255, 0, 255}));   // outside it
    EXPECT_EQ(px(img, 105, 70), (std::array<int, 4>{255, 0, 0, 255}));  // where it was taken out
}

}  // namespace
}  // namespace grit::test
