#pragma once
// Animated doors opened from an on-screen button. The door's animator plays its opening clip
// while its speed is 1 and holds it while 0; the clip's last event (Door_Event) holds it open.
// Door: the button shows while the player stands in the volume, V opens it too. Room_Door: the
// button shows for anything in the volume, and the door stands closed at start.
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"

namespace grit {
class Animator;
}

namespace game {

class Door : public grit::Component {
  public:
    /// The opening sound.
    grit::Ref<grit::AudioSource> door;
    /// The on-screen open button.
    grit::Ref<grit::SceneObject> DoorButton;
    /// A guide line to the door, switched off once it opens.
    grit::Ref<grit::SceneObject> DoorLineRenderer;

    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerEnter(grit::Collider& other) override;
    void onTriggerStay(grit::Collider& other) override;
    void onTriggerExit(grit::Collider& other) override;

    void OnDoorBtnClick();
    /// Holds the animation where it is (bound to the opening clip's last event).
    void Door_Event();
    bool playerInside() const { return static_cast<bool>(inside_); }

    static void reflect(grit::TypeBuilder<Door>& t) {
        t.field("door", &Door::door)
            .field("DoorButton", &Door::DoorButton)
            .field("DoorLineRenderer", &Door::DoorLineRenderer)
            .method("OnDoorBtnClick", &Door::OnDoorBtnClick)
            .method("Door_Event", &Door::Door_Event);
    }

  private:
    /// The player's collider while it is inside. Set by enter and stay, read by the frame: stay
    /// runs once per fixed step, so a key press read there would be missed or seen twice.
    grit::Ref<grit::Collider> inside_;
};

class Room_Door : public grit::Component {
  public:
    grit::Ref<grit::SceneObject> DoorButton;

    void onFirstFrame() override;
    void onTriggerEnter(grit::Collider& other) override;
    void onTriggerExit(grit::Collider& other) override;

    void OnDoorBtnClick();
    void Door_Event();

    static void reflect(grit::TypeBuilder<Room_Door>& t) {
        t.field("DoorButton", &Room_Door::DoorButton)
            .method("OnDoorBtnClick", &Room_Door::OnDoorBtnClick)
            .method("Door_Event", &Room_Door::Door_Event);
    }
};

/// Sets the playback speed of the animator on `object` (1 plays, 0 holds).
void setDoorAnimationSpeed(grit::SceneObject& object, float speed);

}  // namespace game
