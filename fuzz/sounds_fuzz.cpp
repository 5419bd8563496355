// Feeds any bytes to the sound file reader, then renders every clip it accepts. A file
// is either taken whole or refused with a message and the library left as it was; an
// accepted file renders nothing until asked, each clip's length is known before it is
// rendered and its samples are exactly that many, finite, within -1..1. Any breach
// aborts (as does an allocation past the fuzzer's limit, or a run past its time: the
// file's limits must keep rendering bounded).
//
// Seeds: fuzz/seeds/sounds/ (the shipped sound file, one at the file's limits, and
// small variations).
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
        if (library.find(name)->rendered()) fail("a clip rendered on loading:", name);
    }
    for (const std::string& name : library.names()) {
        const velmar::AudioClip* clip = library.find(name);
        if (!clip) fail("a listed clip cannot be found:", name);
        const std::size_t frames = clip->frameCount();
        if (clip->samples().size() != frames) fail("a clip not as long as it said:", name);
        for (float s : clip->samples()) {
            if (!std::isfinite(s) || s < -1.0f || s > 1.0f) fail("a sample out of range in", name);
        }
    }
    return 0;
}
