#pragma once
// Editor aids kept on content: a designer's note, and the shot and left-hand pose markers of a
// weapon, which take themselves off the object in the running game.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class WeaponCreatorSettingsVisualizer : public grit::Component {
  public:
    grit::Ref<grit::SceneObject> ShotPosition;
    grit::Ref<grit::SceneObject> IKLeftHandPosition;
    grit::Ref<grit::SceneObject> IKLeftHandRotation;
    /// Content path of the drawing settings.
    std::string GizmosVisualizationSettings;

    void onCreated() override;

    static void reflect(grit::TypeBuilder<WeaponCreatorSettingsVisualizer>& t) {
        using T = WeaponCreatorSettingsVisualizer;
        t.field("ShotPosition", &T::ShotPosition)
            .field("IKLeftHandPosition", &T::IKLeftHandPosition)
            .field("IKLeftHandRotation", &T::IKLeftHandRotation)
            .field("GizmosVisualizationSettings", &T::GizmosVisualizationSettings);
    }
};

/// A designer's note; does nothing.
class CommentTool : public grit::Component {
  public:
    std::string Comment;
    static void reflect(grit::TypeBuilder<CommentTool>& t) {
        t.field("Comment", &CommentTool::Comment);
    }
};

}  // namespace game
