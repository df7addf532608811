#pragma once
// The enemy agents in the debug overlay (F3): each agent's vision cone coloured by its state,
// its current path and a line to its target, drawn as world-space lines while the renderer's
// overlay is on. The state history is in each agent's debug view and in the debug log.
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/system.h"
#include "game/ai/vigil_ai.h"

namespace grit {
class SceneObject;
namespace render {
class LineRenderer;
}
}  // namespace grit

namespace game {

class AiDebugOverlay : public grit::EngineSystem {
  public:
    /// Draw whether or not the renderer's overlay is on (tests, screenshots).
    bool forceVisible = false;
    /// Arc segments of a cone's outline.
    static constexpr int kConeSegments = 12;

    void animate(grit::Engine& engine, float dt) override;
    /// Colour a state is drawn in.
    static grit::Color stateColor(VigilAI::State s);
    /// Line objects in use (three per agent drawn).
    int linesShown() const { return shown_; }

  private:
    grit::render::LineRenderer& line(grit::Engine& engine, size_t index);
    void hideFrom(size_t index);

    std::vector<grit::Ref<grit::SceneObject>> pool_;
    std::vector<VigilAI*> agents_;
    VigilAI::DebugView view_;
    int shown_ = 0;
};

}  // namespace game
