#pragma once
// A noise at the object's place (a thrown stone, a noisy device): the agents within its radius
// that can hear it, through a clear line unless it passes through walls, turn to it and check it.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/physics/physics_types.h"

namespace game {

class VigilAI;

class VigilAIDistraction : public grit::Component {
  public:
    /// Make the noise once before the first frame.
    bool distractOnAwake = false;
    /// Layers searched for agents.
    uint32_t agentLayers = grit::kAllLayers;
    /// Reach of the noise in metres.
    float distractionRadius = 0;
    /// Reach agents behind obstacles too.
    bool passThroughColliders = false;
    /// Only the agent of highest priority level reacts.
    bool distractOnlyPrioritizedAgent = false;

    void onFirstFrame() override;
    /// Distracts the agents in reach; returns how many were asked to react.
    int TriggerDistraction();
    /// Whether the noise reaches the agent on `agent`: a clear ray between the two colliders.
    bool CheckIfReaches(const grit::SceneObject& agent);

    static void reflect(grit::TypeBuilder<VigilAIDistraction>& t) {
        t.field("distractOnAwake", &VigilAIDistraction::distractOnAwake)
            .field("agentLayers", &VigilAIDistraction::agentLayers)
            .field("distractionRadius", &VigilAIDistraction::distractionRadius)
            .field("passThroughColliders", &VigilAIDistraction::passThroughColliders)
            .field("distractOnlyPrioritizedAgent",
                   &VigilAIDistraction::distractOnlyPrioritizedAgent)
            .method("TriggerDistraction", &VigilAIDistraction::triggerFromEvent);
    }

  private:
    void triggerFromEvent() { TriggerDistraction(); }
};

}  // namespace game
