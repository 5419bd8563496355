#include "platform/input/input.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>
#include <unordered_map>

#include "platform/app/log.h"
#include "platform/core/world.h"

namespace velmar {

namespace {

// The names SDL gives the keys of a desktop keyboard. Scripts and the game's code use
// them; the window back end maps its key codes onto the same names.
// clang-format off
constexpr std::string_view kKeyNames[] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N",
    "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Return", "Escape", "Backspace", "Tab", "Space",
    "-", "=", "[", "]", "\\", ";", "'", "`", ",", ".", "/",
    "CapsLock", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "PrintScreen", "ScrollLock", "Pause", "Insert", "Home", "PageUp", "Delete", "End",
    "PageDown", "Right", "Left", "Down", "Up",
    "Numlock", "Keypad /", "Keypad *", "Keypad -", "Keypad +", "Keypad Enter", "Keypad .",
    "Keypad 0", "Keypad 1", "Keypad 2", "Keypad 3", "Keypad 4", "Keypad 5", "Keypad 6",
    "Keypad 7", "Keypad 8", "Keypad 9",
    "Keypad =", "Application", "Menu",
    "Left Ctrl", "Left Shift", "Left Alt", "Left GUI",
    "Right Ctrl", "Right Shift", "Right Alt", "Right GUI",
};

// SDL's game-controller layout: the face buttons by their position on an Xbox-style pad
// (A bottom, B right, X left, Y top), whatever the labels on the player's pad say.
constexpr std::string_view kPadButtonNames[] = {
    "A", "B", "X", "Y", "Back", "Guide", "Start", "LeftStick", "RightStick",
    "LeftShoulder", "RightShoulder", "DPadUp", "DPadDown", "DPadLeft", "DPadRight",
};

// The two triggers must stay last: gamepadAxisMin() treats each index from kFirstTrigger up as a
// trigger.
constexpr std::string_view kPadAxisNames[] = {
    "LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger",
};
constexpr int kFirstTrigger = 4;  // triggers rest at 0 and only pull one way
// clang-format on

std::string lower(std::string_view s) {
    // Changes ASCII letters only, so the result does not depend on the locale.
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

using NameTable = std::unordered_map<std::string, int>;

// The value is the name's position in the list, which is also its slot in the state array.
// Reordering a list therefore changes the indices callers get.
NameTable byLowerName(std::span<const std::string_view> names) {
    NameTable t;
    for (std::size_t i = 0; i < names.size(); ++i) t.emplace(lower(names[i]), static_cast<int>(i));
    return t;
}

// Empty and overlong names are turned away before the lower-case copy is made. Any letter case
// matches, so "left ctrl" finds "Left Ctrl".
std::optional<int> indexIn(const NameTable& table, std::string_view name) {
    // Names are short, so the lower-case copy stays in the small-string buffer.
    if (name.empty() || name.size() > 16) return std::nullopt;
    auto it = table.find(lower(name));
    if (it == table.end()) return std::nullopt;
    return it->second;
}

}  // namespace

std::string_view touchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Stationary:
            return "stationary";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Canceled:
            return "canceled";
    }
    return "";
}

std::span<const std::string_view> Input::keyNames() {
    return kKeyNames;
}

std::optional<int> Input::keyIndex(std::string_view name) {
    // Built on the first call and kept, so later lookups only hash the name.
    static const NameTable table = byLowerName(kKeyNames);
    return indexIn(table, name);
}

std::span<const std::string_view> Input::gamepadButtonNames() {
    return kPadButtonNames;
}

std::optional<int> Input::gamepadButtonIndex(std::string_view name) {
    static const NameTable table = byLowerName(kPadButtonNames);
    return indexIn(table, name);
}

std::span<const std::string_view> Input::gamepadAxisNames() {
    return kPadAxisNames;
}

std::optional<int> Input::gamepadAxisIndex(std::string_view name) {
    static const NameTable table = byLowerName(kPadAxisNames);
    return indexIn(table, name);
}

// Sticks run from -1 to 1 and triggers from 0 to 1: LeftY is index 1 and gives -1, LeftTrigger is
// index 4 and gives 0.
float Input::gamepadAxisMin(int axis) {
    return axis >= kFirstTrigger ? 0.0f : -1.0f;
}

