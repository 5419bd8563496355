#include "platform/core/layer_table.h"

#include <nlohmann/json.hpp>

#include "platform/app/text_file.h"

namespace velmar {

LayerTable::LayerTable() {
    names_[0] = "Default";
    // All bits set means every pair collides until setCollides clears it.
    collisionMask_.fill(0xffffffffu);
}

const std::string& LayerTable::nameOf(int layer) const {
    // The result is a reference, so the fallback needs a string that outlives the call.
    static const std::string empty;
    if (layer < 0 || layer >= kCount) return empty;
    return names_[static_cast<std::size_t>(layer)];
}

int LayerTable::layerOf(std::string_view name) const {
    // Unnamed layers are stored as empty strings, so a search for "" would otherwise return the
    // first of them.
    if (name.empty()) return -1;
    for (int i = 0; i < kCount; ++i) {
        if (names_[static_cast<std::size_t>(i)] == name) return i;
    }
    return -1;
}

bool LayerTable::collides(int a, int b) const {
    if (a < 0 || a >= kCount || b < 0 || b >= kCount) return false;
    return (collisionMask_[static_cast<std::size_t>(a)] >> b) & 1u;
}

std::uint32_t LayerTable::collisionMask(int layer) const {
    if (layer < 0 || layer >= kCount) return 0;
    return collisionMask_[static_cast<std::size_t>(layer)];
}

void LayerTable::setCollides(int a, int b, bool collide) {
    if (a < 0 || a >= kCount || b < 0 || b >= kCount) return;
    // Both masks are written to keep the matrix symmetric: setCollides(2, 5, false) clears bit 5
    // of mask 2 and bit 2 of mask 5.
    auto set = [&](int x, int y) {
        auto& m = collisionMask_[static_cast<std::size_t>(x)];
        m = collide ? (m | (1u << y)) : (m & ~(1u << y));
    };
    set(a, b);
    set(b, a);
}

std::optional<std::string> LayerTable::load(const std::filesystem::path& file) {
    std::string reason;
    auto text = readTextFile(file, &reason);
    if (!text) return file.string() + ": cannot be read (" + reason + ")";
    return parse(*text, file.string());
}

std::optional<std::string> LayerTable::parse(std::string_view text, std::string_view fileName) {
    using nlohmann::json;
    auto fail = [&](std::string_view where, std::string_view what) {
        return std::string(fileName) + ": at " + std::string(where) + ": expected " +
               std::string(what);
    };
    // With exceptions turned off, bad JSON comes back as a discarded value.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) return std::string(fileName) + ": not valid JSON";
    if (!doc.is_object()) return fail("/", "an object with \"layers\"");
    // Starts from the defaults, not from the current table, so earlier names and ignored pairs are
    // dropped on success. Layer 0 stays "Default" unless the file renames it.
    LayerTable next;
    auto layers = doc.find("layers");
    if (layers == doc.end() || !layers->is_object()) {
        return fail("/layers", "an object of layer numbers to names");
    }
    for (auto& [key, value] : layers->items()) {
        std::string where = "/layers/" + key;
        int n = -1;
        try {
            std::size_t used = 0;
            // stoi stops at the first non-digit: "3x" gives 3 with used at 1, which the length
            // check turns into -1. It throws on text without a number or on overflow.
            n = std::stoi(key, &used);
            if (used != key.size()) n = -1;
        } catch (...) {
            n = -1;
        }
        // Only plain numbers: "01" and "1" would otherwise both name layer 1.
        if (n < 0 || n >= kCount || std::to_string(n) != key)
            return fail(where, "a layer number from 0 to 31");
        if (!value.is_string() || value.get<std::string>().empty()) {
            return fail(where, "a non-empty layer name");
        }
        // The same number may repeat its own name, which lets a file list "0" as "Default".
        if (next.layerOf(value.get<std::string>()) >= 0 &&
            next.layerOf(value.get<std::string>()) != n) {
            return fail(where, "a name no other layer has");
        }
        next.names_[static_cast<std::size_t>(n)] = value.get<std::string>();
    }
    // The key is optional; without it all layers collide.
    if (auto ignore = doc.find("ignoreCollisions"); ignore != doc.end()) {
        if (!ignore->is_array()) return fail("/ignoreCollisions", "a list of [layer, layer] pairs");
        for (std::size_t i = 0; i < ignore->size(); ++i) {
            std::string where = "/ignoreCollisions/" + std::to_string(i);
            const json& pair = (*ignore)[i];
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() ||
                !pair[1].is_string()) {
                return fail(where, "a pair of two layer names");
            }
            int a = next.layerOf(pair[0].get<std::string>());
            int b = next.layerOf(pair[1].get<std::string>());
            if (a < 0 || b < 0) return fail(where, "names of layers in \"layers\"");
            next.setCollides(a, b, false);
        }
    }
    *this = next;
    return std::nullopt;
}

}  // namespace velmar
