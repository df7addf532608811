// The UI system: pointer dispatch, layout, and building the frame's draw list.
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/math/scalar.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/gl_draw.h"
#include "engine/ui/graphic.h"
#include "engine/ui/mask.h"
#include "engine/ui/platform_pointers.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"

namespace grit {

namespace {
// Lays out the canvases, records their drawing in one list and turns queued pointer reports into
// widget callbacks. A layout pass flattens the object trees into nodes in paint order, and hit
// tests search those nodes from the back. Presses and hovers keep their own copies of the
// handlers, so they outlast the next pass. beginFrame releases lost captures, refreshes the layout
// if needed and dispatches; renderUi lays out again with drawing on; endFrame releases captures
// once more. A canvas change, a new screen size or a delivered press or release marks the layout
// stale.
std::string rootOf(const UiConfig& c) {
    return c.contentRoot.empty() ? defaultContentRoot() : c.contentRoot;
}
}  // namespace

// The texture store is built before the two caches that take it and destroyed after them, because
// members follow their declaration order in the class.
UiSystem::UiSystem(UiConfig config)
    : width_(config.screenWidth),
      height_(config.screenHeight),
      textures_(std::make_unique<UiTextureStore>()),
      fonts_(std::make_unique<FontCache>(*textures_, rootOf(config))),
      sprites_(std::make_unique<SpriteCache>(*textures_, rootOf(config), config.memory)) {}

UiSystem::~UiSystem() = default;

void UiSystem::setScreenSize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    stale_ = true;
}

void UiSystem::addCanvas(Canvas& canvas) {
    for (const auto& c : canvases_)
        if (c.get() == &canvas) return;
    canvases_.emplace_back(&canvas);
    stale_ = true;
}

void UiSystem::removeCanvas(Canvas& canvas) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; });
    stale_ = true;
}

// ---------------------------------------------------------------------------------------------
// Layout and drawing

void UiSystem::layout(bool buildDrawList) {
    emit_ = buildDrawList;
    // Node and handler indexes from the previous pass end here. What must last longer, such as a
    // press, holds object refs and handler copies instead.
    nodes_.clear();
    handlers_.clear();
    if (emit_) {
        drawList_.clear();
        drawList_.width = width_;
        drawList_.height = height_;
    }
    // The dead refs have to go first, since the sort below dereferences its entries.
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    // Stable, so canvases with equal sortOrder stay in their present order. The last one is
    // painted on top and, as hitNode searches from the back, is hit first.
    std::stable_sort(
        canvases_.begin(), canvases_.end(),
        [](const Ref<Canvas>& a, const Ref<Canvas>& b) { return a->sortOrder < b->sortOrder; });
    Vec2 screen = screenSize();
    for (const auto& ref : canvases_) {
        Canvas* canvas = ref.get();
        if (!canvas->isLive()) continue;
        // A canvas inside another canvas is laid out as a plain rect of the outer one.
        SceneObject* parent = canvas->object().parent();
        if (parent && parent->getComponentInParent<Canvas>()) continue;
        float s = canvas->resolvedScale(screen);
        Frame f;
        // The root rect is in canvas units: a 1920 by 1080 screen at scale 2 gives 960 by 540.
        f.localRect = {{0, 0}, {screen.x / s, screen.y / s}};
        f.origin = {0, 0};
        f.scale = {s, s};
        f.alpha = 1;
        f.interactable = true;
        f.blocks = true;
        f.clip = {{0, 0}, screen};
        f.clipped = false;
        f.maskDepth = 0;
        f.handlerNode = -1;
        visit(canvas->object(), f, true);
    }
    if (emit_) drawList_.setStencil(StencilFunc::Always, StencilOp::Keep, 0, true);
    stale_ = false;
}

