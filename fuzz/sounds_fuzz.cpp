// Feeds any bytes to the sound file reader, which synthesises every clip it accepts. A
// file is either taken whole or refused with a message and the library left as it was;
// every accepted clip holds finite samples within -1..1. Any breach aborts (as does an
// allocation past the fuzzer's limit: descriptions must not ask for unbounded memory).
//
// Seeds: fuzz/seeds/sounds/ (the shipped sound file and small variations).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/clip_library.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "sounds_fuzz: %s %s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static velmar::ClipLibrary library;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> before = library.names();
    if (auto err = library.parse(bytes, "fuzz.json")) {
        if (err->empty()) fail("an empty error message");
        if (library.names() != before) fail("a refused file changed the library:", *err);
        return 0;
    }
    for (const std::string& name : library.names()) {
        const velmar::AudioClip* clip = library.find(name);
        if (!clip) fail("a listed clip cannot be found:", name);
        for (float s : clip->samples()) {
            if (!std::isfinite(s) || s < -1.0f || s > 1.0f) fail("a sample out of range in", name);
        }
    }
    return 0;
}
