// THE HAND-OFF STRESS TEST: the ad network's events fired from four threads at once,
// 100,000 each, in bursts of random size, while the main thread runs frames. Every event
// must reach the game on the main thread, none lost and none out of its thread's order,
// both through the hand-off helper and through the real ad network wrapper. Built with
// the thread sanitizer too (./test.sh --tsan), which checks that nothing is shared
// without a lock on the way.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ads/ads_components.h"
#include "ads/applovin_ads_manager.h"
#include "platform/ads_sdk/simulated_ad_network.h"
#include "platform/core/main_thread_queue.h"
#include "platform/core/world.h"
#include "state/global_values_fields.h"

namespace velmar {
namespace {

using ads::AdEvent;
using ads::AdEventKind;
using ads::AdFormat;

constexpr int kThreads = 4;
constexpr int kEventsPerThread = 100000;
constexpr int kFailureEvery = 10;  // every tenth event of a thread is also a load failure

// Hears the clicks on the main thread and checks each thread's numbering.
struct Recorder : Behaviour {
    std::thread::id mainThread;
    std::array<int, kThreads> next{};  // the number expected next from each thread
    int heard = 0;
    int offThread = 0;
    int outOfOrder = 0;
    void hear(const AdEvent& e) {
        if (std::this_thread::get_id() != mainThread) ++offThread;
        const int thread = e.adUnitId.back() - '0';
        if (e.reward.amount != next[thread]) ++outOfOrder;
        next[thread] = e.reward.amount + 1;
        ++heard;
    }
};

TEST(HandoffStress, EventsFromFourThreadsReachTheMainThreadAllInOrder) {
    VelmarGame::resetGlobalValues();
    VelmarPkg::resetAdsLaunch();
    mainThreadQueue().clear();
    ads::SimulatedAdsSettings settings;
    settings.latency = 3600;  // the wrapper's own loads never end during the test
    ads::SimulatedAdNetwork network(settings, TimedWorker::Clock::Virtual, 1);
    ads::setCurrentAdNetwork(&network);

    World world;
    mainThreadQueue().attach(world);
    Recorder* recorder = world.createObject("Recorder")->addComponent<Recorder>();
    recorder->mainThread = std::this_thread::get_id();
    network.addHandler(AdFormat::Interstitial, AdEventKind::Clicked,
                       handedToMainThread(Handle<Recorder>(recorder), &Recorder::hear));
    auto* wrapper = world.createObject("Ads")->addComponent<VelmarPkg::ApplovinAdsManager>();
    network.advanceTo(settings.initSeconds);  // the wrapper registers its handlers
    world.runFrame(1.0 / 60);
    ASSERT_TRUE(VelmarPkg::ApplovinAdsManager::initialisedOnce());

    std::atomic<int> threadsDone{0};
    std::vector<std::thread> sdkThreads;
    for (int t = 0; t < kThreads; ++t) {
        sdkThreads.emplace_back([&network, &threadsDone, t] {
            std::mt19937 rng(static_cast<unsigned>(t) + 1);
            std::uniform_int_distribution<int> burst(1, 2000);
            AdEvent click;
            click.format = AdFormat::Interstitial;
            click.kind = AdEventKind::Clicked;
            click.adUnitId = "thread " + std::to_string(t);
            AdEvent failure = click;
            failure.kind = AdEventKind::LoadFailed;
            int sent = 0;
            while (sent < kEventsPerThread) {
                for (int n = burst(rng); n > 0 && sent < kEventsPerThread; --n, ++sent) {
                    click.reward.amount = sent;
                    network.hub().fire(click);
                    if (sent % kFailureEvery == 0) network.hub().fire(failure);
                }
                std::this_thread::sleep_for(std::chrono::microseconds(rng() % 200));
            }
            ++threadsDone;
        });
    }
    // The main thread plays frames meanwhile, each taking what has arrived so far.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while ((threadsDone < kThreads || mainThreadQueue().pending() > 0) &&
           std::chrono::steady_clock::now() < giveUp) {
        world.runFrame(1.0 / 60);
    }
    for (std::thread& t : sdkThreads) t.join();
    world.runFrame(1.0 / 60);

    EXPECT_EQ(recorder->heard, kThreads * kEventsPerThread) << "events were lost";
    EXPECT_EQ(recorder->outOfOrder, 0);
    EXPECT_EQ(recorder->offThread, 0);
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(recorder->next[t], kEventsPerThread);
    // The wrapper counted every failure it was handed, on the main thread (its retry
    // waits are sequences of the world, which only the main thread may touch).
    EXPECT_EQ(wrapper->intrRetryAttemptCount(), kThreads * kEventsPerThread / kFailureEvery);

    ads::setCurrentAdNetwork(nullptr);
    VelmarPkg::resetAdsLaunch();
}

}  // namespace
}  // namespace velmar
