#include "platform/ads_sdk/ad_network.h"

#include <array>
#include <utility>

namespace velmar::ads {

namespace {

AdNetwork* gNetwork = nullptr;

template <class E, std::size_t N>
std::string_view nameIn(const std::array<std::pair<E, std::string_view>, N>& table, E value) {
    for (const auto& [v, name] : table) {
        if (v == value) return name;
    }
    return "?";
}

constexpr std::array<std::pair<AdFormat, std::string_view>, 2> kFormats{{
    {AdFormat::Interstitial, "interstitial"},
    {AdFormat::Rewarded, "rewarded"},
}};

constexpr std::array<std::pair<AdEventKind, std::string_view>, 8> kEvents{{
    {AdEventKind::Loaded, "loaded"},
    {AdEventKind::LoadFailed, "load-failed"},
    {AdEventKind::Displayed, "displayed"},
    {AdEventKind::DisplayFailed, "display-failed"},
    {AdEventKind::Clicked, "clicked"},
    {AdEventKind::Hidden, "hidden"},
    {AdEventKind::RevenuePaid, "revenue-paid"},
    {AdEventKind::RewardReceived, "reward-received"},
}};

constexpr std::array<std::pair<AdErrorCode, std::string_view>, 6> kErrors{{
    {AdErrorCode::None, "none"},
    {AdErrorCode::NoFill, "no-fill"},
    {AdErrorCode::NotInitialized, "not-initialized"},
    {AdErrorCode::NotReady, "not-ready"},
    {AdErrorCode::AlreadyShowing, "already-showing"},
    {AdErrorCode::DisplayFailed, "display-failed"},
}};

}  // namespace

std::string_view formatName(AdFormat format) {
    return nameIn(kFormats, format);
}

std::string_view eventName(AdEventKind kind) {
    return nameIn(kEvents, kind);
}

std::string_view errorName(AdErrorCode code) {
    return nameIn(kErrors, code);
}

AdNetwork* currentAdNetwork() {
    return gNetwork;
}

void setCurrentAdNetwork(AdNetwork* network) {
    gNetwork = network;
}

}  // namespace velmar::ads
