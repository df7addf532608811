#pragma once
// An enemy's rifle. Each Fire (the cover shooter's attack event, once per single shot) sends
// one real projectile from the muzzle toward the point the shooter's sight test met the target,
// scattered inside a cone, with a muzzle flash and the shot's sound placed at the gun.
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace grit {
class AudioSource;
}

namespace game {

class CoverShooterBehaviour;

class AgentGun : public grit::Component {
  public:
    /// The shooter whose aim point is used; the one on this object when empty.
    grit::Ref<CoverShooterBehaviour> coverShooter;
    /// Where rounds leave; the first descendant named "Muzzle" when empty.
    grit::Ref<grit::SceneObject> muzzle;
    std::string bulletTemplate;
    std::string muzzleFlashTemplate;
    grit::AudioClipRef shootAudio;
    /// Half-angle of the cone the rounds scatter in, degrees.
    float spread = 3;
    /// Height above the sight test's meeting point (taken near the feet) that is aimed at.
    float aimHeight = 1;
    /// Seconds a round flies before it is removed.
    float bulletLifetime = 4;

    void onFirstFrame() override;
    /// Fires one round.
    void Fire();

    /// The point the last round was aimed at before the scatter (tests, debug).
    grit::Vec3 lastAimPoint() const { return lastAim_; }
    int roundsFired() const { return rounds_; }

    static void reflect(grit::TypeBuilder<AgentGun>& t);

  private:
    void findParts();
    grit::Ref<grit::AudioSource> audio_;
    grit::Vec3 lastAim_;
    int rounds_ = 0;
    bool found_ = false;
};

}  // namespace game
