// The behaviour lifecycle: the order of awake, onEnable, start, fixedUpdate, update,
// onDisable and onDestroy at load, activation, deactivation and destruction, and the
// frame order around them. Every case compares a journal of "Label.hook" lines.
#include <gtest/gtest.h>

#include "core/recorder.h"
#include "platform/core/handle.h"
#include "platform/core/world.h"

namespace velmar::test {
namespace {

using Lifecycle = WorldTest;

// Waking goes object by object: a component gets awake and onEnable before the next component gets
// either, and A is done before its child B. Starts, steps and updates go hook by hook over all
// behaviours instead, so the first start comes after the last onEnable of the load.
TEST_F(Lifecycle, LoadWakesEverythingBeforeAnyStartAndStartsBeforeTheFirstStep) {
    {
        World::BuildScope scope(world);
        GameObject* a = world.createObject("A");
        GameObject* b = world.createObject("B", a);
        GameObject* c = world.createObject("C");
        const std::pair<GameObject*, const char*> recorders[] = {
            {a, "A1"}, {a, "A2"}, {b, "B"}, {c, "C"}};
        for (auto [o, label] : recorders) o->addComponent<Recorder>(label)->noteFixedUpdates = true;
        // B is not added on its own; it wakes with its parent A.
        scope.add(a);
        scope.add(c);
        EXPECT_TRUE(journal().empty()) << "no lifecycle call while the scene is being built";
    }
    EXPECT_EQ(takeJournal(), (Lines{"A1.awake", "A1.onEnable", "A2.awake", "A2.onEnable", "B.awake",
                                    "B.onEnable", "C.awake", "C.onEnable"}));

    world.runFrame(0.02);  // exactly one physics step
    EXPECT_EQ(takeJournal(), (Lines{"A1.start", "A2.start", "B.start", "C.start", "A1.fixedUpdate",
                                    "A2.fixedUpdate", "B.fixedUpdate", "C.fixedUpdate", "A1.update",
                                    "A2.update", "B.update", "C.update"}));

    world.runFrame(0.02);
    EXPECT_EQ(takeJournal(),
              (Lines{"A1.fixedUpdate", "A2.fixedUpdate", "B.fixedUpdate", "C.fixedUpdate",
                     "A1.update", "A2.update", "B.update", "C.update"}))
        << "start runs once";
}

TEST_F(Lifecycle, StartSeesEveryAwakeOfTheLoad) {
    // A start that looks up another object of the load finds it awake and enabled.
    Recorder* late = nullptr;
    bool lateWasAwake = false;
    {
        World::BuildScope scope(world);
        Recorder* early = objectWithRecorder("Early");
        late = objectWithRecorder("Late");
        // Early is created first and starts first. It can find Late enabled only if the whole load
        // is woken before the first start runs.
        early->whenStart = [&](Recorder&) { lateWasAwake = late->isActiveAndEnabled(); };
        scope.add(&early->gameObject());
        scope.add(&late->gameObject());
    }
    world.runFrame(kFrame);
    EXPECT_TRUE(lateWasAwake);
}

TEST_F(Lifecycle, InactiveChildWakesOnlyWhenActivated) {
    Recorder* child = nullptr;
    {
        World::BuildScope scope(world);
        Recorder* parent = objectWithRecorder("P");
        child = objectWithRecorder("K", &parent->gameObject());
        // This has to happen before the scope ends. Outside a build, addComponent wakes a
        // behaviour on an active object at once, and K would already have had its awake.
        child->gameObject().setActive(false);
        scope.add(&parent->gameObject());
    }
    world.runFrame(kFrame);
    EXPECT_EQ(takeJournal(), (Lines{"P.awake", "P.onEnable", "P.start", "P.update"}));

    GameObject& k = child->gameObject();
    k.setActive(true);
    EXPECT_EQ(takeJournal(), (Lines{"K.awake", "K.onEnable"})) << "at once, not at the next frame";
    world.runFrame(kFrame);
    // Waiting starts run before any update of the frame, so K.start comes ahead of P.update. In
    // the updates P stays first, since it came alive earlier.
    EXPECT_EQ(takeJournal(), (Lines{"K.start", "P.update", "K.update"}));

    // Later activations only enable: awake and start ran once.
    k.setActive(false);
    // Switching off and on between two frames is not cancelled out: both onDisable and onEnable
    // run, each at its own call.
    k.setActive(true);
    world.runFrame(kFrame);
    EXPECT_EQ(takeJournal(), (Lines{"K.onDisable", "K.onEnable", "P.update", "K.update"}));
}

TEST_F(Lifecycle, ChildUnderAnInactiveParentWakesWithTheParent) {
    Recorder* parent = nullptr;
    Recorder* child = nullptr;
    {
        World::BuildScope scope(world);
        parent = objectWithRecorder("P");
        child = objectWithRecorder("K", &parent->gameObject());
        parent->gameObject().setActive(false);
        scope.add(&parent->gameObject());
    }
    EXPECT_TRUE(journal().empty());
    // activeSelf is the object's own switch, while activeInHierarchy also needs the switches of
    // its ancestors. K's own switch stays on, and P's makes the second answer false.
    EXPECT_TRUE(child->gameObject().activeSelf());
    EXPECT_FALSE(child->gameObject().activeInHierarchy());

    child->gameObject().setActive(true);  // already active self: nothing changes
    EXPECT_TRUE(journal().empty());

    parent->gameObject().setActive(true);
    EXPECT_EQ(takeJournal(), (Lines{"P.awake", "P.onEnable", "K.awake", "K.onEnable"}));
    // Disabling goes parent first too, not in reverse, and it reaches K although K's own switch is
    // still on.
    parent->gameObject().setActive(false);
    EXPECT_EQ(takeJournal(), (Lines{"P.onDisable", "K.onDisable"}));
    EXPECT_FALSE(child->isActiveAndEnabled());
}

TEST_F(Lifecycle, ActiveInHierarchyNeedsEveryAncestorActive) {
    GameObject* a = world.createObject("A");
    GameObject* b = world.createObject("B", a);
    GameObject* c = world.createObject("C", b);
    EXPECT_TRUE(c->activeInHierarchy());
    b->setActive(false);
    EXPECT_FALSE(b->activeInHierarchy());
    EXPECT_FALSE(c->activeInHierarchy());
    EXPECT_TRUE(c->activeSelf());
    EXPECT_TRUE(a->activeInHierarchy());
    // B is switched back on before A goes off, so the last check depends only on an ancestor two
    // levels above C.
    b->setActive(true);
    a->setActive(false);
    EXPECT_FALSE(c->activeInHierarchy());
}

TEST_F(Lifecycle, DeactivatedObjectsStopUpdating) {
    Recorder* r = objectWithRecorder("R");
    // This only keeps the update lines out of the journal. The updates counter goes on counting,
    // and it is what this test reads.
    r->quietFrames = true;
    frames(3);
    EXPECT_EQ(r->updates, 3);
    r->gameObject().setActive(false);
    frames(3);
    EXPECT_EQ(r->updates, 3);
    // The behaviour is not merely passed over: the world no longer counts it among those it
    // updates.
    EXPECT_EQ(world.updatingCount(), 0u);
    r->gameObject().setActive(true);
    frames(2);
    // Three updates before and two after; the three frames spent inactive are not made up for.
    EXPECT_EQ(r->updates, 5);
}

TEST_F(Lifecycle, DisablingTheBehaviourStopsUpdatesOnly) {
    Recorder* r = objectWithRecorder("R");
    world.runFrame(kFrame);
    takeJournal();

    r->setEnabled(false);
    EXPECT_EQ(takeJournal(), (Lines{"R.onDisable"}));
    EXPECT_FALSE(r->isActiveAndEnabled());
    EXPECT_TRUE(r->gameObject().activeInHierarchy());
    // Each frame of 0.02 s is long enough for a physics step, so a count of 0 means that the steps
    // left R out, not that there were none. The counter is needed because a Recorder does not
    // journal fixedUpdate by default.
    frames(2, 0.02);
    EXPECT_TRUE(journal().empty()) << "no update while disabled";
    EXPECT_EQ(r->fixedUpdates, 0) << "nor fixedUpdate";

    r->setEnabled(true);
    world.runFrame(0.02);
    // onEnable leads straight to update: start already ran in the first frame and is not repeated.
    EXPECT_EQ(takeJournal(), (Lines{"R.onEnable", "R.update"}));
    EXPECT_EQ(r->fixedUpdates, 1);
}

TEST_F(Lifecycle, DisabledBeforeItsFirstFrameStartsWhenEnabledAgain) {
    Recorder* r = nullptr;
    {
        World::BuildScope scope(world);
        r = objectWithRecorder("R");
        scope.add(&r->gameObject());
    }
    // R is enabled but still waiting for its start. Disabling it takes it out of that wait, so the
    // next frame brings neither start nor update, and the start is kept for the first frame after
    // it is enabled again.
    r->setEnabled(false);
    world.runFrame(kFrame);
    EXPECT_EQ(takeJournal(), (Lines{"R.awake", "R.onEnable", "R.onDisable"}));
    r->setEnabled(true);
    world.runFrame(kFrame);
    EXPECT_EQ(takeJournal(), (Lines{"R.onEnable", "R.start", "R.update"}));
}

TEST_F(Lifecycle, AwakeRunsForADisabledBehaviourButOnEnableWaits) {
    GameObject* o = world.createObject("O");
    Recorder* r = nullptr;
    {
        World::BuildScope scope(world);
        r = o->addComponent<Recorder>("R");
        // awake depends on the object being active, while onEnable also needs the component's own
        // switch. The switch must go off inside the scope, because without one addComponent would
        // have run both hooks before this line.
        r->setEnabled(false);
        EXPECT_TRUE(journal().empty()) << "enabling inside a build runs nothing yet";
        scope.add(o);
    }
    EXPECT_EQ(takeJournal(), (Lines{"R.awake"}));
    r->setEnabled(true);
    EXPECT_EQ(takeJournal(), (Lines{"R.onEnable"}));
}

TEST_F(Lifecycle, DestroyWaitsForTheEndOfTheFrame) {
    Recorder* parent = nullptr;
    Recorder* child = nullptr;
    Recorder* asleep = nullptr;
    Recorder* killer = nullptr;
    {
        World::BuildScope scope(world);
        killer = objectWithRecorder("Killer");
        parent = objectWithRecorder("P");
        child = objectWithRecorder("K", &parent->gameObject());
        asleep = objectWithRecorder("Asleep", &parent->gameObject());
        asleep->gameObject().setActive(false);  // never awake, so no onDestroy either
        scope.add(&killer->gameObject());
        scope.add(&parent->gameObject());
    }
    world.runFrame(kFrame);
    takeJournal();

    // Raw pointers would dangle once the frame has ended. Handles turn false when their target is
    // gone, so the test can still ask about it afterwards.
    Handle<GameObject> parentObject(&parent->gameObject());
    Handle<Recorder> childBehaviour(child);
    killer->whenUpdate = [&](Recorder& self) {
        // destroy only marks the tree. P and K come after Killer in the update order and still get
        // their update in this same frame.
        self.world().destroy(&parent->gameObject());
        EXPECT_TRUE(parentObject) << "handles resolve until the end of the frame";
        EXPECT_TRUE(parentObject->isPendingDestroy());
    };
    bool seenInRender = false;
    // The render hook sees the doomed objects alive and the sceneSwitch hook runs after their
    // teardown, so the two lines pin the teardown between those phases.
    world.addHook(FramePhase::Render, [&](World&) {
        note("render");
        seenInRender = parentObject && childBehaviour;
    });
    world.addHook(FramePhase::SceneSwitch, [&](World&) { note("sceneSwitch"); });

    world.runFrame(kFrame);
    // The teardown runs onDisable for the whole tree before the first onDestroy, parent first in
    // both rounds.
    EXPECT_EQ(takeJournal(),
              (Lines{"Killer.update", "P.update", "K.update", "render", "P.onDisable",
                     "K.onDisable", "P.onDestroy", "K.onDestroy", "sceneSwitch"}));
    EXPECT_TRUE(seenInRender);
    EXPECT_FALSE(parentObject);
    EXPECT_FALSE(childBehaviour);
    EXPECT_EQ(world.roots().size(), 1u);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
    Recorder* a = objectWithRecorder("A");
    GameObject& o = a->gameObject();
    Recorder* b = o.addComponent<Recorder>("B");
    world.runFrame(kFrame);
    takeJournal();

    Handle<Recorder> gone(b);
    world.destroy(b);
    // The mark takes effect on lookups at once: getComponent and getComponents pass over B from
    // here on, although B still gets its update in the coming frame and is torn down only at the
    // end of it.
    EXPECT_EQ(o.getComponent<Recorder>(), a);
    EXPECT_EQ(o.getComponents<Recorder>().size(), 1u) << "a doomed component is not found";
    world.runFrame(kFrame);
    EXPECT_EQ(takeJournal(), (Lines{"A.update", "B.update", "B.onDisable", "B.onDestroy"}));
    EXPECT_FALSE(gone);
    // components() holds what is really attached, and after the teardown only A is left.
    EXPECT_EQ(o.components().size(), 1u);
    world.runFrame(kFrame);
    EXPECT_EQ(takeJournal(), (Lines{"A.update"}));
}

TEST_F(Lifecycle, DestroyingTwiceTearsDownOnce) {
    Recorder* r = objectWithRecorder("R");
    r->quietFrames = true;
    world.destroy(&r->gameObject());
    world.destroy(&r->gameObject());
    // The object is already doomed when its component is destroyed by itself, so the same
    // behaviour is reached by two routes and must still get one onDisable and one onDestroy.
    world.destroy(r);
    world.runFrame(kFrame);
    // R was doomed before its first frame and yet it is started: until the teardown at the end of
    // the frame, a marked behaviour is treated like any other.
    EXPECT_EQ(takeJournal(),
              (Lines{"R.awake", "R.onEnable", "R.start", "R.onDisable", "R.onDestroy"}));
}

TEST_F(Lifecycle, DestroyCallbacksMayDestroyMoreInTheSamePass) {
    Recorder* a = objectWithRecorder("A");
    Recorder* b = objectWithRecorder("B");
    a->quietFrames = b->quietFrames = true;
    Handle<GameObject> second(&b->gameObject());
    // This runs while A is being torn down, so the destroy of B arrives in the middle of the pass.
    // The pass has to take it in as well, rather than leave B for the next frame.
    a->whenDestroy = [&](Recorder& self) { self.world().destroy(second.get()); };
    world.runFrame(kFrame);
    takeJournal();
    world.destroy(&a->gameObject());
    world.runFrame(kFrame);
    // B is handled as a tree of its own: its onDisable comes after A.onDestroy, not together with
    // A.onDisable.
    EXPECT_EQ(takeJournal(), (Lines{"A.onDisable", "A.onDestroy", "B.onDisable", "B.onDestroy"}));
    EXPECT_FALSE(second);
}

TEST_F(Lifecycle, WorldTeardownRunsTheCallbacksAndFreesEverything) {
    // The count also covers objects outside the local world, so the test compares differences and
    // not absolute numbers.
    std::size_t before = liveObjectCount();
    {
        // The world's destructor runs at the closing brace of this block. The journal belongs to
        // the process, so the lines written during the teardown can be read afterwards.
        World local;
        GameObject* o = local.createObject("O");
        o->addComponent<Recorder>("R");
        local.createObject("Child", o)->addComponent<Recorder>("K");
        // Two game objects and two recorders: components are counted as well as the objects that
        // carry them.
        EXPECT_EQ(liveObjectCount(), before + 4);
    }
    EXPECT_EQ(takeJournal(), (Lines{"R.awake", "R.onEnable", "K.awake", "K.onEnable", "R.onDisable",
                                    "K.onDisable", "R.onDestroy", "K.onDestroy"}));
    EXPECT_EQ(liveObjectCount(), before);
}

// ---- scene changes and persistent services -----------------------------------------

TEST_F(Lifecycle, PersistentObjectsSurviveASceneUnload) {
    Recorder* service = objectWithRecorder("Service");
    Recorder* serviceChild = objectWithRecorder("ServiceChild", &service->gameObject());
    Recorder* level = objectWithRecorder("Level");
    Recorder* levelChild = objectWithRecorder("LevelChild", &level->gameObject());
    service->quietFrames = serviceChild->quietFrames = level->quietFrames = true;
    levelChild->quietFrames = true;
    world.makePersistent(&serviceChild->gameObject());  // marks its root
    EXPECT_TRUE(service->gameObject().isPersistent());
    EXPECT_FALSE(level->gameObject().isPersistent());
    world.runFrame(kFrame);
    takeJournal();

    Handle<GameObject> levelHandle(&level->gameObject());
    Handle<Recorder> levelChildHandle(levelChild);
    Handle<Recorder> serviceHandle(service);
    // Unlike destroy, this tears down at once: the lines are in the journal and the handles are
    // empty before another frame runs.
    world.unloadScene();
    EXPECT_EQ(takeJournal(), (Lines{"Level.onDisable", "LevelChild.onDisable", "Level.onDestroy",
                                    "LevelChild.onDestroy"}));
    EXPECT_FALSE(levelHandle);
    EXPECT_FALSE(levelChildHandle);
    ASSERT_TRUE(serviceHandle);
    ASSERT_EQ(world.roots().size(), 1u);
    EXPECT_EQ(world.roots()[0]->name(), "Service");

    // Both recorders have been updated in the same frames so far, so one starting count serves for
    // the two checks.
    int before = service->updates;
    world.runFrame(kFrame);
    EXPECT_EQ(service->updates, before + 1);
    EXPECT_EQ(serviceChild->updates, before + 1);
}

TEST_F(Lifecycle, ALaterCopyOfAServiceDestroysItselfAndTheFirstLivesOn) {
    Handle<Recorder> instance;
    auto makeService = [&](const std::string& label) {
        World::BuildScope scope(world);
        GameObject* o = world.createObject("Music");
        Recorder* r = o->addComponent<Recorder>(label);
        r->quietFrames = true;
        // awake decides which copy stays. The first finds the handle empty, stores itself and
        // makes its object persistent; a later one finds a live instance that is not itself and
        // dooms its own object.
        r->whenAwake = [&](Recorder& self) {
            if (instance && instance.get() != &self) {
                // The object is only marked here, yet that is enough to keep this behaviour from
                // its onEnable and the Track object below it from its awake.
                self.world().destroy(&self.gameObject());
                return;
            }
            instance = &self;
            self.world().makePersistent(&self.gameObject());
        };
        Recorder* track = world.createObject("Track", o)->addComponent<Recorder>(label + "Track");
        track->quietFrames = true;
        scope.add(o);
        // The scope ends with this return, so awake, and for a later copy the destroy as well, has
        // run by the time the caller holds the pointer.
        return r;
    };

    Recorder* first = makeService("First");
    world.runFrame(kFrame);
    world.unloadScene();
    takeJournal();

    Recorder* second = makeService("Second");
    // The second object is already doomed, but it stays in memory until the end of the next frame,
    // so it can still be reached here.
    Handle<GameObject> secondObject(&second->gameObject());
    world.runFrame(kFrame);
    // There is no onDisable because onEnable never ran, and SecondTrack leaves no line because it
    // was never awake.
    EXPECT_EQ(takeJournal(), (Lines{"Second.awake", "Second.onDestroy"}))
        << "the copy never comes alive, nor does anything below it";
    EXPECT_FALSE(secondObject);
    EXPECT_EQ(instance.get(), first);
    ASSERT_EQ(world.roots().size(), 1u);
    // One update for each of the two frames: neither the unload nor the arrival of the copy cost
    // the first service a frame.
    EXPECT_EQ(first->updates, 2);
}

// Objects leave the roots and the children lists from anywhere (first, middle, last,
// by destruction or by reparenting); what stays keeps its order, its indices and its
// paths, and new objects join at the end.
TEST_F(Lifecycle, ListsKeepTheirOrderWhateverLeavesThem) {
    auto names = [](const std::vector<GameObject*>& list) {
        std::vector<std::string> out;
        for (GameObject* o : list) out.push_back(o->name());
        return out;
    };
    auto childNames = [](const GameObject& parent) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < parent.childCount(); ++i) {
            EXPECT_EQ(parent.child(i)->siblingIndex(), i);
            out.push_back(parent.child(i)->name());
        }
        return out;
    };
    std::vector<GameObject*> roots;
    for (int i = 0; i < 6; ++i) roots.push_back(world.createObject("R" + std::to_string(i)));
    GameObject* parent = roots[1];
    for (int i = 0; i < 5; ++i) world.createObject("C" + std::to_string(i), parent);

