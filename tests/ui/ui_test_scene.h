// A small scene for UI tests: a canvas with buttons and a recorder that scene
// bindings (action lists) call, so tests see what a button ran and in which order.
#pragma once

#include <string>
#include <vector>

#include "platform/core/action_list.h"
#include "platform/core/component_registry.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_components.h"

namespace velmar::test {

// The target of the test bindings.
class Recorder : public Behaviour {
  public:
    static void reflect(TypeBuilder<Recorder>& t) {
        t.control("Record", &Recorder::record);
        t.control("RecordSelection", &Recorder::recordSelection);
        t.control("DestroyDoomed", &Recorder::destroyDoomed);
    }
    void record(std::string what) { log.push_back(std::move(what)); }
    // What a click handler sees as the current selection of the process-wide system.
    void recordSelection() {
        GameObject* s = eventSystem().currentSelected().get();
        log.push_back(s ? s->name() : "<none>");
    }
    // A binding that removes an object at once, in the middle of a button's occasion.
    void destroyDoomed() {
        if (doomed) world().destroyImmediate(doomed);
        doomed = nullptr;
    }
    std::vector<std::string> log;
    GameObject* doomed = nullptr;
};

inline const ComponentType& recorderType() {
    registerUiComponents(ComponentRegistry::global());
    return ComponentRegistry::global().add<Recorder>("TestRecorder");
}

// A binding that calls Recorder::record(arg) (or an op without argument if arg is empty).
inline Action recorderCall(Recorder& r, const std::string& op, const std::string& arg = "") {
    Action a;
    a.target = Handle<GameObject>(&r.gameObject());
    a.component = Handle<Component>(&r);
    a.arg.kind = arg.empty() ? ArgKind::None : ArgKind::String;
    a.arg.s = arg;
    a.control = recorderType().control(op, a.arg.kind);
    return a;
}

// Canvas/Panel/{A, B (with a Label child), Background}, and Manager with a Recorder.
struct UiScene {
    World world;
    GameObject* canvas = world.createObject("Canvas");
    GameObject* panel = world.createObject("Panel", canvas);
    GameObject* a = world.createObject("A", panel);
    GameObject* b = world.createObject("B", panel);
    GameObject* label = world.createObject("Label", b);
    GameObject* background = world.createObject("Background", panel);
    GameObject* manager = world.createObject("Manager");
    Button* buttonA = a->addComponent<Button>();
    Button* buttonB = b->addComponent<Button>();
    Recorder* recorder = manager->addComponent<Recorder>();

    // Records every occasion of a button, list binding first, then the C++ event.
    void recordAll(Button& button, const std::string& name) {
        button.onPress.actions.push_back(recorderCall(*recorder, "Record", name + " press list"));
        button.onRelease.actions.push_back(
            recorderCall(*recorder, "Record", name + " release list"));
        button.onClick.actions.push_back(recorderCall(*recorder, "Record", name + " click list"));
        button.pressed.add([this, name] { recorder->record(name + " press"); });
        button.released.add([this, name] { recorder->record(name + " release"); });
        button.clicked.add([this, name] { recorder->record(name + " click"); });
    }
};

}  // namespace velmar::test
