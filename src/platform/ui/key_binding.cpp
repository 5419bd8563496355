// KeyBinding (see key_binding.h): watching the bound keys and buttons each frame and
// pressing the control through the event system.
#include "platform/ui/key_binding.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/event_system.h"

namespace velmar {

namespace {

// Reads one name of Input's tables (lookup finds its index, names() spells it canonically).
template <class Lookup, class Names>
std::string readName(const nlohmann::json& j, FieldContext& ctx, const char* what,
                     const char* example, Lookup lookup, Names names) {
    if (!j.is_string()) ctx.fail(std::string("a ") + what + " name such as " + example);
    const std::string& given = j.get_ref<const std::string&>();
    std::optional<int> index = lookup(given);
    if (!index) {
        ctx.fail(std::string("a ") + what + " name such as " + example + ", not \"" + given +
                 "\" (unknown " + what + ")");
    }
    return std::string(names()[static_cast<std::size_t>(*index)]);
}

}  // namespace

void FieldCodec<KeyName>::read(KeyName& v, const nlohmann::json& j, FieldContext& ctx) {
    v.name =
        readName(j, ctx, "key", "\"Space\" or \"Left Shift\"", &Input::keyIndex, &Input::keyNames);
}

void FieldCodec<GamepadButtonName>::read(GamepadButtonName& v, const nlohmann::json& j,
                                         FieldContext& ctx) {
    v.name = readName(j, ctx, "gamepad button", "\"A\" or \"Start\"", &Input::gamepadButtonIndex,
                      &Input::gamepadButtonNames);
}

void KeyBinding::reflect(TypeBuilder<KeyBinding>& t) {
    t.field("keys", &KeyBinding::keys);
    t.field("gamepadButtons", &KeyBinding::gamepadButtons);
}

void KeyBinding::onEnable() {
    // Hooks added now run from the phase's next pass on, after Input's own hook, which the
    // frame loop puts in place before any scene is built.
    Handle<KeyBinding> self(this);
    hook_ = world().addHook(FramePhase::Input, [self](World&) {
        if (KeyBinding* b = self.get()) b->poll();
    });
}

void KeyBinding::onDisable() {
    letGo();
    world().removeHook(hook_);
    hook_ = -1;
}

void KeyBinding::onDestroy() {
    letGo();
    if (hook_ >= 0) world().removeHook(hook_);
    hook_ = -1;
}

Button* KeyBinding::control() const {
    return gameObject().getComponentInParent<Button>();
}

bool KeyBinding::anyHeld() const {
    const Input& in = input();
    for (const KeyName& k : keys) {
        if (in.key(k.name)) return true;
    }
    for (const GamepadButtonName& b : gamepadButtons) {
        if (in.gamepadButton(b.name)) return true;
    }
    return false;
}

bool KeyBinding::anyWentDown() const {
    const Input& in = input();
    for (const KeyName& k : keys) {
        if (in.keyDown(k.name)) return true;
    }
    for (const GamepadButtonName& b : gamepadButtons) {
        if (in.gamepadButtonDown(b.name)) return true;
    }
    return false;
}

void KeyBinding::poll() {
    if (!isActiveAndEnabled()) return;
    EventSystem& events = eventSystem();
    // Another press (the real pointer, another binding) took the event system's press
    // away from us; it has released our control already.
    if (holding_ && events.pressedButton().get() != pressed_.get()) {
        holding_ = false;
        pressed_.reset();
    }
    bool held = anyHeld();
    if (!holding_ && anyWentDown()) {
        Button* button = control();
        // An unusable control ignores a pointer; checked here so that the press does not
        // take the event system's press from whoever holds it now.
        if (!button || !button->usable()) return;
        holding_ = true;
        pressed_ = Handle<Button>(button);
        events.pointerDown(&button->gameObject());
        if (events.pressedButton().get() != button) {  // its press binding let go already
            holding_ = false;
            pressed_.reset();
            return;
        }
    }
    if (holding_ && !held) {
        Button* button = pressed_.get();
        holding_ = false;
        pressed_.reset();
        if (button) events.pointerUp(&button->gameObject());  // over itself: a click
    }
}

void KeyBinding::letGo() {
    if (!holding_) return;
    holding_ = false;
    Button* button = pressed_.get();
    pressed_.reset();
    // Released away from the control: its release runs, its click does not.
    if (button && eventSystem().pressedButton().get() == button) eventSystem().pointerUp(nullptr);
}

}  // namespace velmar
