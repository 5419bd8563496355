// Feeds any bytes to the material file reader. A file is either taken whole or refused
// with a one-line message, and a refused file must leave the library exactly as it was
// (same names, same colours). Any breach aborts.
//
// Seeds: fuzz/seeds/materials/ (the shipped material file and small variations).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/material_library.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "materials_fuzz: %s %s\n", what, detail.c_str());
    std::abort();
}

struct Snapshot {
    std::vector<std::string> names;
    std::vector<velmar::Color> colors;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const velmar::MaterialLibrary& library) {
    Snapshot s;
    s.names = library.names();
    for (const std::string& n : s.names) s.colors.push_back(library.get(n)->color());
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static velmar::MaterialLibrary library = [] {
        velmar::MaterialLibrary l;
        if (l.parse(R"({"materials": [{"name": "paint", "color": "#ff0000"}]})", "base.json")) {
            fail("the base file does not load");
        }
        return l;
    }();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Snapshot before = snapshot(library);
    if (auto err = library.parse(bytes, "fuzz.json")) {
        if (err->empty()) fail("an empty error message");
        if (snapshot(library) != before) fail("a refused file changed the library:", *err);
        return 0;
    }
    // Accepted: put the base back so every input starts from the same library.
    if (library.parse(R"({"materials": [{"name": "paint", "color": "#ff0000"}]})", "base.json")) {
        fail("the base file does not load again");
    }
    return 0;
}
