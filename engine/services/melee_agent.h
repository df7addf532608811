#pragma once
// A simple melee enemy: it notices the first object with its target tag inside its detection
// radius, chases it over the navmesh with the engine's navigation agent, and swings at it in
// range. Each swing sends `strikeEvent` by name to the agent's own object at the strike. Damage
// comes in through TakeDamage; at zero health it dies, goes limp with a push of the given
// ragdoll force and runs its death calls. Switched on again (a pool bringing it back) it starts
// afresh: full health, no target, its designed detection radius, navigation on, the idle state.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/services/named_call.h"

namespace grit {

class Animator;
class NavAgent;

class MeleeAgent : public Component {
  public:
    enum class AttackerKind : int32_t { Player = 0, AI = 1, NonAiTarget = 2 };
    enum class Mode : int32_t { Idle = 0, Chase = 1, Attack = 2, Dead = 3 };

    /// Tag of the object it hunts.
    std::string targetTag = "Player";
    /// A target this close (metres, on the ground plane) is noticed.
    int detectionRadius = 12;
    int maxHealth = 100;
    int currentHealth = 100;
    /// Distance at which it stops and swings.
    float attackRange = 1.6f;
    /// Seconds from the start of one swing to the start of the next.
    float attackInterval = 1.5f;
    /// Seconds into a swing at which the blow lands.
    float strikeDelay = 0.5f;
    /// Method sent to the agent's own object when a blow lands; empty sends nothing.
    std::string strikeEvent;
    /// Damage factor of a critical hit.
    float criticalMultiplier = 2;
    /// Ragdoll force used when health was set to zero from outside.
    int defaultRagdollForce = 100;
    /// Impulse (newton-seconds) per unit of ragdoll force given to each limp body.
    float ragdollImpulseScale = 0.1f;
    /// Animator float parameter that receives the walking speed; empty for none.
    std::string speedParameter = "Speed";
    /// The speed parameter is the speed (metres per second) times this.
    float speedParameterScale = 1;
    /// State played when the agent starts afresh.
    std::string idleState = "Idle";
    std::string attackState = "Attack";
    std::string hitState = "Hit";
    std::string deathState = "Death";
    float crossFadeTime = 0.15f;
    /// Calls made once when the agent dies.
    std::vector<NamedCall> onDeath;

    /// The damage entry point. `attacker` (may be empty) becomes the target of an agent that
    /// has none; a critical hit multiplies the damage.
    void TakeDamage(int amount, AttackerKind kind, Ref<SceneObject> attacker, int ragdollForce,
                    bool critical);

    bool isDead() const { return mode_ == Mode::Dead; }
    Mode mode() const { return mode_; }
    SceneObject* target() const { return target_.get(); }
    /// Ragdoll force of the death (0 while alive).
    int deathForce() const { return deathForce_; }
    /// Blows landed since the agent was last revived.
    int strikes() const { return strikes_; }
    /// Forgets its target and notices none until it is switched on again (the fight is over).
    void StandDown();
    bool standingDown() const { return standDown_; }

    void onCreated() override;
    void onFirstFrame() override;
    void onEnabled() override;
    void onFrame() override;

    static void reflect(TypeBuilder<MeleeAgent>& t);

  private:
    void acquireTarget();
    void chase(SceneObject& t);
    void swing(SceneObject& t, float dt, bool inRange);
    void faceTowards(Vec3 point, float dt);
    void die(int ragdollForce, SceneObject* from);
    void revive();
    void setLimp(bool limp, Vec3 push);
    void playState(const std::string& state);
    float flatDistance(const SceneObject& t) const;

    Ref<NavAgent> nav_;
    Ref<Animator> anim_;
    Ref<SceneObject> target_;
    Mode mode_ = Mode::Idle;
    float provokedDistance_ = 0;  // distance to an attacker that provoked us
    Vec3 chasedPoint_;
    bool chasing_ = false;
    float swingTime_ = -1;  // < 0: not swinging
    bool struck_ = false;
    int deathForce_ = 0;
    int strikes_ = 0;
    int designedDetectionRadius_ = -1;  // as it was before the first frame
    bool enabledBefore_ = false;
    bool standDown_ = false;
};

/// Registers MeleeAgent and MapMarker for scene files.
void registerServiceTypes(TypeRegistry& types);
/// Registers the vehicle AI driver and the waypoint indicator (driving_services.cpp).
void registerDrivingServiceTypes(TypeRegistry& types);

}  // namespace grit
