// MyEvent: relays its object's activation and deactivation to action lists wired in the
// level (OnEvent without the trigger zone).
#pragma once

#include "platform/core/action_list.h"
#include "platform/core/component.h"
#include "platform/core/component_registry.h"

namespace VelmarGame {

class MyEvent : public velmar::Behaviour {
public:
    // Scene fields "onEnable" and "onDisable"; the members carry a suffix because the
    // lifecycle hooks already use those names.
    velmar::ActionList onEnableActions;   // run when the object becomes active
    velmar::ActionList onDisableActions;  // run when it becomes inactive

    static void reflect(velmar::TypeBuilder<MyEvent>& t);

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace VelmarGame
