// Copies (World::instantiate) and handles. A copy clones the hierarchy with its
// registered components and field values; references into the copied hierarchy move to
// the copy, references outside it stay. Handles read empty once their target is gone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/recorder.h"
#include "platform/app/log.h"
#include "platform/core/action_list.h"
#include "platform/core/handle.h"
#include "platform/core/world.h"

namespace velmar::test {
namespace {

// A record field: a small value type with its own field table.
struct Tuning {
    int grip = 0;
    std::string surface;
    // A reference held inside a record, so moving references to the copy has to reach into nested
    // records as well as a component's own fields.
    Handle<GameObject> anchor;
    static void reflect(RecordBuilder<Tuning>& r) {
        r.field("grip", &Tuning::grip);
        r.field("surface", &Tuning::surface);
        r.field("anchor", &Tuning::anchor);
    }
};

class CopyProbe : public Behaviour {
  public:
    int count = 0;
    std::string title;
    Handle<GameObject> target;
    Handle<CopyProbe> partner;
    std::vector<Handle<GameObject>> list;
    std::vector<Handle<CopyProbe>> probes;
    Tuning tuning;
    Tuning part;  // its fields reflected one by one, as the probe's own
    ActionList onUse;
    int notAField = 0;  // not reflected, so a copy starts from the default
    // Not reflected either, so a copy counts its own calls from 0 whatever the original has
    // counted.
    int pings = 0;

    void ping() { ++pings; }

    static void reflect(TypeBuilder<CopyProbe>& t) {
        t.field("count", &CopyProbe::count);
        t.field("title", &CopyProbe::title);
        t.field("target", &CopyProbe::target);
        t.field("partner", &CopyProbe::partner);
        t.field("list", &CopyProbe::list);
        t.field("probes", &CopyProbe::probes);
        t.field("tuning", &CopyProbe::tuning);
        t.field("partGrip", &CopyProbe::part, &Tuning::grip);
        t.field("partAnchor", &CopyProbe::part, &Tuning::anchor);
        t.field("onUse", &CopyProbe::onUse);
        t.control("Ping", &CopyProbe::ping);
    }
};

// Never added to the registry in this file, so that copying has a component type it cannot handle.
class Unregistered : public Component {};

// Builds an action that calls ping on the given probe. The control is found through the registry
// by name, so CoreTestCopyProbe has to be registered first; SetUp does that before it builds
// anything.
Action call(CopyProbe* probe) {
    Action a;
    a.target = Handle<GameObject>(&probe->gameObject());
    a.component = Handle<Component>(probe);
    a.control =
        ComponentRegistry::global().find("CoreTestCopyProbe")->control("Ping", ArgKind::None);
    return a;
}

class Copies : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        ComponentRegistry::global().add<CopyProbe>("CoreTestCopyProbe");

        // Outside: a garage the car refers to. Inside: the car, a wheel and an inactive
        // spare, all referring to each other.
        garage = world.createObject("Garage");
        garageProbe = garage->addComponent<CopyProbe>();
        {
            World::BuildScope scope(world);
            car = world.createObject("Car");
            car->setTag("Player");
            car->setLayer(5);
            car->transform().setLocalPosition({1, 2, 3});
            car->transform().setLocalEulerAngles({0, 90, 0});
            carProbe = car->addComponent<CopyProbe>();
            car->addComponent<Recorder>("Car");
            wheel = world.createObject("Wheel", car);
            wheel->transform().setLocalPosition({0.5f, 0, 1});
            wheel->transform().setLocalScale({2, 2, 2});
            wheelProbe = wheel->addComponent<CopyProbe>();
            wheel->addComponent<Recorder>("Wheel");
            spare = world.createObject("Spare", car);
            spare->setActive(false);
            spare->addComponent<Recorder>("Spare");
            scope.add(car);
        }

        carProbe->count = 4;
        carProbe->title = "Rusty";
        carProbe->target = wheel;
        carProbe->partner = wheelProbe;
        carProbe->list = {car, garage, wheel, nullptr};
        carProbe->probes = {wheelProbe, garageProbe};
        carProbe->tuning = Tuning{7, "gravel", wheel};
        carProbe->part = Tuning{3, "not reflected", wheel};
        carProbe->onUse.actions = {call(wheelProbe), call(garageProbe)};
        carProbe->notAField = 99;
        wheelProbe->target = garage;
        wheelProbe->partner = carProbe;
        wheelProbe->setEnabled(false);
        world.runFrame(kFrame);  // the originals are started and updating
        takeJournal();
    }

