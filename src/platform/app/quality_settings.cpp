#include "platform/app/quality_settings.h"

#include <set>

#include <nlohmann/json.hpp>

#include "platform/app/text_file.h"

namespace velmar {
namespace {

using nlohmann::json;

// A key of the file as the message shows it: quoted, with control characters escaped, so
// the message stays on one line whatever the file holds.
std::string quoted(const std::string& key) {
    return json(key).dump(-1, ' ', false, json::error_handler_t::replace);
}

// What a JSON value is, in the words of an error message.
std::string describe(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "the number " + value.dump();
        case json::value_t::number_float:
            return "the number " + value.dump();
        case json::value_t::string: {
            std::string text = value.dump();
            // The cut text is 37 characters plus three dots, 40 in all. The length includes the
            // quotes and escapes that dump() adds.
            if (text.size() > 40) text = text.substr(0, 37) + "...";
            return "the text " + text;
        }
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        default:
            return "something else";
    }
}

// Thrown inside this file only; parse() turns it into the error text.
struct QualityError {
    std::string where;  // "levels[1].msaa", or "" for the whole file
    std::string what;
};

bool isWholeNumber(const json& v) {
    return v.is_number_integer() || v.is_number_unsigned();
}

// A whole number that fits an int, or the error.
int wholeNumber(const json& v, const std::string& where, std::string_view expected) {
    // The JSON type decides, not the value: 4.0 is stored as a float and refused, though it equals
    // 4.
    if (!isWholeNumber(v))
        throw QualityError{where, "expected " + std::string(expected) + ", got " + describe(v)};
    // The parser stores non-negative integers as unsigned and negative ones as signed, so each
    // kind is read in its own type and checked before narrowing. 3000000000 is refused here
    // instead of wrapping to a negative int.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > 2147483647u)
            throw QualityError{where, "expected " + std::string(expected) + ", got " + describe(v)};
        return static_cast<int>(u);
    }
    const auto i = v.get<std::int64_t>();
    // Only the int range is checked here; a value such as -5 passes, and the caller applies the
    // field's own limits.
    if (i < -2147483648LL || i > 2147483647LL)
        throw QualityError{where, "expected " + std::string(expected) + ", got " + describe(v)};
    return static_cast<int>(i);
}

bool boolean(const json& v, const std::string& where) {
    if (!v.is_boolean()) throw QualityError{where, "expected true or false, got " + describe(v)};
    return v.get<bool>();
}

QualityLevel readLevel(const json& entry, const std::string& where) {
    if (!entry.is_object()) throw QualityError{where, "expected an object, got " + describe(entry)};
    static const char* const kFields[] = {"name", "shadows", "heavyEffects", "resolution", "msaa"};
    for (const char* field : kFields) {
        if (!entry.contains(field))
            throw QualityError{where, std::string("missing field \"") + field + "\""};
    }
    for (const auto& [key, unused] : entry.items()) {
        (void)unused;
        bool known = key == "renderScale";  // the one optional field
        for (const char* field : kFields) known = known || key == field;
        if (!known)
            throw QualityError{where, "unknown field " + quoted(key) +
                                          " (expected name, shadows, heavyEffects, resolution, "
                                          "msaa, renderScale)"};
    }

    QualityLevel level;
    const json& name = entry.at("name");
    if (!name.is_string() || name.get<std::string>().empty())
        throw QualityError{where + ".name", "expected a non-empty text, got " + describe(name)};
    level.name = name.get<std::string>();
    level.shadows = boolean(entry.at("shadows"), where + ".shadows");
    level.heavyEffects = boolean(entry.at("heavyEffects"), where + ".heavyEffects");

    const json& resolution = entry.at("resolution");
    if (!resolution.is_null()) {
        const std::string rwhere = where + ".resolution";
        if (!resolution.is_array() || resolution.size() != 2)
            throw QualityError{rwhere,
                               "expected [width, height] or null, got " + describe(resolution)};
        QualityResolution r;
        r.width = wholeNumber(resolution[0], rwhere + "[0]", "a width in pixels above 0");
        r.height = wholeNumber(resolution[1], rwhere + "[1]", "a height in pixels above 0");
        if (r.width <= 0)
            throw QualityError{rwhere + "[0]", "expected a width in pixels above 0, got " +
                                                   describe(resolution[0])};
        if (r.height <= 0)
            throw QualityError{rwhere + "[1]", "expected a height in pixels above 0, got " +
                                                   describe(resolution[1])};
        level.resolution = r;
    }

    if (auto scale = entry.find("renderScale"); scale != entry.end()) {
        if (!scale->is_number() || !(scale->get<double>() >= 0.25 && scale->get<double>() <= 1))
            throw QualityError{where + ".renderScale",
                               "expected a share of the screen from 0.25 to 1, got " + describe(*scale)};
        level.renderScale = scale->get<float>();
    }

    const json& msaa = entry.at("msaa");
    constexpr std::string_view kMsaa = "a whole number of samples: 0, 1, 2, 4 or 8";
    level.msaa = wholeNumber(msaa, where + ".msaa", kMsaa);
    if (level.msaa != 0 && level.msaa != 1 && level.msaa != 2 && level.msaa != 4 && level.msaa != 8)
        throw QualityError{where + ".msaa",
                           "expected " + std::string(kMsaa) + ", got " + describe(msaa)};
    return level;
}

}  // namespace