// ---- reading ---------------------------------------------------------------------

void Input::warnOnce(std::string_view what, std::string_view name) const {
    // Once per name: a misspelt name in the game's code is read every frame.
    if (warnedNames_.insert(std::string(what) + ":" + std::string(name)).second) {
        log::warn("input: unknown " + std::string(what) + " name \"" + std::string(name) + "\"");
    }
}

// Null for an unknown name, after a single warning. key(), keyDown() and keyUp() test for that, so
// a misspelt name reads as not pressed.
const Input::KeyState* Input::keyState(std::string_view name) const {
    std::optional<int> index = keyIndex(name);
    if (!index) {
        warnOnce("key", name);
        return nullptr;
    }
    return &keys_[static_cast<std::size_t>(*index)];
}

const Input::KeyState* Input::padButtonState(std::string_view name) const {
    std::optional<int> index = gamepadButtonIndex(name);
    if (!index) {
        warnOnce("gamepad button", name);
        return nullptr;
    }
    return &padButtons_[static_cast<std::size_t>(*index)];
}

bool Input::key(std::string_view name) const {
    const KeyState* k = keyState(name);
    return k && k->held;
}

bool Input::keyDown(std::string_view name) const {
    const KeyState* k = keyState(name);
    return k && k->down;
}

bool Input::keyUp(std::string_view name) const {
    const KeyState* k = keyState(name);
    return k && k->up;
}

bool Input::gamepadButton(std::string_view name) const {
    const KeyState* b = padButtonState(name);
    return b && b->held;
}

bool Input::gamepadButtonDown(std::string_view name) const {
    const KeyState* b = padButtonState(name);
    return b && b->down;
}

bool Input::gamepadButtonUp(std::string_view name) const {
    const KeyState* b = padButtonState(name);
    return b && b->up;
}

// An unknown name reads as 0, the rest position of sticks and triggers alike.
float Input::gamepadAxis(std::string_view name) const {
    std::optional<int> index = gamepadAxisIndex(name);
    if (!index) {
        warnOnce("gamepad axis", name);
        return 0;
    }
    return padAxes_[static_cast<std::size_t>(*index)];
}

// The caller keeps index from 0 to touchCount() - 1. The reference points into a vector that
// touchBegan() can grow and beginFrame() shrinks, so don't hold on to it.
const Touch& Input::touch(int index) const {
    assert(index >= 0 && index < touchCount());
    return touches_[static_cast<std::size_t>(index)];
}

// ---- feeding ---------------------------------------------------------------------

bool Input::setKey(std::string_view name, bool down, double at) {
    std::optional<int> index = keyIndex(name);
    if (!index) {
        log::warn("input: unknown key name \"" + std::string(name) + "\" ignored");
        return false;
    }
    feed(Pending{down ? Kind::KeyDown : Kind::KeyUp, *index, Vec2(0, 0), at});
    return true;
}

bool Input::setGamepadButton(std::string_view name, bool down, double at) {
    std::optional<int> index = gamepadButtonIndex(name);
    if (!index) {
        log::warn("input: unknown gamepad button name \"" + std::string(name) + "\" ignored");
        return false;
    }
    feed(Pending{down ? Kind::PadDown : Kind::PadUp, *index, Vec2(0, 0), at});
    return true;
}

bool Input::setGamepadAxis(std::string_view name, float value, double at) {
    std::optional<int> index = gamepadAxisIndex(name);
    if (!index) {
        log::warn("input: unknown gamepad axis name \"" + std::string(name) + "\" ignored");
        return false;
    }
    if (!std::isfinite(value)) {
        log::warn("input: gamepad axis \"" + std::string(name) + "\" given no number; ignored");
        return false;
    }
    value = std::clamp(value, gamepadAxisMin(*index), 1.0f);
    feed(Pending{Kind::PadAxis, *index, Vec2(value, 0), at});
    return true;
}

void Input::setGamepadConnected(bool connected) {
    feed(Pending{Kind::PadConnected, connected ? 1 : 0});
}

void Input::setFocused(bool focused) {
    feed(Pending{Kind::Focus, focused ? 1 : 0});
}

