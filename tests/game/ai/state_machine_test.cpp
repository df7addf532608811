// The agent's state machine: exactly one behaviour on per state, death is final, and a death
// at the level's target count wins once.
#include <gtest/gtest.h>

#include "game/flow/game_play_handler.h"
#include "game/flow/ui_manager.h"
#include "tests/game/ai/ai_fixture.h"

namespace game::test {
namespace {

using Slot = AIStateBehaviour::Slot;

// Walks one agent through a chain of states. Each row of the table starts from the state the row
// before it left, so the order of rows is part of the test.
TEST_F(AiScene, ExactlyOneBehaviourIsOnInEveryStateThroughEveryTransition) {
    ground();
    bake();
    VigilAI& ai = agent("Guard", {0, 0, 0});
    // This stub is tied to a sighted tag rather than to a state reference of the agent: the
    // alertTags entry pushed below points at it.
    StubBehaviour& tagged = ai.object().addComponent<StubBehaviour>();
    tagged.role = Slot::AlertTag;
    ai.vision.alertTags.push_back({"Noise", &tagged, ""});
    step();
    ASSERT_EQ(ai.state, State::normal);

    // Two rows share a slot with another state: returningToAlert is expected to run the Attack
    // behaviour. Alert appears twice, so it is also entered a second time, from sawAlertTag.
    const struct {
        State state;
        Slot on;
    } cases[] = {
        {State::alert, Slot::Alert},
        {State::attack, Slot::Attack},
        {State::goingToCover, Slot::GoingToCover},
        {State::returningToAlert, Slot::Attack},
        {State::surprised, Slot::Surprised},
        {State::distracted, Slot::Distracted},
        {State::hit, Slot::Hit},
        {State::normal, Slot::Normal},
        {State::sawAlertTag, Slot::AlertTag},
        {State::alert, Slot::Alert},
    };
    for (const auto& c : cases) {
        // The state is forced here instead of being reached by a sighting, so the name a sighting
        // would store is set by hand. It must match the entry pushed above for that entry's stub
        // to be the one switched on.
        if (c.state == State::sawAlertTag) ai.sawAlertTagName = "Noise";
        ai.SetState(c.state);
        step();
        auto on = enabledStubs(ai);
        // This has to stop the test on failure, because on[0] is read right after it.
        ASSERT_EQ(on.size(), 1u) << VigilAI::stateName(c.state);
        EXPECT_EQ(on[0]->role, c.on) << VigilAI::stateName(c.state);
        // Staying in the state switches nothing again.
        const int before = on[0]->switchedOn;
        // The counter is compared with its earlier value and not with 1, since some stubs have
        // been on before: by the last row the Alert stub is in its second spell.
        step(3);
        EXPECT_EQ(on[0]->switchedOn, before);
    }
    // A switched-off behaviour resets its timers.
    EXPECT_GT(stub(ai, Slot::Hit)->resets, 0);
}

TEST_F(AiScene, TwoReferencesToOneBehaviourLeaveItOn) {
    ground();
    bake();
    VigilAI& ai = agent("Guard", {0, 0, 0});
    StubBehaviour* alert = stub(ai, Slot::Alert);
    // The surprised and alert references now name the same stub. Switching off whatever belongs to
    // the other states must not undo switching on the current one.
    ai.surprisedStateBehaviour = alert;
    step();
    ai.SetState(State::surprised);
    step();
    EXPECT_TRUE(alert->enabled());
    EXPECT_EQ(enabledStubs(ai).size(), 1u);
}

TEST_F(AiScene, RefusedCallsLogAndChangeNothing) {
    ground();
    bake();
    VigilAI& ai = agent("Guard", {0, 0, 0});
    step();
    // Created after the first step, so messages from start-up are not in the capture.
    grit::LogCapture log;
    ai.SetStateNumber(12);
    EXPECT_TRUE(log.contains("Trying to set state to a value that is not defined."));
    EXPECT_EQ(ai.state, State::normal);
    ai.Attack();  // no target
    EXPECT_TRUE(log.contains("Attack() can't be called when the AI doesn't have a target."));
    // Attack is a state in which MoveToLocation() is refused; the flag checked below shows that no
    // move was started.
    ai.SetState(State::attack);
    ai.MoveToLocation({3, 0, 3});
    EXPECT_TRUE(log.contains("MoveToLocation() only works"));
    EXPECT_FALSE(ai.movedToLocation);
    EXPECT_FALSE(ai.IsIdle());
    ai.ChangeState("attack");  // not a state name: only the side effects
    EXPECT_TRUE(ai.changedState);
    EXPECT_EQ(ai.state, State::attack);
}

TEST_F(AiScene, DeathIsFinalThroughEveryOperation) {
    ground();
    bake();
    VigilAI& ai = agent("Guard", {0, 0, 0});
    // The player stands 3 units straight ahead, so a living agent would notice it.
    grit::SceneObject& player = target("Player", {0, 0, 3});
    step();
    ai.SetState(State::alert);
    step();
    ai.Death();
    step();
    EXPECT_EQ(ai.state, State::death);
    EXPECT_TRUE(ai.isDead);
    EXPECT_TRUE(enabledStubs(ai).empty());
    EXPECT_FALSE(ai.navmeshAgent->enabled());
    EXPECT_FALSE(ai.canBeCalled());

    ai.Hit(&player);
    ai.Attack();
    ai.SetEnemy(&player, true);
    ai.TurnToAttackState();
    ai.ChangeState("alert");
    ai.ChangeState("normal");
    ai.SetState(State::attack);
    // After the calls above, a target could still come from sight, with the player in front the
    // whole time. Twenty frames give that path its chance as well.
    step(20);  // vision pulses too
    EXPECT_EQ(ai.state, State::death);
    EXPECT_FALSE(ai.enemyToAttack);
    EXPECT_TRUE(enabledStubs(ai).empty());
    EXPECT_FALSE(ai.navmeshAgent->enabled());
    // The death sequence ran once.
    int deaths = 0;
    // Each history entry holds one transition, and the comparison adds 1 for each one that ends in
    // death. The refused calls must not have added a second.
    for (const auto& c : ai.stateHistory())
        deaths += c.to == State::death;
    EXPECT_EQ(deaths, 1);
}

TEST_F(AiScene, TurnToAttackSkipsTheDeadAndTheSwitchedOff) {
    ground();
    bake();
    VigilAI& dead = agent("Dead", {-3, 0, 0});
    VigilAI& off = agent("Off", {0, 0, 0});
    VigilAI& offAgent = agent("OffAgent", {6, 0, 0});
    VigilAI& alive = agent("Alive", {3, 0, 0});
    step();
    dead.Death();
    // Two ways of being switched off: here the AI component itself, and on the next agent only its
    // navmesh agent while the AI stays enabled.
    off.setEnabled(false);
    offAgent.navmeshAgent->setEnabled(false);
    for (VigilAI* a : {&dead, &off, &offAgent, &alive})
        a->TurnToAttackState();
    step();
    EXPECT_EQ(dead.state, State::death);
    // Both switched-off agents keep the state they started in, although they got the same call as
    // the living one.
    EXPECT_EQ(off.state, State::normal);
    EXPECT_EQ(offAgent.state, State::normal);
    EXPECT_EQ(alive.state, State::attack);
    EXPECT_TRUE(stub(alive, Slot::Attack)->enabled());
}

TEST_F(AiScene, DeathAtTheTargetCountWinsOnceAndNeverWithoutALevel) {
    ground();
    bake();
    VigilAI& a = agent("A", {-2, 0, 0});
    VigilAI& b = agent("B", {2, 0, 0});
    VigilAI& c = agent("C", {0, 0, 2});
    step();
    {
        // No handler (the wave scene, a test scene): nothing to win, no crash.
        grit::LogCapture log;
        a.Death();
        EXPECT_FALSE(log.contains("Show win panel"));
        EXPECT_EQ(a.state, State::death);
    }
    grit::SceneObject& flow = engine.createObject("Flow");
    UIManager& ui = flow.addComponent<UIManager>();
    GamePlayHandler& handler = flow.addComponent<GamePlayHandler>();
    GamePlayHandler::Instance = &handler;
    UIManager::Instance = &ui;
    step();  // the handler's own start-up picks its level; set the counters after it
    handler.Levels.resize(2);
    // Levels has indices 0 and 1, and only level 1 gets a target count. The kill count set below
    // equals that 2, so the missing win for b comes from the level number 5 and not from the
    // count.
    handler.Levels[1].missionTargets = 2;
    handler.Levelno = 5;  // beyond the list
    handler.countDestroies = 2;
    {
        grit::LogCapture log;
        b.Death();
        EXPECT_FALSE(ui.winStarted());
        EXPECT_FALSE(log.contains("Show win panel"));
    }
    // a and b are dead by now, so a fourth agent is needed to have two deaths at the target count.
    VigilAI& d = agent("D", {4, 0, 4});
    step();
    handler.Levelno = 1;
    handler.countDestroies = 2;
    grit::LogCapture log;
    c.Death();  // count 2 of 2
    // Both deaths find the count at its target of 2. The panel line may still be logged only once.
    d.Death();  // a death that did not count: still 2
    EXPECT_TRUE(ui.winStarted());
    int shown = 0;
    for (const auto& e : log.entries())
        shown += e.text.find("Show win panel") != std::string::npos;
    EXPECT_EQ(shown, 1);
}

TEST_F(AiScene, StateChangesAreKeptForTheDebugViewAndLoggedAtDebugLevel) {
    ground();
    bake();
    VigilAI& ai = agent("Guard", {0, 0, 0});
    step();
    grit::LogCapture log;
    // Even i goes to attack and odd i to alert, so the tenth call (i = 9) ends in alert and the
    // newest entry is attack -> alert.
    for (int i = 0; i < 10; ++i)
        ai.SetState(i % 2 ? State::alert : State::attack);
    // Ten changes are enough to fill the history, whose size stops at kHistoryLength; back() is
    // the newest entry.
    EXPECT_EQ(ai.stateHistory().size(), VigilAI::kHistoryLength);
    EXPECT_EQ(ai.stateHistory().back().to, State::alert);
    EXPECT_TRUE(log.contains(grit::LogLevel::Debug, "Agent Guard: attack -> alert"));
    VigilAI::DebugView view;
    ai.debugView(view);
    EXPECT_EQ(view.state, State::alert);
    EXPECT_FLOAT_EQ(view.coneAngle, 100);
    EXPECT_FLOAT_EQ(view.sightRange, 15);
    EXPECT_EQ(view.history.size(), VigilAI::kHistoryLength);
}

}  // namespace
}  // namespace game::test
