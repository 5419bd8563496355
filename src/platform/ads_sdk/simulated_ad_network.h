// SimulatedAdNetwork: a local stand-in for an ad network that behaves like one.
//
// It works on a thread of its own (a TimedWorker) and delivers every event from there:
// initialise reports after `init` seconds; a load ends after `latency` seconds, loaded
// for a share `fill` of the loads and "no fill" for the rest (drawn from its own random
// source, seeded by the run, so the game's random numbers are the same with or without
// ads); a shown ad runs for `length` seconds, a rewarded one earning its reward when
// that time is up, and is closed as `watch` says (simulated_ads_settings.h) or by the
// player. While an ad is shown it is on the screen (screen()): a window draws it over
// the game (ad_card.h) and gives it the input.
//
// Headless runs use a virtual clock that the runner moves to the frame's time at the
// start of every frame (advanceTo), so the same requests give the same events at the
// same frames every time.
//
// Every request and every event is reported to the trace sink: requests at once, on the
// calling (main) thread, events handed to the main thread just before the handlers see
// them. The SDK key is never reported, only whether one was given.
//
// Calls come from the main thread; handlers run on the network's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "platform/ads_sdk/ad_event_hub.h"
#include "platform/ads_sdk/ad_network.h"
#include "platform/ads_sdk/simulated_ads_settings.h"
#include "platform/core/main_thread_queue.h"
#include "platform/core/timed_worker.h"

namespace velmar::ads {

// A full-screen ad on the screen now.
struct AdScreen {
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    double length = 0;       // seconds the ad runs
    double secondsLeft = 0;  // until its end (and a rewarded ad's reward)
    bool ended = false;      // it has run its length: a rewarded ad has earned its reward
};

class SimulatedAdNetwork : public AdNetwork {
public:
    using TraceSink = std::function<void(nlohmann::ordered_json fields)>;

    SimulatedAdNetwork(SimulatedAdsSettings settings, TimedWorker::Clock clock, std::uint64_t seed,
                       MainThreadQueue& mainThread = mainThreadQueue());
    ~SimulatedAdNetwork() override;

    void setSdkKey(std::string key) override;
    void setTestDeviceAdvertisingIdentifiers(std::vector<std::string> ids) override;
    void addInitializedHandler(AdInitializedHandler handler) override;
    void initialize() override;
    void addHandler(AdFormat format, AdEventKind kind, AdEventHandler handler) override;
    void load(AdFormat format, const std::string& adUnitId) override;
    bool isReady(AdFormat format, const std::string& adUnitId) override;
    void show(AdFormat format, const std::string& adUnitId) override;

    void setTraceSink(TraceSink sink);  // before the first call
    void advanceTo(double seconds);     // virtual clock: see the top of the file
    double now() const { return worker_.now(); }
    const SimulatedAdsSettings& settings() const { return settings_; }
    const AdEventHub& hub() const { return hub_; }

    std::optional<AdScreen> screen() const;  // the ad being shown, if any
    void closeByPlayer();                    // its close button, or Esc
    void clickByPlayer();                    // a click on the ad itself

private:
    struct Unit {
        bool loading = false;
        bool ready = false;
    };
    struct Showing {
        AdFormat format;
        std::string adUnitId;
        double start = 0;
        std::uint64_t serial = 0;
        bool ended = false;
        bool clicked = false;
    };
    using UnitKey = std::pair<AdFormat, std::string>;

    void traceCall(std::string_view call, std::optional<AdFormat> format,
                   const std::string& adUnitId, nlohmann::ordered_json extra = {});
    // Worker side: reports the event to the trace (through the main thread) and the handlers.
    void deliver(const AdEvent& event);
    void deliverLater(double seconds, AdEvent event);
    AdEvent event(AdFormat format, AdEventKind kind, const std::string& adUnitId) const;
    AdEvent failure(AdFormat format, AdEventKind kind, const std::string& adUnitId,
                    AdErrorCode code) const;
    void endShow(std::uint64_t serial);    // worker: the ad leaves the screen
    void clickShow(std::uint64_t serial);  // worker: the ad is clicked (once per ad)

    const SimulatedAdsSettings settings_;
    MainThreadQueue& mainThread_;
    AdEventHub hub_;
    TraceSink trace_;
    std::string sdkKey_;
    bool testDevices_ = false;

    mutable std::mutex mutex_;  // what the worker's jobs and the main thread share
    bool initialized_ = false;
    std::map<UnitKey, Unit> units_;
    std::optional<Showing> showing_;
    std::uint64_t nextShow_ = 1;
    std::mt19937_64 random_;

    TimedWorker worker_;  // last: its thread stops before the state it uses goes
};

}  // namespace velmar::ads
