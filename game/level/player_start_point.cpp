#include "game/level/player_start_point.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/math.h"
#include "game/player/camera/cam_pivot_controller.h"
#include "game/player/third_person_controller.h"

namespace game {

void PlayerStartPoint::onFirstFrame() {
    ThirdPersonController* player = engine().findFirst<ThirdPersonController>();
    if (!player) {
        grit::log::warning("PlayerStartPoint \"" + object().name() + "\": no player in the scene");
        return;
    }
    grit::SceneObject& character = player->object();
    grit::SceneObject* moved = rig.get();
    if (!moved) {
        moved = &character;
        while (moved->parent())
            moved = moved->parent();
    }
    const float yaw = object().rotation().eulerAngles().y;
    const float turn = yaw - character.rotation().eulerAngles().y;
    // Turn the rig about the character's feet, then carry the feet onto this point.
    const grit::Vec3 feet = character.position();
    const grit::Quat r = grit::Quat::euler(0, turn, 0);
    moved->setPositionAndRotation(feet + r * (moved->position() - feet), r * moved->rotation());
    moved->translate(object().position() - character.position());
    // A start point places the rig: it is drawn there at once, not slid across from the old spot.
    engine().drawnPoses().snap(*moved);
    std::vector<CamPivotController*> cams;
    engine().findAll(cams);
    for (CamPivotController* cam : cams)
        if (cam->PlayerTarget.get() == player) cam->rotY = yaw;
}

}  // namespace game
