// Shared helpers of the core tests: a behaviour that writes every lifecycle call it
// receives into one journal ("Label.hook"), so a test compares the journal with the
// order the game relies on, and a world fixture that clears the journal.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/component_registry.h"
#include "platform/core/world.h"

namespace velmar::test {

using Lines = std::vector<std::string>;

// The process-wide journal every Recorder writes to. Copies made by instantiate are
// built by the registry's factory, so they cannot be handed a journal of their own.
inline Lines& journal() {
    static Lines lines;
    return lines;
}

inline void note(std::string line) {
    journal().push_back(std::move(line));
}

// Returns what was written so far and starts a fresh journal.
inline Lines takeJournal() {
    Lines out;
    out.swap(journal());
    return out;
}

class Recorder : public Behaviour {
  public:
    using Action = std::function<void(Recorder&)>;

    Recorder() = default;
    explicit Recorder(std::string name) : label(std::move(name)) {}

    std::string label = "?";
    bool quietFrames = false;       // leave update out of the journal
    bool noteFixedUpdates = false;  // physics steps come and go with the frame delta
    int updates = 0;
    int fixedUpdates = 0;

    // Optional actions run after the hook is written down.
    Action whenAwake, whenEnable, whenStart, whenUpdate, whenFixedUpdate, whenDisable, whenDestroy;

    static void reflect(TypeBuilder<Recorder>& t) { t.field("label", &Recorder::label); }

  protected:
    void awake() override { record("awake", whenAwake); }
    void onEnable() override { record("onEnable", whenEnable); }
    void start() override { record("start", whenStart); }
    void fixedUpdate() override {
        ++fixedUpdates;
        record("fixedUpdate", whenFixedUpdate, noteFixedUpdates);
    }
    void update() override {
        ++updates;
        record("update", whenUpdate, !quietFrames);
    }
    void onDisable() override { record("onDisable", whenDisable); }
    void onDestroy() override { record("onDestroy", whenDestroy); }

  private:
    void record(const char* hook, const Action& then, bool write = true) {
        if (write) note(label + "." + hook);
        if (!then) return;
        // A copy: the action may destroy this behaviour, and the stored action with it.
        Action act = then;
        act(*this);
    }
};

inline void registerRecorder() {
    ComponentRegistry::global().add<Recorder>("CoreTestRecorder");
}

class WorldTest : public ::testing::Test {
  protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override {
        registerRecorder();
        journal().clear();
    }
    void TearDown() override { journal().clear(); }

    void frames(int count, double delta = kFrame) {
        for (int i = 0; i < count; ++i) world.runFrame(delta);
    }

    // An active root (or child) with one recorder named like the object.
    Recorder* objectWithRecorder(const std::string& name, GameObject* parent = nullptr) {
        GameObject* o = world.createObject(name, parent);
        return o->addComponent<Recorder>(name);
    }

    World world;
};

}  // namespace velmar::test
