// The field table over GlobalValues: every field by name, for the command line
// (--set field=value) and the trace (a JSON object of the whole state).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace VelmarGame {

// Sets one field from text. Returns nothing on success, else the error message
// (unknown field, or text that is not a value of the field's type); the field is
// then left as it was. Ints take a whole decimal number within int range (an
// optional leading '-', nothing else around it); bools take true, false, 1 or 0;
// strings take any text. checkPoint holds a scene object and cannot be set from text.
std::optional<std::string> setGlobalField(std::string_view name, std::string_view text);

// Every field in declaration order. checkPoint is its object's path ("Root/Child"),
// or null while the handle is empty. An ordered_json, because a plain nlohmann::json
// object sorts its keys; it converts to nlohmann::json where order does not matter.
nlohmann::ordered_json globalFieldsToJson();

// The field names in declaration order.
std::vector<std::string_view> globalFieldNames();

// Puts every field back to its default (tests, and a fresh start).
void resetGlobalValues();

}  // namespace VelmarGame
