// ButtonControls (see button_controls.h): finding the buttons and following their presses.
#include "platform/vehicle/button_controls.h"

#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"

namespace velmar {

namespace {

// Indexed by the value of DriveButton and by slot number alike, so the order here must match the
// enum.
constexpr std::array<std::string_view, 5> kNames = {"Gas", "Brake", "Left", "Right", "Handbrake"};

// Depth first, inactive objects included.
GameObject* findNamed(GameObject& from, std::string_view name) {
    if (from.name() == name) return &from;
    for (std::size_t i = 0; i < from.childCount(); ++i) {
        if (GameObject* found = findNamed(*from.child(i), name)) return found;
    }
    return nullptr;
}

}  // namespace

std::string_view ButtonControls::buttonName(DriveButton b) {
    return kNames[static_cast<std::size_t>(b)];
}

void ButtonControls::connect(World& world, const Object& listener) {
    bool missing = false;
    for (Slot& s : slots_) {
        if (s.button) continue;
        // Gone with its canvas: whatever it held lets go.
        s = Slot{};
        missing = true;
    }
    // A button that was not found is looked for again only after the world's structure version
    // changes, so repeated calls do not walk the hierarchy each time.
    if (missing && (!searched_ || searchedVersion_ != world.structureVersion())) search(world);
    for (std::size_t i = 0; i < kCount; ++i) subscribe(i, listener);
}

void ButtonControls::search(World& world) {
    searched_ = true;
    searchedVersion_ = world.structureVersion();
    GameObject* root = nullptr;
    for (GameObject* r : world.roots()) {
        if ((root = findNamed(*r, kRootName))) break;
    }
    if (!root) return;
    root_ = Handle<GameObject>(root);
    for (std::size_t i = 0; i < kCount; ++i) {
        if (slots_[i].button) continue;
        for (std::size_t c = 0; c < root->childCount(); ++c) {
            GameObject* found = findNamed(*root->child(c), kNames[i]);
            Button* b = found ? found->getComponent<Button>() : nullptr;
            if (b) {
                slots_[i].button = Handle<Button>(b);
                break;
            }
        }
    }
}

void ButtonControls::subscribe(std::size_t index, const Object& listener) {
    Slot& s = slots_[index];
    Button* b = s.button.get();
    // A set pressed token marks the slot as subscribed, which lets connect run repeatedly without
    // adding handlers twice.
    if (!b || s.pressed) return;
    // The handlers capture this, so the object must stay at its address while they are subscribed.
    s.pressed = b->pressed.add(listener, [this, index] { slots_[index].held = true; });
    s.released = b->released.add(listener, [this, index] { slots_[index].held = false; });
}

void ButtonControls::disconnect() {
    for (Slot& s : slots_) {
        if (Button* b = s.button.get(); b && s.pressed) {
            b->pressed.remove(s.pressed);
            b->released.remove(s.released);
        }
        s.pressed = {};
        s.released = {};
        // Once unsubscribed, no release would arrive to clear this, and the control would stay
        // held.
        s.held = false;
    }
}

bool ButtonControls::handedOver() const {
    const GameObject* root = root_.get();
    if (!root) return true;
    return root->activeInHierarchy() && shownByCanvases(*root);
}

DriveControls controlState(const InputMoment& in, const ButtonControls& buttons) {
    if (!buttons.handedOver()) return DriveControls::handsOff();
    return readKeyboard(in).combinedWith(readGamepad(in)).combinedWith(buttons.read());
}

DriveControls ButtonControls::read() const {
    DriveControls c;
    // Opposite buttons cancel out: gas alone gives 1, brake alone -1, both together 0.
    c.throttle = (held(DriveButton::Gas) ? 1.0f : 0.0f) - (held(DriveButton::Brake) ? 1.0f : 0.0f);
    c.steer = (held(DriveButton::Right) ? 1.0f : 0.0f) - (held(DriveButton::Left) ? 1.0f : 0.0f);
    c.handbrake = held(DriveButton::Handbrake);
    return c;
}

}  // namespace velmar
