#include "platform/core/setting_list.h"

#include <charconv>
#include <cmath>

namespace velmar {

std::optional<std::vector<SettingItem>> splitSettingList(std::string_view text, std::string& error) {
    std::vector<SettingItem> items;
    if (text.empty()) return items;
    std::size_t from = 0;
    while (true) {
        std::size_t comma = text.find(',', from);
        std::string_view item =
            text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from);
        std::size_t eq = item.find('=');
        if (item.empty()) {
            error = "an empty setting (two commas, or one at an end)";
            return std::nullopt;
        }
        if (eq == std::string_view::npos || eq == 0) {
            error = "'" + shownAsGiven(item) + "': expected KEY=VALUE";
            return std::nullopt;
        }
        items.push_back(SettingItem{item.substr(0, eq), item.substr(eq + 1)});
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    return items;
}

std::string shownAsGiven(std::string_view text) {
    constexpr std::size_t kShown = 40;
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    if (text.size() > kShown) out += "...";
    return out;
}

bool readNumber(std::string_view text, double low, double high, double& out) {
    if (text.empty() || text.front() == '+') return false;
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(v)) return false;
    if (v < low || v > high) return false;
    out = v;
    return true;
}

std::optional<std::size_t> readChoice(std::string_view text, std::span<const std::string_view> names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == text) return i;
    }
    return std::nullopt;
}

}  // namespace velmar
