#include "platform/input/input.h"

#include <algorithm>
#include <cassert>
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
    "Left Ctrl", "Left Shift", "Left Alt", "Left GUI",
    "Right Ctrl", "Right Shift", "Right Alt", "Right GUI",
};
// clang-format on

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

const std::unordered_map<std::string, int>& keysByLowerName() {
    static const std::unordered_map<std::string, int> table = [] {
        std::unordered_map<std::string, int> t;
        for (std::size_t i = 0; i < std::size(kKeyNames); ++i) {
            t.emplace(lower(kKeyNames[i]), static_cast<int>(i));
        }
        return t;
    }();
    return table;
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
    // Names are short, so the lower-case copy stays in the small-string buffer.
    if (name.empty() || name.size() > 16) return std::nullopt;
    const auto& table = keysByLowerName();
    auto it = table.find(lower(name));
    if (it == table.end()) return std::nullopt;
    return it->second;
}

// ---- reading ---------------------------------------------------------------------

const Input::KeyState* Input::keyState(std::string_view name) const {
    std::optional<int> index = keyIndex(name);
    if (!index) {
        // Once per name: a misspelt key in the game's code is read every frame.
        if (warnedNames_.insert(std::string(name)).second) {
            log::warn("input: unknown key name \"" + std::string(name) + "\"");
        }
        return nullptr;
    }
    return &keys_[static_cast<std::size_t>(*index)];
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

const Touch& Input::touch(int index) const {
    assert(index >= 0 && index < touchCount());
    return touches_[static_cast<std::size_t>(index)];
}

// ---- feeding ---------------------------------------------------------------------

bool Input::setKey(std::string_view name, bool down) {
    std::optional<int> index = keyIndex(name);
    if (!index) {
        log::warn("input: unknown key name \"" + std::string(name) + "\" ignored");
        return false;
    }
    feed(Pending{down ? Kind::KeyDown : Kind::KeyUp, *index});
    return true;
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
    t->phase = phase;
    if (primaryFinger_ == fingerId) {
        primaryFinger_.reset();
        apply(Pending{Kind::PointerRelease, 0, t->position});
    }
}

void Input::apply(const Pending& e) {
    switch (e.kind) {
        case Kind::KeyDown: {
            KeyState& k = keys_[static_cast<std::size_t>(e.key)];
            if (!k.held) k.down = true;  // key repeat is not a new press
            k.held = true;
            break;
        }
        case Kind::KeyUp: {
            KeyState& k = keys_[static_cast<std::size_t>(e.key)];
            if (k.held) k.up = true;
            k.held = false;
            break;
        }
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
    pointerDown_ = pointerUp_ = false;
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

void Input::attach(World& world) {
    world.addHook(FramePhase::Input, [this](World&) { beginFrame(); });
    world.addHook(FramePhase::EndOfFrame, [this](World&) { endFrame(); });
}

Input& input() {
    static Input instance;
    return instance;
}

void resetInput() {
    input() = Input();
}

}  // namespace velmar
