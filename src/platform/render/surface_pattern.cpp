// Pattern names, in the order of the enum (the shaders number them the same way).
#include "platform/render/surface_pattern.h"

namespace velmar {

std::string_view surfacePatternName(SurfacePattern pattern) {
    const auto i = static_cast<std::size_t>(pattern);
    return i < kSurfacePatternNames.size() ? kSurfacePatternNames[i] : std::string_view("none");
}

std::optional<SurfacePattern> surfacePatternNamed(std::string_view name) {
    for (std::size_t i = 0; i < kSurfacePatternNames.size(); ++i) {
        if (kSurfacePatternNames[i] == name) return static_cast<SurfacePattern>(i);
    }
    return std::nullopt;
}

}  // namespace velmar
