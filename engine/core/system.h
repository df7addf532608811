#pragma once
// Engine-side services (physics, animation, rendering, input) plug into the frame here.
namespace grit {

class Engine;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    /// Start of the frame: platform events, input, pointer dispatch.
    virtual void beginFrame(Engine&) {}
    /// In each fixed step, after components' fixed steps and before `fixedStep`.
    virtual void fixedAnimate(Engine&, float dt) { (void)dt; }
    /// In each fixed step: the physics step and its callbacks.
    virtual void fixedStep(Engine&, float dt) { (void)dt; }
    /// After sequences and delayed calls: the animation pass.
    virtual void animate(Engine&, float dt) { (void)dt; }
    /// After late updates.
    virtual void render(Engine&) {}
    /// After rendering: UI layout and drawing.
    virtual void renderUi(Engine&) {}
    /// End of the frame, before deferred destroys and scene loads.
    virtual void endFrame(Engine&) {}
    /// A scene's objects exist and are enabled; their first frames have not run yet.
    virtual void sceneLoaded(Engine&) {}
};

}  // namespace grit
