#include "platform/ads_sdk/simulated_ads_settings.h"

#include <array>

#include "platform/core/setting_list.h"

namespace velmar::ads {

namespace {

constexpr std::array<std::string_view, 3> kWatch{"full", "close-early", "player"};
constexpr std::array<std::string_view, 2> kDisplay{"ok", "fail"};
constexpr std::array<std::string_view, 2> kClick{"no", "yes"};

using Key = SettingKey<SimulatedAdsSettings>;

const std::array<Key, 7> kKeys{{
    {"fill", "a share from 0 to 1",
     [](SimulatedAdsSettings& s, std::string_view v) { return readNumber(v, 0, 1, s.fill); }},
    {"latency", "seconds from 0 to 60",
     [](SimulatedAdsSettings& s, std::string_view v) { return readNumber(v, 0, 60, s.latency); }},
    {"init", "seconds from 0 to 60",
     [](SimulatedAdsSettings& s, std::string_view v) {
         return readNumber(v, 0, 60, s.initSeconds);
     }},
    {"length", "seconds from 0.5 to 120",
     [](SimulatedAdsSettings& s, std::string_view v) { return readNumber(v, 0.5, 120, s.length); }},
    {"watch", "full, close-early or player",
     [](SimulatedAdsSettings& s, std::string_view v) {
         auto i = readChoice(v, kWatch);
         if (i) s.watch = static_cast<WatchBehaviour>(*i);
         return i.has_value();
     }},
    {"display", "ok or fail",
     [](SimulatedAdsSettings& s, std::string_view v) {
         auto i = readChoice(v, kDisplay);
         if (i) s.displayFails = *i == 1;
         return i.has_value();
     }},
    {"click", "yes or no",
     [](SimulatedAdsSettings& s, std::string_view v) {
         auto i = readChoice(v, kClick);
         if (i) s.click = *i == 1;
         return i.has_value();
     }},
}};

}  // namespace

std::optional<SimulatedAdsSettings> parseAdsSettings(std::string_view text, std::string& error) {
    return readSettingList<SimulatedAdsSettings>(text, kKeys, error);
}

std::string adsTextKeys() { return describeSettingKeys<SimulatedAdsSettings>(kKeys); }

}  // namespace velmar::ads
