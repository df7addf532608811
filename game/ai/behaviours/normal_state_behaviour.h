#pragma once
// The normal state: the patrol, with the normal state's clips.
#include "game/ai/behaviours/patrol_behaviour.h"

namespace game {

class NormalStateBehaviour : public PatrolBehaviour {
  public:
    Slot slot() const override { return Slot::Normal; }

    static void reflect(grit::TypeBuilder<NormalStateBehaviour>& t) {
        reflectHead(t);
        reflectTail(t);
        reflectMethods(t);
    }

  protected:
    AudioScriptable::AudioType voiceType() const override {
        return AudioScriptable::AudioType::NormalState;
    }
};

}  // namespace game
