// Fog mode names as scene files write them.
#include "platform/render/render_settings.h"

namespace velmar {

std::string_view fogModeName(FogMode mode) {
    return kFogModeNames[static_cast<std::size_t>(mode)];
}

std::optional<FogMode> fogModeNamed(std::string_view name) {
    for (std::size_t i = 0; i < kFogModeNames.size(); ++i) {
        if (kFogModeNames[i] == name) return static_cast<FogMode>(i);
    }
    return std::nullopt;
}

}  // namespace velmar
