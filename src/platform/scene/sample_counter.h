// SampleCounter: the small behaviour the sample scene (content/scenes/Sample.json) uses
// to show the scene loader at work: a number field, a reference field and a control
// operation a button can bind to.
//
//   {"type": "SampleCounter", "fields": {"count": 3, "target": {"ref": "Crate/Body"}}}
//   button: "onClick": [{"target": "Counter", "component": "SampleCounter", "op": "Add", "arg": 1}]
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"

namespace velmar {

class GameObject;

class SampleCounter : public Behaviour {
public:
    int count = 0;
    Handle<GameObject> target;

    void add(int amount);  // the control "Add": adds and logs "sample counter: N"
    void setTimeScale(float scale);  // the control "SetTimeScale": slows or pauses the game

    static void reflect(TypeBuilder<SampleCounter>& t);

protected:
    void start() override;  // logs the count and the target's path
};

// Registered as "SampleCounter" by registerSceneComponents (scene_components.h).

}  // namespace velmar
