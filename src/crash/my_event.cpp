// Activation relays only; a prop that also needs zone entry and exit uses OnEvent.
#include "crash/my_event.h"

namespace VelmarGame {

void MyEvent::reflect(velmar::TypeBuilder<MyEvent>& t) {
    t.field("onEnable", &MyEvent::onEnableActions);
    t.field("onDisable", &MyEvent::onDisableActions);
}

void MyEvent::onEnable() {
    onEnableActions.invoke();
}

void MyEvent::onDisable() {
    onDisableActions.invoke();
}

}  // namespace VelmarGame
