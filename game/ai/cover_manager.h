#pragma once
// Cover claims: an obstacle chosen as cover carries a VigilAICoverManager naming the agent
// behind it, so a second agent looks elsewhere. VigilAIGetCoverHeight is a designer's aid that
// logs an obstacle's height, to tune the agents' cover heights against.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"

namespace game {

class VigilAICoverManager : public grit::Component {
  public:
    /// The agent using this obstacle as cover; empty while it is free.
    grit::Ref<grit::SceneObject> occupiedBy;

    /// The manager of `obstacle`, added to it when it has none.
    static VigilAICoverManager& For(grit::SceneObject& obstacle);

    static void reflect(grit::TypeBuilder<VigilAICoverManager>& t) {
        t.field("occupiedBy", &VigilAICoverManager::occupiedBy);
    }
};

class VigilAIGetCoverHeight : public grit::Component {
  public:
    grit::Ref<grit::Collider> collider;

    /// Finds the collider and logs the obstacle's height (its bounding box's).
    void onEnabled() override;

    static void reflect(grit::TypeBuilder<VigilAIGetCoverHeight>& t) {
        t.field("collider", &VigilAIGetCoverHeight::collider);
    }
};

/// Height of a collider's world bounding box.
float coverHeightOf(const grit::Collider& c);

}  // namespace game
