// --dump-tree: the loaded scene tree as one JSON object, per object its name, path,
// active flags, tag, layer and world position, rotation (Euler degrees) and scale.
#pragma once

#include <nlohmann/json.hpp>

namespace velmar {

class World;

nlohmann::ordered_json dumpTree(const World& world);

}  // namespace velmar