void Input::pointerPress(Vec2 position) {
    feed(Pending{Kind::PointerPress, 0, position});
}
void Input::pointerRelease(Vec2 position) {
    feed(Pending{Kind::PointerRelease, 0, position});
}
void Input::pointerMove(Vec2 position) {
    feed(Pending{Kind::PointerMove, 0, position});
}
void Input::touchBegan(Vec2 position, int fingerId) {
    feed(Pending{Kind::TouchBegan, fingerId, position});
}
void Input::touchMoved(Vec2 delta, int fingerId) {
    feed(Pending{Kind::TouchMoved, fingerId, delta});
}
void Input::touchEnded(int fingerId) {
    feed(Pending{Kind::TouchEnded, fingerId});
}
void Input::touchCanceled(int fingerId) {
    feed(Pending{Kind::TouchCanceled, fingerId});
}

void Input::feed(Pending event) {
    if (observer_ && (open_ || queue_.size() < kMaxQueued))
        observer_(Fed{event.kind, event.key, event.v});
    if (open_) {
        apply(event);
        return;
    }
    if (queue_.size() >= kMaxQueued) {
        // Only reachable when no frames run; keep the first events, say so once.
        if (!queueWarned_) {
            queueWarned_ = true;
            log::warn("input: more than " + std::to_string(kMaxQueued) +
                      " events between two frames; later ones dropped");
        }
        return;
    }
    queue_.push_back(event);
}

// Skips touches that ended or were cancelled this frame, since they stay listed until the next
// beginFrame(). A finger that lifts and lands again within one frame therefore gets a second
// entry. The pointer returned goes stale when touches_ changes size.
Touch* Input::liveTouch(int fingerId) {
    for (Touch& t : touches_) {
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended &&
            t.phase != TouchPhase::Canceled) {
            return &t;
        }
    }
    return nullptr;
}

void Input::endTouch(int fingerId, TouchPhase phase) {
    Touch* t = liveTouch(fingerId);
    if (!t) {
        log::warn("input: touch " + std::string(touchPhaseName(phase)) + " for finger " +
                  std::to_string(fingerId) + ", which is not down; ignored");
        return;
    }
    // The touch stays in the list with its final phase, so readers can see it end; beginFrame()
    // removes it.
    t->phase = phase;
    // Lifting or cancelling the primary finger releases the pointer where that finger was. Other
    // fingers still down do not take over; the next touch to begin does.
    if (primaryFinger_ == fingerId) {
        primaryFinger_.reset();
        apply(Pending{Kind::PointerRelease, 0, t->position});
    }
}

namespace {

// Sets the flags only on a change of state. A press and a release in the same frame leave both
// down and up set with held false, so a quick tap is not lost.
void pressState(auto& state, bool down) {
    if (down && !state.held) state.down = true;  // key repeat is not a new press
    if (!down && state.held) state.up = true;
    state.held = down;
}

}  // namespace

void Input::stamp(const Pending& e, Kind kind, float before) {
    if (e.at != kUnstamped) stamped_.push_back(Stamped{kind, e.key, before, e.at});
}

