#include "platform/ads_sdk/simulated_ad_network.h"

#include <algorithm>

namespace velmar::ads {

namespace {

constexpr std::string_view kNetworkName = "simulated";
// What an impression earns, so revenue events carry a plausible figure.
constexpr double kRevenue[] = {0.004, 0.012};  // interstitial, rewarded
constexpr std::string_view kRewardLabel = "reward";
constexpr int kRewardAmount = 1;

std::string_view errorMessage(AdErrorCode code) {
    switch (code) {
        case AdErrorCode::NoFill: return "no ad to show for this unit";
        case AdErrorCode::NotInitialized: return "the SDK is not initialised yet";
        case AdErrorCode::NotReady: return "no ad is loaded for this unit";
        case AdErrorCode::AlreadyShowing: return "another ad is on the screen";
        case AdErrorCode::DisplayFailed: return "the ad could not be displayed";
        case AdErrorCode::None: break;
    }
    return "";
}

}  // namespace

SimulatedAdNetwork::SimulatedAdNetwork(SimulatedAdsSettings settings, TimedWorker::Clock clock,
                                       std::uint64_t seed, MainThreadQueue& mainThread)
    : settings_(settings), mainThread_(mainThread), random_(seed), worker_(clock) {}

SimulatedAdNetwork::~SimulatedAdNetwork() = default;

void SimulatedAdNetwork::setTraceSink(TraceSink sink) {
    trace_ = std::move(sink);
}

void SimulatedAdNetwork::advanceTo(double seconds) {
    worker_.advanceTo(seconds);
}

void SimulatedAdNetwork::traceCall(std::string_view call, std::optional<AdFormat> format,
                                   const std::string& adUnitId, nlohmann::ordered_json extra) {
    if (!trace_) return;
    nlohmann::ordered_json fields{{"call", call}};
    if (format) {
        fields["format"] = formatName(*format);
        fields["unit"] = adUnitId;
    }
    if (extra.is_object()) {
        for (auto it = extra.begin(); it != extra.end(); ++it) fields[it.key()] = it.value();
    }
    trace_(std::move(fields));
}

AdEvent SimulatedAdNetwork::event(AdFormat format, AdEventKind kind,
                                  const std::string& adUnitId) const {
    AdEvent e;
    e.format = format;
    e.kind = kind;
    e.adUnitId = adUnitId;
    e.info = AdInfo{adUnitId, std::string(kNetworkName),
                    kind == AdEventKind::RevenuePaid ? kRevenue[static_cast<int>(format)] : 0};
    if (kind == AdEventKind::RewardReceived) e.reward = AdReward{std::string(kRewardLabel), kRewardAmount};
    return e;
}

AdEvent SimulatedAdNetwork::failure(AdFormat format, AdEventKind kind, const std::string& adUnitId,
                                    AdErrorCode code) const {
    AdEvent e = event(format, kind, adUnitId);
    e.error = AdError{code, std::string(errorMessage(code))};
    return e;
}

void SimulatedAdNetwork::deliver(const AdEvent& e) {
    if (trace_) {
        nlohmann::ordered_json fields{{"event", eventName(e.kind)},
                                      {"format", formatName(e.format)},
                                      {"unit", e.adUnitId}};
        if (e.error.code != AdErrorCode::None) fields["error"] = errorName(e.error.code);
        if (e.kind == AdEventKind::RevenuePaid) fields["revenue"] = e.info.revenue;
        if (e.kind == AdEventKind::RewardReceived) fields["reward"] = e.reward.amount;
        // Posted before the handlers run, so the line comes before whatever they hand over.
        mainThread_.post([sink = trace_, fields = std::move(fields)] { sink(fields); });
    }
    hub_.fire(e);
}

void SimulatedAdNetwork::deliverLater(double seconds, AdEvent e) {
    worker_.after(seconds, [this, e = std::move(e)] { deliver(e); });
}

// ---- set-up -------------------------------------------------------------------------

void SimulatedAdNetwork::setSdkKey(std::string key) {
    traceCall("sdk-key", std::nullopt, {}, {{"given", !key.empty()}});
    sdkKey_ = std::move(key);
}

void SimulatedAdNetwork::setTestDeviceAdvertisingIdentifiers(std::vector<std::string> ids) {
    traceCall("test-devices", std::nullopt, {}, {{"count", ids.size()}});
    testDevices_ = !ids.empty();
}

void SimulatedAdNetwork::addInitializedHandler(AdInitializedHandler handler) {
    hub_.addInitialized(std::move(handler));
}

void SimulatedAdNetwork::addHandler(AdFormat format, AdEventKind kind, AdEventHandler handler) {
    hub_.add(format, kind, std::move(handler));
}

void SimulatedAdNetwork::initialize() {
    traceCall("initialize", std::nullopt, {});
    AdSdkConfiguration configuration{testDevices_};
    worker_.after(settings_.initSeconds, [this, configuration] {
        {
            std::lock_guard lock(mutex_);
            initialized_ = true;
        }
        if (trace_) {
            mainThread_.post([sink = trace_] { sink({{"event", "initialized"}}); });
        }
        hub_.fireInitialized(configuration);
    });
}

// ---- loading ------------------------------------------------------------------------

void SimulatedAdNetwork::load(AdFormat format, const std::string& adUnitId) {
    std::unique_lock lock(mutex_);
    Unit& unit = units_[{format, adUnitId}];
    if (!initialized_) {
        lock.unlock();
        traceCall("load", format, adUnitId);
        deliverLater(0, failure(format, AdEventKind::LoadFailed, adUnitId, AdErrorCode::NotInitialized));
        return;
    }
    if (unit.loading || unit.ready) {
        // One ad per unit at a time: a load asked for again changes nothing.
        const char* note = unit.loading ? "already-loading" : "already-loaded";
        lock.unlock();
        traceCall("load", format, adUnitId, {{"note", note}});
        return;
    }
    unit.loading = true;
    // Drawn now, on the main thread, in the order of the requests: the same run fills the
    // same loads however the threads are scheduled.
    const bool fills = std::uniform_real_distribution<double>(0, 1)(random_) < settings_.fill;
    lock.unlock();
    traceCall("load", format, adUnitId);
    worker_.after(settings_.latency, [this, format, adUnitId, fills] {
        {
            std::lock_guard lock(mutex_);
            Unit& u = units_[{format, adUnitId}];
            u.loading = false;
            u.ready = fills;
        }
        deliver(fills ? event(format, AdEventKind::Loaded, adUnitId)
                      : failure(format, AdEventKind::LoadFailed, adUnitId, AdErrorCode::NoFill));
    });
}

bool SimulatedAdNetwork::isReady(AdFormat format, const std::string& adUnitId) {
    bool ready = false;
    {
        std::lock_guard lock(mutex_);
        auto it = units_.find({format, adUnitId});
        ready = it != units_.end() && it->second.ready;
    }
    traceCall("ready", format, adUnitId, {{"ready", ready}});
    return ready;
}

// ---- showing ------------------------------------------------------------------------

void SimulatedAdNetwork::show(AdFormat format, const std::string& adUnitId) {
    traceCall("show", format, adUnitId);
    std::unique_lock lock(mutex_);
    Unit& unit = units_[{format, adUnitId}];
    AdErrorCode refused = AdErrorCode::None;
    if (showing_) {
        refused = AdErrorCode::AlreadyShowing;
    } else if (!unit.ready) {
        refused = AdErrorCode::NotReady;
    } else {
        unit.ready = false;  // a shown ad is used up; the next one needs a load
        if (settings_.displayFails) refused = AdErrorCode::DisplayFailed;
    }
    if (refused != AdErrorCode::None) {
        lock.unlock();
        deliverLater(0, failure(format, AdEventKind::DisplayFailed, adUnitId, refused));
        return;
    }
    const std::uint64_t serial = nextShow_++;
    showing_ = Showing{format, adUnitId, worker_.now(), serial};
    lock.unlock();

    deliverLater(0, event(format, AdEventKind::Displayed, adUnitId));
    deliverLater(0, event(format, AdEventKind::RevenuePaid, adUnitId));
    const double length = settings_.length;
    if (settings_.click) worker_.after(length / 4, [this, serial] { clickShow(serial); });
    worker_.after(length, [this, serial] {
        AdEvent reward;
        {
            std::lock_guard lock(mutex_);
            if (!showing_ || showing_->serial != serial) return;  // closed before its end
            showing_->ended = true;
            if (showing_->format != AdFormat::Rewarded) return;
            reward = event(AdFormat::Rewarded, AdEventKind::RewardReceived, showing_->adUnitId);
        }
        deliver(reward);
    });
    switch (settings_.watch) {
        case WatchBehaviour::Full:
            worker_.after(length + SimulatedAdsSettings::kClosedAfterEnd,
                          [this, serial] { endShow(serial); });
            break;
        case WatchBehaviour::CloseEarly:
            worker_.after(length / 2, [this, serial] { endShow(serial); });
            break;
        case WatchBehaviour::Player:
            break;
    }
}

void SimulatedAdNetwork::endShow(std::uint64_t serial) {
    AdEvent hidden;
    {
        std::lock_guard lock(mutex_);
        if (!showing_ || showing_->serial != serial) return;  // already closed
        hidden = event(showing_->format, AdEventKind::Hidden, showing_->adUnitId);
        showing_.reset();
    }
    deliver(hidden);
}

void SimulatedAdNetwork::clickShow(std::uint64_t serial) {
    AdEvent clicked;
    {
        std::lock_guard lock(mutex_);
        if (!showing_ || showing_->serial != serial || showing_->clicked) return;
        showing_->clicked = true;  // one click counts per ad
        clicked = event(showing_->format, AdEventKind::Clicked, showing_->adUnitId);
    }
    deliver(clicked);
}

std::optional<AdScreen> SimulatedAdNetwork::screen() const {
    std::lock_guard lock(mutex_);
    if (!showing_) return std::nullopt;
    const double elapsed = worker_.now() - showing_->start;
    return AdScreen{showing_->format, showing_->adUnitId, settings_.length,
                    std::max(0.0, settings_.length - elapsed), showing_->ended};
}

void SimulatedAdNetwork::closeByPlayer() {
    std::uint64_t serial = 0;
    {
        std::lock_guard lock(mutex_);
        if (!showing_) return;
        serial = showing_->serial;
    }
    traceCall("close", std::nullopt, {});
    worker_.after(0, [this, serial] { endShow(serial); });
}

void SimulatedAdNetwork::clickByPlayer() {
    std::uint64_t serial = 0;
    {
        std::lock_guard lock(mutex_);
        if (!showing_ || showing_->clicked) return;
        serial = showing_->serial;
    }
    worker_.after(0, [this, serial] { clickShow(serial); });
}

}  // namespace velmar::ads
