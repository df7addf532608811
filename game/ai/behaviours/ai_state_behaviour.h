#pragma once
// The common base of the enemy agent's state behaviours: one component per state, on the same
// character as its agent. The agent switches exactly one of them on; a behaviour moves the agent
// only through the agent's navigation operations and ends its state by calling the agent back.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "game/ai/vigil_ai.h"

namespace game {

class AIStateBehaviour : public grit::Component {
  public:
    /// The agent reference a behaviour fills when the agent's one is empty.
    enum class Slot : int32_t {
        None = 0,
        Normal,
        Alert,
        Attack,
        CoverShooter,
        GoingToCover,
        Surprised,
        Distracted,
        Hit,
        AlertTag,
    };

    /// The agent on the same character, found when created.
    grit::Ref<VigilAI> ai;

    virtual Slot slot() const { return Slot::None; }
    /// Whether `s` is a state this behaviour runs in.
    bool ownsState(VigilAI::State s) const;
    /// Layers that stop this behaviour's moves; by default its reflected "obstacleLayers" field
    /// (0 without one). Other behaviours avoid them too (backing away in attack).
    virtual uint32_t obstacleMask() const;
    /// Whether this behaviour answers other agents' calls for help; by default its reflected
    /// "receiveCallFromOthers" field (false without one).
    virtual bool receivesCalls() const;

    void onCreated() override;
    /// Switches itself off unless the agent is in its state.
    void onFirstFrame() override;
    /// Being switched off resets the behaviour's timers and flags.
    void onDisabled() override;

  protected:
    /// Forget timers and flags; called whenever the behaviour is switched off.
    virtual void resetBehaviour() {}
};

}  // namespace game
