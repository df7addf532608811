#pragma once
// Two leaves that slide apart while the player is near the door and back when it leaves,
// easing out: each frame covers DoorSpeed x frame time of the way left.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/math/vec.h"

namespace game {

class ThirdPersonController;

class SciFiDoor : public grit::Component {
  public:
    /// The door opens while the player is closer than this (metres).
    float PlayerDistanceToOpen = 5;
    /// How far each leaf slides.
    float DoorMovementLenght = 2;
    float DoorSpeed = 8;
    grit::Ref<grit::SceneObject> LeftDoor;
    grit::Ref<grit::SceneObject> RightDoor;

    void onFirstFrame() override;
    void onFrame() override;

    static void reflect(grit::TypeBuilder<SciFiDoor>& t) {
        t.field("PlayerDistanceToOpen", &SciFiDoor::PlayerDistanceToOpen)
            .field("DoorMovementLenght", &SciFiDoor::DoorMovementLenght)
            .field("DoorSpeed", &SciFiDoor::DoorSpeed)
            .field("LeftDoor", &SciFiDoor::LeftDoor)
            .field("RightDoor", &SciFiDoor::RightDoor);
    }

  private:
    grit::Vec3 RightDoorStartPosition, LeftDoorStartPosition;
    grit::Vec3 rightDoorOpenedPosition, leftDoorOpenedPosition;
    grit::Ref<ThirdPersonController> player;
};

}  // namespace game
