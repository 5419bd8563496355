#include "platform/ui/button.h"

#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/ui/canvas.h"

namespace velmar {

void Button::reflect(TypeBuilder<Button>& t) {
    t.field("interactable", &Button::interactable_);
    t.field("onClick", &Button::onClick);
    t.field("onPress", &Button::onPress);
    t.field("onRelease", &Button::onRelease);
    t.control("SetInteractable", &Button::setInteractable);
}

// A hidden control is out of reach for keys, pads and scripts too, not only for the
// pointer that cannot hit it: the game hands controls over by showing their canvas.
bool Button::usable() const {
    return interactable_ && isActiveAndEnabled() && shownByCanvases(gameObject());
}

// A binding may destroy the button outright (destroyImmediate); the C++ event then
// has nobody left to raise it.
void Button::firePress() {
    Handle<Button> self(this);
    onPress.invoke();
    if (self) pressed.raise();
}

void Button::fireRelease() {
    Handle<Button> self(this);
    onRelease.invoke();
    if (self) released.raise();
}

void Button::fireClick() {
    Handle<Button> self(this);
    onClick.invoke();
    if (self) clicked.raise();
}

}  // namespace velmar
