// Event<>: handlers in the order added, changes during a raise, handlers bound to
// objects that get destroyed, and member handlers removed like a delegate's `-=`.
#include "platform/core/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/recorder.h"

namespace velmar::test {
namespace {

TEST(Event, RaisesHandlersInTheOrderAdded) {
    Event<int> hit;
    // Each entry joins a handler's letter to its argument, so both a wrong order and a wrong value
    // would show.
    std::vector<std::string> calls;
    EXPECT_FALSE(hit.hasHandlers());
    hit.add([&](int v) { calls.push_back("a" + std::to_string(v)); });
    hit.add([&](int v) { calls.push_back("b" + std::to_string(v)); });
    hit.add([&](int v) { calls.push_back("c" + std::to_string(v)); });
    EXPECT_TRUE(hit.hasHandlers());
    hit.raise(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"a7", "b7", "c7"}));
}

TEST(Event, RemovingByTokenLeavesTheOthers) {
    Event<> e;
    std::string calls;
    e.add([&] { calls += 'a'; });
    EventToken b = e.add([&] { calls += 'b'; });
    e.add([&] { calls += 'c'; });
    e.remove(b);
    e.remove(b);  // a second removal is harmless
    e.raise();
    EXPECT_EQ(calls, "ac");
    e.clear();
    EXPECT_FALSE(e.hasHandlers());
    // Raising with no handlers left does nothing.
    e.raise();
    EXPECT_EQ(calls, "ac");
}

TEST(Event, HandlersRemovedDuringARaiseDoNotRunLaterInIt) {
    Event<> e;
    std::string calls;
    // Both tokens are declared ahead of the handlers because the first lambda captures them by
    // reference; they get their real values from add before the first raise reads them.
    EventToken self{};
    EventToken later{};
    self = e.add([&] {
        calls += 'a';
        e.remove(self);   // itself: finishes this call, gone from the next raise
        e.remove(later);  // one not yet reached: skipped in this very raise
    });
    e.add([&] { calls += 'b'; });
    later = e.add([&] { calls += 'c'; });
    e.raise();
    EXPECT_EQ(calls, "ab");
    // Only b is left: the first raise gave "ab", this one adds a single b.
    e.raise();
    EXPECT_EQ(calls, "abb");
}

TEST(Event, HandlersAddedDuringARaiseRunFromTheNext) {
    Event<> e;
    std::string calls;
    // Without this flag the handler would add one more n on each raise, and the second raise would
    // no longer show just one.
    bool added = false;
    e.add([&] {
        calls += 'a';
        if (!added) {
            added = true;
            e.add([&] { calls += 'n'; });
        }
    });
    e.add([&] { calls += 'b'; });
    e.raise();
    EXPECT_EQ(calls, "ab");
    e.raise();
    EXPECT_EQ(calls, "ababn");
}

TEST(Event, ClearingDuringARaiseStopsTheRest) {
    Event<> e;
    std::string calls;
    e.add([&] {
        calls += 'a';
        // The handler clears the event that is calling it. Its own call still finishes, b is never
        // reached, and the second raise finds nothing to run.
        e.clear();
    });
    e.add([&] { calls += 'b'; });
    e.raise();
    e.raise();
    EXPECT_EQ(calls, "a");
}

TEST(Event, ARaiseInsideARaiseSeesTheSameHandlers) {
    Event<int> e;
    std::vector<int> calls;
    e.add([&](int depth) {
        calls.push_back(depth);
        // The depth check ends the recursion. The inner raise runs both handlers (1, 11) before
        // the outer one goes on to its second (10), hence 0, 1, 11, 10.
        if (depth == 0) e.raise(1);
    });
    e.add([&](int depth) { calls.push_back(10 + depth); });
    e.raise(0);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 11, 10}));
}

// Records what it hears with a sign that tells the handlers apart: onHit stores v, onOther stores
// -v.
class Listener : public Behaviour {
  public:
    std::vector<int> heard;
    void onHit(int v) { heard.push_back(v); }
    void onOther(int v) { heard.push_back(-v); }
};

using BoundEvents = WorldTest;

