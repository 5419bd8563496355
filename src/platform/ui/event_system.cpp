#include "platform/ui/event_system.h"

namespace velmar {

EventSystem::EventSystem() : input_(&input()) {}

EventSystem::EventSystem(Input& input) : input_(&input) {}

void EventSystem::pointerDown(GameObject* hit) {
    // A second down without an up (a lost release from the back end): the first press
    // lets go before the new one starts, so no button stays held for ever.
    if (Button* earlier = pressed_.get()) {
        pressed_.reset();
        earlier->fireRelease();
    }
    // Hit-testing finds the topmost graphic, often a label or icon inside the button.
    Button* button = hit ? hit->getComponentInParent<Button>() : nullptr;
    if (!button) {
        selected_.reset();
        return;
    }
    if (!button->usable()) return;
    selected_ = Handle<GameObject>(&button->gameObject());
    pressed_ = Handle<Button>(button);
    button->firePress();
}

void EventSystem::pointerUp(GameObject* hit) {
    Button* button = pressed_.get();
    pressed_.reset();
    if (!button) return;
    Handle<Button> alive(button);
    button->fireRelease();
    if (!alive) return;
    Button* over = hit ? hit->getComponentInParent<Button>() : nullptr;
    if (over == button && button->usable()) button->fireClick();
}

void EventSystem::press(GameObject* control) {
    input_->pointerPress(input_->pointerPosition());
    pointerDown(control);
}

void EventSystem::release(GameObject* control) {
    input_->pointerRelease(input_->pointerPosition());
    pointerUp(control);
}

void EventSystem::click(GameObject* control) {
    press(control);
    release(control);
}

EventSystem& eventSystem() {
    static EventSystem instance;
    return instance;
}

void resetEventSystem() {
    eventSystem() = EventSystem();
}

}  // namespace velmar
