// The collider that enters or leaves is not handed on: the wired actions take no part
// in who triggered them.
#include "crash/on_event.h"

namespace VelmarGame {

void OnEvent::reflect(velmar::TypeBuilder<OnEvent>& t) {
    t.field("onEnable", &OnEvent::onEnableActions);
    t.field("onDisable", &OnEvent::onDisableActions);
    t.field("onTriggerEnter", &OnEvent::onTriggerEnterActions);
    t.field("onTriggerExit", &OnEvent::onTriggerExitActions);
}

void OnEvent::onEnable() {
    onEnableActions.invoke();
}

void OnEvent::onDisable() {
    onDisableActions.invoke();
}

void OnEvent::onTriggerEnter(velmar::Collider&) {
    onTriggerEnterActions.invoke();
}

void OnEvent::onTriggerExit(velmar::Collider&) {
    onTriggerExitActions.invoke();
}

}  // namespace VelmarGame
