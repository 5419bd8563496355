#include "platform/analytics_sdk/local_analytics.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/app/log.h"
#include "platform/core/setting_list.h"

namespace velmar::analytics {

namespace {

// In the order of DependencyStatus.
constexpr std::array<std::string_view, 8> kDeps{
    "available", "disabled",        "invalid",  "missing",
    "permission", "update-required", "updating", "other",
};

using Key = SettingKey<LocalAnalyticsSettings>;

const std::array<Key, 2> kKeys{{
    {"deps", "available, missing, disabled, invalid, permission, update-required, updating or other",
     [](LocalAnalyticsSettings& s, std::string_view v) {
         auto i = readChoice(v, kDeps);
         if (i) s.deps = static_cast<DependencyStatus>(*i);
         return i.has_value();
     }},
    {"check", "seconds from 0 to 60",
     [](LocalAnalyticsSettings& s, std::string_view v) {
         return readNumber(v, 0, 60, s.checkSeconds);
     }},
}};

bool hasControlBytes(std::string_view text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) return true;
    }
    return false;
}

std::string problemOf(std::string_view what, std::string_view text, std::size_t maxBytes) {
    if (text.empty()) return std::string(what) + " is empty";
    if (text.size() > maxBytes) {
        return std::string(what) + " is " + std::to_string(text.size()) + " bytes long (at most " +
               std::to_string(maxBytes) + ")";
    }
    if (hasControlBytes(text)) return std::string(what) + " holds a control character";
    return {};
}

}  // namespace

std::optional<LocalAnalyticsSettings> parseAnalyticsSettings(std::string_view text, std::string& error) {
    return readSettingList<LocalAnalyticsSettings>(text, kKeys, error);
}

std::string analyticsTextKeys() { return describeSettingKeys<LocalAnalyticsSettings>(kKeys); }

LocalAnalytics::LocalAnalytics(std::filesystem::path dataDir, AnalyticsApp app,
                               LocalAnalyticsSettings settings, TimedWorker::Clock clock,
                               MainThreadQueue& mainThread)
    : app_(std::move(app)),
      settings_(settings),
      mainThread_(mainThread),
      log_(std::move(dataDir)),
      worker_(clock) {}

LocalAnalytics::~LocalAnalytics() = default;

std::string LocalAnalytics::utcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(millis));
    return text;
}

std::string LocalAnalytics::eventProblem(std::string_view name,
                                         const std::vector<AnalyticsParameter>& parameters) {
    if (std::string p = problemOf("the event name", name, kMaxNameBytes); !p.empty()) return p;
    if (parameters.size() > kMaxParameters) {
        return std::to_string(parameters.size()) + " parameters (at most " +
               std::to_string(kMaxParameters) + ")";
    }
    for (const AnalyticsParameter& p : parameters) {
        if (std::string bad = problemOf("a parameter name", p.name, kMaxParameterNameBytes); !bad.empty())
            return bad;
        if (p.value.size() > kMaxValueBytes || hasControlBytes(p.value)) {
            return "the value of '" + p.name + "' is longer than " + std::to_string(kMaxValueBytes) +
                   " bytes or holds a control character";
        }
    }
    return {};
}

bool LocalAnalytics::openLog(std::string& error, std::vector<std::string>& notes) {
    std::lock_guard lock(logMutex_);
    return log_.open(error, notes);
}

void LocalAnalytics::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    worker_.after(settings_.checkSeconds, [this, done = std::move(done)] {
        std::string error;
        std::vector<std::string> notes;
        const bool usable = openLog(error, notes);
        DependencyStatus status = settings_.deps;
        if (status == DependencyStatus::Available && !usable) status = DependencyStatus::UnavailableOther;
        // The log lines and the result belong to the main thread, like everything the
        // game sees.
        mainThread_.post([done, status, error, notes] {
            for (const std::string& note : notes) log::warn("analytics: " + note);
            if (!error.empty()) log::error("analytics: " + error);
            done(status);
        });
    });
}

void LocalAnalytics::logEvent(std::string_view name) {
    logEvent(name, {});
}

void LocalAnalytics::logEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) {
    if (std::string problem = eventProblem(name, parameters); !problem.empty()) {
        log::warn("analytics: an event was dropped: " + problem);
        return;
    }
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const AnalyticsParameter& p : parameters) params[p.name] = p.value;
    nlohmann::ordered_json line{{"time", wallClock_()}, {"name", name}};
    if (!parameters.empty()) line["params"] = params;
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

    std::string error;
    std::vector<std::string> notes;
    bool written = false;
    {
        std::lock_guard lock(logMutex_);
        written = log_.open(error, notes) && log_.append(text, error);
    }
    for (const std::string& note : notes) log::warn("analytics: " + note);
    if (!written) {
        // Said once while writing keeps failing, not at every event.
        if (!writeFailing_) log::error("analytics: events are not being kept: " + error);
        writeFailing_ = true;
    } else if (writeFailing_) {
        log::info("analytics: events are being kept again");
        writeFailing_ = false;
    }
    if (trace_) trace_(name, params);
}

}  // namespace velmar::analytics