QualitySettings QualitySettings::builtIn() {
    QualitySettings q;
    q.levels_.push_back(QualityLevel{"Low", false, false, QualityResolution{800, 480}, 0, 0.6f});
    q.levels_.push_back(QualityLevel{"High", true, true, std::nullopt, 0});
    return q;
}

std::optional<QualitySettings> QualitySettings::loadFile(const std::string& path,
                                                         std::string& error) {
    std::string reason;
    auto text = readTextFile(path, &reason);
    if (!text) {
        error = path + ": cannot be read (" + reason +
                "; expected the quality file, a JSON object with \"levels\")";
        return std::nullopt;
    }
    return parse(*text, path, error);
}

std::optional<QualitySettings> QualitySettings::parse(std::string_view text,
                                                      std::string_view fileName,
                                                      std::string& error) {
    error.clear();
    json root;
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {  // syntax, or a number too large for any type
        error = std::string(fileName) + ": not valid JSON (" + e.what() + ")";
        return std::nullopt;
    }
    try {
        if (!root.is_object())
            throw QualityError{"", "expected an object with \"levels\", got " + describe(root)};
        for (const auto& [key, unused] : root.items()) {
            (void)unused;
            if (key != "levels")
                throw QualityError{"", "unknown field " + quoted(key) + " (expected only \"levels\")"};
        }
        if (!root.contains("levels")) throw QualityError{"", "missing field \"levels\""};
        const json& list = root.at("levels");
        if (!list.is_array() || list.empty())
            throw QualityError{
                "levels", "expected a non-empty list of quality levels, got " + describe(list)};

        QualitySettings q;
        std::set<std::string> names;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string where = "levels[" + std::to_string(i) + "]";
            QualityLevel level = readLevel(list[i], where);
            if (!names.insert(level.name).second)
                throw QualityError{where + ".name",
                                   "expected a name not used by an earlier level, got \"" +
                                       level.name + "\" again"};
            q.levels_.push_back(std::move(level));
        }
        return q;
    } catch (const QualityError& e) {
        error = std::string(fileName) + ": " + (e.where.empty() ? "" : e.where + ": ") + e.what;
        return std::nullopt;
    }
}

const QualityLevel* QualitySettings::level(int index) const {
    // With two levels, 0 and 1 are valid and 2 gives null. The pointer refers into this object's
    // list, so it must not outlive the object or a replacement of its contents.
    if (index < 0 || index >= count()) return nullptr;
    return &levels_[static_cast<std::size_t>(index)];
}

int QualitySettings::indexOf(std::string_view name) const {
    for (int i = 0; i < count(); ++i) {
        // Returns the first match; parse() keeps names unique, so for a loaded table it is the
        // only one.
        if (levels_[static_cast<std::size_t>(i)].name == name) return i;
    }
    return -1;
}

}  // namespace velmar
