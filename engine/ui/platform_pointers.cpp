// Turning the platform's mouse and touches into UI pointers.
#include "engine/ui/platform_pointers.h"

#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_system.h"

namespace grit {

void usePlatformPointers(UiSystem& ui, Engine& engine) {
    UiSystem* target = &ui;
    Engine* e = &engine;
    ui.setPointerSource([target, e](std::vector<PointerInput>& out) {
        auto* input = e->system<input::InputSystem>();
        if (!input) return;
        using input::EventType;
        // With a renderer the UI lays out at the render target's size, which may be smaller
        // than the drawable (a render scale): platform pixels are scaled to it.
        bool rendered = e->system<render::RenderSystem>() != nullptr;
        for (const input::InputEvent& ev : input->frameEvents()) {
            if (ev.type == EventType::Resize) {
                if (!rendered)
                    target->setScreenSize(static_cast<int>(ev.x), static_cast<int>(ev.y));
                continue;
            }
            Vec2 screen = target->screenSize();
            const input::Input& state = input->state();
            float sx = state.screenWidth() > 0 ? screen.x / state.screenWidth() : 1.0f;
            float sy = state.screenHeight() > 0 ? screen.y / state.screenHeight() : 1.0f;
            // Platform pixels run from the top-left corner down; the UI's from the bottom up.
            Vec2 p{ev.x * sx, screen.y - ev.y * sy};
            bool left = ev.code == static_cast<uint16_t>(input::MouseButton::Left);
            switch (ev.type) {
                case EventType::MouseMove:
                    out.push_back({kMousePointerId, p, PointerPhase::Move});
                    break;
                case EventType::MouseDown:
                    if (left) out.push_back({kMousePointerId, p, PointerPhase::Down});
                    break;
                case EventType::MouseUp:
                    if (left) out.push_back({kMousePointerId, p, PointerPhase::Up});
                    break;
                case EventType::TouchDown:
                    out.push_back({ev.id, p, PointerPhase::Down});
                    break;
                case EventType::TouchMove:
                    out.push_back({ev.id, p, PointerPhase::Move});
                    break;
                case EventType::TouchUp:
                    out.push_back({ev.id, p, PointerPhase::Up});
                    break;
                case EventType::TouchCancel:
                    out.push_back({ev.id, p, PointerPhase::Cancel});
                    break;
                default:
                    break;
            }
        }
    });
}

}  // namespace grit