    GameObject* garage = nullptr;
    CopyProbe* garageProbe = nullptr;
    GameObject* car = nullptr;
    CopyProbe* carProbe = nullptr;
    GameObject* wheel = nullptr;
    CopyProbe* wheelProbe = nullptr;
    GameObject* spare = nullptr;
};

TEST_F(Copies, CopyTheWholeHierarchy) {
    GameObject* copy = world.instantiate(*car);
    ASSERT_NE(copy, car);
    EXPECT_EQ(copy->name(), "Car");
    EXPECT_EQ(copy->tag(), "Player");
    EXPECT_EQ(copy->layer(), 5);
    EXPECT_EQ(copy->parent(), nullptr);
    ASSERT_EQ(copy->childCount(), 2u);
    GameObject* wheelCopy = copy->child(0);
    GameObject* spareCopy = copy->child(1);
    EXPECT_EQ(wheelCopy->name(), "Wheel");
    EXPECT_EQ(spareCopy->name(), "Spare");
    EXPECT_NE(wheelCopy, wheel);
    EXPECT_EQ(wheelCopy->transform().localPosition(), Vec3(0.5f, 0, 1));
    EXPECT_EQ(wheelCopy->transform().localScale(), Vec3(2, 2, 2));
    // The probe and the recorder; the transform is not counted among the components.
    EXPECT_EQ(copy->components().size(), 2u);
    EXPECT_EQ(wheelCopy->components().size(), 2u);
    EXPECT_EQ(car->childCount(), 2u) << "the original keeps its children";
}

TEST_F(Copies, FieldValuesAreCopiedAndReferencesIntoTheCopyRemapped) {
    GameObject* copy = world.instantiate(*car);
    GameObject* wheelCopy = copy->child(0);
    auto* p = copy->getComponent<CopyProbe>();
    auto* wp = wheelCopy->getComponent<CopyProbe>();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(wp, nullptr);
    ASSERT_NE(p, carProbe);

    EXPECT_EQ(p->count, 4);
    EXPECT_EQ(p->title, "Rusty");
    EXPECT_EQ(p->notAField, 0);
    EXPECT_EQ(p->target.get(), wheelCopy);
    EXPECT_EQ(p->partner.get(), wp);
    ASSERT_EQ(p->list.size(), 4u);
    EXPECT_EQ(p->list[0].get(), copy);
    EXPECT_EQ(p->list[1].get(), garage) << "outside the copied hierarchy: kept";
    EXPECT_EQ(p->list[2].get(), wheelCopy);
    EXPECT_FALSE(p->list[3]);
    ASSERT_EQ(p->probes.size(), 2u);
    EXPECT_EQ(p->probes[0].get(), wp);
    EXPECT_EQ(p->probes[1].get(), garageProbe);
    EXPECT_EQ(p->tuning.grip, 7);
    EXPECT_EQ(p->tuning.surface, "gravel");
    EXPECT_EQ(p->tuning.anchor.get(), wheelCopy);
    EXPECT_EQ(p->part.grip, 3);
    EXPECT_EQ(p->part.surface, "");
    EXPECT_EQ(p->part.anchor.get(), wheelCopy);
    EXPECT_EQ(wp->target.get(), garage);
    EXPECT_EQ(wp->partner.get(), p) << "a reference up the hierarchy is remapped too";
    EXPECT_FALSE(wp->enabled()) << "a disabled behaviour is copied disabled";

    // The original is untouched.
    EXPECT_EQ(carProbe->target.get(), wheel);
    EXPECT_EQ(wheelProbe->partner.get(), carProbe);
}

TEST_F(Copies, ActionListsCallTheCopyInsideAndTheOriginalOutside) {
    GameObject* copy = world.instantiate(*car);
    auto* p = copy->getComponent<CopyProbe>();
    auto* wp = copy->child(0)->getComponent<CopyProbe>();
    ASSERT_EQ(p->onUse.actions.size(), 2u);
    EXPECT_EQ(p->onUse.actions[0].target.get(), copy->child(0));
    p->onUse.invoke();
    // One ping reaches the copied wheel and none the original wheel, while the garage, which was
    // not copied, is called directly.
    EXPECT_EQ(wp->pings, 1);
    EXPECT_EQ(wheelProbe->pings, 0);
    EXPECT_EQ(garageProbe->pings, 1);
}