// Appends the object's node, then those of its children, so a child comes later in nodes_ and lies
// above its parent. The parent's Frame is copied, adjusted and handed down, which keeps one branch
// from affecting its siblings. An inactive object cuts off its whole subtree.
void UiSystem::visit(SceneObject& object, const Frame& parent, bool isRoot) {
    if (!object.activeInHierarchy()) return;
    RectTransform* rt = nullptr;
    Graphic* graphic = nullptr;
    CanvasGroup* group = nullptr;
    Mask* mask = nullptr;
    uint32_t handlerBegin = static_cast<uint32_t>(handlers_.size());
    // One buffer serves the whole recursion, so it must be used up before the children are
    // visited.
    scratch_.clear();  // selectables
    for (const auto& owned : object.components()) {
        Component* c = owned.get();
        if (!c->isLive()) continue;
        if (auto* u = dynamic_cast<UiComponent*>(c)) {
            switch (u->uiKind()) {
                case UiKind::Rect:
                    rt = static_cast<RectTransform*>(u);
                    break;
                case UiKind::Group:
                    group = static_cast<CanvasGroup*>(u);
                    break;
                case UiKind::Mask:
                    mask = static_cast<Mask*>(u);
                    break;
                case UiKind::Graphic:
                    if (!graphic) graphic = static_cast<Graphic*>(u);
                    break;
                case UiKind::Selectable:
                    scratch_.push_back(c);
                    break;
                case UiKind::Canvas:
                    break;
            }
        }
        // Tested apart from the UiComponent cast, so any live component that is also a
        // PointerHandler takes part. The object's handlers form one unbroken run because children
        // are visited later.
        if (auto* h = dynamic_cast<PointerHandler*>(c)) handlers_.push_back({Ref<Component>(c), h});
    }
    Frame f = parent;
    if (rt) {
        if (isRoot)
            rt->setLayout(parent.localRect, parent.origin, parent.scale);
        else
            rt->layoutIn(parent.localRect, parent.origin, parent.scale);
        f.localRect = rt->rect();
        f.origin = rt->screenPivot();
        f.scale = rt->screenScale();
    }
    // Without a RectTransform the object covers its parent's rect. With origin 100, scale 2 and a
    // local minimum of -50, the screen edge is 100 - 50 * 2 = 0.
    Rect2 screenRect = rt ? rt->screenRect()
                          : Rect2{{f.origin.x + f.localRect.min.x * f.scale.x,
                                   f.origin.y + f.localRect.min.y * f.scale.y},
                                  {f.origin.x + f.localRect.max.x * f.scale.x,
                                   f.origin.y + f.localRect.max.y * f.scale.y}};
    if (group) {
        // Nested groups multiply: 0.5 inside 0.5 gives 0.25. The two flags can only be switched
        // off on the way down, never back on.
        f.alpha *= clamp01(group->alpha);
        f.interactable = f.interactable && group->interactable;
        f.blocks = f.blocks && group->blocksRaycasts;
    }
    for (Component* c : scratch_) {
        auto* sel = static_cast<Selectable*>(static_cast<UiComponent*>(c));
        sel->applyLayoutState(f.interactable);
        if (auto* slider = dynamic_cast<Slider*>(sel)) slider->updateVisuals();
    }
    uint32_t handlerCount = static_cast<uint32_t>(handlers_.size()) - handlerBegin;
    bool raycastable = graphic && graphic->raycastTarget;
    for (uint32_t i = 0; i < handlerCount; ++i)
        if (handlers_[handlerBegin + i].handler->raycastTarget) raycastable = true;
    int index = static_cast<int>(nodes_.size());
    // An object with handlers points at itself and one without inherits the nearest ancestor's, so
    // pressing a button's label reaches the button.
    if (handlerCount > 0) f.handlerNode = index;
    bool clipped = parent.clipped && !(graphic && graphic->drawOutsideMask);
    nodes_.push_back({Ref<SceneObject>(&object), &object, screenRect, parent.clip, clipped,
                      raycastable, f.blocks, handlerBegin, handlerCount, f.handlerNode});

    int depth = parent.maskDepth;
    if (emit_) {
        if (mask)
            drawMaskShape(graphic, screenRect, f.scale, f.alpha, depth, true,
                          mask->showMaskGraphic && graphic && graphic->visible ? true : false);
        else if (graphic && graphic->visible)
            drawGraphic(*graphic, screenRect, f.scale, f.alpha, depth);
    }
    if (mask) {
        // Capped at 255, the largest value the 8-bit stencil reference holds.
        f.maskDepth = std::min(depth + 1, 255);
        f.clip = f.clipped ? f.clip.intersect(screenRect) : screenRect;
        f.clipped = true;
    }
    const auto& children = object.children();
    for (size_t i = 0; i < children.size(); ++i)
        visit(*children[i], f, false);
    // Undoes the push after the last child, so the next sibling again finds the outer depth in the
    // stencil.
    if (mask && emit_) drawMaskShape(graphic, screenRect, f.scale, f.alpha, depth, false, false);
}

