// The end of the frame: the F3 overlay of frame figures, screenshots, and the stretch of a
// reduced-resolution frame over the window.
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/render/render_system.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_easy_font.h>
#pragma GCC diagnostic pop

namespace grit::render {

void RenderSystem::drawOverlay(Engine& engine) {
    const auto& t = engine.time();
    const double ms = t.unscaledDeltaTime * 1000.0;
    overlayFrameMs_ = overlayFrameMs_ == 0 ? ms : overlayFrameMs_ * 0.9 + ms * 0.1;
    std::snprintf(
        overlayText_.data(), overlayText_.size(),
        "frame %.2f ms (%.0f fps)\nfixed steps %d\ndraw calls %d (%d batches, %d meshes)\n"
        "particles %d\nobjects %zu",
        overlayFrameMs_, overlayFrameMs_ > 0 ? 1000.0 / overlayFrameMs_ : 0.0,
        t.fixedStepsThisFrame, stats_.drawCalls, stats_.batches, stats_.instances, stats_.particles,
        engine.objectCount());
    unsigned char white[4] = {255, 255, 255, 255};
    // stb's quads: 4 vertices of (x, y, z, rgba) each, 16 bytes.
    const int quads = stb_easy_font_print(0, 0, overlayText_.data(), white, overlayQuads_.data(),
                                          static_cast<int>(overlayQuads_.size() * sizeof(float)));
    if (!overlayDraw_) overlayDraw_ = std::make_unique<Draw2D>();
    // Laid out from the top-left corner; the 2D list runs y up.
    const float scale = 2;
    const auto h = static_cast<float>(height_);
    auto rect = [h](float x, float y, float w, float rh) {
        return Rect2{{x, h - (y + rh)}, {x + w, h - y}};
    };
    DrawList2D& list = overlayList_;
    list.clear();
    list.width = width_;
    list.height = height_;
    const Rect2 uv{{0, 0}, {1, 1}};
    list.addQuad(0, rect(4, 4, 330, 110), uv, Color(0, 0, 0, 0.6f));
    for (int q = 0; q < quads; ++q) {
        const float* v = &overlayQuads_[static_cast<size_t>(q) * 16];
        const float x0 = v[0], y0 = v[1], x1 = v[8], y1 = v[9];
        list.addQuad(0,
                     rect(10 + x0 * scale, 10 + y0 * scale, (x1 - x0) * scale, (y1 - y0) * scale),
                     uv, Color(0.9f, 1, 0.6f, 1));
    }
    const GLuint blank = assets_->textureId(0);
    overlayDraw_->draw(list, std::span<const GLuint>(&blank, 1));
}

void RenderSystem::endFrame(Engine& engine) {
    if (const input::Input* in = input::inputOf(engine); in && in->keyDown(input::Key::F3))
        overlay_ = !overlay_;
    if (ok_ && overlay_) drawOverlay(engine);
    if (!screenshotPath_.empty()) {
        capture(screenshot_);
        screenshotTaken_ = writePng(screenshotPath_, screenshot_, screenshotError_);
        if (screenshotTaken_) {
            screenshotError_.clear();
            log::info("screenshot written to " + screenshotPath_);
        } else {
            log::error("screenshot failed: " + screenshotError_);
        }
        screenshotPath_.clear();
    }
    if (ok_ && scaledThisFrame_) {
        // Stretch the reduced frame over the whole window.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scaledFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, screenW_, screenH_, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

void RenderSystem::requestScreenshot(std::string path) {
    screenshotPath_ = std::move(path);
    screenshotTaken_ = false;
    screenshotError_.clear();
}

void RenderSystem::capture(Image& out) const {
    // The frame as drawn: the reduced target when there is one this frame.
    glBindFramebuffer(GL_FRAMEBUFFER, scaledThisFrame_ ? scaledFbo_ : 0);
    readFramebuffer(width_, height_, out);
    // The window's alpha channel is not part of the picture.
    for (size_t i = 3; i < out.pixels.size(); i += 4)
        out.pixels[i] = 255;
}

}  // namespace grit::render
