// The simulated ad network's timelines: what each request leads to and when, on the
// virtual clock (as headless runs play it) and from its own thread on the real clock;
// its trace lines; and that the same seed fills the same loads.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads_sdk/simulated_ad_network.h"

namespace velmar::ads {
namespace {

constexpr AdFormat kInterstitial = AdFormat::Interstitial;
constexpr AdFormat kRewarded = AdFormat::Rewarded;
const std::string kUnit = "unit-1";

constexpr AdEventKind kAllKinds[] = {
    AdEventKind::Loaded,    AdEventKind::LoadFailed, AdEventKind::Displayed,
    AdEventKind::DisplayFailed, AdEventKind::Clicked, AdEventKind::Hidden,
    AdEventKind::RevenuePaid, AdEventKind::RewardReceived,
};

SimulatedAdsSettings settingsOf(const char* text) {
    std::string error;
    auto settings = parseAdsSettings(text, error);
    EXPECT_TRUE(settings) << text << ": " << error;
    return settings.value_or(SimulatedAdsSettings{});
}

struct Heard {
    double t;          // the step of the virtual clock it came in
    std::string what;  // "rewarded loaded", "interstitial load-failed no-fill", ...
    friend bool operator==(const Heard& a, const Heard& b) {
        return std::abs(a.t - b.t) < 1e-9 && a.what == b.what;
    }
};

std::ostream& operator<<(std::ostream& out, const Heard& h) {
    return out << h.t << " " << h.what;
}

// A network on the virtual clock, moved in steps of 1/16 s (exact in binary, so the
// times below are the times the events are due), with a handler for every event that
// notes what came in at which step.
class Timeline {
public:
    static constexpr double kStep = 0.0625;

    explicit Timeline(SimulatedAdsSettings settings, std::uint64_t seed = 7)
        : network(settings, TimedWorker::Clock::Virtual, seed, queue) {
        for (AdFormat format : {kInterstitial, kRewarded}) {
            for (AdEventKind kind : kAllKinds) {
                network.addHandler(format, kind, [this](const AdEvent& e) {
                    std::string what = std::string(formatName(e.format)) + " " +
                                       std::string(eventName(e.kind));
                    if (e.error.code != AdErrorCode::None) what += " " + std::string(errorName(e.error.code));
                    note(what);
                });
            }
        }
        network.addInitializedHandler([this](const AdSdkConfiguration&) { note("initialized"); });
    }

    void until(double t) {
        while (now_ + 1e-9 < t) {
            now_ = static_cast<double>(++steps_) * kStep;
            network.advanceTo(now_);
        }
    }
    std::vector<Heard> heard() {
        std::lock_guard lock(mutex_);
        return heard_;
    }
    std::vector<std::thread::id> threads() {
        std::lock_guard lock(mutex_);
        return threads_;
    }