TEST_F(BoundEvents, AHandlerOfADestroyedObjectNeverRuns) {
    Event<int> e;
    Listener* listener = world.createObject("Listener")->addComponent<Listener>();
    std::vector<int> lambdaHeard;
    // Two ways to tie a handler to an object's life: a lambda given its owner, and a member
    // function. Both must fall silent with the listener.
    e.add(*listener, [&](int v) { lambdaHeard.push_back(v); });
    e.add(listener, &Listener::onHit);
    e.raise(1);
    world.destroy(&listener->gameObject());
    e.raise(2);  // destruction waits for the end of the frame; until then it still hears
    EXPECT_EQ(lambdaHeard, (std::vector<int>{1, 2}));
    EXPECT_EQ(listener->heard, (std::vector<int>{1, 2}));

    // The queued destruction happens in this frame. From here on listener dangles, so the checks
    // below read only lambdaHeard.
    world.runFrame(kFrame);
    EXPECT_FALSE(e.hasHandlers()) << "only handlers that would run count";
    e.raise(3);
    EXPECT_EQ(lambdaHeard, (std::vector<int>{1, 2}));
}

TEST_F(BoundEvents, AHandlerMayDestroyAnotherSubscriberImmediately) {
    Event<int> e;
    Listener* first = world.createObject("First")->addComponent<Listener>();
    Listener* second = world.createObject("Second")->addComponent<Listener>();
    // A handle instead of the raw pointer: it reads empty once the object is gone, so the second
    // raise does not destroy it again.
    Handle<GameObject> victim(&second->gameObject());
    int afterward = 0;
    e.add(*first, [&](int) {
        if (GameObject* o = victim.get()) world.destroyImmediate(o);
    });
    e.add(second, &Listener::onHit);
    e.add([&](int) { ++afterward; });
    // The second subscriber dies before the raise gets to it. Its handler is skipped, and the
    // unbound one after it still runs.
    e.raise(1);
    EXPECT_EQ(afterward, 1);
    EXPECT_FALSE(victim);
    e.raise(2);
    EXPECT_EQ(afterward, 2);
}

// An event declared in a component (a button's "clicked") whose handler destroys that
// component's object outright: the raise stops instead of reading the freed event.
class Owner : public Behaviour {
  public:
    Event<int> fired;
};

TEST_F(BoundEvents, AHandlerMayDestroyTheEventsOwnerImmediately) {
    Owner* owner = world.createObject("Owner")->addComponent<Owner>();
    // Taken before the raise, because owner cannot be dereferenced to reach its object afterwards.
    Handle<GameObject> ownerObject(&owner->gameObject());
    int later = 0;
    owner->fired.add([&](int) { world.destroyImmediate(ownerObject.get()); });
    owner->fired.add([&](int) { ++later; });
    // This call destroys the event it is made on. After it, only the handle and the local counter
    // may be read.
    owner->fired.raise(1);
    EXPECT_FALSE(ownerObject);
    EXPECT_EQ(later, 0);
}

TEST_F(BoundEvents, RemovingAMemberHandlerTakesTheLastMatchOnce) {
    Event<int> e;
    Listener* a = world.createObject("A")->addComponent<Listener>();
    Listener* b = world.createObject("B")->addComponent<Listener>();
    e.add(a, &Listener::onHit);
    e.add(a, &Listener::onOther);
    e.add(a, &Listener::onHit);
    e.add(b, &Listener::onHit);

    // The handlers on a are onHit, onOther, onHit. Taking the last match leaves 1 then -1; taking
    // the first would leave -1 then 1.
    e.remove(a, &Listener::onHit);
    e.raise(1);
    EXPECT_EQ(a->heard, (std::vector<int>{1, -1})) << "one of the two onHit handlers is gone";
    EXPECT_EQ(b->heard, (std::vector<int>{1})) << "another listener's handler stays";

    // Removes the one onHit still left on a, so raise(2) adds only -2.
    e.remove(a, &Listener::onHit);
    e.remove(a, &Listener::onHit);  // nothing left to remove
    e.raise(2);
    EXPECT_EQ(a->heard, (std::vector<int>{1, -1, -2}));
    e.remove(a, &Listener::onOther);
    e.remove(b, &Listener::onHit);
    EXPECT_FALSE(e.hasHandlers());
}

TEST_F(BoundEvents, AMemberHandlerMayRemoveItselfDuringARaise) {
    // Keeps a pointer to the event so its handler can take itself off; the pointer must be set
    // before the first raise.
    struct SelfRemover : Behaviour {
        Event<>* event = nullptr;
        int calls = 0;
        void handle() {
            ++calls;
            // No token is needed: the object and the member function together identify the
            // handler.
            event->remove(this, &SelfRemover::handle);
        }
    };
    Event<> e;
    auto* r = world.createObject("R")->addComponent<SelfRemover>();
    r->event = &e;
    e.add(r, &SelfRemover::handle);
    e.raise();
    e.raise();
    EXPECT_EQ(r->calls, 1);
}

}  // namespace
}  // namespace velmar::test
