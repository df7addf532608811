// The player's ragdoll: death with RagdollWhenDie throws the body down for good, the key G only
// when allowed, and the get-up from back or belly chosen by where the hips face, ending with
// the character turned along the body and the bones blended back into the animation.
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/math/math.h"
#include "engine/physics/body.h"
#include "engine/ragdoll/ragdoll.h"
#include "game/player/advanced_ragdoll_controller.h"
#include "tests/game/player/player_fixture.h"

namespace game::test {
namespace {

using grit::HumanoidBone;
using State = AdvancedRagdollController::RagdollState;

class RagdollControl : public PlayerScene {
  protected:
    AdvancedRagdollController& ragdoll() const {
        return *player->object().getComponent<AdvancedRagdollController>();
    }
    grit::Ragdoll& rig() const { return *player->object().getComponent<grit::Ragdoll>(); }
    grit::SceneObject& hips() const { return *ragdoll().Hips; }
};

TEST_F(RagdollControl, DeathThrowsTheBodyDownForGood) {
    struct Case {
        bool ragdollWhenDie;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.ragdollWhenDie ? "ragdoll when dying" : "death clip only");
        clearScene();
        flatGround();
        spawnPlayer({}, 1);
        player->RagdollWhenDie = c.ragdollWhenDie;
        step(8);
        EXPECT_EQ(ragdoll().State, State::Animated);
        EXPECT_FALSE(rig().simulated());
        player->Health = 0;
        step();
        ASSERT_TRUE(player->IsDead);
        if (!c.ragdollWhenDie) {
            EXPECT_EQ(ragdoll().State, State::Animated);
            EXPECT_TRUE(player->anim->enabled());
            continue;
        }
        EXPECT_EQ(ragdoll().State, State::Ragdolled);
        EXPECT_FLOAT_EQ(ragdoll().TimeToGetUp, 900);
        step();
        EXPECT_TRUE(ragdoll().RagdollEnabled);
        EXPECT_TRUE(rig().simulated());
        EXPECT_FALSE(player->anim->enabled());
        EXPECT_TRUE(body().isKinematic()) << "the character's own body follows the hips";
        seconds(6);
        EXPECT_LT(hips().position().y, 0.35f) << "lying on the ground";
        EXPECT_LT(distance(position(), hips().position()), 1e-3f);
        EXPECT_EQ(ragdoll().State, State::Ragdolled) << "and staying there";
    }
}

TEST_F(RagdollControl, KeyGOnlyWhenAllowed) {
    flatGround();
    spawnPlayer();
    tap(Key::G);
    step();
    EXPECT_EQ(ragdoll().State, State::Animated);
    ragdoll().RagdollWhenPressKeyG = true;
    tap(Key::G);
    step();
    EXPECT_EQ(ragdoll().State, State::Ragdolled);
}

TEST_F(RagdollControl, GetsUpFromBackOrBellyByWhereTheHipsFace) {
    struct Case {
        const char* name;
        float pitch;  // the whole character tipped over before it goes limp
        bool belly;
        const char* clip;
    };
    const Case cases[] = {{"face down", 88, true, "Get Up From Belly"},
                          {"face up", -88, false, "Get Up From Back"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearScene();
        flatGround();
        spawnPlayer({0, 0, 0});
        ragdoll().TimeToGetUp = 0.5f;
        // Laid out on the ground along +x, then limp.
        body().setKinematic(true);
        player->object().setPositionAndRotation({0, 0.15f, 0},
                                                Quat::euler(0, 90, 0) * Quat::euler(c.pitch, 0, 0));
        ragdoll().State = State::Ragdolled;
        step(2);
        ASSERT_TRUE(rig().simulated());
        // Rests, waits, gets up.
        int frames = 0;
        while (
            (ragdoll().State == State::Ragdolled || ragdoll().State == State::WaitStablePosition) &&
            frames < 64 * 8) {
            step();
            ++frames;
        }
        ASSERT_EQ(ragdoll().State, State::BlendToAnim) << "it came to rest and got up";
        EXPECT_EQ(ragdoll().GetUpFromBelly, c.belly);
        EXPECT_EQ(player->anim->currentState(0).name, c.clip);
        EXPECT_FALSE(rig().simulated());
        // Turned along the body: towards the head when face down, towards the feet when face up.
        const Vec3 head = player->anim->bone(HumanoidBone::Head)->position();
        Vec3 towardHead = head - hips().position();
        towardHead.y = 0;
        const Vec3 facing = c.belly ? towardHead : towardHead * -1.0f;
        EXPECT_LT(grit::angle(player->object().forward(), facing), 15.0f);
        EXPECT_NEAR(player->object().up().y, 1, 1e-4f) << "upright";
        EXPECT_NEAR(ragdoll().BlendAmount, 1, 2 * grit::test::kDt * ragdoll().BlendSpeed);
        seconds(0.6);
        EXPECT_EQ(ragdoll().State, State::Animated) << "blended back in half a second";
        EXPECT_FALSE(player->DisableAllMove) << "free to move once standing";
        seconds(2.5);
        EXPECT_GT(hips().position().y, 0.8f) << "standing again";
    }
}

}  // namespace
}  // namespace game::test