    MainThreadQueue queue;
    SimulatedAdNetwork network;

private:
    void note(std::string what) {
        std::lock_guard lock(mutex_);
        heard_.push_back(Heard{now_, std::move(what)});
        threads_.push_back(std::this_thread::get_id());
    }
    std::mutex mutex_;
    std::vector<Heard> heard_;
    std::vector<std::thread::id> threads_;
    int steps_ = 0;
    double now_ = 0;  // written before each move, read by the handlers the move runs
};

TEST(SimulatedAdNetwork, EachWayAnAdCanGoFollowsItsTimeline) {
    // Initialised at 0 (reported at 0.25), one load at 0.25 (ends at 0.75 with the default
    // half-second latency), one show at 1.0 (its first events come with the next step).
    struct Case {
        const char* name;
        const char* text;
        AdFormat format;
        double closeAt;  // the player closes the ad then; 0 for never
        std::vector<Heard> expected;
    };
    auto is = [](AdFormat f, const char* what) { return std::string(formatName(f)) + " " + what; };
    constexpr double kShown = 1.0625;
    const Case cases[] = {
        {"a rewarded ad watched to the end", "", kRewarded, 0,
         {{0.25, "initialized"}, {0.75, is(kRewarded, "loaded")}, {kShown, is(kRewarded, "displayed")},
          {kShown, is(kRewarded, "revenue-paid")}, {6.0, is(kRewarded, "reward-received")},
          {7.0, is(kRewarded, "hidden")}}},
        {"an interstitial watched to the end earns nothing", "", kInterstitial, 0,
         {{0.25, "initialized"}, {0.75, is(kInterstitial, "loaded")},
          {kShown, is(kInterstitial, "displayed")}, {kShown, is(kInterstitial, "revenue-paid")},
          {7.0, is(kInterstitial, "hidden")}}},
        {"a rewarded ad closed half-way earns nothing", "watch=close-early", kRewarded, 0,
         {{0.25, "initialized"}, {0.75, is(kRewarded, "loaded")}, {kShown, is(kRewarded, "displayed")},
          {kShown, is(kRewarded, "revenue-paid")}, {3.5, is(kRewarded, "hidden")}}},
        {"the player closes a rewarded ad before its end", "watch=player", kRewarded, 3.0,
         {{0.25, "initialized"}, {0.75, is(kRewarded, "loaded")}, {kShown, is(kRewarded, "displayed")},
          {kShown, is(kRewarded, "revenue-paid")}, {3.0625, is(kRewarded, "hidden")}}},
        {"the player closes a rewarded ad after its end", "watch=player", kRewarded, 8.0,
         {{0.25, "initialized"}, {0.75, is(kRewarded, "loaded")}, {kShown, is(kRewarded, "displayed")},
          {kShown, is(kRewarded, "revenue-paid")}, {6.0, is(kRewarded, "reward-received")},
          {8.0625, is(kRewarded, "hidden")}}},
        {"a viewer who clicks", "click=yes,length=2", kInterstitial, 0,
         {{0.25, "initialized"}, {0.75, is(kInterstitial, "loaded")},
          {kShown, is(kInterstitial, "displayed")}, {kShown, is(kInterstitial, "revenue-paid")},
          {1.5, is(kInterstitial, "clicked")}, {4.0, is(kInterstitial, "hidden")}}},
        {"no fill: nothing to show", "fill=0", kRewarded, 0,
         {{0.25, "initialized"}, {0.75, is(kRewarded, "load-failed no-fill")},
          {kShown, is(kRewarded, "display-failed not-ready")}}},
        {"a loaded ad that fails to display", "display=fail", kInterstitial, 0,
         {{0.25, "initialized"}, {0.75, is(kInterstitial, "loaded")},
          {kShown, is(kInterstitial, "display-failed display-failed")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string given = c.text;
        Timeline line(settingsOf(("init=0.25" + (given.empty() ? "" : "," + given)).c_str()));
        line.network.initialize();
        line.until(0.25);
        line.network.load(c.format, kUnit);
        line.until(1.0);
        line.network.show(c.format, kUnit);
        EXPECT_FALSE(line.network.isReady(c.format, kUnit)) << "a shown ad is used up";
        if (c.closeAt > 0) {
            line.until(c.closeAt);
            line.network.closeByPlayer();
        }
        line.until(12);
        EXPECT_EQ(line.heard(), c.expected);
        EXPECT_FALSE(line.network.screen()) << "the ad has left the screen";
        for (std::thread::id id : line.threads()) {
            EXPECT_NE(id, std::this_thread::get_id()) << "events come from the network's thread";
        }
    }
}

TEST(SimulatedAdNetwork, WhileAnAdShowsItIsOnTheScreenWithItsCountdown) {
    Timeline line(settingsOf("watch=player"));
    line.network.initialize();
    line.until(0.25);
    line.network.load(kRewarded, kUnit);
    line.until(1.0);
    EXPECT_FALSE(line.network.screen());
    line.network.show(kRewarded, kUnit);
    line.until(3.0);
    auto ad = line.network.screen();
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->format, kRewarded);
    EXPECT_EQ(ad->adUnitId, kUnit);
    EXPECT_NEAR(ad->secondsLeft, 3.0, 1e-6);
    EXPECT_FALSE(ad->ended);
    line.until(30);
    ad = line.network.screen();
    ASSERT_TRUE(ad) << "only the player closes it";
    EXPECT_EQ(ad->secondsLeft, 0);
    EXPECT_TRUE(ad->ended);
}

TEST(SimulatedAdNetwork, RequestsOutOfTurnChangeNothingOrFail) {
    Timeline line(settingsOf("init=0.25"));
    line.network.load(kInterstitial, kUnit);  // before initialise
    line.network.initialize();
    line.network.initialize();  // each initialise reports
    line.until(0.25);
    line.network.load(kInterstitial, kUnit);
    line.network.load(kInterstitial, kUnit);  // already loading
    line.until(1.0);
    line.network.load(kInterstitial, kUnit);  // already loaded
    line.network.load(kRewarded, kUnit);
    line.until(2.0);
    line.network.show(kInterstitial, kUnit);
    line.network.show(kRewarded, kUnit);  // another ad is on the screen
    line.until(2.5);
    const std::vector<Heard> expected = {
        {0.0625, "interstitial load-failed not-initialized"},
        {0.25, "initialized"},
        {0.25, "initialized"},
        {0.75, "interstitial loaded"},
        {1.5, "rewarded loaded"},
        {2.0625, "interstitial displayed"},
        {2.0625, "interstitial revenue-paid"},
        {2.0625, "rewarded display-failed already-showing"},
    };
    EXPECT_EQ(line.heard(), expected);
    EXPECT_TRUE(line.network.isReady(kRewarded, kUnit))
        << "an ad refused while another shows is still there for later";
}

TEST(SimulatedAdNetwork, TracesRequestsAtOnceAndEventsOnTheMainThreadBeforeTheirHandlers) {
    Timeline line(settingsOf("init=0.25"));
    std::vector<std::string> lines;
    line.network.setTraceSink([&](nlohmann::ordered_json fields) { lines.push_back(fields.dump()); });
    line.network.addHandler(kInterstitial, AdEventKind::Loaded, [&](const AdEvent&) {
        line.queue.post([&] { lines.push_back("the handler's own work"); });
    });
    line.network.setSdkKey("secret-looking-key");
    line.network.setTestDeviceAdvertisingIdentifiers({"device"});
    line.network.initialize();
    line.until(0.25);
    line.queue.drain();
    line.network.load(kInterstitial, kUnit);
    line.until(0.75);
    EXPECT_EQ(line.network.isReady(kInterstitial, kUnit), true);
    line.queue.drain();
    const std::vector<std::string> expected = {
        R"({"call":"sdk-key","given":true})",
        R"({"call":"test-devices","count":1})",
        R"({"call":"initialize"})",
        R"({"event":"initialized"})",
        R"({"call":"load","format":"interstitial","unit":"unit-1"})",
        R"({"call":"ready","format":"interstitial","unit":"unit-1","ready":true})",
        R"({"event":"loaded","format":"interstitial","unit":"unit-1"})",
        "the handler's own work",
    };
    EXPECT_EQ(lines, expected);
}

TEST(SimulatedAdNetwork, TheSameSeedFillsTheSameLoads) {
    auto fills = [](std::uint64_t seed) {
        Timeline line(settingsOf("fill=0.5,latency=0,init=0.25"), seed);
        line.network.initialize();
        line.until(0.25);
        std::string pattern;
        for (int i = 0; i < 40; ++i) {
            line.network.load(kInterstitial, "unit-" + std::to_string(i));
            line.until(0.25 + (i + 1) * Timeline::kStep);
            pattern += line.network.isReady(kInterstitial, "unit-" + std::to_string(i)) ? '1' : '0';
        }
        return pattern;
    };
    const std::string first = fills(11);
    EXPECT_EQ(fills(11), first);
    EXPECT_NE(first.find('1'), std::string::npos);
    EXPECT_NE(first.find('0'), std::string::npos);
}

TEST(SimulatedAdNetwork, OnTheRealClockItReportsFromItsOwnThread) {
    SimulatedAdsSettings settings;
    settings.initSeconds = 0.01;
    settings.latency = 0.01;
    MainThreadQueue queue;
    SimulatedAdNetwork network(settings, TimedWorker::Clock::Real, 1, queue);
    std::mutex mutex;
    std::condition_variable heard;
    std::vector<std::thread::id> from;
    auto note = [&] {
        std::lock_guard lock(mutex);
        from.push_back(std::this_thread::get_id());
        heard.notify_all();
    };
    auto waitFor = [&](std::size_t count) {
        std::unique_lock lock(mutex);
        return heard.wait_for(lock, std::chrono::seconds(10), [&] { return from.size() >= count; });
    };
    network.addInitializedHandler([&](const AdSdkConfiguration&) { note(); });
    network.addHandler(kRewarded, AdEventKind::Loaded, [&](const AdEvent&) { note(); });
    network.initialize();
    ASSERT_TRUE(waitFor(1));
    network.load(kRewarded, kUnit);
    ASSERT_TRUE(waitFor(2));
    EXPECT_TRUE(network.isReady(kRewarded, kUnit));
    std::lock_guard lock(mutex);
    for (std::thread::id id : from) EXPECT_NE(id, std::this_thread::get_id());
}

}  // namespace
}  // namespace velmar::ads
