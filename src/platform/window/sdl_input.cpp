// SdlInput (see sdl_input.h): SDL's keyboard, mouse, touch and game-controller events
// fed into Input.
#include "platform/window/sdl_input.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/app/log.h"

namespace velmar {

namespace {

// Input's name for each SDL game-controller button and axis, in SDL's numbering.
// Buttons past the table's end (paddles, the share button) are not part of the layout.
constexpr std::string_view kButtonNames[] = {
    "A",
    "B",
    "X",
    "Y",
    "Back",
    "Guide",
    "Start",
    "LeftStick",
    "RightStick",
    "LeftShoulder",
    "RightShoulder",
    "DPadUp",
    "DPadDown",
    "DPadLeft",
    "DPadRight",
};
static_assert(std::size(kButtonNames) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1);

constexpr std::string_view kAxisNames[] = {
    "LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger",
};
static_assert(std::size(kAxisNames) == SDL_CONTROLLER_AXIS_MAX);

bool isTrigger(int axis) {
    return axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
}

// SDL's -32768..32767 as -1..1, with the axis's dead zone.
float axisValue(int axis, Sint16 raw) {
    float v = std::max(-1.0f, static_cast<float>(raw) / 32767.0f);
    return isTrigger(axis) ? SdlInput::applyDeadZone(std::max(0.0f, v), SdlInput::kTriggerDeadZone)
                           : SdlInput::applyDeadZone(v, SdlInput::kStickDeadZone);
}

}  // namespace

SdlInput::SdlInput(Input& input) : input_(input) {}

SdlInput::~SdlInput() {
    for (Pad& p : pads_) {
        if (p.handle) SDL_GameControllerClose(p.handle);
    }
    if (startedSubsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

float SdlInput::applyDeadZone(float value, float deadZone) {
    float magnitude = std::fabs(value);
    if (!(magnitude > deadZone)) return 0;  // NaN reads as rest too
    float scaled = std::min(1.0f, (magnitude - deadZone) / (1.0f - deadZone));
    return value < 0 ? -scaled : scaled;
}

void SdlInput::setDrawableSize(int width, int height) {
    drawableSize_ = Vec2(std::max(0, width), std::max(0, height));
}

void SdlInput::setPointerScale(float sx, float sy) {
    // A zero or broken scale would pin the pointer to a corner; keep the last good one.
    if (std::isfinite(sx) && std::isfinite(sy) && sx > 0 && sy > 0) pointerScale_ = Vec2(sx, sy);
}

bool SdlInput::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Holding a key repeats its down event; Input counts one press.
            if (event.key.repeat != 0) return true;
            std::string_view name = SDL_GetKeyName(event.key.keysym.sym);
            // Media keys and the like have no name in Input: nothing reads them.
            if (Input::keyIndex(name)) input_.setKey(name, event.type == SDL_KEYDOWN);
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                return true;
            Vec2 at = Vec2(event.button.x, event.button.y) * pointerScale_;
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                input_.pointerPress(at);
            } else {
                input_.pointerRelease(at);
            }
            primary(event.type == SDL_MOUSEBUTTONDOWN, at);
            return true;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                input_.pointerMove(Vec2(event.motion.x, event.motion.y) * pointerScale_);
            }
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            return handleTouch(event.tfinger);
        case SDL_WINDOWEVENT:
            // The keyboard going to another window: the game pauses on it.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                input_.setFocused(false);
                return true;
            }
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                input_.setFocused(true);
                return true;
            }
            return false;
        default:
            return handleController(event);
    }
}

// ---- touch -------------------------------------------------------------------------

SdlInput::Finger* SdlInput::finger(const SDL_TouchFingerEvent& e) {
    for (Finger& f : fingers_) {
        if (f.device == e.touchId && f.finger == e.fingerId) return &f;
    }
    return nullptr;
}

