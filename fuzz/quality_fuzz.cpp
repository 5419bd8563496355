// Feeds any bytes to the quality file reader. A file is either read whole, with every
// level inside the ranges the format gives, or refused with a one-line message. Any
// breach aborts.
//
// Seeds: fuzz/seeds/quality/ (the shipped quality file).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/app/quality_settings.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "quality_fuzz: %s %s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto table = velmar::QualitySettings::parse(text, "quality.json", error);
    if (!table) {
        if (error.empty() || error.find('\n') != std::string::npos) fail("bad message", error);
        return 0;
    }
    if (table->count() < 1) fail("an empty table read");
    for (const velmar::QualityLevel& level : table->levels()) {
        if (level.name.empty()) fail("a level without a name");
        if (level.resolution && (level.resolution->width <= 0 || level.resolution->height <= 0))
            fail("a resolution of no size");
        if (level.renderScale != 0 && !(level.renderScale >= 0.25f && level.renderScale <= 1))
            fail("a render scale out of range");
        if (level.msaa != 0 && level.msaa != 1 && level.msaa != 2 && level.msaa != 4 && level.msaa != 8)
            fail("a sample count out of range");
    }
    return 0;
}
