// The contact who hands over a weapon: the words and the hand-over three seconds after the
// player arrives, once, even when the player steps out at once; and the walk off along its path
// and the leaving, each time the player goes.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/services/path_follower.h"
#include "engine/ui/text.h"
#include "game/ai/agent_point.h"
#include "game/flow/objective_handler.h"
#include "tests/game/ai/ai_fixture.h"

namespace game::test {
namespace {

using grit::test::kDt;

class ContactScene : public AiScene {
  protected:
    void SetUp() override {
        AiScene::SetUp();
        grit::SceneObject& prompt = engine.createObject("Prompt");
        promptText = &prompt.addComponent<grit::Text>();
        auto& objectives = engine.createObject("Objective").addComponent<ObjectiveHandler>();
        objectives.Text = &prompt;

        grit::SceneObject& c = engine.createObject("Contact");
        contactVolume = &c.addComponent<grit::SphereCollider>();
        contactVolume->setRadius(2);
        contactVolume->setTrigger(true);
        c.addComponent<grit::Animator>().controller = "anim/enemy.controller.json";
        follower = &c.addComponent<grit::PathFollower>();
        follower->points = {{0, 0, 6}};
        follower->setEnabled(false);
        briefcase = &engine.createObject("Briefcase", &c);
        weapon = &engine.createObject("Weapon");
        weapon->setActive(false);
        missionTrigger = &engine.createObject("MissionTrigger");
        contact = &c.addComponent<AgentPoint>();
        contact->briefcase = briefcase;
        contact->weapon = weapon;
        contact->missionTrigger = missionTrigger;
        contact->talkingChar = &c;
        contact->triggerInstruction = "Take the rifle. The gang is down the street.";
        // Far off: only the injected contacts count.
        player = &target("Player", {15, 0, 15});
        step(2);
        objectives.setPrompt("");
    }
    void enter() { physics->injectTriggerEnter(*contactVolume, *playerCollider()); }
    void leave() { physics->injectTriggerExit(*contactVolume, *playerCollider()); }
    grit::Collider* playerCollider() { return player->getComponent<grit::Collider>(); }
    bool talking() { return contact->object().getComponent<grit::Animator>()->getBool("isTalk"); }
    bool walking() {
        return contact->object().getComponent<grit::Animator>()->getBool("IsWalking");
    }

    grit::Text* promptText = nullptr;
    grit::SphereCollider* contactVolume = nullptr;
    grit::PathFollower* follower = nullptr;
    grit::SceneObject *briefcase = nullptr, *weapon = nullptr, *missionTrigger = nullptr;
    grit::SceneObject* player = nullptr;
    AgentPoint* contact = nullptr;
};

TEST_F(ContactScene, HandsTheWeaponOverOnceThreeSecondsAfterThePlayerArrives) {
    for (bool stepsOutAtOnce : {false, true}) {
        SCOPED_TRACE(stepsOutAtOnce ? "in and out again" : "stays");
        enter();
        step();
        EXPECT_EQ(promptText->text, contact->triggerInstruction);
        if (stepsOutAtOnce) {
            seconds(0.5);
            leave();
            seconds(0.4);
        } else {
            seconds(0.9);
        }
        EXPECT_FALSE(talking());
        seconds(0.2);
        EXPECT_TRUE(talking());  // the words fade in after a second
        EXPECT_FALSE(contact->isTriggered);
        seconds(1.8);
        EXPECT_FALSE(contact->isTriggered);
        EXPECT_TRUE(briefcase->activeSelf());
        seconds(0.2);
        EXPECT_TRUE(contact->isTriggered);
        EXPECT_FALSE(briefcase->activeSelf());
        EXPECT_TRUE(weapon->activeSelf());
        EXPECT_FALSE(missionTrigger->activeSelf());
        // Once: the weapon taken away again stays away however long the player stays.
        weapon->setActive(false);
        if (stepsOutAtOnce) enter();
        seconds(5);
        EXPECT_FALSE(weapon->activeSelf());
        leave();
        // Ready for the next case.
        contact->isTriggered = false;
        contact->object().getComponent<grit::Animator>()->setBool("isTalk", false);
        briefcase->setActive(true);
        missionTrigger->setActive(true);
        step();
    }
}

TEST_F(ContactScene, EachTimeThePlayerLeavesTheContactWalksOffAndGoes) {
    grit::LogCapture log;
    enter();
    seconds(4);
    leave();
    step();
    EXPECT_EQ(log.count("player exit"), 1);
    seconds(9.8);
    EXPECT_FALSE(follower->enabled());
    EXPECT_FALSE(walking());
    seconds(0.3);
    EXPECT_TRUE(follower->enabled());
    EXPECT_TRUE(walking());
    // Back in and out again: a second leaving runs beside the first.
    enter();
    step();
    leave();
    step();
    EXPECT_EQ(log.count("player exit"), 2);
    seconds(29.7);
    EXPECT_TRUE(contact->object().activeSelf());
    seconds(0.3);
    EXPECT_FALSE(contact->object().activeSelf());  // 40 s after the first leaving
}

}  // namespace
}  // namespace game::test
