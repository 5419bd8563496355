// The main thread's queue: reports posted from anywhere run on the main thread at the
// next drain, in the order they were posted, and a listener gone by then misses them.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/core/main_thread_queue.h"
#include "platform/core/world.h"

namespace velmar {
namespace {

TEST(MainThreadQueue, RunsJobsInPostOrderAtTheDrainAndLaterPostsAtTheNext) {
    MainThreadQueue queue;
    std::vector<std::string> ran;
    queue.post([&] { ran.push_back("a"); });
    std::thread other([&] { queue.post([&] { ran.push_back("b"); }); });
    other.join();
    queue.post([&] {
        ran.push_back("c");
        queue.post([&] { ran.push_back("posted by c"); });  // waits for the next drain
    });
    EXPECT_TRUE(ran.empty()) << "nothing runs before the drain";
    EXPECT_EQ(queue.drain(), 3u);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(queue.pending(), 1u);
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_EQ(ran.back(), "posted by c");
    EXPECT_EQ(queue.drain(), 0u);
}

TEST(MainThreadQueue, AttachedToAWorldItDrainsAtTheStartOfEachFrame) {
    World world;
    MainThreadQueue queue;
    queue.attach(world);
    int seenInUpdate = -1;
    int ran = 0;
    struct Probe : Behaviour {
        int* seen = nullptr;
        int* ran = nullptr;
        void update() override { *seen = *ran; }
    };
    Probe* probe = world.createObject("Probe")->addComponent<Probe>();
    probe->seen = &seenInUpdate;
    probe->ran = &ran;
    queue.post([&] { ++ran; });
    world.runFrame(1.0 / 60);
    EXPECT_EQ(seenInUpdate, 1) << "the report is handled before the frame's update";
}

struct Listener : Behaviour {
    std::vector<int> heard;
    void hear(const int& report) { heard.push_back(report); }
};

TEST(MainThreadQueue, AHandedOverReportReachesItsListenerOnlyWhileItLives) {
    World world;
    MainThreadQueue queue;
    GameObject* object = world.createObject("Listener");
    Listener* listener = object->addComponent<Listener>();
    auto handler = handedToMainThread(Handle<Listener>(listener), &Listener::hear, queue);
    std::thread sdk([&] { handler(7); });
    sdk.join();
    EXPECT_TRUE(listener->heard.empty()) << "called on the SDK's thread, it only posts";
    queue.drain();
    EXPECT_EQ(listener->heard, std::vector<int>{7});

    handler(8);
    world.destroyImmediate(object);
    EXPECT_EQ(queue.drain(), 1u);  // runs, and finds nobody to tell
}

}  // namespace
}  // namespace velmar