    world.destroyImmediate(roots[0]);
    world.destroyImmediate(roots[3]);
    world.destroyImmediate(roots[5]);
    EXPECT_EQ(names(world.roots()), (std::vector<std::string>{"R1", "R2", "R4"}));
    EXPECT_EQ(roots[4]->siblingIndex(), 0u) << "roots report 0, as before";
    EXPECT_EQ(world.find("R4"), roots[4]);

    world.destroyImmediate(parent->child(0));
    world.destroyImmediate(parent->child(1));  // C2, now second
    parent->child(1)->setParent(roots[2]);     // C3 moves away
    EXPECT_EQ(childNames(*parent), (std::vector<std::string>{"C1", "C4"}));
    EXPECT_EQ(world.find("R2/C3"), roots[2]->child(0));
    EXPECT_EQ(parent->find("C4"), parent->child(1));

    world.createObject("C5", parent);
    world.createObject("R6");
    EXPECT_EQ(childNames(*parent), (std::vector<std::string>{"C1", "C4", "C5"}));
    EXPECT_EQ(names(world.roots()), (std::vector<std::string>{"R1", "R2", "R4", "R6"}));
    world.unloadScene();
    EXPECT_TRUE(world.roots().empty());
    world.createObject("After");
    EXPECT_EQ(names(world.roots()), (std::vector<std::string>{"After"}));
}