TEST_F(Copies, TheCopyIsAwakeBeforeInstantiateReturns) {
    GameObject* copy = world.instantiate(*car);
    EXPECT_EQ(takeJournal(), (Lines{"Car.awake", "Car.onEnable", "Wheel.awake", "Wheel.onEnable"}))
        << "the inactive spare's copy stays asleep";
    EXPECT_FALSE(copy->child(1)->activeSelf());
    world.runFrame(1.0 / 60);
    // The original car and wheel are already running and share recorder names with the copies. The
    // two start lines come from the copies, and the four updates are one for each of the two
    // pairs, not two updates for each object.
    EXPECT_EQ(takeJournal(), (Lines{"Car.start", "Wheel.start", "Car.update", "Wheel.update",
                                    "Car.update", "Wheel.update"}));
    // Activating outside a build wakes the object at once, without waiting for a frame.
    copy->child(1)->setActive(true);
    EXPECT_EQ(takeJournal(), (Lines{"Spare.awake", "Spare.onEnable"}));
}

TEST_F(Copies, ACopyOfAnInactiveObjectStaysInactive) {
    GameObject* copy = world.instantiate(*spare);
    EXPECT_FALSE(copy->activeSelf());
    // The spare hangs under the car, but its copy becomes a root when no parent is given.
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_TRUE(journal().empty());
    copy->setActive(true);
    EXPECT_EQ(takeJournal(), (Lines{"Spare.awake", "Spare.onEnable"}));
}

TEST_F(Copies, WorldPoseIsKeptOrGiven) {
    // The wheel sits under a car that is moved and turned, while its copy has no parent. Keeping
    // the world pose therefore means working out a new local pose, not copying the wheel's local
    // one.
    GameObject* kept = world.instantiate(*wheel);
    EXPECT_NEAR(glm::distance(kept->transform().position(), wheel->transform().position()), 0,
                1e-5f);
    // A quaternion and its negative stand for the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(kept->transform().rotation(), wheel->transform().rotation())), 1,
                1e-5f);

    Quat facing = quatFromEuler({0, 45, 0});
    GameObject* placed = world.instantiate(*car, Vec3(10, 0, -4), facing);
    EXPECT_NEAR(glm::distance(placed->transform().position(), Vec3(10, 0, -4)), 0, 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(placed->transform().rotation(), facing)), 1, 1e-5f);

    // The position is read back in world space, although the copy now has a parent.
    GameObject* under = world.instantiate(*wheel, Vec3(0, 5, 0), Quat(1, 0, 0, 0), garage);
    EXPECT_EQ(under->parent(), garage);
    EXPECT_NEAR(glm::distance(under->transform().position(), Vec3(0, 5, 0)), 0, 1e-5f);
}

TEST_F(Copies, ACopyMayBePlacedInsideItsOriginal) {
    // The new parent is part of what is being copied. If the copy were attached before the
    // children had been gone through, it could end up containing itself.
    GameObject* copy = world.instantiate(*car, Vec3(0), Quat(1, 0, 0, 0), car);
    EXPECT_EQ(copy->parent(), car);
    EXPECT_EQ(copy->childCount(), 2u) << "the copy is of the car as it was";
    EXPECT_EQ(car->childCount(), 3u);
    // The car now has three children: the wheel, the spare and the first copy. The second copy
    // takes all three, and because it goes under the wheel, the car's own count does not change.
    GameObject* intoWheel = world.instantiate(*car, Vec3(0), Quat(1, 0, 0, 0), wheel);
    EXPECT_EQ(intoWheel->parent(), wheel);
    EXPECT_EQ(intoWheel->childCount(), 3u);
}

TEST_F(Copies, CopiesMadeDuringABuildWakeWhenItEnds) {
    GameObject* copy = nullptr;
    {
        World::BuildScope scope(world);
        // The copy is not handed to the scope here, yet it still waits for the scope to end:
        // instantiate follows the build in progress by itself.
        copy = world.instantiate(*spare);
        // Outside a build this call would wake the copy at once; here the journal stays empty
        // until the closing brace.
        copy->setActive(true);
        EXPECT_TRUE(journal().empty());
    }
    EXPECT_EQ(takeJournal(), (Lines{"Spare.awake", "Spare.onEnable"}));
}

