// SdlInput: turns SDL's device events into the game's Input state, so the game's code
// never sees SDL. The window's event loop hands every event to handle().
//
//   keyboard     keys by SDL_GetKeyName (the names Input uses); key repeats are no new
//                presses, keys Input has no name for are dropped
//   mouse        the left button is the primary pointer, motion moves it; positions are
//                window coordinates times the pointer scale (high-DPI windows report
//                mouse positions in points, the interface works in drawable pixels).
//                Mouse events SDL makes up from touches are dropped: the touches
//                themselves drive the pointer.
//   touch        fingers are placed at their normalised position times the drawable size
//   focus        the window gaining or losing the keyboard
//   gamepads     a pad plugged in is opened, one pulled out is closed (hot-plug); all pads
//                feed the one gamepad state of Input: a button is held while any pad
//                holds it, an axis reads the pad pushed furthest. Stick axes get a dead
//                zone of kStickDeadZone, triggers kTriggerDeadZone; beyond it the value is
//                rescaled so it still runs smoothly from 0 to full.
//
// Main thread only, like SDL's event queue.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input.h"

namespace velmar {

class SdlInput {  // see the top of the file
public:
    static constexpr float kStickDeadZone = 0.15f;    // of full travel; stick drift stays quiet
    static constexpr float kTriggerDeadZone = 0.05f;  // a resting finger is no throttle

    explicit SdlInput(Input& input);  // feeds this Input
    ~SdlInput();                      // closes the pads it opened
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Feeds one event into Input; false for events that are not input (window, quit...).
    bool handle(const SDL_Event& event);
    // Opens every game controller already plugged in (those present at start), starting
    // SDL's game-controller subsystem if nobody has.
    void openConnectedControllers();

    // Told of every press and release of the primary pointer (the left mouse button, or
    // the first finger down while no other is), with its position in drawable pixels:
    // the window hands them to the interface's pointer router so buttons get pressed.
    using PointerListener = std::function<void(bool down, Vec2 at)>;
    void setPrimaryPointerListener(PointerListener listener) { listener_ = std::move(listener); }

    void setDrawableSize(int width, int height);  // pixels; touches land on this grid
    void setPointerScale(float sx, float sy);     // drawable pixels per window coordinate
    int controllerCount() const { return static_cast<int>(pads_.size()); }  // pads feeding

    // 0 inside the dead zone, then rescaled to reach +-1 at full travel.
    static float applyDeadZone(float value, float deadZone);

private:
    static constexpr std::size_t kButtons = 15;  // Input::gamepadButtonNames()
    static constexpr std::size_t kAxes = 6;      // Input::gamepadAxisNames()
    struct Pad {
        SDL_JoystickID id = -1;
        SDL_GameController* handle = nullptr;  // null for a pad heard of but not opened here
        std::array<bool, kButtons> buttons{};
        std::array<float, kAxes> axes{};
    };
    struct Finger {
        SDL_TouchID device = 0;
        SDL_FingerID finger = 0;
        int id = 0;  // Input's finger number: small and reused
        Vec2 position{0, 0};
    };

    bool handleController(const SDL_Event& event);
    bool handleTouch(const SDL_TouchFingerEvent& event);
    void open(int deviceIndex);
    void close(SDL_JoystickID id);
    Pad& pad(SDL_JoystickID id);
    void feedPads();  // the combined pad state, where it changed
    Finger* finger(const SDL_TouchFingerEvent& event);

    void primary(bool down, Vec2 at) {
        if (listener_) listener_(down, at);
    }

    Input& input_;
    PointerListener listener_;
    std::optional<int> primaryFinger_;  // Input's number of the finger driving the pointer
    std::vector<Pad> pads_;
    std::array<bool, kButtons> fedButtons_{};
    std::array<float, kAxes> fedAxes_{};
    bool fedConnected_ = false;
    std::vector<Finger> fingers_;
    Vec2 drawableSize_{1280, 720};
    Vec2 pointerScale_{1, 1};
    bool startedSubsystem_ = false;
};

}  // namespace velmar