TEST_F(Lifecycle, AnUnloadTearsTheRootsDownInSceneOrder) {
    for (int i = 0; i < 4; ++i) objectWithRecorder("R" + std::to_string(i))->quietFrames = true;
    world.runFrame(kFrame);
    takeJournal();
    world.unloadScene();
    EXPECT_EQ(takeJournal(), (Lines{"R0.onDisable", "R0.onDestroy", "R1.onDisable", "R1.onDestroy",
                                    "R2.onDisable", "R2.onDestroy", "R3.onDisable",
                                    "R3.onDestroy"}));
}

// ---- the frame -------------------------------------------------------------------

Sequence noteEachFrame(const char* line) {
    // The sequence never ends by itself. Each pass waits for a frame and then writes one line, so
    // one runFrame puts "sequence" into the journal once.
    for (;;) {
        co_await nextFrame();
        note(line);
    }
}

TEST_F(Lifecycle, FrameRunsItsPhasesInOrder) {
    Recorder* r = objectWithRecorder("R");
    r->noteFixedUpdates = true;
    Recorder* doomed = objectWithRecorder("D");
    doomed->quietFrames = true;
    r->startSequence(noteEachFrame("sequence"));
    r->whenUpdate = [&](Recorder& self) { self.world().destroy(&doomed->gameObject()); };
    takeJournal();

    const std::pair<FramePhase, const char*> phases[] = {{FramePhase::EndOfFrame, "endOfFrame"},
                                                         {FramePhase::SceneSwitch, "sceneSwitch"},
                                                         {FramePhase::Render, "render"},
                                                         {FramePhase::Camera, "camera"},
                                                         {FramePhase::Tweens, "tweens"},
                                                         {FramePhase::FixedStep, "fixedStep"},
                                                         {FramePhase::Input, "input"}};
    for (const auto& [phase, line] : phases) {
        world.addHook(phase, [text = line](World&) { note(text); });
    }
    world.runFrame(0.02);
    EXPECT_EQ(takeJournal(), (Lines{"input", "R.start", "D.start", "R.fixedUpdate", "fixedStep",
                                    "R.update", "sequence", "tweens", "camera", "render",
                                    "D.onDisable", "D.onDestroy", "sceneSwitch", "endOfFrame"}));
}