TEST_F(Copies, UnregisteredComponentsAreLeftOutWithALogLine) {
    car->addComponent<Unregistered>();
    // Starts after the component is added, so the count covers only what the copying logs.
    log::Capture capture;
    GameObject* copy = world.instantiate(*car);
    EXPECT_EQ(copy->getComponent<Unregistered>(), nullptr);
    // One component that cannot be copied does not stop the others on the same object.
    EXPECT_NE(copy->getComponent<CopyProbe>(), nullptr);
    EXPECT_EQ(capture.count("cannot copy a component of an unregistered type on 'Car'"), 1);
}

TEST_F(Copies, AComponentWaitingForDestructionIsNotCopied) {
    // Destruction is only queued and the probe still exists, but the copy already leaves it out.
    // Otherwise the copy would keep a component whose original is about to go.
    world.destroy(carProbe);
    GameObject* copy = world.instantiate(*car);
    EXPECT_EQ(copy->getComponent<CopyProbe>(), nullptr);
    EXPECT_NE(copy->getComponent<Recorder>(), nullptr);
}

// ---- handles -------------------------------------------------------------------

using Handles = WorldTest;

TEST_F(Handles, ReadEmptyOnceTheTargetIsDestroyed) {
    GameObject* o = world.createObject("O");
    Recorder* r = o->addComponent<Recorder>("R");
    GameObject* child = world.createObject("Child", o);
    Handle<GameObject> object(o);
    Handle<Recorder> behaviour(r);
    // A handle to a derived type converts to one of its base and has to go empty together with it.
    Handle<Behaviour> base(behaviour);  // upcast
    Handle<GameObject> below(child);
    Handle<GameObject> copy = object;

    world.destroy(o);
    // destroy only queues the object, so the handles still resolve until the frame has run.
    EXPECT_EQ(object.get(), o);
    EXPECT_EQ(base.get(), r);
    world.runFrame(kFrame);
    // The child's handle is in the list because destroying a parent takes its children along,
    // though nobody destroyed the child by name.
    for (bool alive : {bool(object), bool(behaviour), bool(base), bool(below), bool(copy)}) {
        EXPECT_FALSE(alive);
    }
    EXPECT_TRUE(object == nullptr);
    EXPECT_EQ(object.get(), nullptr);
}

TEST_F(Handles, ReadEmptyAfterASceneUnload) {
    Handle<Recorder> level(objectWithRecorder("Level"));
    Handle<GameObject> levelChild(world.createObject("Child", &level->gameObject()));
    Handle<GameObject> service(world.createObject("Service"));
    // Persistent objects survive unloadScene; the other two handles belong to the scene and go
    // empty without a frame being run.
    world.makePersistent(service.get());
    world.unloadScene();
    EXPECT_FALSE(level);
    EXPECT_FALSE(levelChild);
    EXPECT_TRUE(service);
}

TEST_F(Handles, DoNotFollowAReusedSlot) {
    GameObject* first = world.createObject("First");
    Handle<GameObject> stale(first);
    world.destroyImmediate(first);
    GameObject* second = world.createObject("Second");
    // An assertion, because the rest proves nothing unless the second object really takes the
    // first one's slot. With equal indices, something else in the id has to tell the two apart.
    ASSERT_EQ(second->id().index, stale.id().index) << "the freed slot is reused";
    EXPECT_FALSE(stale);
    EXPECT_EQ(Handle<GameObject>(second).get(), second);
    // Comparing handles must tell the two objects apart as well, not just compare slots.
    EXPECT_FALSE(stale == Handle<GameObject>(second));
}

TEST_F(Handles, EmptyHandlesAreEqualAndFalse) {
    Handle<GameObject> a;
    Handle<GameObject> b(nullptr);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a);
    EXPECT_EQ(a.get(), nullptr);
    Handle<GameObject> c(world.createObject("C"));
    // A handle that once had a target must equal one that never did, so reset may leave no trace
    // of the old id that comparison would see.
    c.reset();
    EXPECT_TRUE(c == a);
}

}  // namespace
}  // namespace velmar::test
