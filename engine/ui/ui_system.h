#pragma once
// The UI's engine system. At the start of the frame it dispatches pointer input to widgets
// (before any game update, so the game can ask whether a pointer is over the UI); after
// rendering it lays out every canvas and builds the frame's draw list, which a drawer (GL,
// when a renderer exists) draws. Everything but the drawer works headless.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/system.h"
#include "engine/ui/font_cache.h"
#include "engine/ui/texture_store.h"
#include "engine/ui/ui_types.h"

namespace grit {

class Canvas;
class Component;
class Graphic;
class PointerHandler;
class RectTransform;
class SceneObject;
class Engine;

/// Draws a finished draw list (GlUiDrawer in gl_draw.h; tests may record instead).
class UiDrawer {
  public:
    virtual ~UiDrawer() = default;
    virtual void draw(const UiDrawList& list, const UiTextureStore& textures) = 0;
};

struct UiConfig {
    /// Sprites and fonts are content paths below this folder; empty: the engine's content
    /// library's folder with installUi, else GRITLINE_CONTENT or the source tree's content/.
    std::string contentRoot;
    /// Sprites held in memory, looked at before the folder; empty: the content library's with
    /// installUi.
    MemoryContent memory;
    int screenWidth = 1920;
    int screenHeight = 1080;
};

class UiSystem : public EngineSystem {
  public:
    explicit UiSystem(UiConfig config = {});
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // Screen.
    void setScreenSize(int width, int height);
    Vec2 screenSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }

    // Pointer input.
    /// Queues one report; it is dispatched at the start of the next frame.
    void pushPointer(const PointerInput& input);
    /// Called at the start of every frame to collect the platform's pointer reports.
    using PointerSource = std::function<void(std::vector<PointerInput>&)>;
    void setPointerSource(PointerSource source) { source_ = std::move(source); }
    /// Screen pixels a held pointer must move before a drag begins.
    float dragThreshold = 5;

    /// The pointer is over a raycast target of the UI, or holds a UI widget.
    bool isPointerOverUi(int pointerId) const;
    bool anyPointerOverUi() const;
    /// The object whose handlers captured the pointer (null when none).
    SceneObject* capturedObject(int pointerId) const;
    /// The topmost object hit at a screen point (the hit rect, before handler lookup).
    SceneObject* raycast(Vec2 screen) const;

    // Frame.
    void beginFrame(Engine&) override;
    void renderUi(Engine&) override;
    void endFrame(Engine&) override;
    /// Lays out every canvas; with `buildDrawList` also fills the draw list.
    void layout(bool buildDrawList);
    /// Dispatches the queued pointer reports against the last layout.
    void dispatchPointers();
    const UiDrawList& drawList() const { return drawList_; }
    /// Sets who draws the list. Without one, a GL drawer is made on the first frame that has
    /// a renderer (and so a GL context); headless runs draw nothing.
    void setDrawer(std::shared_ptr<UiDrawer> drawer) {
        drawer_ = std::move(drawer);
        autoDrawer_ = false;
    }

    FontCache& fonts() { return *fonts_; }
    SpriteCache& sprites() { return *sprites_; }
    UiTextureStore& textures() { return *textures_; }
    const UiTextureStore& textures() const { return *textures_; }

    // Used by Canvas.
    void addCanvas(Canvas& canvas);
    void removeCanvas(Canvas& canvas);

  private:
    struct HandlerRef {
        Ref<Component> component;
        PointerHandler* handler;  // valid while `component` is alive
    };
    struct Node {
        Ref<SceneObject> ref;
        SceneObject* object;  // valid while `ref` is alive
        Rect2 rect;
        Rect2 clip;
        bool clipped;
        bool raycastable;
        bool blocks;
        uint32_t handlerBegin, handlerCount;
        int handlerNode;  // nearest node at or above this one with handlers, -1 when none
    };
    struct Frame {
        Rect2 localRect;
        Vec2 origin, scale;
        float alpha;
        bool interactable, blocks;
        Rect2 clip;
        bool clipped;
        int maskDepth;
        int handlerNode;
    };
    struct PointerState {
        int id = 0;
        Vec2 position;
        bool down = false;
        bool overUi = false;
        bool dragging = false;
        Vec2 pressPosition;
        Ref<SceneObject> press;
        std::vector<HandlerRef> pressHandlers;
        Ref<SceneObject> hover;
        std::vector<HandlerRef> hoverHandlers;
    };
    enum class Call { Enter, Exit, Down, Up, Click, DragBegin, Drag, DragEnd };

    void visit(SceneObject& object, const Frame& parent, bool isRoot);
    int hitNode(Vec2 p) const;
    PointerState& pointer(int id);
    void handle(const PointerInput& in);
    void updateHover(PointerState& p, int handlerNode, const PointerEvent& e);
    void deliver(std::vector<HandlerRef>& handlers, Call call, const PointerEvent& e,
                 bool evenIfOff);
    void collectHandlers(int node, std::vector<HandlerRef>& out) const;
    PointerEvent makeEvent(const PointerState& p, Vec2 delta) const;
    void releaseLostCaptures();
    void refreshOverUi();
    void drawGraphic(Graphic& g, const Rect2& rect, Vec2 scale, float alpha, int depth);
    void drawMaskShape(Graphic* g, const Rect2& rect, Vec2 scale, float alpha, int depth, bool push,
                       bool show);

    int width_, height_;
    std::unique_ptr<UiTextureStore> textures_;
    std::unique_ptr<FontCache> fonts_;
    std::unique_ptr<SpriteCache> sprites_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Node> nodes_;
    std::vector<HandlerRef> handlers_;
    std::vector<Component*> scratch_;
    std::vector<PointerInput> queue_;
    std::vector<PointerState> pointers_;
    PointerSource source_;
    UiDrawList drawList_;
    bool emit_ = false;
    bool stale_ = true;  // structure may have changed since the last layout
    std::shared_ptr<UiDrawer> drawer_;
    bool autoDrawer_ = true;
};

/// Adds the UI system (after the input system, whose events it reads; once, later calls return
/// the same one), registers the UI components and feeds it the platform's mouse and touches.
UiSystem& installUi(Engine& engine, UiConfig config = {});

}  // namespace grit