void UiSystem::drawGraphic(Graphic& g, const Rect2& rect, Vec2 scale, float alpha, int depth) {
    Color c = g.color * g.tint;
    c.a *= alpha;
    if (c.a <= 0) return;
    // Outside any mask the stencil is ignored. At depth 2 a pixel passes only where both masks
    // raised it to 2; drawOutsideMask turns the test round.
    if (depth == 0)
        drawList_.setStencil(StencilFunc::Always, StencilOp::Keep, 0, true);
    else
        drawList_.setStencil(g.drawOutsideMask ? StencilFunc::NotEqual : StencilFunc::Equal,
                             StencilOp::Keep, static_cast<uint8_t>(depth), true);
    UiBuildContext ctx{*this, rect, scale, c};
    g.buildMesh(drawList_, ctx);
}

// Draws the same shape once to raise the stencil and once to lower it. At outer depth 1, push
// tests for 1 and leaves 2, the children draw where it is 2, and pop tests for 2 and returns to 1.
// Only a push with show set takes the graphic's own colour.
void UiSystem::drawMaskShape(Graphic* g, const Rect2& rect, Vec2 scale, float alpha, int depth,
                             bool push, bool show) {
    // Push: where the stencil equals the outer depth, raise it. Pop: lower it again.
    uint8_t ref = static_cast<uint8_t>(push ? depth : std::min(depth + 1, 255));
    drawList_.setStencil(StencilFunc::Equal, push ? StencilOp::Increment : StencilOp::Decrement,
                         ref, show);
    if (g) {
        Color c = Color::white();
        if (show) {
            c = g->color * g->tint;
            c.a *= alpha;
        }
        // A shape drawn only into the stencil keeps full alpha so no fragment is discarded.
        UiBuildContext ctx{*this, rect, scale, c};
        g->buildMesh(drawList_, ctx);
    } else {
        drawList_.addQuad(kWhiteTexture, rect, {{0, 0}, {1, 1}}, Color::white());
    }
}

// ---------------------------------------------------------------------------------------------
// Pointers

int UiSystem::hitNode(Vec2 p) const {
    // From last painted to first, so the topmost node wins. Masks count by their rectangle here,
    // not by the shape in the stencil.
    for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
        const Node& n = nodes_[i];
        if (!n.raycastable || !n.blocks) continue;
        if (!n.rect.contains(p) || (n.clipped && !n.clip.contains(p))) continue;
        SceneObject* o = n.ref.get();
        if (!o || !o->activeInHierarchy()) continue;
        return i;
    }
    return -1;
}

SceneObject* UiSystem::raycast(Vec2 screen) const {
    int hit = hitNode(screen);
    return hit >= 0 ? nodes_[hit].object : nullptr;
}

// Finds the pointer's state or adds it. Adding can move the vector's storage, so a reference from
// an earlier call must not be used afterwards.
UiSystem::PointerState& UiSystem::pointer(int id) {
    for (auto& p : pointers_)
        if (p.id == id) return p;
    PointerState p;
    p.id = id;
    pointers_.push_back(std::move(p));
    return pointers_.back();
}

