/*
 * Pushes hand-made SDL events into SDL's queue and checks what the window's pollEvents makes of
 * them. The fixture opens an offscreen window of 320 by 200, so expected pixels can be worked out
 * by hand. A test pushes its events first and then polls, comparing both the number and the order
 * of what comes out: an event that should be dropped would shift the ones behind it.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/platform/display.h"
#include "engine/platform/window.h"

namespace grit {
namespace {

using input::EventType;
using input::InputEvent;
using input::Key;

class WindowEventsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WindowOptions o;
        o.offscreen = true;
        o.width = 320;
        o.height = 200;
        std::string error;
        window = Window::create(o, error);
        if (!window) GTEST_SKIP() << "no offscreen window here: " << error;
        // Opening a window can queue events of its own. They are taken out here so that each test
        // counts only what it pushed.
        std::vector<InputEvent> drain;
        window->pollEvents(drain);
    }
    void pushKey(uint32_t type, SDL_Scancode sc, int repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = sc;
        e.key.repeat = static_cast<Uint8>(repeat);
        SDL_PushEvent(&e);
    }
    // SDL gives finger positions as fractions of the window, so x = 0.5 comes out as pixel 160 of
    // 320.
    void pushFinger(uint32_t type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    std::vector<InputEvent> poll() {
        std::vector<InputEvent> out;
        window->pollEvents(out);
        return out;
    }
    std::unique_ptr<Window> window;
};

// Six events go in and four come out: the repeated W and the Mute key leave no trace.
TEST_F(WindowEventsTest, KeysMapToOurCodesAndRepeatsAreDropped) {
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_W);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_W, 1);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_F3);
    pushKey(SDL_KEYUP, SDL_SCANCODE_LSHIFT);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_0);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_MUTE);  // not one of ours: dropped
    auto ev = poll();
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].type, EventType::KeyDown);
    EXPECT_EQ(ev[0].code, static_cast<uint16_t>(Key::W));
    EXPECT_EQ(ev[1].code, static_cast<uint16_t>(Key::F3));
    EXPECT_EQ(ev[2].type, EventType::KeyUp);
    EXPECT_EQ(ev[2].code, static_cast<uint16_t>(Key::LeftShift));
    EXPECT_EQ(ev[3].code, static_cast<uint16_t>(Key::Num0));
}

// Finger 9001 gets id 0 and finger 42 gets id 1. Once 9001 lifts, 0 is free again and goes to
// finger 7, so ids stay small however large SDL's are.
TEST_F(WindowEventsTest, FingersGetSmallReusedIdsInPixelsAndTouchMiceAreDropped) {
    pushFinger(SDL_FINGERDOWN, 9001, 0.5f, 0.5f);
    pushFinger(SDL_FINGERDOWN, 42, 0.25f, 1.0f);
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    // SDL puts this id on mouse events it makes up from touches. The finger is reported already,
    // so letting them through would count one tap twice.
    m.button.which = SDL_TOUCH_MOUSEID;
    m.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&m);
    pushFinger(SDL_FINGERUP, 9001, 0.5f, 0.5f);
    pushFinger(SDL_FINGERDOWN, 7, 0.1f, 0.1f);      // takes the freed id 0
    pushFinger(SDL_FINGERMOTION, 555, 0.1f, 0.1f);  // never went down: dropped
    auto ev = poll();
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].type, EventType::TouchDown);
    EXPECT_EQ(ev[0].id, 0);
    EXPECT_FLOAT_EQ(ev[0].x, 160);
    EXPECT_FLOAT_EQ(ev[0].y, 100);
    EXPECT_EQ(ev[1].id, 1);
    EXPECT_FLOAT_EQ(ev[1].y, 200);
    EXPECT_EQ(ev[2].type, EventType::TouchUp);
    EXPECT_EQ(ev[2].id, 0);
    EXPECT_EQ(ev[3].type, EventType::TouchDown);
    EXPECT_EQ(ev[3].id, 0);
}

TEST_F(WindowEventsTest, MouseWheelTextAndQuit) {
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.preciseY = 2;
    w.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&w);
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    std::strcpy(t.text.text, "ok");
    SDL_PushEvent(&t);
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    auto ev = poll();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].type, EventType::MouseWheel);
    EXPECT_FLOAT_EQ(ev[0].dy, -2);  // flipped devices report the other way round
    EXPECT_STREQ(ev[1].text, "ok");
    EXPECT_EQ(ev[2].type, EventType::Quit);
}

TEST_F(WindowEventsTest, AReducedResolutionReportsPointersInItsOwnPixels) {
    Display display(window.get());
    EXPECT_EQ(display.width(), 320);
    EXPECT_FALSE(display.scaled());
    // Half of 320 by 200, so pointer values are halved as well: the mouse at 300, 100 becomes 150,
    // 50, its step of 10 becomes 5, and the finger at 0.5 lands on 80, 50.
    display.requestResolution(160, 100);
    EXPECT_TRUE(display.scaled());
    EXPECT_EQ(display.renderWidth(), 160);
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 300;
    m.motion.y = 100;
    m.motion.xrel = 10;
    SDL_PushEvent(&m);
    pushFinger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
    auto ev = poll();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_FLOAT_EQ(ev[0].x, 150);
    EXPECT_FLOAT_EQ(ev[0].y, 50);
    EXPECT_FLOAT_EQ(ev[0].dx, 5);
    EXPECT_FLOAT_EQ(ev[1].x, 80);
    EXPECT_FLOAT_EQ(ev[1].y, 50);
    // Larger than the screen is clamped; 0 goes back to full size.
    display.requestResolution(1000, 1000);
    EXPECT_FALSE(display.scaled());
    display.requestResolution(0, 0);
    EXPECT_EQ(display.renderHeight(), 200);
    // With no window the size comes from the arguments, and a reduced resolution still leaves
    // width() at the full 800.
    Display headless(nullptr, 800, 600);
    headless.requestResolution(400, 300);
    EXPECT_EQ(headless.renderWidth(), 400);
    EXPECT_EQ(headless.width(), 800);
}

}  // namespace
}  // namespace grit
