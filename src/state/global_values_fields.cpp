/*
 * Gives access by name to the static fields of GlobalValues through one table of names and typed
 * pointers. Setting a field finds its row and lets std::visit choose the parser for its type; the
 * JSON dump visits the same rows in table order. A copy of each value is taken during static
 * initialisation, row by row, and a reset writes those copies back by index. A new field type
 * needs an alternative in both variants and its own assign and toJson overloads.
 */
#include "state/global_values_fields.h"

#include <array>
#include <charconv>
#include <climits>
#include <type_traits>
#include <variant>

#include "state/global_values.h"

namespace VelmarGame {
namespace {

using CheckPoint = velmar::Handle<velmar::GameObject>;
using FieldRef = std::variant<int*, bool*, std::string*, CheckPoint*>;

// The pointer refers to the live static field, so reads and writes through it need no further
// copying. Its type in the variant decides which assign or toJson overload runs.
struct Field {
    std::string_view name;
    FieldRef ref;
};

// One row per field of GlobalValues, in declaration order.
const std::array kFields = {
    Field{"totalLvl", &GlobalValues::totalLvl},
    Field{"selectedCar", &GlobalValues::selectedCar},
    Field{"selectedLevel", &GlobalValues::selectedLevel},
    Field{"isWinner", &GlobalValues::isWinner},
    Field{"rewardType", &GlobalValues::rewardType},
    Field{"hitCount", &GlobalValues::hitCount},
    Field{"isMakeHurdleEasy", &GlobalValues::isMakeHurdleEasy},
    Field{"currentcarDamage", &GlobalValues::currentcarDamage},
    Field{"selectedMode", &GlobalValues::selectedMode},
    Field{"sceneName", &GlobalValues::sceneName},
    Field{"weather", &GlobalValues::weather},
    Field{"checkPoint", &GlobalValues::checkPoint},
    Field{"isLowRam", &GlobalValues::isLowRam},
    Field{"moregamesLink", &GlobalValues::moregamesLink},
    Field{"ppLink", &GlobalValues::ppLink},
    Field{"activeCar", &GlobalValues::activeCar},
    Field{"freeModeLvl", &GlobalValues::freeModeLvl},
    Field{"freeModeTotalLvls", &GlobalValues::freeModeTotalLvls},
    Field{"isGameover", &GlobalValues::isGameover},
};

// The defaults are the initial values in global_values.h, copied once at start-up.
// (GlobalValues' inline fields are initialised before this variable: the header that
// defines them comes first in this file.)
using Value = std::variant<int, bool, std::string, CheckPoint>;

// Slot i holds the value of row i, stored under the field's exact type: a bool lands as bool, not
// int. resetGlobalValues depends on both facts.
std::vector<Value> captureAll() {
    std::vector<Value> values;
    values.reserve(kFields.size());
    for (const Field& f : kFields) {
        std::visit([&](auto* p) { values.emplace_back(*p); }, f.ref);
    }
    return values;
}

// Must stay below kFields: captureAll walks that table, and variables in one file are initialised
// from top to bottom.
const std::vector<Value> kDefaults = captureAll();

// The match is exact and case-sensitive; null means there is no such row.
const Field* findField(std::string_view name) {
    for (const Field& f : kFields) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

std::string knownFields() {
    std::string list;
    for (const Field& f : kFields) {
        if (!list.empty()) list += ", ";
        list += f.name;
    }
    return list;
}

// Parses into a local first, so a refused text leaves the target untouched. std::from_chars
// accepts neither leading spaces nor a '+'.
std::optional<std::string> assign(std::string_view name, int* target, std::string_view text) {
    int value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    // On overflow std::from_chars still moves past all the digits, so "99999999999" gets the range
    // message, while "99999999999x" stops short of the end and falls to the general one below.
    if (ec == std::errc::result_out_of_range && end == last) {
        return "game-state field " + quoted(name) + " needs a whole number from " +
               std::to_string(INT_MIN) + " to " + std::to_string(INT_MAX) + ", got " + quoted(text);
    }
    // Checking the end refuses trailing text: "12x" parses as 12 but stops at the x.
    if (text.empty() || ec != std::errc() || end != last) {
        return "game-state field " + quoted(name) + " needs a whole number, got " + quoted(text);
    }
    *target = value;
    return std::nullopt;
}

// Only these four exact spellings count; "True" or "yes" is refused and the field keeps its value.
std::optional<std::string> assign(std::string_view name, bool* target, std::string_view text) {
    if (text == "true" || text == "1") {
        *target = true;
    } else if (text == "false" || text == "0") {
        *target = false;
    } else {
        return "game-state field " + quoted(name) + " needs true, false, 1 or 0, got " +
               quoted(text);
    }
    return std::nullopt;
}

std::optional<std::string> assign(std::string_view, std::string* target, std::string_view text) {
    *target = std::string(text);
    return std::nullopt;
}

// Needed although it always refuses: std::visit must compile for each pointer type in FieldRef.
std::optional<std::string> assign(std::string_view name, CheckPoint*, std::string_view) {
    return "game-state field " + quoted(name) +
           " holds a scene object (a checkpoint) and cannot be set from text";
}

nlohmann::ordered_json toJson(const int* p) {
    return *p;
}
nlohmann::ordered_json toJson(const bool* p) {
    return *p;
}
nlohmann::ordered_json toJson(const std::string* p) {
    return *p;
}
nlohmann::ordered_json toJson(const CheckPoint* p) {
    if (const velmar::GameObject* object = p->get()) return object->path();
    return nullptr;
}

}  // namespace

std::optional<std::string> setGlobalField(std::string_view name, std::string_view text) {
    const Field* field = findField(name);
    if (!field) {
        return "unknown game-state field " + quoted(name) + "; known fields: " + knownFields();
    }
    return std::visit([&](auto* p) { return assign(field->name, p, text); }, field->ref);
}

nlohmann::ordered_json globalFieldsToJson() {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const Field& f : kFields) {
        out[std::string(f.name)] = std::visit([](const auto* p) { return toJson(p); }, f.ref);
    }
    return out;
}

// The views point at the string literals in kFields, so they stay valid after the call.
std::vector<std::string_view> globalFieldNames() {
    std::vector<std::string_view> names;
    names.reserve(kFields.size());
    for (const Field& f : kFields) names.push_back(f.name);
    return names;
}

void resetGlobalValues() {
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        // The pointer's type names the alternative to take from kDefaults. std::get would throw on
        // a mismatch, which the shared row order rules out.
        std::visit(
            [&](auto* p) {
                using T = std::remove_pointer_t<decltype(p)>;
                *p = std::get<T>(kDefaults[i]);
            },
            kFields[i].ref);
    }
}

}  // namespace VelmarGame