TEST_F(Lifecycle, FixedStepHooksFollowEachStepsFixedUpdates) {
    Recorder* r = objectWithRecorder("R");
    r->noteFixedUpdates = true;
    world.addHook(FramePhase::FixedStep, [](World& w) {
        EXPECT_TRUE(w.time().inFixedStep());
        note("physics");
    });
    // The counterpart of the check in the hook: by the time update runs, the flag must be down
    // again.
    r->whenUpdate = [](Recorder& self) { EXPECT_FALSE(self.time().inFixedStep()); };
    takeJournal();
    // With a step of 0.02 s, 0.05 s holds two whole steps and leaves 0.01 s. Both steps, each with
    // its hook, come before the single update.
    world.runFrame(0.05);  // two steps
    EXPECT_EQ(takeJournal(), (Lines{"R.start", "R.fixedUpdate", "physics", "R.fixedUpdate",
                                    "physics", "R.update"}));
}

TEST_F(Lifecycle, RemovedHooksNoLongerRun) {
    int calls = 0;
    int id = world.addHook(FramePhase::Camera, [&](World&) { ++calls; });
    world.runFrame(kFrame);
    world.removeHook(id);
    world.runFrame(kFrame);
    EXPECT_EQ(calls, 1);
}

// A hook that removes itself and adds many more while it runs (the scene manager and
// the input script do both): the running one is not freed or moved under it, the new
// ones wait for the phase's next run.
TEST_F(Lifecycle, HooksMayRemoveThemselvesAndAddOthersWhileRunning) {
    std::vector<std::string> heard;
    int self = 0;
    // The id is captured by reference because it is known only after addHook has returned. The
    // label is captured by value, so it lives inside the stored hook and would be lost if that
    // hook were freed while running.
    self = world.addHook(FramePhase::Tweens, [&, label = std::string("first")](World& w) {
        w.removeHook(self);
        // So many additions would make a plain vector of hooks reallocate, which would move the
        // running hook if it were stored directly in it.
        for (int i = 0; i < 64; ++i) w.addHook(FramePhase::Tweens, [](World&) {});
        w.addHook(FramePhase::Tweens, [&](World&) { heard.push_back("added"); });
        heard.push_back(label);  // the lambda's own state is still there
    });
    world.runFrame(kFrame);
    EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
    world.runFrame(kFrame);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "added"}));
}

