// OnEvent: relays its object's activation, deactivation and trigger-zone entry and exit
// to action lists wired in the level, so props can react without code of their own.
#pragma once

#include "platform/core/action_list.h"
#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/physics/contact_receiver.h"

namespace VelmarGame {

class OnEvent : public velmar::Behaviour, public velmar::ContactReceiver {
public:
    // Scene fields "onEnable", "onDisable", "onTriggerEnter", "onTriggerExit"; the members
    // carry a suffix because the lifecycle hooks already use those names.
    velmar::ActionList onEnableActions;        // run when the object becomes active
    velmar::ActionList onDisableActions;       // run when it becomes inactive
    velmar::ActionList onTriggerEnterActions;  // run when a collider enters its zone
    velmar::ActionList onTriggerExitActions;   // run when a collider leaves it

    static void reflect(velmar::TypeBuilder<OnEvent>& t);

    void onTriggerEnter(velmar::Collider& other) override;
    void onTriggerExit(velmar::Collider& other) override;

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace VelmarGame
