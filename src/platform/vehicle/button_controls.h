// ButtonControls: the on-screen driving buttons as a source of DriveControls.
//
// The buttons are found by name, anywhere in the loaded scene (inactive objects too,
// since the driving canvas may be shown only once the run starts): an object named
// "Controller Buttons" with these below it, each carrying a Button:
//   "Gas"        ahead, as Up
//   "Brake"      brake, then reverse once stopped, as Down (a touch screen has no other
//                way to back up)
//   "Left"       steer left
//   "Right"      steer right
//   "Handbrake"  the handbrake, as Space
// A press holds its control down until the matching release. Buttons not found yet are
// looked for again whenever the scene's structure changes (a canvas built later, a UI
// scene loaded on top).
//
// Hand-over: the on-screen controls also say when the player has the car. The game
// hands the driving controls over by showing them (enabling their canvas, activating
// them) and takes them back by hiding them; while they are hidden no device drives the
// car: controlState (below) then holds the car on its brakes, whatever the keyboard,
// the gamepad or a button holds. A scene without on-screen controls (a test track)
// drives by keyboard and gamepad at any time.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/core/event.h"
#include "platform/core/handle.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/vehicle/drive_controls.h"

namespace velmar {

enum class DriveButton { Gas, Brake, Left, Right, Handbrake };

class ButtonControls {
public:
    static constexpr std::string_view kRootName = "Controller Buttons";  // the buttons' parent
    static std::string_view buttonName(DriveButton b);                   // "Gas", "Brake", ...

    ButtonControls() = default;
    ~ButtonControls() { disconnect(); }
    ButtonControls(const ButtonControls&) = delete;
    ButtonControls& operator=(const ButtonControls&) = delete;

    // Looks up missing buttons (when the world's structure changed since the last look)
    // and subscribes to every found one; `listener` owns the subscriptions, so they never
    // run once it is gone. Cheap to call every frame.
    void connect(World& world, const Object& listener);
    // Unsubscribes and lets every held control go.
    void disconnect();

    DriveControls read() const;  // what the held buttons ask for
    Button* button(DriveButton b) const { return slot(b).button.get(); }  // null: not found
    // The driving controls are the player's: shown, or there are none in the scene.
    bool handedOver() const;

private:
    struct Slot {
        Handle<Button> button;
        EventToken pressed;
        EventToken released;
        bool held = false;
    };
    static constexpr std::size_t kCount = 5;
    const Slot& slot(DriveButton b) const { return slots_[static_cast<std::size_t>(b)]; }
    bool held(DriveButton b) const { return slot(b).held && slot(b).button; }
    void search(World& world);
    void subscribe(std::size_t index, const Object& listener);

    std::array<Slot, kCount> slots_;
    Handle<GameObject> root_;  // "Controller Buttons", once found
    std::uint64_t searchedVersion_ = 0;
    bool searched_ = false;
};

// The one control state the car drives by at a physics step: the keyboard and the
// gamepad as they stood at the step's moment, together with the on-screen buttons,
// while the driving controls are handed over; hands off (braking) while they are not.
DriveControls controlState(const InputMoment& in, const ButtonControls& buttons);

}  // namespace velmar