void Input::apply(const Pending& e) {
    auto at = static_cast<std::size_t>(e.key);
    switch (e.kind) {
        case Kind::KeyDown:
        case Kind::KeyUp:
            stamp(e, Kind::KeyDown, keys_[at].held ? 1.0f : 0.0f);
            pressState(keys_[at], e.kind == Kind::KeyDown);
            break;
        case Kind::PadDown:
        case Kind::PadUp:
            stamp(e, Kind::PadDown, padButtons_[at].held ? 1.0f : 0.0f);
            pressState(padButtons_[at], e.kind == Kind::PadDown);
            break;
        case Kind::PadAxis:
            stamp(e, Kind::PadAxis, padAxes_[at]);
            padAxes_[at] = e.v.x;
            break;
        case Kind::PadConnected:
            padConnected_ = e.key != 0;
            break;
        case Kind::Focus:
            if (focused_ && e.key == 0) focusLost_ = true;
            focused_ = e.key != 0;
            break;
        case Kind::PointerPress:
            if (!pointerHeld_) pointerDown_ = true;
            pointerHeld_ = true;
            pointerPosition_ = e.v;
            break;
        case Kind::PointerRelease:
            if (pointerHeld_) pointerUp_ = true;
            pointerHeld_ = false;
            pointerPosition_ = e.v;
            break;
        case Kind::PointerMove:
            pointerPosition_ = e.v;
            break;
        case Kind::TouchBegan: {
            if (liveTouch(e.key)) {
                log::warn("input: touch began for finger " + std::to_string(e.key) +
                          ", which is already down; ignored");
                break;
            }
            touches_.push_back(Touch{e.key, TouchPhase::Began, e.v, Vec2(0, 0)});
            // The touch that starts with no other touch down drives the pointer.
            if (!primaryFinger_) {
                primaryFinger_ = e.key;
                apply(Pending{Kind::PointerPress, 0, e.v});
            }
            break;
        }
        case Kind::TouchMoved: {
            Touch* t = liveTouch(e.key);
            if (!t) {
                log::warn("input: touch moved for finger " + std::to_string(e.key) +
                          ", which is not down; ignored");
                break;
            }
            t->position += e.v;
            t->deltaPosition += e.v;
            // A touch that began this frame reports Began, the more important event.
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            if (primaryFinger_ == e.key) pointerPosition_ = t->position;
            break;
        }
        case Kind::TouchEnded:
            endTouch(e.key, TouchPhase::Ended);
            break;
        case Kind::TouchCanceled:
            endTouch(e.key, TouchPhase::Canceled);
            break;
    }
}

// ---- frame loop ------------------------------------------------------------------

void Input::beginFrame() {
    for (KeyState& k : keys_) k.down = k.up = false;
    for (KeyState& b : padButtons_) b.down = b.up = false;
    pointerDown_ = pointerUp_ = false;
    focusLost_ = false;
    stamped_.clear();  // last frame's changes are in force for every moment now
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0, 0);
    }
    open_ = true;
    std::vector<Pending> queued;
    queued.swap(queue_);
    for (const Pending& e : queued) apply(e);
    queueWarned_ = false;
}

void Input::endFrame() {
    open_ = false;
}

// Events fed between the two hooks take effect immediately, the rest wait for the next frame. Both
// hooks keep a pointer to this object, so it must outlive their use by the world.
void Input::attach(World& world) {
    world.addHook(FramePhase::Input, [this](World&) { beginFrame(); });
    world.addHook(FramePhase::EndOfFrame, [this](World&) { endFrame(); });
}

// ---- reading at a moment ----------------------------------------------------------

// The first change of this frame later than the moment undoes itself and every later one.
// Stamps and moments are sums of frame times; the allowance keeps a change stamped on a
// step's very moment in that step when the sum lands just short of it.
float Input::valueAt(Kind kind, int index, float now, double moment) const {
    constexpr double kSlack = 1e-9;
    for (const Stamped& c : stamped_) {
        if (c.kind == kind && c.index == index && c.at > moment + kSlack) return c.before;
    }
    return now;
}

bool InputMoment::key(std::string_view name) const {
    const Input::KeyState* k = in_.keyState(name);
    if (!k) return false;
    auto index = static_cast<int>(k - in_.keys_.data());
    return in_.valueAt(Input::Kind::KeyDown, index, k->held ? 1.0f : 0.0f, moment_) != 0;
}

bool InputMoment::gamepadButton(std::string_view name) const {
    const Input::KeyState* b = in_.padButtonState(name);
    if (!b) return false;
    auto index = static_cast<int>(b - in_.padButtons_.data());
    return in_.valueAt(Input::Kind::PadDown, index, b->held ? 1.0f : 0.0f, moment_) != 0;
}

float InputMoment::gamepadAxis(std::string_view name) const {
    std::optional<int> index = Input::gamepadAxisIndex(name);
    float now = in_.gamepadAxis(name);  // warns once for an unknown name
    return index ? in_.valueAt(Input::Kind::PadAxis, *index, now, moment_) : now;
}

Input& input() {
    static Input instance;
    return instance;
}

void resetInput() {
    // Assigns over the one shared instance instead of replacing it, so references from input() and
    // hooks made by attach() still point at a live object. Queued events, held keys and the record
    // of warned names are dropped with the old state.
    input() = Input();
}

}  // namespace velmar
