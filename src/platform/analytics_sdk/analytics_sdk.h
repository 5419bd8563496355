// AnalyticsSdk: what the game asks of an analytics service.
//
// Before use the service checks (and where it can, fixes) what it depends on; the check
// runs in the background and its result is delivered on the main thread. The service
// then names its default app (a name and an app id), takes events by name, with or
// without string parameters, and offers its own names for two events every game sends:
// a level started and a level ended.
//
// All calls are made from the main thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::analytics {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};
std::string_view statusName(DependencyStatus status);  // "Available", "UnavailableMissing", ...

struct AnalyticsApp {
    std::string name;
    std::string appId;
};

struct AnalyticsParameter {
    std::string name;
    std::string value;
};

// The service's names for the two predefined events.
inline constexpr std::string_view kEventLevelStart = "level_start";
inline constexpr std::string_view kEventLevelEnd = "level_end";

class AnalyticsSdk {
public:
    virtual ~AnalyticsSdk() = default;

    // Starts the check; `done` runs on the main thread with its result.
    virtual void checkAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
    virtual AnalyticsApp defaultApp() const = 0;
    virtual void logEvent(std::string_view name) = 0;
    virtual void logEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) = 0;
};

// The service of the running game: null before the runner (or a test) sets one, and in a
// run that has none; the game's analytics code then does nothing.
AnalyticsSdk* currentAnalytics();
void setCurrentAnalytics(AnalyticsSdk* sdk);

}  // namespace velmar::analytics
