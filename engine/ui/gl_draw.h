#pragma once
// Draws the UI's draw list with OpenGL through the 2D batcher, uploading the UI's textures as
// they change. Create it only with a current GL context (the window's); headless runs never
// make one and the UI works without it.
#include <memory>
#include <vector>

#include "engine/ui/ui_system.h"

namespace grit {

class GlUiDrawer : public UiDrawer {
  public:
    GlUiDrawer();
    ~GlUiDrawer() override;
    GlUiDrawer(const GlUiDrawer&) = delete;
    GlUiDrawer& operator=(const GlUiDrawer&) = delete;

    /// False when the shader could not be built (logged); draw() then does nothing.
    bool ok() const;
    void draw(const UiDrawList& list, const UiTextureStore& textures) override;
    int drawCalls() const { return drawCalls_; }

  private:
    struct Gpu;
    std::unique_ptr<Gpu> gpu_;
    int drawCalls_ = 0;
};

}  // namespace grit
