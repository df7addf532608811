// The touch controls' layout: shipped places, the player's moves and sizes, the size setting,
// and the layout mode's dragging.
#include "game/hud/touch_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/platform/kv_store.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_types.h"
#include "game/common/player_settings.h"
#include "game/flow/ui_manager.h"
#include "game/hud/common_on_screen_control.h"
#include "game/hud/game_manager_and_ui.h"

namespace game {

using grit::Vec2;
using grit::input::EventType;

namespace {

// Visits the whole tree under root, a parent before its children; root itself is not passed to fn.
void eachBelow(grit::SceneObject& root, const std::function<void(grit::SceneObject&)>& fn) {
    for (grit::SceneObject* c : root.children()) {
        fn(*c);
        eachBelow(*c, fn);
    }
}

// The object counts as below itself. A null root gives false, so without a toolbar no press is
// held back.
bool isBelow(const grit::SceneObject* o, const grit::SceneObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

}  // namespace

void TouchLayout::onFirstFrame() {
    if (!Manager) Manager = engine().findFirst<GameManagerAndUI>();
    collect();
    // Noted before apply(), so the first onFrame() doesn't take the settings as changed and lay
    // everything out again.
    settingsVersion_ = PlayerSettings::of(engine()).version();
    apply();
}

void TouchLayout::collect() {
    // Runs once, because the shipped places have to be read before apply() moves anything; a
    // second pass would record moved controls as shipped. place() and StartEditing() call it too,
    // in case they come before the first frame.
    if (collected_) return;
    collected_ = true;
    eachBelow(object(), [this](grit::SceneObject& o) {
        if (!o.getComponent<CommonOnScreenControl>()) return;
        // A control without a rect has nothing to move and gets no slot.
        grit::RectTransform* rt = o.getComponent<grit::RectTransform>();
        if (!rt) return;
        Slot s;
        s.rect = rt;
        s.name = o.name();
        s.shippedPosition = s.position = rt->anchoredPosition;
        s.shippedScale = o.localScale();
        slots_.push_back(s);
    });
    load();
}

void TouchLayout::load() {
    const grit::KeyValueStore* store = engine().service<grit::KeyValueStore>();
    // Without a store the controls keep their shipped places, and moves last for this run.
    if (!store) return;
    for (Slot& s : slots_) {
        const std::string value = store->getString(kKeyPrefix + s.name);
        if (value.empty()) continue;
        float x = 0, y = 0, scale = 1;
        // A damaged entry is ignored: the control keeps its shipped place.
        if (std::sscanf(value.c_str(), "%f %f %f", &x, &y, &scale) != 3 || !std::isfinite(x) ||
            !std::isfinite(y) || !std::isfinite(scale)) {
            grit::log::warning("Touch layout: the stored place of " + s.name + " ('" + value +
                               "') is unreadable; it keeps its own");
            continue;
        }
        s.position = {x, y};
        // A finite scale outside the limits is brought to the nearest one instead of being dropped
        // like a damaged entry.
        s.scale = std::clamp(scale, kMinScale, kMaxScale);
    }
}

void TouchLayout::apply() {
    const float size = PlayerSettings::of(engine()).controlSize();
    for (Slot& s : slots_) {
        grit::RectTransform* rt = s.rect.get();
        if (!rt) continue;
        rt->anchoredPosition = s.position;
        // Starts from the shipped scale, not the current one, so repeated calls don't pile up:
        // shipped 1, slot 1.2 and size setting 1.5 give 1.8 each time.
        rt->object().setLocalScale(s.shippedScale * (s.scale * size));
    }
}

void TouchLayout::save(const Slot& s) {
    grit::KeyValueStore* store = engine().service<grit::KeyValueStore>();
    if (!store) return;
    char text[64];
    // The order is the one load() reads back: x, y, scale. A control at (120.26, -40) with scale
    // 1.1 is stored as "120.3 -40.0 1.10".
    std::snprintf(text, sizeof text, "%.1f %.1f %.2f", s.position.x, s.position.y, s.scale);
    store->setString(kKeyPrefix + s.name, text);
}

bool TouchLayout::editing() const {
    const GameManagerAndUI* m = Manager.get();
    return m && m->LayoutEditing;
}

std::string TouchLayout::selected() const {
    return selected_ >= 0 ? slots_[selected_].name : std::string();
}

// The first match wins, so control names should be unique; they also form the store keys. The
// pointer stays valid because slots_ is not added to after collect().
TouchLayout::Slot* TouchLayout::slotNamed(const std::string& name) {
    for (Slot& s : slots_)
        if (s.name == name) return &s;
    return nullptr;
}

const TouchLayout::Slot* TouchLayout::slotNamed(const std::string& name) const {
    for (const Slot& s : slots_)
        if (s.name == name) return &s;
    return nullptr;
}

bool TouchLayout::placement(const std::string& control, Vec2& position, float& scale) const {
    const Slot* s = slotNamed(control);
    // On false the two outputs are left as the caller had them.
    if (!s) return false;
    position = s->position;
    scale = s->scale;
    return true;
}

void TouchLayout::place(const std::string& control, Vec2 position, float scale) {
    collect();
    Slot* s = slotNamed(control);
    if (!s) return;
    s->position = position;
    // Clamped before saving, so the stored size is the one in use.
    s->scale = std::clamp(scale, kMinScale, kMaxScale);
    save(*s);
    apply();
}

void TouchLayout::StartEditing() {
    collect();
    GameManagerAndUI* m = Manager.get();
    if (!m) return;
    m->LayoutEditing = true;
    if (!ReturnPanel)
        if (const UIManager* ui = UIManager::Instance.get()) ReturnPanel = ui->PausePanel;
    m->LayoutDrivingSet = false;
    if (grit::SceneObject* r = ReturnPanel.get()) r->setActive(false);
    if (grit::SceneObject* t = Toolbar.get()) t->setActive(true);
    selected_ = -1;
    // -2 means that no pointer is dragging, so moves are ignored until a press lands on a control.
    dragPointer_ = -2;
    showStatus();
}

void TouchLayout::StopEditing() {
    GameManagerAndUI* m = Manager.get();
    // A call outside the layout mode must do nothing, or it would bring up the return panel during
    // play.
    if (!m || !m->LayoutEditing) return;
    m->LayoutEditing = false;
    dragPointer_ = -2;
    if (grit::SceneObject* t = Toolbar.get()) t->setActive(false);
    if (grit::SceneObject* r = ReturnPanel.get()) r->setActive(true);
}

void TouchLayout::ResetLayout() {
    grit::KeyValueStore* store = engine().service<grit::KeyValueStore>();
    for (Slot& s : slots_) {
        s.position = s.shippedPosition;
        s.scale = 1;
        // The entry is deleted, not overwritten with the shipped values, so the next run starts
        // from the place the control ships with. The size setting is left alone.
        if (store) store->deleteKey(kKeyPrefix + s.name);
    }
    apply();
    showStatus();
}

// Rounds to tenths before clamping: 1.04 plus 0.1 is 1.14, which becomes 1.1. Nothing happens
// while no control is picked.
void TouchLayout::resize(float by) {
    if (selected_ < 0) return;
    Slot& s = slots_[selected_];
    // Whole steps, so that ten presses up and ten down come back to the same size.
    s.scale = std::clamp(std::round((s.scale + by) * 10) / 10, kMinScale, kMaxScale);
    save(s);
    apply();
    showStatus();
}

void TouchLayout::Bigger() {
    resize(kScaleStep);
}

void TouchLayout::Smaller() {
    resize(-kScaleStep);
}

void TouchLayout::SwitchSet() {
    if (GameManagerAndUI* m = Manager.get()) m->LayoutDrivingSet = !m->LayoutDrivingSet;
    // The picked control may not show in the other set, and the size buttons would then change
    // something out of sight.
    selected_ = -1;
    showStatus();
}

void TouchLayout::showStatus() {
    grit::Text* t = ToolbarStatus.get();
    if (!t) return;
    if (selected_ < 0) {
        t->text = "Drag a control to move it; pick one to resize it";
        return;
    }
    const Slot& s = slots_[selected_];
    t->text = s.name + "  " + std::to_string(static_cast<int>(std::lround(s.scale * 100))) + "%";
}

TouchLayout::Slot* TouchLayout::slotAt(Vec2 screen) {
    // The smallest control under the point: a button lying over a larger one wins.
    Slot* best = nullptr;
    float bestArea = 0;
    for (Slot& s : slots_) {
        const grit::RectTransform* rt = s.rect.get();
        // Hidden controls are passed over, so one of the set not shown can't be picked through a
        // visible one.
        if (!rt || !rt->object().activeInHierarchy()) continue;
        const grit::Rect2& r = rt->screenRect();
        if (!r.contains(screen)) continue;
        // A 100 by 100 button (10000) wins over a 400 by 400 area (160000) around it; with equal
        // areas the earlier slot stays.
        const float area = r.width() * r.height();
        if (!best || area < bestArea) {
            best = &s;
            bestArea = area;
        }
    }
    return best;
}

void TouchLayout::onFrame() {
    const PlayerSettings& ps = PlayerSettings::of(engine());
    // The size setting is part of each control's scale, so a new version calls for a new layout.
    // Comparing versions saves doing it every frame.
    if (ps.version() != settingsVersion_) {
        settingsVersion_ = ps.version();
        apply();
    }
    if (editing()) editStep();
}

void TouchLayout::editStep() {
    const auto* input = engine().system<grit::input::InputSystem>();
    const grit::UiSystem* ui = engine().system<grit::UiSystem>();
    if (!input || !ui) return;
    const Vec2 screen = ui->screenSize();
    const grit::input::Input& state = input->state();
    // A size of 0 would divide by zero, so the scale falls back to 1.
    const float sx = state.screenWidth() > 0 ? screen.x / state.screenWidth() : 1.0f;
    const float sy = state.screenHeight() > 0 ? screen.y / state.screenHeight() : 1.0f;
    for (const grit::input::InputEvent& ev : input->frameEvents()) {
        const bool mouse = ev.type == EventType::MouseDown || ev.type == EventType::MouseMove ||
                           ev.type == EventType::MouseUp;
        const bool touch = ev.type == EventType::TouchDown || ev.type == EventType::TouchMove ||
                           ev.type == EventType::TouchUp || ev.type == EventType::TouchCancel;
        if (!mouse && !touch) continue;
        if (ev.type == EventType::MouseDown &&
            ev.code != static_cast<uint16_t>(grit::input::MouseButton::Left))
            continue;
        // The mouse gets a pointer id like a finger's, so one drag path serves both.
        const int pointer = mouse ? grit::kMousePointerId : ev.id;
        // Input counts y down from the top and the UI up from the bottom. With a 1280x720 input
        // and a 1920x1080 UI the factors are 1.5, and (640, 180) becomes (960, 810).
        const Vec2 at{ev.x * sx, screen.y - ev.y * sy};
        if (ev.type == EventType::TouchDown || ev.type == EventType::MouseDown) {
            // The toolbar's own buttons are pressed, not dragged through.
            const grit::SceneObject* hit = ui->raycast(at);
            if (hit && isBelow(hit, Toolbar.get())) continue;
            Slot* s = slotAt(at);
            // A press beside all controls keeps the selection, so the size buttons go on working
            // on it.
            if (!s) continue;
            selected_ = static_cast<int>(s - slots_.data());
            dragPointer_ = pointer;
            lastPointer_ = at;
            showStatus();
        } else if (ev.type == EventType::TouchMove || ev.type == EventType::MouseMove) {
            // Moves of a second finger, or of a mouse with no drag running, must not shift the
            // control.
            if (pointer != dragPointer_ || selected_ < 0) continue;
            Slot& s = slots_[selected_];
            const grit::RectTransform* rt = s.rect.get();
            if (!rt) continue;
            // Screen pixels to the parent's canvas units (the slot's own scale left out).
            const float own = std::max(rt->object().localScale().x, 1e-3f);
            // Taking the own scale out keeps the control under the finger. With a screen scale of
            // 3 and an own scale of 1.5 a unit is 2 pixels, so a 10 pixel move shifts it 5 units;
            // dividing by 3 would leave it behind. The lower limits keep the divisors off zero.
            const float perUnit = std::max(rt->screenScale().x / own, 1e-3f);
            s.position += (at - lastPointer_) / perUnit;
            // Each move adds just the distance since the last one, so the control keeps its offset
            // from the finger and doesn't jump its centre there.
            lastPointer_ = at;
            apply();
        } else if (pointer == dragPointer_) {
            // Release and touch cancel both end here, keeping the place reached. The store is
            // written once per drag, not on every move.
            dragPointer_ = -2;
            if (selected_ >= 0) save(slots_[selected_]);
        }
    }
}

void TouchLayout::reflect(grit::TypeBuilder<TouchLayout>& t) {
    using T = TouchLayout;
    t.field("Manager", &T::Manager)
        .field("Toolbar", &T::Toolbar)
        .field("ToolbarStatus", &T::ToolbarStatus)
        .field("ReturnPanel", &T::ReturnPanel)
        .method("StartEditing", &T::StartEditing)
        .method("StopEditing", &T::StopEditing)
        .method("ResetLayout", &T::ResetLayout)
        .method("Bigger", &T::Bigger)
        .method("Smaller", &T::Smaller)
        .method("SwitchSet", &T::SwitchSet);
}

}  // namespace game