// ---- changes made from inside callbacks ------------------------------------------

TEST_F(Lifecycle, UpdateMayDestroyDeactivateAndAddComponents) {
    Recorder* actor = objectWithRecorder("Actor");
    Recorder* victim = objectWithRecorder("Victim");
    Recorder* sleeper = objectWithRecorder("Sleeper");
    GameObject* host = world.createObject("Host");
    world.runFrame(kFrame);
    takeJournal();

    actor->whenUpdate = [&](Recorder& self) {
        // The action runs once only; a second run would use the victim pointer after its object is
        // gone. Clearing it from inside is possible because record calls a copy of the stored
        // action.
        self.whenUpdate = nullptr;
        self.world().destroy(&victim->gameObject());
        sleeper->gameObject().setActive(false);
        host->addComponent<Recorder>("Added");
    };
    world.runFrame(kFrame);
    // Deactivating and adding act at once, so their lines fall directly after Actor.update, while
    // destroy waits for the end of the frame. Sleeper comes later in the update order and gets no
    // update any more.
    EXPECT_EQ(takeJournal(),
              (Lines{"Actor.update", "Sleeper.onDisable", "Added.awake", "Added.onEnable",
                     "Victim.update", "Victim.onDisable", "Victim.onDestroy"}))
        << "the doomed one still updates this frame; the new one from the next frame";
    world.runFrame(kFrame);
    EXPECT_EQ(takeJournal(), (Lines{"Added.start", "Actor.update", "Added.update"}));
}

