// The UI's GL drawer: keeps the store's textures uploaded and hands the list to the 2D batcher.
#include "engine/ui/gl_draw.h"

#include "engine/render/draw2d.h"
#include "engine/render/texture.h"

namespace grit {

struct GlUiDrawer::Gpu {
    render::Draw2D batcher;
    struct Slot {
        render::Texture texture;
        uint32_t version = 0;
        int width = 0, height = 0;
    };
    std::vector<Slot> textures;
    std::vector<GLuint> ids;  // of `textures`, reused every frame
};

GlUiDrawer::GlUiDrawer() : gpu_(std::make_unique<Gpu>()) {}

GlUiDrawer::~GlUiDrawer() = default;

bool GlUiDrawer::ok() const {
    return gpu_->batcher.ok();
}

void GlUiDrawer::draw(const UiDrawList& list, const UiTextureStore& textures) {
    drawCalls_ = 0;
    Gpu& g = *gpu_;
    if (!g.batcher.ok() || list.cmds.empty()) return;

    // Upload what changed since the last frame (new sprites, glyphs added to an atlas).
    if (g.textures.size() < textures.count()) g.textures.resize(textures.count());
    for (const UiDrawCmd& cmd : list.cmds) {
        const UiTexture& t = textures.get(cmd.texture);
        Gpu::Slot& slot = g.textures[cmd.texture < g.textures.size() ? cmd.texture : 0];
        if (slot.version == t.version && slot.texture.valid()) continue;
        if (slot.texture.valid() && slot.width == t.width && slot.height == t.height)
            slot.texture.update(0, 0, t.width, t.height, t.rgba.data());
        else
            slot.texture = render::Texture::fromPixels(t.rgba.data(), t.width, t.height);
        slot.version = t.version;
        slot.width = t.width;
        slot.height = t.height;
    }
    g.ids.resize(g.textures.size());
    for (size_t i = 0; i < g.textures.size(); ++i)
        g.ids[i] = g.textures[i].texture.id();
    g.batcher.draw(list, g.ids);
    drawCalls_ = g.batcher.drawCalls();
}

}  // namespace grit
