// LocalAnalytics: the analytics service as a local stand-in. Every event is appended as
// one JSON line to analytics.jsonl in the data directory (analytics_log.h: durable, never
// a torn line), e.g.
//
//   {"time":"2025-03-01T10:15:02.250Z","name":"level_start","params":{"start":"1-3"}}
//
// and reported to the trace sink once it is written.
//
// The dependency check runs on the service's own thread (a TimedWorker): after `check`
// seconds it opens the log (its one real dependency) and hands its status to the main
// thread. Headless runs move its virtual clock with the frames, so the check reports at
// the same frame every time. --analytics sets its behaviour:
//
//   deps=S     the check's result: available (default), or one of missing, disabled,
//              invalid, permission, update-required, updating, other
//   check=S    seconds the check takes, 0 to 60 (default 0.1)
//
// A check that finds the log unusable reports UnavailableOther. Events are taken
// whether or not the check has reported, or succeeded, as the service's own rules allow:
//   - names of 1 to 100 bytes; up to 25 parameters, named with 1 to 40 bytes, values of
//     at most 100 bytes; no control characters anywhere.
// An event outside them is dropped with one warn line.
//
// Calls come from the main thread.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics_sdk/analytics_log.h"
#include "platform/analytics_sdk/analytics_sdk.h"
#include "platform/core/main_thread_queue.h"
#include "platform/core/timed_worker.h"

namespace velmar::analytics {

struct LocalAnalyticsSettings {
    DependencyStatus deps = DependencyStatus::Available;
    double checkSeconds = 0.1;
};

// The settings a text gives (the defaults for an empty one), or nullopt with `error` set.
std::optional<LocalAnalyticsSettings> parseAnalyticsSettings(std::string_view text, std::string& error);

// The keys the text may hold, each with what it takes, for the help text.
std::string analyticsTextKeys();

class LocalAnalytics : public AnalyticsSdk {
public:
    static constexpr std::size_t kMaxNameBytes = 100;
    static constexpr std::size_t kMaxParameters = 25;
    static constexpr std::size_t kMaxParameterNameBytes = 40;
    static constexpr std::size_t kMaxValueBytes = 100;

    // Reported for each event written: its name and parameters (an object).
    using TraceSink = std::function<void(std::string_view name, const nlohmann::ordered_json& params)>;
    using WallClock = std::function<std::string()>;  // the "time" of a line

    LocalAnalytics(std::filesystem::path dataDir, AnalyticsApp app, LocalAnalyticsSettings settings,
                   TimedWorker::Clock clock, MainThreadQueue& mainThread = mainThreadQueue());
    ~LocalAnalytics() override;

    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    AnalyticsApp defaultApp() const override { return app_; }
    void logEvent(std::string_view name) override;
    void logEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) override;

    void setTraceSink(TraceSink sink) { trace_ = std::move(sink); }
    void setWallClock(WallClock clock) { wallClock_ = std::move(clock); }  // tests
    void advanceTo(double seconds) { worker_.advanceTo(seconds); }
    std::filesystem::path logPath() const { return log_.path(); }

    // Why an event may not be taken, or "" when it may.
    static std::string eventProblem(std::string_view name,
                                    const std::vector<AnalyticsParameter>& parameters);
    static std::string utcNow();  // "2025-03-01T10:15:02.250Z"

private:
    // Opens the log if it is not open; false when it cannot be. Takes the lock itself.
    bool openLog(std::string& error, std::vector<std::string>& notes);

    const AnalyticsApp app_;
    const LocalAnalyticsSettings settings_;
    MainThreadQueue& mainThread_;
    TraceSink trace_;
    WallClock wallClock_ = &LocalAnalytics::utcNow;
    std::mutex logMutex_;  // the check (worker) and the events (main) share the log
    AnalyticsLog log_;
    bool writeFailing_ = false;  // main thread: one warn line per run of failed writes
    TimedWorker worker_;         // last: its thread stops before the log goes
};

}  // namespace velmar::analytics
