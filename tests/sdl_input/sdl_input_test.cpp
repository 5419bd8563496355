// SdlInput: SDL events, built by hand (no display needed), and what Input sees of them;
// and a virtual game controller plugged in and out through SDL's own event queue.
#include "platform/window/sdl_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/app/log.h"
#include "platform/input/input.h"

namespace velmar {
namespace {

SDL_Event keyEvent(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

SDL_Event fingerEvent(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event padButton(SDL_JoystickID pad, SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event padAxis(SDL_JoystickID pad, SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}

SDL_Event padRemoved(SDL_JoystickID pad) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = pad;
    return e;
}

// Between frames, as the window pumps events before running one.
struct Rig {
    Input in;
    SdlInput sdl{in};
    void feed(const SDL_Event& e) { EXPECT_TRUE(sdl.handle(e)) << "type " << e.type; }
    void frame() {
        in.beginFrame();
        in.endFrame();
    }
};

TEST(SdlInputTest, KeysByTheirSdlNamesRepeatsAndUnknownKeysIgnored) {
    Rig r;
    log::Capture capture;
    r.feed(keyEvent(SDL_KEYDOWN, SDLK_LSHIFT));
    r.feed(keyEvent(SDL_KEYDOWN, SDLK_RETURN));
    r.feed(keyEvent(SDL_KEYDOWN, SDLK_a));
    // A repeat with no press before it (the window took focus with the key down): held
    // keys are not presses of this window.
    r.feed(keyEvent(SDL_KEYDOWN, SDLK_ESCAPE, 1));
    r.feed(keyEvent(SDL_KEYDOWN, SDLK_AUDIOPLAY));  // a media key has no name in Input
    r.frame();
    EXPECT_TRUE(r.in.keyDown("Left Shift"));
    EXPECT_TRUE(r.in.keyDown("Return"));
    EXPECT_TRUE(r.in.key("A"));
    EXPECT_FALSE(r.in.key("Escape"));
    EXPECT_FALSE(capture.contains("unknown key")) << capture.text();

    r.feed(keyEvent(SDL_KEYDOWN, SDLK_LSHIFT, 1));
    r.feed(keyEvent(SDL_KEYUP, SDLK_a));
    r.frame();
    EXPECT_TRUE(r.in.key("Left Shift"));
    EXPECT_FALSE(r.in.keyDown("Left Shift"));
    EXPECT_TRUE(r.in.keyUp("A"));
}

TEST(SdlInputTest, LeftMouseButtonIsThePointerScaledToDrawablePixels) {
    Rig r;
    r.sdl.setPointerScale(2, 1.5f);
    r.feed(mouseMotion(10, 20));
    r.frame();
    EXPECT_EQ(r.in.pointerPosition(), Vec2(20, 30));

    r.feed(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50, SDL_BUTTON_RIGHT));  // not the pointer
    r.frame();
    EXPECT_FALSE(r.in.pointerHeld());
    r.feed(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50));
    r.frame();
    EXPECT_TRUE(r.in.pointerDown());
    EXPECT_EQ(r.in.pointerPosition(), Vec2(200, 75));
    r.sdl.setPointerScale(0, std::nanf(""));  // refused: keeps the last good scale
    r.feed(mouseButton(SDL_MOUSEBUTTONUP, 110, 50));
    r.frame();
    EXPECT_TRUE(r.in.pointerUp());
    EXPECT_EQ(r.in.pointerPosition(), Vec2(220, 75));

    // Mouse events SDL makes up from a touch are dropped; the touch drives the pointer.
    r.feed(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    r.feed(mouseMotion(6, 6, SDL_TOUCH_MOUSEID));
    r.frame();
    EXPECT_FALSE(r.in.pointerHeld());
    EXPECT_EQ(r.in.pointerPosition(), Vec2(220, 75));
}

TEST(SdlInputTest, FingersAreMappedToDrawablePixelsWithSmallReusedIds) {
    Rig r;
    r.sdl.setDrawableSize(1920, 1080);
    r.feed(fingerEvent(SDL_FINGERDOWN, 90001, 0.5f, 0.25f));
    r.feed(fingerEvent(SDL_FINGERDOWN, 90002, 0.1f, 0.9f));
    r.frame();
    ASSERT_EQ(r.in.touchCount(), 2);
    EXPECT_EQ(r.in.touch(0).fingerId, 0);
    EXPECT_EQ(r.in.touch(0).position, Vec2(960, 270));
    EXPECT_EQ(r.in.touch(1).fingerId, 1);
    EXPECT_EQ(r.in.pointerPosition(), Vec2(960, 270)) << "the first finger is the pointer";

    r.feed(fingerEvent(SDL_FINGERMOTION, 90001, 0.75f, 0.5f));
    r.frame();
    EXPECT_EQ(r.in.touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(r.in.touch(0).position, Vec2(1440, 540));
    EXPECT_EQ(r.in.touch(0).deltaPosition, Vec2(480, 270));

    // Lifted somewhere else than the last motion: it ends where SDL says.
    r.feed(fingerEvent(SDL_FINGERUP, 90001, 0.8f, 0.5f));
    r.frame();
    EXPECT_EQ(r.in.touch(0).phase, TouchPhase::Ended);
    EXPECT_NEAR(r.in.touch(0).position.x, 1536, 1e-3);
    EXPECT_TRUE(r.in.pointerUp());

    r.feed(fingerEvent(SDL_FINGERDOWN, 90003, 0, 0));
    r.frame();
    ASSERT_EQ(r.in.touchCount(), 2);
    EXPECT_EQ(r.in.touch(1).fingerId, 0) << "the lifted finger's number is free again";

    // Reports for a finger never seen down are taken and dropped.
    log::Capture capture;
    r.feed(fingerEvent(SDL_FINGERMOTION, 5, 0.3f, 0.3f));
    r.feed(fingerEvent(SDL_FINGERUP, 5, 0.3f, 0.3f));
    r.frame();
    EXPECT_EQ(r.in.touchCount(), 2);
    EXPECT_FALSE(capture.contains("warn")) << capture.text();
}

TEST(SdlInputTest, DeadZoneSilencesRestAndRescalesTheRest) {
    struct Case {
        float value;
        float deadZone;
        float expected;
    };
    const Case cases[] = {
        {0, 0.15f, 0},           {0.1f, 0.15f, 0},
        {-0.15f, 0.15f, 0},      {0.575f, 0.15f, 0.5f},
        {-0.575f, 0.15f, -0.5f}, {1, 0.15f, 1},
        {-1, 0.15f, -1},         {1.5f, 0.15f, 1},
        {0.04f, 0.05f, 0},       {std::nanf(""), 0.15f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_NEAR(SdlInput::applyDeadZone(c.value, c.deadZone), c.expected, 1e-5f);
    }
}

TEST(SdlInputTest, ControllerAxesAndButtonsFromSeveralPadsFeedOneGamepad) {
    Rig r;
    r.feed(padAxis(3, SDL_CONTROLLER_AXIS_LEFTX, 3000));  // stick drift, inside the dead zone
    r.feed(padAxis(3, SDL_CONTROLLER_AXIS_RIGHTY, -32768));
    r.feed(padAxis(3, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
    r.feed(padButton(3, SDL_CONTROLLER_BUTTON_A, true));
    r.frame();
    EXPECT_TRUE(r.in.gamepadConnected());
    EXPECT_EQ(r.in.gamepadAxis("LeftX"), 0);
    EXPECT_FLOAT_EQ(r.in.gamepadAxis("RightY"), -1);
    EXPECT_FLOAT_EQ(r.in.gamepadAxis("RightTrigger"), 1);
    EXPECT_TRUE(r.in.gamepadButtonDown("A"));

    // Half a stick beyond the dead zone reads half.
    auto half = static_cast<Sint16>(
        32767 * (SdlInput::kStickDeadZone + (1 - SdlInput::kStickDeadZone) * 0.5f));
    r.feed(padAxis(3, SDL_CONTROLLER_AXIS_LEFTX, half));
    // A second pad: A held on both, the stick pushed further wins.
    r.feed(padButton(9, SDL_CONTROLLER_BUTTON_A, true));
    r.feed(padAxis(9, SDL_CONTROLLER_AXIS_LEFTX, -32767));
    r.feed(padButton(3, SDL_CONTROLLER_BUTTON_A, false));
    r.frame();
    EXPECT_EQ(r.sdl.controllerCount(), 2);
    EXPECT_TRUE(r.in.gamepadButton("A")) << "pad 9 still holds it";
    EXPECT_FALSE(r.in.gamepadButtonUp("A"));
    EXPECT_FLOAT_EQ(r.in.gamepadAxis("LeftX"), -1);

    // Pad 9 pulled out: what it held lets go, pad 3's stick shows through.
    r.feed(padRemoved(9));
    r.frame();
    EXPECT_TRUE(r.in.gamepadButtonUp("A"));
    EXPECT_NEAR(r.in.gamepadAxis("LeftX"), 0.5f, 1e-3f);
    EXPECT_TRUE(r.in.gamepadConnected());
    r.feed(padRemoved(3));
    r.feed(padRemoved(3));  // twice: nothing more
    r.frame();
    EXPECT_FALSE(r.in.gamepadConnected());
    EXPECT_EQ(r.in.gamepadAxis("RightTrigger"), 0);
    EXPECT_EQ(r.in.gamepadAxis("RightY"), 0);
}

TEST(SdlInputTest, WindowFocusIsTheInputsFocus) {
    Rig r;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    r.feed(e);
    r.frame();
    EXPECT_FALSE(r.in.focused());
    EXPECT_TRUE(r.in.focusLost());
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    r.feed(e);
    r.frame();
    EXPECT_TRUE(r.in.focused());
}

TEST(SdlInputTest, NonInputEventsAreNotTaken) {
    Rig r;
    for (Uint32 type :
         {Uint32(SDL_QUIT), Uint32(SDL_WINDOWEVENT), Uint32(SDL_RENDER_TARGETS_RESET)}) {
        SDL_Event e{};
        e.type = type;
        EXPECT_FALSE(r.sdl.handle(e)) << type;
    }
}

// A virtual pad, plugged in and out through SDL's event queue: no hardware, no display.
TEST(SdlInputTest, VirtualPadHotPlugsThroughSdlEvents) {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    {
        Input in;
        SdlInput sdl(in);
        auto pump = [&] {
            SDL_GameControllerUpdate();
            SDL_Event e;
            while (SDL_PollEvent(&e)) sdl.handle(e);
            in.beginFrame();
            in.endFrame();
        };
        int device =
            SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(device, 0) << SDL_GetError();
        sdl.openConnectedControllers();  // present at start, and announced as added too
        pump();
        EXPECT_EQ(sdl.controllerCount(), 1);
        EXPECT_TRUE(in.gamepadConnected());

        SDL_Joystick* stick = SDL_JoystickOpen(device);
        ASSERT_NE(stick, nullptr) << SDL_GetError();
        ASSERT_EQ(SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, 1), 0);
        pump();
        EXPECT_TRUE(in.gamepadButtonDown("B"));
        SDL_JoystickClose(stick);

        ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
        pump();
        EXPECT_EQ(sdl.controllerCount(), 0);
        EXPECT_FALSE(in.gamepadConnected());
        EXPECT_TRUE(in.gamepadButtonUp("B")) << "a pad pulled out lets go of its buttons";
    }
    SDL_Quit();
}

// What the window passes on to the interface: presses and releases of the primary
// pointer only, in drawable pixels.
TEST(SdlInputTest, ThePrimaryPointerListenerHearsTheLeftButtonAndTheFirstFingerOnly) {
    Rig r;
    std::vector<std::pair<bool, Vec2>> heard;
    r.sdl.setPrimaryPointerListener([&](bool down, Vec2 at) { heard.emplace_back(down, at); });
    r.sdl.setPointerScale(2, 2);
    r.sdl.setDrawableSize(1000, 500);
    r.feed(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));
    r.feed(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20));
    r.feed(mouseButton(SDL_MOUSEBUTTONUP, 30, 20));
    r.feed(mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    r.feed(fingerEvent(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
    r.feed(fingerEvent(SDL_FINGERDOWN, 8, 0.1f, 0.1f));  // a second finger: not the pointer
    r.feed(fingerEvent(SDL_FINGERUP, 8, 0.1f, 0.1f));
    r.feed(fingerEvent(SDL_FINGERUP, 7, 0.6f, 0.5f));
    std::vector<std::pair<bool, Vec2>> expected{
        {true, {20, 40}}, {false, {60, 40}}, {true, {500, 250}}, {false, {600, 250}}};
    EXPECT_EQ(heard, expected);
}

}  // namespace
}  // namespace velmar