TEST_F(Lifecycle, UpdateMayDestroyLaterBehavioursImmediately) {
    Recorder* actor = objectWithRecorder("Actor");
    Recorder* victim = objectWithRecorder("Victim");
    objectWithRecorder("After");
    world.runFrame(kFrame);
    takeJournal();
    actor->whenUpdate = [&](Recorder& self) {
        self.whenUpdate = nullptr;
        // Victim stands between the running behaviour and After in the update order. It has to
        // vanish from the part of the round still ahead, without an update of its own and without
        // After being skipped.
        self.world().destroyImmediate(&victim->gameObject());
    };
    world.runFrame(kFrame);
    EXPECT_EQ(takeJournal(),
              (Lines{"Actor.update", "Victim.onDisable", "Victim.onDestroy", "After.update"}));
}

TEST_F(Lifecycle, UpdateMayDestroyItsOwnObject) {
    Recorder* r = objectWithRecorder("R");
    // The destroy is deferred, so update returns into a behaviour that still exists, and onDisable
    // and onDestroy follow at the end of the frame.
    r->whenUpdate = [](Recorder& self) { self.world().destroy(&self.gameObject()); };
    world.runFrame(kFrame);
    EXPECT_EQ(takeJournal(), (Lines{"R.awake", "R.onEnable", "R.start", "R.update", "R.onDisable",
                                    "R.onDestroy"}));
    EXPECT_TRUE(world.roots().empty());
}

