// The typed instruction, prompts that fade in and out, and the mm:ss countdowns.
#include "engine/physics/physics_world.h"
#include "tests/game/flow/flow_fixture.h"

namespace game::test {
namespace {

// Checks the timed text of a gameplay scene: the instruction typed character by character, prompts
// that fade in and out, and countdowns that step once a second. Tests load a level, advance frames
// or seconds, and read the text widgets and the public fields of the components. Time runs at 64
// frames a second and follows the time scale, so many expectations are exact frame counts from the
// load. The last test joins the parts: a trigger volume shows prompts, runs a countdown and starts
// the win.
class PromptsTest : public FlowTest {
  protected:
    void startLevel(int level) {
        store->setInt("Levels", level);
        startAtMenu();
        frames(1);
        // No frame runs after this load, so a test sees the first typed character and can count
        // its times from the load.
        ASSERT_TRUE(engine.loadNow("GamePlay"));
    }
    UI_Fade& fade() { return *engine.findFirst<UI_Fade>(); }
    SceneObject& tagged(const char* name, const char* tag) {
        SceneObject& o = engine.createObject(name);
        o.setTag(tag);
        return o;
    }
};

// The blank the typewriter starts from is replaced by the first character, not typed after.
TEST_F(PromptsTest, TheInstructionIsTypedOneCharacterPerFrame) {
    startLevel(0);  // Current_Instruction 0: "Shoot the targets"
    EXPECT_EQ(widgets::text(promptText), "S");
    frames(1);
    EXPECT_EQ(widgets::text(promptText), "Sh");
    // Two characters are already shown and the text has 17, so 15 more frames finish it. The five
    // frames after that check that nothing is added.
    frames(15);
    EXPECT_EQ(widgets::text(promptText), "Shoot the targets");
    frames(5);
    EXPECT_EQ(widgets::text(promptText), "Shoot the targets");
}

TEST_F(PromptsTest, MultiByteCharactersAreTypedWhole) {
    startLevel(0);
    ObjectiveHandler& h = *ObjectiveHandler::Instance;
    // Each accented letter takes two bytes. After the call and one frame two characters are shown,
    // which is three bytes; typing by bytes would cut the letter in half.
    h.Instructions[0] = "D\xC3\xA9j\xC3\xA0";  // "Déjà"
    h.Show_Objectives();
    frames(1);
    EXPECT_EQ(widgets::text(promptText), "D\xC3\xA9");
    frames(3);
    EXPECT_EQ(widgets::text(promptText), "D\xC3\xA9j\xC3\xA0");
}

TEST_F(PromptsTest, APromptShownWhileTheInstructionIsTypedReplacesItWhole) {
    startLevel(0);
    frames(3);
    ObjectiveHandler::ShowPrompt("Hold on");
    // Only four characters were typed before the prompt, so 13 were left. Twenty frames would let
    // typing that had not stopped overwrite the prompt.
    frames(20);
    EXPECT_EQ(widgets::text(promptText), "Hold on");
}

TEST_F(PromptsTest, AnInstructionIndexOutsideTheListTypesNothing) {
    startLevel(0);
    ObjectiveHandler& h = *ObjectiveHandler::Instance;
    // One index before the list and two past its end. Each call leaves only the starting blank and
    // logs one line, which gives the count of 3 below.
    for (int index : {-1, 2, 1000}) {
        h.Current_Instruction = index;
        h.Show_Objectives();
        frames(2);
        EXPECT_EQ(widgets::text(promptText), " ");
    }
    EXPECT_EQ(log.count("No instruction"), 3);
}

TEST_F(PromptsTest, ThePromptFadesInAfterThreeSecondsAndOutSevenLater) {
    startLevel(0);
    run(2.95);
    EXPECT_FALSE(fade().TextIn);
    run(0.1);
    EXPECT_TRUE(fade().TextIn);
    // The clock goes from 3.05 s to 9.85 s, just before the fade-out due at 10 s; the next run
    // ends at 10.05 s.
    run(6.8);
    EXPECT_TRUE(fade().TextIn);
    run(0.2);
    EXPECT_FALSE(fade().TextIn);
    EXPECT_TRUE(fade().TextOut);
}

TEST_F(PromptsTest, APendingFadeOutIsNotCancelledByANewPrompt) {
    startLevel(0);
    run(3.05);  // first prompt on; its fade-out is due at 10 s
    run(2);
    ObjectiveHandler::ShowPrompt("Second");
    EXPECT_EQ(widgets::text(promptText), "Second");
    run(5);  // 10.05 s: the first call's fade-out hides the second prompt early
    EXPECT_TRUE(fade().TextOut);
    ObjectiveHandler::Instance->TextOn();
    EXPECT_TRUE(fade().TextIn);
}

TEST_F(PromptsTest, CountdownTextIsMinutesAndSeconds) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Fractions are dropped, so 61.5 gives 01:01. Minutes do not roll over into hours, so 6000
    // gives 100:00, and negative times show as zero.
    for (Case c : {Case{180, "03:00"}, Case{59, "00:59"}, Case{600, "10:00"}, Case{0, "00:00"},
                   Case{61.5f, "01:01"}, Case{6000, "100:00"}, Case{-3, "00:00"}})
        EXPECT_EQ(formatCountdown(c.seconds), c.text) << c.seconds;
}

TEST_F(PromptsTest, TheSceneTimerCountsDownAndStopsRedAtZero) {
    startLevel(0);
    SceneObject& text = makeText(engine, "TimerText");
    auto& timer = engine.createObject("Timer").addComponent<GamePlayTimer>();
    timer.TimerUI = &text;
    frames(1);
    // The first step is taken in the first frame, so 180 seconds already reads 02:59.
    EXPECT_EQ(widgets::text(&text), "02:59");

    while (timer.finalcountdown > 10)
        frames(1);
    EXPECT_EQ(widgets::text(&text), "00:10");
    EXPECT_EQ(widgets::textColor(&text), grit::Color::white());
    // Ten is still white. One more step, 65 frames or just under 1.02 s, brings it to nine and
    // turns it red.
    run(1.02);
    EXPECT_EQ(widgets::textColor(&text), grit::Color::red());

    // The nine steps left take 585 frames, a little over 9 s, so the countdown has ended well
    // before this returns.
    run(12);
    EXPECT_EQ(widgets::text(&text), "00:00");
    EXPECT_EQ(timer.finalcountdown, 0);
    EXPECT_TRUE(timer.ClockTick);
    EXPECT_FALSE(timer.isGameWin);
    // Reaching zero stops this timer but does not win the level, unlike the hold-out volume's
    // countdown in the last test.
    EXPECT_FALSE(UIManager::Instance->winStarted());
    EXPECT_EQ(timer.runningSequences(), 0);
}

TEST_F(PromptsTest, ASecondLastsASecondAndAFrameAndStopsWhilePaused) {
    startLevel(0);
    auto& timer = engine.createObject("Timer").addComponent<GamePlayTimer>();
    timer.finalcountdown = 5;
    frames(1);
    EXPECT_EQ(timer.finalcountdown, 4);
    run(1);  // 64 frames: the step's wait ends, the next starts a frame later
    EXPECT_EQ(timer.finalcountdown, 4);
    frames(1);
    EXPECT_EQ(timer.finalcountdown, 3);
    engine.setTimeScale(0);
    run(10);
    EXPECT_EQ(timer.finalcountdown, 3);
}

TEST_F(PromptsTest, ACountdownOffTheWholeSecondStillEndsAtZero) {
    startLevel(0);
    auto& timer = engine.createObject("Timer").addComponent<GamePlayTimer>();
    // Steps of one pass 1.5 and 0.5 and would then go to -0.5; the result must be exactly zero, so
    // the end cannot rely on hitting zero by itself.
    timer.finalcountdown = 2.5f;
    run(5);
    EXPECT_EQ(timer.finalcountdown, 0);
    EXPECT_TRUE(timer.ClockTick);
}

TEST_F(PromptsTest, TheHoldOutVolumeNeedsACarAndWinsOnceAtZero) {
    grit::PhysicsWorld& world = grit::installPhysics(engine);
    startLevel(0);
    SceneObject& holdOut = engine.createObject("HoldOutEnemies");
    // Starts off, so that finding it on later shows the car's entry did it.
    holdOut.setActive(false);
    SceneObject& timerText = makeText(engine, "HoldOutTimer");
    SceneObject& volume = engine.createObject("HoldOut");
    auto& zone = volume.addComponent<grit::BoxCollider>();
    zone.setTrigger(true);
    auto& trigger = volume.addComponent<TriggerInstruction>();
    trigger.triggerInstruction = "Hold the line";
    trigger.missionObjects = &holdOut;
    trigger.TimerUI = &timerText;
    trigger.finalcountdown = 3;
    // Longer than the three-second countdown, so an unchanged value means it has not started.
    run(4);
    EXPECT_EQ(trigger.finalcountdown, 3);  // the manager's flag holds it until a car arrives

    auto& player = tagged("Player", "Player").addComponent<grit::BoxCollider>();
    // Entering twice on foot must give the same refusal each time, so a player without a car does
    // not use up the trigger.
    for (int i = 0; i < 2; ++i) {
        widgets::setText(promptText, "");
        world.injectTriggerEnter(zone, player);
        EXPECT_EQ(widgets::text(promptText), "PickUp Vehicle First");
        world.injectTriggerExit(zone, player);
    }
    run(2);
    EXPECT_EQ(trigger.finalcountdown, 3);
    EXPECT_FALSE(on(&holdOut));

    auto& car = tagged("Car", "Car").addComponent<grit::BoxCollider>();
    world.injectTriggerEnter(zone, car);
    EXPECT_EQ(widgets::text(promptText), "Hold the line");
    EXPECT_TRUE(on(&holdOut));
    EXPECT_TRUE(trigger.triggered());
    widgets::setText(promptText, "");
    // The car leaves first, so the next line is a real second entry. The text was cleared, so a
    // repeated prompt would be seen.
    world.injectTriggerExit(zone, car);
    world.injectTriggerEnter(zone, car);  // a second entry does nothing
    EXPECT_EQ(widgets::text(promptText), "");

    const int before = coins();
    run(3.2);
    EXPECT_EQ(trigger.finalcountdown, 0);
    EXPECT_TRUE(trigger.isGameWin);
    EXPECT_EQ(widgets::text(&timerText), "00:00");
    // The level is stored when the win starts, but the coins come after a further wait, so they
    // are compared only after two more seconds.
    EXPECT_EQ(levels(), 1);
    run(2);
    EXPECT_EQ(coins(), before + 300);
    // A single save line shows that the countdown started the win once and did not repeat it at
    // zero.
    EXPECT_EQ(log.count("levels save Value"), 1);
}

}  // namespace
}  // namespace game::test
