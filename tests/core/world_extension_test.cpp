// Subsystems of a world: one per type, made on first use, and still reachable from the
// destructors of the components that use them when the world goes away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/world.h"

namespace velmar::test {
namespace {

std::vector<std::string> journal;

struct Registry : WorldExtension {
    explicit Registry(World&) {}
    ~Registry() override { journal.push_back("registry gone"); }
    int members = 0;
};

// A component that signs up with the subsystem and signs off in its destructor.
struct Member : Component {
    void onAttach() override { ++world().extension<Registry>().members; }
    ~Member() override {
        Registry* r = world().findExtension<Registry>();
        journal.push_back(r ? "member left" : "member found no registry");
        if (r) --r->members;
    }
};

TEST(WorldExtension, OnePerTypeMadeOnFirstUse) {
    World world;
    EXPECT_EQ(world.findExtension<Registry>(), nullptr);
    Registry& a = world.extension<Registry>();
    EXPECT_EQ(&a, &world.extension<Registry>());
    EXPECT_EQ(world.findExtension<Registry>(), &a);
}

TEST(WorldExtension, OutlivesEveryObject) {
    journal.clear();
    {
        World world;
        world.createObject("A")->addComponent<Member>();
        world.createObject("B")->addComponent<Member>();
        EXPECT_EQ(world.extension<Registry>().members, 2);
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"member left", "member left", "registry gone"}));
}

TEST(WorldExtension, StructureVersionGrowsOnReparentAndComponents) {
    World world;
    GameObject* a = world.createObject("A");
    GameObject* b = world.createObject("B");
    auto v0 = world.structureVersion();
    b->setParent(a, true);
    auto v1 = world.structureVersion();
    EXPECT_GT(v1, v0);
    Member* m = b->addComponent<Member>();
    auto v2 = world.structureVersion();
    EXPECT_GT(v2, v1);
    world.destroy(m);
    world.processDestroys();
    auto v3 = world.structureVersion();
    EXPECT_GT(v3, v2);
    a->transform().setPosition({1, 2, 3});  // moving is not a change of structure
    EXPECT_EQ(world.structureVersion(), v3);
}

}  // namespace
}  // namespace velmar::test