TEST_F(Lifecycle, AwakeMayAddComponentsAndDeactivateOthers) {
    Recorder* sibling = nullptr;
    {
        World::BuildScope scope(world);
        Recorder* first = objectWithRecorder("First");
        sibling = objectWithRecorder("Sibling");
        first->whenAwake = [&](Recorder& self) {
            // The new component wakes inside First's awake, even though the build's waking is
            // still under way. That is why both of its hooks come before First.onEnable, and why
            // it also starts and updates ahead of First.
            self.gameObject().addComponent<Recorder>("Extra");
            // Sibling is part of the same build and has not had its turn. Switched off now, it is
            // passed over without an awake and gets it only when it is activated below.
            sibling->gameObject().setActive(false);
        };
        scope.add(&first->gameObject());
        scope.add(&sibling->gameObject());
    }
    EXPECT_EQ(takeJournal(),
              (Lines{"First.awake", "Extra.awake", "Extra.onEnable", "First.onEnable"}));
    // Starts and updates follow the order in which behaviours came alive.
    world.runFrame(kFrame);
    EXPECT_EQ(takeJournal(), (Lines{"Extra.start", "First.start", "Extra.update", "First.update"}));
    sibling->gameObject().setActive(true);
    EXPECT_EQ(takeJournal(), (Lines{"Sibling.awake", "Sibling.onEnable"}));
}

TEST_F(Lifecycle, AwakeMayDestroyItsObjectImmediately) {
    GameObject* o = world.createObject("O");
    Recorder* r = nullptr;
    {
        World::BuildScope scope(world);
        r = o->addComponent<Recorder>("R");
        o->addComponent<Recorder>("Second");
        // The behaviour frees its own object while its awake is still running. The waking must not
        // touch R or its object after this call, neither to enable R nor to go on to the second
        // component.
        r->whenAwake = [](Recorder& self) { self.world().destroyImmediate(&self.gameObject()); };
        scope.add(o);
    }
    // R was awake but never enabled, so it gets onDestroy without onDisable. Second was never
    // awake and gets no call at all.
    EXPECT_EQ(takeJournal(), (Lines{"R.awake", "R.onDestroy"}));
    EXPECT_TRUE(world.roots().empty());
    world.runFrame(kFrame);
    EXPECT_TRUE(journal().empty());
}

TEST_F(Lifecycle, AChildDestroyingItselfInAwakeDoesNotSkipItsNextSibling) {
    GameObject* parent = world.createObject("P");
    // Under an inactive parent addComponent wakes nothing, so the action can still be set on A
    // afterwards, and the activation below has two sleeping children to walk through.
    parent->setActive(false);
    GameObject* a = world.createObject("A", parent);
    GameObject* b = world.createObject("B", parent);
    a->addComponent<Recorder>("A")->whenAwake = [](Recorder& self) {
        self.world().destroyImmediate(&self.gameObject());
    };
    b->addComponent<Recorder>("B");
    takeJournal();
    // A leaves the child list while the list is being walked, and B moves from position 1 to
    // position 0. A walk by plain index would go on at position 1 and never wake B.
    parent->setActive(true);
    EXPECT_EQ(takeJournal(), (Lines{"A.awake", "A.onDestroy", "B.awake", "B.onEnable"}));
    EXPECT_EQ(parent->childCount(), 1u);
}

TEST_F(Lifecycle, OnEnableMayDestroyItsObjectImmediately) {
    GameObject* o = world.createObject("O");
    Recorder* r = o->addComponent<Recorder>("R");
    // Adding the component has already run awake and onEnable. Switching it off here lets the
    // action meet a new onEnable.
    r->setEnabled(false);
    r->whenEnable = [](Recorder& self) { self.world().destroyImmediate(&self.gameObject()); };
    takeJournal();
    r->setEnabled(true);
    // R counts as enabled while its onEnable is running, so the teardown gives it an onDisable,
    // unlike a behaviour destroyed in its awake.
    EXPECT_EQ(takeJournal(), (Lines{"R.onEnable", "R.onDisable", "R.onDestroy"}));
    EXPECT_TRUE(world.roots().empty());
}

TEST_F(Lifecycle, StartMayDestroyAStartedObjectImmediately) {
    Recorder* a = nullptr;
    Recorder* c = nullptr;
    {
        World::BuildScope scope(world);
        a = objectWithRecorder("A");
        Recorder* b = objectWithRecorder("B");
        c = objectWithRecorder("C");
        // A has already started and stands before B in the round. Taking it out can move C into
        // the place of the running entry, where a walk by plain index would miss it.
        b->whenStart = [&](Recorder& self) { self.world().destroyImmediate(&a->gameObject()); };
        scope.add(&a->gameObject());
        scope.add(&b->gameObject());
        scope.add(&c->gameObject());
    }
    takeJournal();
    world.runFrame(kFrame);
    EXPECT_EQ(takeJournal(), (Lines{"A.start", "B.start", "A.onDisable", "A.onDestroy", "C.start",
                                    "B.update", "C.update"}))
        << "the starts after the destroyed one still run";
}

TEST_F(Lifecycle, StartMayDestroyABehaviourThatWaitsForItsStart) {
    Recorder* c = nullptr;
    {
        World::BuildScope scope(world);
        Recorder* a = objectWithRecorder("A");
        Recorder* b = objectWithRecorder("B");
        c = objectWithRecorder("C");
        a->whenStart = [b](Recorder& self) { self.world().destroyImmediate(&b->gameObject()); };
        scope.add(&a->gameObject());
        scope.add(&b->gameObject());
        scope.add(&c->gameObject());
    }
    takeJournal();
    world.runFrame(kFrame);
    EXPECT_EQ(takeJournal(), (Lines{"A.start", "B.onDisable", "B.onDestroy", "C.start",
                                    "A.update", "C.update"}));
}

