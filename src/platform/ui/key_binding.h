// KeyBinding: lets keys and gamepad buttons work an on-screen control, so a desktop or
// pad player reaches every button the touch player has. It sits on the control's
// object (the nearest Button on it or above it is the control, as for a pointer).
//
//   "KeyBinding": {"keys": ["Left Shift", "N"], "gamepadButtons": ["A"]}
//
// When one of the bound keys or buttons goes down, the control is pressed through the
// event system's press path, exactly as a pointer press on it: it becomes the selected
// object and its press bindings run. When the last of them held comes up, the control
// is released over itself, so its release and then its click fire. A key tapped between
// two frames presses and releases in one frame. Nothing happens while the binding's
// object is inactive, the binding is disabled, or the control would ignore a pointer
// (not interactable); going inactive while held releases the control without a click.
// A press another source takes over (a real pointer pressing elsewhere) is theirs: the
// binding lets it go without releasing anything.
//
// It acts in the world's Input phase, after Input's frame has begun, so the frame's
// update already sees the press. Names are checked when the scene loads: an unknown key
// or button is refused with the field that names it.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/field_codec.h"
#include "platform/core/handle.h"
#include "platform/ui/button.h"

namespace velmar {

struct KeyName {                                    // a key, by its canonical Input name
    KeyName() = default;                            // empty: binds nothing
    KeyName(std::string n) : name(std::move(n)) {}  // as the game's code names it
    KeyName(const char* n) : name(n) {}             // ... also from a literal
    std::string name;
};

struct GamepadButtonName {  // a gamepad button, by its canonical Input name
    GamepadButtonName() = default;
    GamepadButtonName(std::string n) : name(std::move(n)) {}
    GamepadButtonName(const char* n) : name(n) {}
    std::string name;
};

template <>
struct FieldCodec<KeyName> {  // refuses names Input does not know
    static void read(KeyName& v, const nlohmann::json& j, FieldContext& ctx);
    static void copy(const KeyName& s, KeyName& d, const Remap&) { d = s; }
};

template <>
struct FieldCodec<GamepadButtonName> {  // refuses names Input does not know
    static void read(GamepadButtonName& v, const nlohmann::json& j, FieldContext& ctx);
    static void copy(const GamepadButtonName& s, GamepadButtonName& d, const Remap&) { d = s; }
};

class KeyBinding : public Behaviour {  // registered as "KeyBinding"
public:
    static void reflect(TypeBuilder<KeyBinding>& t);  // "keys", "gamepadButtons"

    std::vector<KeyName> keys;                      // any of these presses the control
    std::vector<GamepadButtonName> gamepadButtons;  // ... and any of these

    bool holding() const { return holding_; }  // the control is down through this binding

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    void poll();  // once a frame, in the Input phase
    void letGo();
    bool anyHeld() const;
    bool anyWentDown() const;
    Button* control() const;

    int hook_ = -1;
    bool holding_ = false;
    Handle<Button> pressed_;  // the control it pressed
};

}  // namespace velmar
