// Input: the per-frame input state the game reads (keys, the primary pointer, touches).
//
// Back ends (the window) and scripted input feed it; the game's code only reads it.
// Each frame has its own "went down / went up this frame" flags:
//
//   beginFrame()  retires the last frame's flags (Began/Moved touches become Stationary,
//                 Ended/Canceled touches are dropped, deltas go to zero), then applies
//                 every event fed since the last frame closed, and opens the frame.
//   endFrame()    closes the frame: events fed from now on wait for the next beginFrame.
//
// While a frame is open, events take effect at once (scripted input fed in the input
// phase is seen by that frame's update); between frames they are queued, so an event
// fed before the frame's input phase (a window pump before runFrame) counts for that
// frame and a key pressed and released between two frames still shows both flags.
// attach() wires both calls into a World's frame loop.
//
// Keys are named as SDL names them ("Up", "Space", "Left Shift", "A"); names are matched
// without regard to case. The first touch also drives the primary pointer.
//
// Moments: an event may carry the loop time it belongs to (scripted input stamps each
// line with its "t"). It counts for the frame like any other, but a read at a moment
// of the frame (InputMoment, below) does not see it before its stamp. The physics steps
// of a frame read what was held at their own moment (Time::stepRealTime), so a scripted
// press lands on the same physics step whatever the frame rate; device events carry no
// stamp and count from the frame's start.
//
// Focus: whether the game's window has the keyboard; a headless run always has it.
//
// Gamepad: every connected pad feeds one shared state, so the player may pick up any of
// them. Buttons carry SDL's game-controller layout ("A", "B", "Start", "LeftShoulder",
// "DPadUp", ...) with the same held / down / up flags as keys; axes are "LeftX", "LeftY",
// "RightX", "RightY" in -1..1 (+X right, +Y the stick pushed down, as SDL reports) and
// "LeftTrigger", "RightTrigger" in 0..1. Dead zones are the feeder's business: Input
// holds what it is given, clamped into the axis's range.
//
// One instance per process, reached through input(). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/core/math.h"

namespace velmar {

class World;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };  // a touch this frame
std::string_view touchPhaseName(TouchPhase phase);  // "began", "moved", ... (messages)

struct Touch {                             // one finger on the screen
    int fingerId = 0;                      // the back end's finger number
    TouchPhase phase = TouchPhase::Began;  // what it did this frame
    Vec2 position{0, 0};                   // screen pixels
    Vec2 deltaPosition{0, 0};              // movement since the last frame
};

class Input {  // see the top of the file
public:
    static constexpr double kUnstamped = -std::numeric_limits<double>::infinity();

    // The key names we accept, in their canonical spelling.
    static std::span<const std::string_view> keyNames();
    // Index into keyNames() of a name in any case, or nullopt for an unknown name.
    static std::optional<int> keyIndex(std::string_view name);

    // --- Keys (reading). An unknown name reads false and logs one warning per name.
    bool key(std::string_view name) const;      // held now
    bool keyDown(std::string_view name) const;  // went down this frame
    bool keyUp(std::string_view name) const;    // went up this frame

    // --- Gamepad (reading). Unknown names read false / 0 and log one warning per name.
    static std::span<const std::string_view> gamepadButtonNames();        // canonical spelling
    static std::optional<int> gamepadButtonIndex(std::string_view name);  // any case
    static std::span<const std::string_view> gamepadAxisNames();          // canonical spelling
    static std::optional<int> gamepadAxisIndex(std::string_view name);    // any case
    static float gamepadAxisMin(int axis);  // -1 for a stick, 0 for a trigger (max is 1)

    bool gamepadButton(std::string_view name) const;         // held now
    bool gamepadButtonDown(std::string_view name) const;     // went down this frame
    bool gamepadButtonUp(std::string_view name) const;       // went up this frame
    float gamepadAxis(std::string_view name) const;          // where the axis stands now
    bool gamepadConnected() const { return padConnected_; }  // at least one pad is there

    // --- Primary pointer: the first mouse button or the first touch.
    bool pointerDown() const { return pointerDown_; }          // went down this frame
    bool pointerUp() const { return pointerUp_; }              // went up this frame
    bool pointerHeld() const { return pointerHeld_; }          // down now
    Vec2 pointerPosition() const { return pointerPosition_; }  // screen pixels

    // --- Focus.
    bool focused() const { return focused_; }      // the window has the keyboard
    bool focusLost() const { return focusLost_; }  // ... and lost it this frame

    // --- Touches, oldest first; the ones that ended this frame are still listed.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int index) const;  // index must be below touchCount()

