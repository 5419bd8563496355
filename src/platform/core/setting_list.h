// SettingList: a short "key=value,key=value" text, as the command line's --ads and
// --analytics take it, read against a table of the keys it may hold.
//
//   static const SettingKey<MySettings> keys[] = {
//       {"fill", "a share from 0 to 1", [](MySettings& s, std::string_view v) {
//            return readNumber(v, 0, 1, s.fill); }},
//       ...};
//   std::string error;
//   auto settings = readSettingList<MySettings>("fill=0.5", keys, error);
//
// An empty text gives the defaults. Every item needs a key of the table and a value;
// a key may be given once. Errors name the item as given and what the key takes, and
// list the keys when the key is unknown.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmar {

template <class Settings>
struct SettingKey {
    std::string_view key;
    std::string_view takes;  // what the value may be, for error messages
    std::function<bool(Settings&, std::string_view value)> read;  // false: not such a value
};

struct SettingItem {
    std::string_view key;
    std::string_view value;
};

// The items of the text, split at commas and at each item's first '='; nullopt with
// `error` set for an empty item, one without '=' or an empty key.
std::optional<std::vector<SettingItem>> splitSettingList(std::string_view text, std::string& error);

// A finite decimal number from `low` to `high` (both included), written plainly.
bool readNumber(std::string_view text, double low, double high, double& out);

// One of `names`: its index.
std::optional<std::size_t> readChoice(std::string_view text, std::span<const std::string_view> names);

// `text` as an error message shows what was given: control and non-ASCII bytes as \xNN,
// cut to about 40 bytes with "..." after, so a message stays one readable line.
std::string shownAsGiven(std::string_view text);

// "fill (a share from 0 to 1), latency (seconds from 0 to 60)": every key of the table
// with what it takes, as help texts list them.
template <class Settings>
std::string describeSettingKeys(std::span<const SettingKey<Settings>> keys) {
    std::string text;
    for (const auto& k : keys) {
        if (!text.empty()) text += ", ";
        text += std::string(k.key) + " (" + std::string(k.takes) + ")";
    }
    return text;
}

template <class Settings>
std::optional<Settings> readSettingList(std::string_view text,
                                        std::span<const SettingKey<Settings>> keys,
                                        std::string& error, Settings settings = {}) {
    auto items = splitSettingList(text, error);
    if (!items) return std::nullopt;
    std::vector<std::string_view> seen;
    for (const SettingItem& item : *items) {
        const SettingKey<Settings>* key = nullptr;
        for (const auto& k : keys) {
            if (k.key == item.key) key = &k;
        }
        if (!key) {
            error = "unknown setting '" + shownAsGiven(item.key) + "' (settings:";
            for (const auto& k : keys) error += " " + std::string(k.key);
            error += ")";
            return std::nullopt;
        }
        for (std::string_view s : seen) {
            if (s == item.key) {
                error = "'" + std::string(item.key) + "' is given twice";
                return std::nullopt;
            }
        }
        seen.push_back(item.key);
        if (!key->read(settings, item.value)) {
            error = "'" + std::string(item.key) + "=" + shownAsGiven(item.value) + "': " +
                    std::string(item.key) + " takes " + std::string(key->takes);
            return std::nullopt;
        }
    }
    return settings;
}

}  // namespace velmar
