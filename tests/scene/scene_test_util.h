// Test-only component types and helpers shared by the scene tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/action_list.h"
#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/scene/scene_reader.h"

namespace velmar::scenetest {

// Every lifecycle call of every Probe, as "awake:Name", "enable:Name", "start:Name",
// "update:Name", "disable:Name", "destroy:Name", in order.
std::vector<std::string>& events();
int countEvents(std::string_view prefix);  // entries that start with prefix
int countEvent(std::string_view event);    // entries equal to event

// A behaviour with one field of every kind the loader reads.
class Probe : public Behaviour {
public:
    float speed = 0;
    int count = 0;
    std::string label;
    Handle<GameObject> target;
    Handle<Probe> other;
    std::vector<Handle<GameObject>> targets;
    ActionList onClick;
    Color tint;
    Vec3 offset{0, 0, 0};

    int bumps = 0;
    int updates = 0;
    bool targetSetAtAwake = false;  // the reference was resolved before awake
    void bump() { ++bumps; }
    void addCount(int n) { count += n; }

    static void reflect(TypeBuilder<Probe>& t);

protected:
    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    void onDisable() override;
    void onDestroy() override;
};

// A component that is not a behaviour.
class Plain : public Component {
public:
    int value = 0;
    static void reflect(TypeBuilder<Plain>& t);
};

// A stand-in for the ui module's Button (same name and fields) so the sample scene
// loads without linking the ui module.
class TestButton : public Behaviour {
public:
    bool interactable = true;
    ActionList onClick, onPress, onRelease;
    static void reflect(TypeBuilder<TestButton>& t);
};

// Registers Probe, Plain, "Button" (TestButton) and the scene module's types once.
void registerTestTypes();

// The error a scene text is refused with at parse or build time, or "" when it loads
// (then it was built into a fresh world and torn down).
std::string sceneError(std::string_view text, PrefabLoader& prefabs,
                       std::string_view file = "scenes/Test.json");
std::string sceneError(std::string_view text, std::string_view file = "scenes/Test.json");

// A content folder in a fresh temporary directory, removed at the end.
class TempContent {
public:
    TempContent();
    ~TempContent();
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;
    const std::filesystem::path& dir() const { return dir_; }
    void write(const std::string& relative, std::string_view text) const;  // makes folders
    void remove(const std::string& relative) const;

private:
    std::filesystem::path dir_;
};

}  // namespace velmar::scenetest