    // --- Feeding (back ends and scripted input). `at` stamps a key, pad button or axis
    // change with the loop time it belongs to (see Moments above).
    bool setKey(std::string_view name, bool down,
                double at = kUnstamped);               // false (and a warning) for unknown names
    void pointerPress(Vec2 position);                  // the first mouse button went down
    void pointerRelease(Vec2 position);                // ... and came up
    void pointerMove(Vec2 position);                   // the mouse moved
    void touchBegan(Vec2 position, int fingerId = 0);  // a finger went down
    void touchMoved(Vec2 delta, int fingerId = 0);     // by delta since the last report
    void touchEnded(int fingerId = 0);                 // the finger lifted
    void touchCanceled(int fingerId = 0);              // the system took the touch away
    bool setGamepadButton(std::string_view name, bool down,
                          double at = kUnstamped);  // false for unknown names
    // False (and a warning) for an unknown name or a value that is not a number; other
    // values are clamped into the axis's range.
    bool setGamepadAxis(std::string_view name, float value, double at = kUnstamped);
    void setGamepadConnected(bool connected);  // a pad came or the last one went
    void setFocused(bool focused);             // the window gained or lost the keyboard

    // --- Frame loop.
    void beginFrame();  // retire last frame's flags, apply queued events, open the frame
    void endFrame();    // later events wait for the next beginFrame
    bool frameOpen() const { return open_; }  // events take effect at once
    // Hooks beginFrame into the world's Input phase and endFrame into its EndOfFrame
    // phase. Other Input-phase feeders may run before or after it: what they feed
    // counts for the frame either way.
    void attach(World& world);  // the frame loop's wiring

    static constexpr std::size_t kMaxQueued = 4096;  // events kept between two frames

    // --- Watching what is fed: a session recorder listens while the window's device
    // events are pumped. The observer hears every event Input takes (queued or applied),
    // as it takes it; one it drops (a full queue) is not heard.
    enum class Kind : std::uint8_t {
        KeyDown,
        KeyUp,
        PointerPress,
        PointerRelease,
        PointerMove,
        TouchBegan,
        TouchMoved,
        TouchEnded,
        TouchCanceled,
        PadDown,
        PadUp,
        PadAxis,
        PadConnected,
        Focus
    };
    struct Fed {
        Kind kind;
        int index;  // key, pad button or axis index, finger id; 1 or 0 for connected, focus
        Vec2 v;     // pointer position, touch position or movement; x: an axis value
    };
    void setFeedObserver(std::function<void(const Fed&)> observer) {
        observer_ = std::move(observer);
    }

private:
    friend class InputMoment;
    struct Pending {
        Kind kind;
        int key = 0;             // key, pad button or axis index, or finger id for touches
        Vec2 v{0, 0};            // pointer position or touch movement; x: an axis value
        double at = kUnstamped;  // the loop time it belongs to, if stamped
    };
    // A stamped change of this frame, with what it replaced, so that a read at an
    // earlier moment can give the value from before it.
    struct Stamped {
        Kind kind;  // KeyDown (any key change), PadDown (any button change) or PadAxis
        int index = 0;
        float before = 0;
        double at = 0;
    };
    struct KeyState {
        bool held = false;
        bool down = false;
        bool up = false;
    };

    void feed(Pending event);
    void apply(const Pending& event);
    const KeyState* keyState(std::string_view name) const;
    const KeyState* padButtonState(std::string_view name) const;
    void warnOnce(std::string_view what, std::string_view name) const;
    void stamp(const Pending& e, Kind kind, float before);
    float valueAt(Kind kind, int index, float now, double moment) const;
    Touch* liveTouch(int fingerId);
    void endTouch(int fingerId, TouchPhase phase);

    std::vector<KeyState> keys_ = std::vector<KeyState>(keyNames().size());
    std::vector<KeyState> padButtons_ = std::vector<KeyState>(gamepadButtonNames().size());
    std::vector<float> padAxes_ = std::vector<float>(gamepadAxisNames().size(), 0.0f);
    bool padConnected_ = false;
    bool focused_ = true;
    bool focusLost_ = false;
    std::vector<Stamped> stamped_;  // this frame's stamped changes, in the order applied
    bool pointerDown_ = false;
    bool pointerUp_ = false;
    bool pointerHeld_ = false;
    Vec2 pointerPosition_{0, 0};
    std::vector<Touch> touches_;
    std::optional<int> primaryFinger_;  // the touch driving the pointer
    std::vector<Pending> queue_;
    bool open_ = false;
    bool queueWarned_ = false;
    mutable std::unordered_set<std::string> warnedNames_;  // unknown names seen, by kind
    std::function<void(const Fed&)> observer_;
};

// What was held at one moment of the current frame: the frame's key, pad button and
// axis state without the stamped changes of this frame that come later than the
// moment. Made from an Input alone, it is the frame's state as it stands.
class InputMoment {
public:
    InputMoment(const Input& in) : in_(in) {}  // the frame's state as it stands
    InputMoment(const Input& in, double moment) : in_(in), moment_(moment) {}

    bool key(std::string_view name) const;            // held at the moment
    bool gamepadButton(std::string_view name) const;  // held at the moment
    float gamepadAxis(std::string_view name) const;   // where the axis stood then

private:
    const Input& in_;
    double moment_ = std::numeric_limits<double>::infinity();
};

Input& input();     // the process-wide instance
void resetInput();  // back to the state at start (tests)

}  // namespace velmar
