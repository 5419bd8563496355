// Control bindings: what a button's click, press or release (or an event relay) calls.
//
// In a scene file an action list is a list of calls, each a component operation by
// name with at most one argument, or "SetActive" on the target object itself:
//   [{"target": "Manager", "component": "GameManager", "op": "SwitchScene", "arg": "Menu"},
//    {"target": "Panel", "op": "SetActive", "arg": false}]
// Operations and argument types are checked against the component registry when the
// file is read; the target is a path resolved once the scene is built.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component_registry.h"
#include "platform/core/field_codec.h"

namespace velmar {

struct Action {
    Handle<GameObject> target;           // the object called (for SetActive)
    Handle<Component> component;         // the component called; empty for SetActive
    const ControlInfo* control = nullptr;  // null for SetActive
    ControlArg arg;

    void invoke() const;  // does nothing once the target is gone
};

struct ActionList {
    std::vector<Action> actions;
    void invoke() const;  // in order; a call may destroy later targets safely
    bool empty() const { return actions.empty(); }
};

template <>
struct FieldCodec<ActionList> {
    static void read(ActionList& v, const nlohmann::json& j, FieldContext& ctx);
    static void copy(const ActionList& s, ActionList& d, const Remap& remap);
};

}  // namespace velmar
