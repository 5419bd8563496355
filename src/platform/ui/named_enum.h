// Enumerations that scene files spell by name ("horizontal", "radial360", "center"):
// one table of names per enumeration gives its field codec, its names for messages and
// the reverse look-up, so a misspelt value is refused with the list of allowed ones.
//
//   template <> struct EnumNames<FillMethod> {
//       static constexpr std::array<EnumEntry<FillMethod>, 2> entries{{
//           {FillMethod::Horizontal, "horizontal"}, {FillMethod::Vertical, "vertical"}}};
//   };
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/field_codec.h"

namespace velmar {

template <class E>
struct EnumEntry {  // one value and its name in scene files
    E value;
    std::string_view name;
};

template <class E>
struct EnumNames {};  // specialised with a static constexpr `entries` array

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::entries;
};

template <NamedEnum E>
std::string_view enumName(E value) {  // "" for a value outside the table
    for (const auto& e : EnumNames<E>::entries) {
        if (e.value == value) return e.name;
    }
    return "";
}

template <NamedEnum E>
std::optional<E> enumFromName(std::string_view name) {  // exact spelling only
    for (const auto& e : EnumNames<E>::entries) {
        if (e.name == name) return e.value;
    }
    return std::nullopt;
}

template <NamedEnum E>
std::string enumChoices() {  // `one of "a", "b", "c"` for messages
    std::string out = "one of ";
    bool first = true;
    for (const auto& e : EnumNames<E>::entries) {
        if (!first) out += ", ";
        out += '"';
        out += e.name;
        out += '"';
        first = false;
    }
    return out;
}

template <NamedEnum E>
struct FieldCodec<E> {
    static void read(E& v, const nlohmann::json& j, FieldContext& ctx) {
        if (!j.is_string()) ctx.fail(enumChoices<E>());
        const auto& name = j.get_ref<const std::string&>();
        std::optional<E> found = enumFromName<E>(name);
        if (!found) ctx.fail(enumChoices<E>() + ", not \"" + name + "\"");
        v = *found;
    }
    static void copy(const E& s, E& d, const Remap&) { d = s; }
};

}  // namespace velmar
