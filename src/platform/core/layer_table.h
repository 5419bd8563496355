// The project's layer table: names for the layer numbers 0-31 (content/layers.json)
// and which pairs of layers never collide. Game code compares layers by name, so the
// numbers behind the names are content, not code.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmar {

class LayerTable {
public:
    static constexpr int kCount = 32;

    LayerTable();  // only layer 0, "Default"

    // Reads a layer table file; on a malformed file returns the error (file, JSON
    // location, what was expected) and leaves the table unchanged.
    std::optional<std::string> load(const std::filesystem::path& file);
    std::optional<std::string> parse(std::string_view text, std::string_view fileName);

    const std::string& nameOf(int layer) const;  // "" for an unnamed or invalid layer
    int layerOf(std::string_view name) const;    // -1 when no layer has that name
    bool collides(int a, int b) const;           // the collision matrix
    std::uint32_t collisionMask(int layer) const;  // bit b set: collides with layer b
    void setCollides(int a, int b, bool collide);

    friend bool operator==(const LayerTable&, const LayerTable&) = default;

private:
    std::array<std::string, kCount> names_;
    std::array<std::uint32_t, kCount> collisionMask_;
};

}  // namespace velmar