// A live press counts even after the pointer has left the widget, so a drag off it still reads as
// over the UI.
bool UiSystem::isPointerOverUi(int id) const {
    for (const auto& p : pointers_)
        if (p.id == id) return p.overUi || p.press.alive();
    return false;
}

bool UiSystem::anyPointerOverUi() const {
    for (const auto& p : pointers_)
        if (p.overUi || p.press.alive()) return true;
    return false;
}

SceneObject* UiSystem::capturedObject(int id) const {
    for (const auto& p : pointers_)
        if (p.id == id) return p.press.get();
    return nullptr;
}

void UiSystem::pushPointer(const PointerInput& input) {
    queue_.push_back(input);
}

// Reads the current press and drag state, so it has to be called before a release clears them.
PointerEvent UiSystem::makeEvent(const PointerState& p, Vec2 delta) const {
    PointerEvent e;
    e.pointerId = p.id;
    e.position = p.position;
    e.delta = delta;
    e.pressPosition = p.pressPosition;
    e.dragging = p.dragging;
    e.pressObject = p.press.get();
    return e;
}

void UiSystem::collectHandlers(int node, std::vector<HandlerRef>& out) const {
    out.clear();
    if (node < 0) return;
    const Node& n = nodes_[node];
    for (uint32_t i = 0; i < n.handlerCount; ++i)
        out.push_back(handlers_[n.handlerBegin + i]);
}

void UiSystem::deliver(std::vector<HandlerRef>& handlers, Call call, const PointerEvent& e,
                       bool evenIfOff) {
    // Handlers may switch objects off, destroy them or press other buttons: walk a copy.
    std::vector<HandlerRef> copy = handlers;
    for (const HandlerRef& h : copy) {
        Component* c = h.component.get();
        // Checked per handler at the moment of its call: one that an earlier handler destroyed is
        // skipped, and one switched off is skipped unless evenIfOff is set.
        if (!c || (!evenIfOff && !c->isLive())) continue;
        PointerHandler* ph = h.handler;
        switch (call) {
            case Call::Enter:
                ph->onPointerEnter(e);
                break;
            case Call::Exit:
                ph->onPointerExit(e);
                break;
            case Call::Down:
                ph->onPointerDown(e);
                break;
            case Call::Up:
                ph->onPointerUp(e);
                break;
            case Call::Click:
                ph->onPointerClick(e);
                break;
            case Call::DragBegin:
                ph->onDragBegin(e);
                break;
            case Call::Drag:
                ph->onDrag(e);
                break;
            case Call::DragEnd:
                ph->onDragEnd(e);
                break;
        }
    }
}

// Compares objects, not node indexes, since each layout numbers the nodes afresh. Moving between
// two objects delivers Exit to the old handlers before Enter to the new; staying on one delivers
// nothing.
void UiSystem::updateHover(PointerState& p, int handlerNode, const PointerEvent& e) {
    SceneObject* next = handlerNode >= 0 ? nodes_[handlerNode].object : nullptr;
    if (next && next == p.hover.get()) return;
    if (!next && !p.hover) {
        p.hoverHandlers.clear();
        return;
    }
    deliver(p.hoverHandlers, Call::Exit, e, false);
    p.hover = next;
    collectHandlers(handlerNode, p.hoverHandlers);
    deliver(p.hoverHandlers, Call::Enter, e, false);
}

