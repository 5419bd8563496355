// The SDKs' costs on the game's side: an SDK event handed from another thread to the
// main thread (post, then the frame's drain), per event and in bursts; a frame's catch-up
// of the simulated network's virtual clock with nothing due (what every headless frame
// pays); and one analytics event written durably (the fdatasync makes this the disk's
// figure as much as the code's).
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/ads_sdk/simulated_ad_network.h"
#include "platform/analytics_sdk/local_analytics.h"
#include "platform/core/main_thread_queue.h"

namespace {

using namespace velmar;

// Events posted from an SDK thread while the main thread drains them, `state.range(0)` a
// burst: the SDK thread, started once, posts each burst as soon as it is asked for.
void BM_HandOffFromAnotherThread(benchmark::State& state) {
    MainThreadQueue queue;
    const long burst = state.range(0);
    std::atomic<long> asked{0};
    std::atomic<bool> done{false};
    long handled = 0;
    std::thread sdk([&] {
        long posted = 0;
        while (!done.load(std::memory_order_acquire)) {
            const long want = asked.load(std::memory_order_acquire);
            if (posted == want) {
                std::this_thread::yield();
                continue;
            }
            for (; posted < want; ++posted) queue.post([&handled] { ++handled; });
        }
    });
    for (auto _ : state) {
        const long target = asked.fetch_add(burst) + burst;
        while (handled < target) queue.drain();
    }
    done = true;
    sdk.join();
    state.SetItemsProcessed(state.iterations() * burst);
}
BENCHMARK(BM_HandOffFromAnotherThread)->Arg(1)->Arg(100)->Arg(10000);

// A headless frame's catch-up of the network's clock: its worker has a job far ahead.
void BM_VirtualClockCatchUp(benchmark::State& state) {
    ads::SimulatedAdNetwork network(ads::SimulatedAdsSettings{}, TimedWorker::Clock::Virtual, 1);
    network.initialize();  // starts the worker; its report is due at 0.2 s, never reached
    double t = 0;
    for (auto _ : state) {
        t += 1e-9;
        network.advanceTo(t);
    }
}
BENCHMARK(BM_VirtualClockCatchUp);

void BM_AnalyticsEventWrittenDurably(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("velmar-sdk-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
        analytics::LocalAnalytics service(dir, {"velmar", "com.velmar.bench"}, {}, TimedWorker::Clock::Virtual);
        for (auto _ : state) service.logEvent("level_start", {{"start", "1-3"}});
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AnalyticsEventWrittenDurably)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
