#pragma once
// Plain data of the UI: screen rectangles, pointer input and events, the per-frame draw list.
// Screen space is pixels with the origin at the bottom-left corner and y up.
#include <cstdint>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vec.h"
#include "engine/render/draw_list2d.h"

namespace grit {

class SceneObject;

/// The mouse is pointer -1; touches are 0, 1, 2... in the order the platform reports them.
constexpr int kMousePointerId = -1;

enum class PointerPhase : uint8_t {
    Down,    // pressed (mouse button or finger)
    Move,    // moved, pressed or hovering
    Up,      // released
    Cancel,  // lost without a release (the platform took the touch away)
};

/// One raw pointer report, as the platform or a test delivers it.
struct PointerInput {
    int id = kMousePointerId;
    Vec2 position;  // screen pixels, y up
    PointerPhase phase = PointerPhase::Move;
};

/// What a widget's pointer callback receives.
struct PointerEvent {
    int pointerId = kMousePointerId;
    Vec2 position;       // screen pixels, y up
    Vec2 delta;          // since the previous event of this pointer
    Vec2 pressPosition;  // where the current press started
    bool dragging = false;
    /// The release was made by the UI because the held widget was switched off or destroyed.
    bool lostCapture = false;
    /// The object that received the press (null when none).
    SceneObject* pressObject = nullptr;
};

using TextureId = uint32_t;
/// Texture 0 is always a 1x1 white texel: untextured quads use it.
constexpr TextureId kWhiteTexture = 0;

// The UI's draw list is the renderer's 2D batcher list.
using UiVertex = render::Vertex2D;
using UiDrawCmd = render::DrawCmd2D;
using UiDrawList = render::DrawList2D;
using render::makeVertex;
using render::StencilFunc;
using render::StencilOp;

}  // namespace grit