void UiSystem::handle(const PointerInput& in) {
    // An earlier report in the same batch may have changed the UI, so hits are tested against a
    // new layout.
    if (stale_) layout(false);
    bool fresh = true;
    bool held = false;
    for (const auto& existing : pointers_)
        if (existing.id == in.id) fresh = false, held = existing.down;
    bool isMouse = in.id == kMousePointerId;
    // A touch exists only between its down and its up: a stray report (its down came before
    // the UI started, or was lost) must not leave a pointer behind that reads "over UI".
    if (!isMouse && !held && in.phase != PointerPhase::Down) {
        std::erase_if(pointers_, [&](const PointerState& s) { return s.id == in.id; });
        return;
    }
    PointerState* p = &pointer(in.id);
    Vec2 delta = fresh ? Vec2{0, 0} : in.position - p->position;
    p->position = in.position;
    int hit = hitNode(in.position);
    int handlerNode = hit >= 0 ? nodes_[hit].handlerNode : -1;
    switch (in.phase) {
        case PointerPhase::Down: {
            if (p->down) {
                // A second press without a release: finish the first one.
                PointerInput up = in;
                up.phase = PointerPhase::Cancel;
                handle(up);
                // The Cancel erases a touch's entry, so the old pointer may no longer be valid.
                p = &pointer(in.id);
            }
            p->down = true;
            p->pressPosition = in.position;
            p->dragging = false;
            updateHover(*p, handlerNode, makeEvent(*p, delta));
            if (handlerNode >= 0) {
                p->press = nodes_[handlerNode].object;
                collectHandlers(handlerNode, p->pressHandlers);
                deliver(p->pressHandlers, Call::Down, makeEvent(*p, delta), false);
                stale_ = true;
            }
            break;
        }
        case PointerPhase::Move: {
            updateHover(*p, isMouse || p->down ? handlerNode : -1, makeEvent(*p, delta));
            if (p->down && p->press) {
                // With the default threshold of 5, a press at (100, 100) moved to (103, 104) is
                // exactly 5 away and starts a drag. The same report delivers DragBegin and then
                // the first Drag.
                if (!p->dragging && distance(in.position, p->pressPosition) >= dragThreshold) {
                    p->dragging = true;
                    deliver(p->pressHandlers, Call::DragBegin, makeEvent(*p, delta), false);
                }
                if (p->dragging) deliver(p->pressHandlers, Call::Drag, makeEvent(*p, delta), false);
            }
            break;
        }
        case PointerPhase::Up:
        case PointerPhase::Cancel: {
            if (p->down) {
                p->down = false;
                if (p->press) {
                    // The event is made while press and dragging are still set. Both are then
                    // cleared ahead of the callbacks, which so see a pointer that holds nothing.
                    PointerEvent e = makeEvent(*p, delta);
                    std::vector<HandlerRef> held = std::move(p->pressHandlers);
                    bool wasDragging = p->dragging;
                    SceneObject* pressed = p->press.get();
                    p->press.reset();
                    p->pressHandlers.clear();
                    p->dragging = false;
                    deliver(held, Call::Up, e, false);
                    // Click needs a real release, not a Cancel, over the object that was pressed.
                    // An Up handler may have laid out again, hence the range and liveness checks.
                    // A drag ending on that object still clicks, between Up and DragEnd.
                    if (in.phase == PointerPhase::Up && handlerNode >= 0 &&
                        handlerNode < static_cast<int>(nodes_.size()) &&
                        nodes_[handlerNode].ref.alive() && nodes_[handlerNode].object == pressed)
                        deliver(held, Call::Click, e, false);
                    if (wasDragging) deliver(held, Call::DragEnd, e, false);
                    stale_ = true;
                    p = &pointer(in.id);
                }
            }
            if (!isMouse) {
                updateHover(*p, -1, makeEvent(*p, delta));
                std::erase_if(pointers_, [&](const PointerState& s) { return s.id == in.id; });
                return;
            }
            updateHover(*p, handlerNode, makeEvent(*p, delta));
            break;
        }
    }
    p = &pointer(in.id);
    p->overUi = hit >= 0 || p->press.alive();
}

void UiSystem::dispatchPointers() {
    std::vector<PointerInput> batch;
    // Emptying the queue first lets a handler call pushPointer without disturbing this loop.
    batch.swap(queue_);
    for (const PointerInput& in : batch)
        handle(in);
    // Reports queued by handlers wait for the next frame.
}

