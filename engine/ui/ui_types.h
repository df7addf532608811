#pragma once
// Plain data of the UI: screen rectangles, pointer input and events, the per-frame draw list.
// Screen space is pixels with the origin at the bottom-left corner and y up.
#include <cstdint>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace grit {

class SceneObject;

struct Rect2 {
    Vec2 min, max;
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    Rect2 intersect(const Rect2& o) const;
    bool operator==(const Rect2&) const = default;
};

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

struct UiVertex {
    float x, y;  // screen pixels, y up
    float u, v;  // v = 0 at the top row of the image
    uint8_t r, g, b, a;
};

enum class StencilFunc : uint8_t { Always, Equal, NotEqual };
enum class StencilOp : uint8_t { Keep, Increment, Decrement };

/// A run of indexed triangles sharing texture and stencil state.
struct UiDrawCmd {
    TextureId texture = kWhiteTexture;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    StencilFunc stencilFunc = StencilFunc::Always;
    StencilOp stencilOp = StencilOp::Keep;
    uint8_t stencilRef = 0;
    bool colorWrite = true;
};

/// Everything the UI draws this frame, in order, for whatever backend draws it.
struct UiDrawList {
    int width = 0, height = 0;  // screen pixels
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiDrawCmd> cmds;
    /// True when some command reads or writes the stencil buffer.
    bool usesStencil = false;

    void clear();
    /// Starts (or continues) a command with this state and appends a quad.
    void addQuad(TextureId tex, const Rect2& r, const Rect2& uv, Color c);
    /// Appends triangles (three indices each, relative to `base`) with the current state.
    void beginTriangles(TextureId tex, uint32_t& base);
    void addTriangle(uint32_t a, uint32_t b, uint32_t c);
    /// Sets the stencil state used by the following primitives.
    void setStencil(StencilFunc f, StencilOp op, uint8_t ref, bool colorWrite);

  private:
    void ensureCmd(TextureId tex);
    StencilFunc func_ = StencilFunc::Always;
    StencilOp op_ = StencilOp::Keep;
    uint8_t ref_ = 0;
    bool colorWrite_ = true;
};

UiVertex makeVertex(Vec2 p, Vec2 uv, Color c);

}  // namespace grit