TEST_F(Lifecycle, ScenesBuiltAndUnloadedWithoutAFrameNeverStart) {
    for (int round = 0; round < 3; ++round) {
        World::BuildScope scope(world);
        for (int i = 0; i < 3; ++i) {
            Recorder* r = objectWithRecorder("S" + std::to_string(round) + "." + std::to_string(i));
            r->quietFrames = true;
            scope.add(&r->gameObject());
        }
    }
    world.unloadScene();
    Recorder* last = objectWithRecorder("Last");
    last->quietFrames = true;
    takeJournal();
    world.runFrame(kFrame);
    world.runFrame(kFrame);
    EXPECT_EQ(takeJournal(), (Lines{"Last.start"}));
    EXPECT_EQ(world.updatingCount(), 1u);
}

TEST_F(Lifecycle, StartMayDeactivateABehaviourThatHasNotStarted) {
    Recorder* a = nullptr;
    Recorder* b = nullptr;
    {
        World::BuildScope scope(world);
        a = objectWithRecorder("A");
        b = objectWithRecorder("B");
        // B is already waiting in the same round of starts when A switches it off. It must get
        // neither start nor update in this frame, but it keeps its right to a start.
        a->whenStart = [&](Recorder&) { b->gameObject().setActive(false); };
        scope.add(&a->gameObject());
        scope.add(&b->gameObject());
    }
    world.runFrame(kFrame);
    EXPECT_EQ(takeJournal(), (Lines{"A.awake", "A.onEnable", "B.awake", "B.onEnable", "A.start",
                                    "B.onDisable", "A.update"}));
    b->gameObject().setActive(true);
    world.runFrame(kFrame);
    // The start that was put off comes in the first frame after the activation; awake is not
    // repeated.
    EXPECT_EQ(takeJournal(), (Lines{"B.onEnable", "B.start", "A.update", "B.update"}));
}

// ---- building ------------------------------------------------------------------

TEST_F(Lifecycle, NestedBuildsWaitForTheOutermost) {
    {
        World::BuildScope outer(world);
        GameObject* a = objectWithRecorder("A")->gameObject().root();
        {
            World::BuildScope inner(world);
            GameObject* b = objectWithRecorder("B")->gameObject().root();
            inner.add(b);
        }
        // The inner scope has ended and B has been added, but the outer one is still open and
        // holds back all calls.
        EXPECT_TRUE(journal().empty());
        // A is handed over after B and still wakes first: the order follows the hierarchy, here
        // the order in which the roots were created, and not the order of the add calls.
        outer.add(a);
    }
    EXPECT_EQ(takeJournal(), (Lines{"A.awake", "A.onEnable", "B.awake", "B.onEnable"}));
}

TEST_F(Lifecycle, ComponentsAddedDuringABuildWakeWhenItEnds) {
    GameObject* existing = world.createObject("Existing");
    {
        World::BuildScope scope(world);
        // The object existed before the build and is never added to the scope. Its new component
        // is held back all the same and wakes when the scope ends.
        existing->addComponent<Recorder>("Late");
        EXPECT_TRUE(journal().empty());
    }
    EXPECT_EQ(takeJournal(), (Lines{"Late.awake", "Late.onEnable"}));
}

TEST_F(Lifecycle, HeldBackCallsRunInHierarchyOrderOnce) {
    GameObject* first = world.createObject("First");
    GameObject* second = world.createObject("Second");
    GameObject* child = world.createObject("Child", first);
    {
        World::BuildScope scope(world);
        // The components are added in the order Second, Child, First, which differs from the
        // hierarchy order First, Child, Second, so the expected lines cannot come from the order
        // of adding.
        second->addComponent<Recorder>("Second");
        child->addComponent<Recorder>("Child");
        first->addComponent<Recorder>("First");
        // The child is handed over twice, through its parent and by itself, and the second root
        // not at all. Each of the three must still wake exactly once.
        scope.add(first);
        scope.add(child);
    }
    EXPECT_EQ(takeJournal(), (Lines{"First.awake", "First.onEnable", "Child.awake",
                                    "Child.onEnable", "Second.awake", "Second.onEnable"}));
}

TEST_F(Lifecycle, DeactivationDuringABuildTakesEffectWhenItEnds) {
    Recorder* r = objectWithRecorder("R");
    takeJournal();
    {
        World::BuildScope scope(world);
        // R was awake and enabled before the build, so this is a change to a living behaviour, and
        // its onDisable is held back until the scope ends just as an awake would be.
        r->gameObject().setActive(false);
        EXPECT_TRUE(journal().empty());
    }
    EXPECT_EQ(takeJournal(), (Lines{"R.onDisable"}));
    EXPECT_FALSE(r->isActiveAndEnabled());
}

}  // namespace
}  // namespace velmar::test