// Ends presses whose widget can no longer hold them. Handlers that still exist get Up, then
// DragEnd if a drag was running, but no Click. When only one component was switched off, the
// object's other handlers keep the press.
void UiSystem::releaseLostCaptures() {
    for (auto& p : pointers_) {
        if (p.pressHandlers.empty()) continue;
        SceneObject* o = p.press.get();
        bool objectGone = !o || !o->activeInHierarchy() || o->destroyPending();
        std::vector<HandlerRef> lost;
        std::erase_if(p.pressHandlers, [&](const HandlerRef& h) {
            Component* c = h.component.get();
            if (!c) return true;
            if (objectGone || !c->isLive()) {
                lost.push_back(h);
                return true;
            }
            return false;
        });
        if (p.pressHandlers.empty()) p.press.reset();
        if (lost.empty()) continue;
        PointerEvent e = makeEvent(p, {0, 0});
        e.lostCapture = true;
        e.pressObject = o;
        bool wasDragging = p.dragging;
        if (!p.press) p.dragging = false;
        // evenIfOff is set because these handlers may be switched off already, and deliver would
        // otherwise skip their release.
        deliver(lost, Call::Up, e, true);
        if (wasDragging) deliver(lost, Call::DragEnd, e, true);
        stale_ = true;
    }
    for (auto& p : pointers_) {
        SceneObject* h = p.hover.get();
        if (!h || !h->activeInHierarchy()) {
            p.hover.reset();
            p.hoverHandlers.clear();
        }
    }
}

// Pointers that sent no report this frame are tested too, since the UI may have moved under them.
void UiSystem::refreshOverUi() {
    for (auto& p : pointers_)
        p.overUi = hitNode(p.position) >= 0 || p.press.alive();
}

// Captures are released before dispatch, so a widget switched off since the last frame gets its
// lost-capture Up rather than being skipped by the normal release. With no reports and nothing
// stale, the last layout is reused.
void UiSystem::beginFrame(Engine&) {
    if (source_) source_(queue_);
    releaseLostCaptures();
    if (!queue_.empty() || stale_) layout(false);
    dispatchPointers();
    refreshOverUi();
}

void UiSystem::renderUi(Engine& engine) {
    // With a renderer there is a GL context: draw into its target, at its size.
    if (auto* renderer = engine.system<render::RenderSystem>()) {
        if (renderer->targetWidth() != width_ || renderer->targetHeight() != height_)
            setScreenSize(renderer->targetWidth(), renderer->targetHeight());
        if (autoDrawer_) {
            // Cleared before the attempt, so a drawer that fails to start is not tried again each
            // frame.
            autoDrawer_ = false;
            auto gl = std::make_shared<GlUiDrawer>();
            if (gl->ok()) drawer_ = std::move(gl);
        }
    }
    releaseLostCaptures();
    layout(true);
    if (drawer_) drawer_->draw(drawList_, *textures_);
}

void UiSystem::endFrame(Engine&) {
    // Objects destroyed or switched off late in the frame still give their release now,
    // before the deferred destroys take them away.
    releaseLostCaptures();
}

UiSystem& installUi(Engine& engine, UiConfig config) {
    registerUiTypes(engine.types());
    // On a later call the existing system is returned and config is ignored.
    if (UiSystem* s = engine.system<UiSystem>()) return *s;
    if (auto* content = engine.service<ContentLibrary>()) {
        if (config.contentRoot.empty()) config.contentRoot = content->root();
        // The lambda keeps a plain pointer, so the library must outlive the UI system.
        if (!config.memory)
            config.memory = [content](const std::string& p) { return content->memoryFile(p); };
    }
    UiSystem& ui = engine.addSystem(std::make_unique<UiSystem>(std::move(config)));
    usePlatformPointers(ui, engine);
    return ui;
}

}  // namespace grit
