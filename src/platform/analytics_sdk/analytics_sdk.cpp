#include "platform/analytics_sdk/analytics_sdk.h"

#include <array>
#include <utility>

namespace velmar::analytics {

namespace {

AnalyticsSdk* gSdk = nullptr;

constexpr std::array<std::pair<DependencyStatus, std::string_view>, 8> kStatusNames{{
    {DependencyStatus::Available, "Available"},
    {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
    {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
    {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
    {DependencyStatus::UnavailablePermission, "UnavailablePermission"},
    {DependencyStatus::UnavailableUpdateRequired, "UnavailableUpdateRequired"},
    {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
    {DependencyStatus::UnavailableOther, "UnavailableOther"},
}};

}  // namespace

std::string_view statusName(DependencyStatus status) {
    for (const auto& [s, name] : kStatusNames) {
        if (s == status) return name;
    }
    return "?";
}

AnalyticsSdk* currentAnalytics() {
    return gSdk;
}

void setCurrentAnalytics(AnalyticsSdk* sdk) {
    gSdk = sdk;
}

}  // namespace velmar::analytics
