#pragma once
// The renderer as an engine system: draws the live camera's view of the scene in `render`,
// advances particles in `animate`, draws the F3 overlay and takes screenshots in `endFrame`.
// Needs a current GL context for its whole life (headless runs do not install it).
//
// Per frame: one shadow pass and one main pass, each drawing instanced batches (mesh, texture,
// lighting); all particles, billboards and lines share one draw. No heap allocation once the
// scene is steady.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/drawn_poses.h"
#include "engine/core/system.h"
#include "engine/render/components.h"
#include "engine/render/draw2d.h"
#include "engine/render/draw_list2d.h"
#include "engine/render/image.h"
#include "engine/render/mat4.h"
#include "engine/render/mesh.h"
#include "engine/render/render_assets.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace grit::render {

struct RenderStats {
    int drawCalls = 0;  ///< 3D draws of the last frame (shadow + main + effects)
    int batches = 0;    ///< instanced mesh batches of the main pass
    int instances = 0;  ///< meshes drawn
    int particles = 0;
};

class RenderSystem : public EngineSystem {
  public:
    /// Builds shaders and buffers; `ok()` is false (and the reason logged) when the context
    /// cannot run them.
    RenderSystem();
    ~RenderSystem() override;

    bool ok() const { return ok_; }
    /// Where relative mesh and texture paths are found (content/).
    void setContentRoot(std::string root) { assets_->setContentRoot(std::move(root)); }
    /// Size of the target in pixels; 0 follows the Display service (its render resolution: a
    /// smaller one is drawn offscreen and stretched to the window at the end of the frame), else
    /// the Window service, else 1280×720.
    void setTargetSize(int width, int height);
    int targetWidth() const { return width_; }
    int targetHeight() const { return height_; }
    /// Shadow map resolution (square); 1024 by default.
    void setShadowMapSize(int size);

    void animate(Engine& engine, float dt) override;
    void render(Engine& engine) override;
    void endFrame(Engine& engine) override;

    /// Writes a PNG of this frame (after UI and overlay) at its end.
    void requestScreenshot(std::string path);
    /// Empty after a good screenshot; else the error.
    const std::string& screenshotError() const { return screenshotError_; }
    bool screenshotTaken() const { return screenshotTaken_; }
    /// Reads back what was drawn so far this frame.
    void capture(Image& out) const;

    void setOverlayVisible(bool on) { overlay_ = on; }
    bool overlayVisible() const { return overlay_; }
    const RenderStats& stats() const { return stats_; }
    /// CPU geometry of a mesh by name (primitives and loaded files), for colliders; null when
    /// it cannot be loaded.
    const MeshData* meshData(const std::string& name) { return assets_->meshData(name); }

    // Components register themselves while live.
    void add(Camera& c) { cameras_.push_back(&c); }
    void remove(Camera& c) { erase(cameras_, &c); }
    void add(Light& c) { lights_.push_back(&c); }
    void remove(Light& c) { erase(lights_, &c); }
    void add(MeshRenderer& c) { meshes_.push_back(&c); }
    void remove(MeshRenderer& c) { erase(meshes_, &c); }
    void add(ParticleSystem& c) { particles_.push_back(&c); }
    void remove(ParticleSystem& c) { erase(particles_, &c); }
    void add(LineRenderer& c) { lines_.push_back(&c); }
    void remove(LineRenderer& c) { erase(lines_, &c); }
    void add(Billboard& c) { billboards_.push_back(&c); }
    void remove(Billboard& c) { erase(billboards_, &c); }

  private:
    static constexpr size_t kFloatsPerInstance = 20;
    struct Item {
        uint64_t key;
        uint32_t instance;
        bool operator<(const Item& o) const {
            return key < o.key || (key == o.key && instance < o.instance);
        }
    };
    struct DynVertex {
        float x, y, z, u, v;
        uint8_t r, g, b, a;
    };
    template <class T>
    static void erase(std::vector<T*>& list, T* item) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == item) {
                list.erase(list.begin() + static_cast<long>(i));
                return;
            }
    }
    void buildShadowMap(int size);
    void gatherMeshes();
    void drawShadows(const Mat4& lightViewProj);
    void drawMeshes(const Mat4& viewProj, const Mat4& lightViewProj, const Camera& cam,
                    const Light* light, bool shadowsOn);
    void drawEffects(const Mat4& viewProj, Vec3 camPos, Vec3 camRight, Vec3 camUp);
    void pushQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, const Color& ca, const Color& cb, bool soft);
    void drawOverlay(Engine& engine);
    void adoptLiveComponents(Engine& engine);
    void ensureScaledTarget(int width, int height);

    bool ok_ = false;
    bool adopted_ = false;
    int fixedW_ = 0, fixedH_ = 0;
    int width_ = 1280, height_ = 720;
    Program lit_, shadow_, effects_;
    struct {
        GLint viewProj, lightViewProj, cameraPos, texture, shadowMap, lit, shadows, lightDir,
            lightColor, ambient, fogColor, fog, fogOn;
    } u_{};
    GLint uShadowViewProj_ = -1, uEffectsViewProj_ = -1;
    GLuint instanceBuffer_ = 0;
    size_t instanceCapacity_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 1024;
    GLuint dynVao_ = 0, dynVbo_ = 0;
    size_t dynCapacity_ = 0;
    // The reduced-resolution target, when the Display asks for one.
    GLuint scaledFbo_ = 0, scaledColor_ = 0, scaledDepth_ = 0;
    int scaledW_ = 0, scaledH_ = 0;
    bool scaledThisFrame_ = false;
    int screenW_ = 0, screenH_ = 0;

    std::unique_ptr<RenderAssets> assets_;

    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<MeshRenderer*> meshes_;
    std::vector<ParticleSystem*> particles_;
    std::vector<LineRenderer*> lines_;
    std::vector<Billboard*> billboards_;

    std::vector<Item> items_;
    std::vector<float> instanceData_;  // 20 floats per mesh, in gather order
    std::vector<float> sortedData_;    // the same in batch order
    std::vector<DynVertex> dyn_;

    std::unique_ptr<Draw2D> overlayDraw_;
    DrawList2D overlayList_;
    RenderStats stats_;
    /// Where this frame draws each object (between fixed steps); set as the frame's drawing
    /// starts.
    const DrawnPoses* drawn_ = nullptr;
    bool overlay_ = false;
    double overlayFrameMs_ = 0;
    std::vector<char> overlayText_;
    std::vector<float> overlayQuads_;
    std::string screenshotPath_;
    std::string screenshotError_;
    bool screenshotTaken_ = false;
    Image screenshot_;
};

struct RenderConfig {
    /// Where relative mesh and texture paths are found; empty: the working folder.
    std::string contentRoot;
};

/// Registers the render components and adds the renderer (once; later calls return the same
/// one). Needs a current GL context; check `ok()` before drawing with it.
RenderSystem& installRender(Engine& engine, RenderConfig config = {});

}  // namespace grit::render
