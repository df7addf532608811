#pragma once
// On a vehicle mission's completion banner: its button goes on to the level's win (the level is
// stored and the coins paid, as for any won level), and the banner makes way for the win panel.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class MissionBanner : public grit::Component {
  public:
    void Continue();

    static void reflect(grit::TypeBuilder<MissionBanner>& t) {
        t.method("Continue", &MissionBanner::Continue);
    }
};

}  // namespace game
