// MaterialLibrary: every material of the game, loaded from content/materials.json, and
// the process-wide instance materials().
//
// The file:
//   {"materials": [
//     {"name": "CarRed", "color": "#b3141b", "metallic": 0.6, "roughness": 0.3},
//     {"name": "Glass", "color": [0.6, 0.8, 0.9, 0.35], "roughness": 0.05},
//     {"name": "Neon", "color": "#202020", "emission": "#40ff60"}
//   ]}
//   name       required, a non-empty string, each used once
//   color      required, [r, g, b], [r, g, b, a] (0-1) or "#rrggbb" / "#rrggbbaa";
//              alpha below 1 is drawn blended
//   emission   optional colour, default black
//   metallic   optional 0-1, default 0
//   roughness  optional 0-1, default 0.5
//   pattern    optional, the surface's procedural pattern by name (surface_pattern.h),
//              default "none"
//   patternColor  optional colour, the pattern's second colour (default black)
//   patternScale  optional, metres, above 0 and at most 1000 (default 1)
//   bump       optional 0-1, default 0.5
//   minPixels  optional 0-16: far away the surface swells so it stays at least that many
//              pixels thick (a chain seen from 50 m), default 0
// Any other key, a missing name or colour, a value out of range or a repeated name is
// an error naming the file, the JSON location and what was expected; a file that fails
// changes nothing.
//
// Materials live for the whole run. Loading again keeps the Material of every name that
// is still in the file (handles to it stay good and it takes the file's values) and
// drops the names that are gone (their handles read empty).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/material.h"

namespace velmar {

class MaterialLibrary {
public:
    // Reads a material file; on failure returns the error and leaves the library as it was.
    std::optional<std::string> loadFile(const std::filesystem::path& file);
    std::optional<std::string> parse(std::string_view text, std::string_view fileName);

    Material* get(std::string_view name) const;  // null when there is no such material
    std::vector<std::string> names() const;      // sorted
    bool empty() const { return entries_.empty(); }
    // Puts every material back to the values its file gave (tints undone): a new run
    // and tests start from the file.
    void resetToLoaded();

private:
    struct Entry {
        std::unique_ptr<Material> material;
        MaterialDesc loaded;
    };
    std::map<std::string, Entry, std::less<>> entries_;
};

// The game's one library. It is empty until the runner loads content/materials.json.
MaterialLibrary& materials();

}  // namespace velmar