bool SdlInput::handleTouch(const SDL_TouchFingerEvent& e) {
    Vec2 at = Vec2(e.x, e.y) * drawableSize_;
    Finger* f = finger(e);
    if (e.type == SDL_FINGERDOWN) {
        if (f) return true;  // a second down for a finger already down
        // SDL's finger ids are large and device-wide; Input numbers fingers from 0.
        int id = 0;
        while (std::any_of(fingers_.begin(), fingers_.end(),
                           [id](const Finger& g) { return g.id == id; })) {
            ++id;
        }
        bool first = fingers_.empty();
        fingers_.push_back(Finger{e.touchId, e.fingerId, id, at});
        input_.touchBegan(at, id);
        if (first) {
            primaryFinger_ = id;
            primary(true, at);
        }
        return true;
    }
    if (!f) return true;  // moved or lifted before we heard it go down
    // Input adds up movements; passing the change of the pixel position keeps rounding
    // from drifting the touch away from where SDL has it.
    if (at != f->position) {
        input_.touchMoved(at - f->position, f->id);
        f->position = at;
    }
    if (e.type == SDL_FINGERUP) {
        input_.touchEnded(f->id);
        if (primaryFinger_ == f->id) {
            primaryFinger_.reset();
            primary(false, at);
        }
        fingers_.erase(fingers_.begin() + (f - fingers_.data()));
    }
    return true;
}

// ---- game controllers --------------------------------------------------------------

bool SdlInput::handleController(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            open(event.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            close(event.cdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            Pad& p = pad(event.cbutton.which);
            if (event.cbutton.button < kButtons) {
                p.buttons[event.cbutton.button] = event.type == SDL_CONTROLLERBUTTONDOWN;
            }
            feedPads();
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            Pad& p = pad(event.caxis.which);
            if (event.caxis.axis < kAxes) {
                p.axes[event.caxis.axis] = axisValue(event.caxis.axis, event.caxis.value);
            }
            feedPads();
            return true;
        }
        default:
            return false;
    }
}

SdlInput::Pad& SdlInput::pad(SDL_JoystickID id) {
    for (Pad& p : pads_) {
        if (p.id == id) return p;
    }
    // SDL reports only pads that are open, so a pad we have not heard of is one opened
    // elsewhere: it still counts.
    Pad& added = pads_.emplace_back();
    added.id = id;
    return added;
}

void SdlInput::openConnectedControllers() {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            log::warn(std::string("input: no gamepad support: ") + SDL_GetError());
            return;
        }
        startedSubsystem_ = true;
    }
    int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (SDL_IsGameController(i)) open(i);
    }
}

void SdlInput::open(int deviceIndex) {
    SDL_GameController* handle = SDL_GameControllerOpen(deviceIndex);
    if (!handle) {
        log::warn(std::string("input: cannot open gamepad: ") + SDL_GetError());
        return;
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
    Pad& p = pad(id);
    // SDL announces the pads present at start even after openConnectedControllers took
    // them; each open counts, so the extra one is given back.
    if (p.handle) {
        SDL_GameControllerClose(handle);
        return;
    }
    p.handle = handle;
    const char* name = SDL_GameControllerName(handle);
    log::info(std::string("input: gamepad connected: ") + (name ? name : "(unnamed)"));
    feedPads();
}

void SdlInput::close(SDL_JoystickID id) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
    if (it == pads_.end()) return;
    if (it->handle) SDL_GameControllerClose(it->handle);
    pads_.erase(it);
    log::info("input: gamepad disconnected");
    // Whatever the pad held lets go, so a car does not drive on by itself.
    feedPads();
}

void SdlInput::feedPads() {
    for (std::size_t b = 0; b < kButtons; ++b) {
        bool held =
            std::any_of(pads_.begin(), pads_.end(), [b](const Pad& p) { return p.buttons[b]; });
        if (held == fedButtons_[b]) continue;
        fedButtons_[b] = held;
        input_.setGamepadButton(kButtonNames[b], held);
    }
    for (std::size_t a = 0; a < kAxes; ++a) {
        float value = 0;
        for (const Pad& p : pads_) {
            if (std::fabs(p.axes[a]) > std::fabs(value)) value = p.axes[a];
        }
        if (value == fedAxes_[a]) continue;
        fedAxes_[a] = value;
        input_.setGamepadAxis(kAxisNames[a], value);
    }
    bool connected = !pads_.empty();
    if (connected != fedConnected_) {
        fedConnected_ = connected;
        input_.setGamepadConnected(connected);
    }
}

}  // namespace velmar
