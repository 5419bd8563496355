// Feeds any bytes to the settings store's parser, twice: as they are, and sealed (a
// newline, then a correct "end COUNT CRC" line appended) so that the entry parser is
// reached past the checksum. Whenever a file decodes, the values must survive
// encode -> decode unchanged and, the format being canonical, encoding them must give
// back the very same bytes. Any mismatch aborts.
//
// Seeds: fuzz/seeds/store/ (small files written by encodeStore).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/store/store_file.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "store_fuzz: %s %s\n", what, detail.c_str());
    std::abort();
}

void check(std::string_view bytes) {
    velmar::StoreParseResult first = velmar::decodeStore(bytes);
    if (!first) {
        if (first.error.empty() || first.error.find('\n') != std::string::npos) {
            fail("an error message is empty or not one line:", first.error);
        }
        if (!first.values.empty()) fail("a rejected file returned values");
        return;
    }
    if (first.values.size() > velmar::kStoreMaxEntries) fail("more entries than the cap");
    for (const auto& entry : first.values) {
        if (!velmar::isValidStoreKey(entry.first)) fail("decoded an invalid key");
    }
    std::string encoded = velmar::encodeStore(first.values);
    velmar::StoreParseResult second = velmar::decodeStore(encoded);
    if (!second) fail("the re-encoded file does not decode:", second.error);
    if (second.values != first.values) fail("values changed in an encode/decode round trip");
    if (encoded != bytes) fail("a decodable file is not in canonical form");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check(bytes);

    std::string sealed(bytes);
    if (sealed.empty() || sealed.back() != '\n') sealed += '\n';
    auto lines = static_cast<std::size_t>(std::count(sealed.begin(), sealed.end(), '\n'));
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(velmar::storeCrc32(sealed)));
    sealed += "end " + std::to_string(lines - 1) + " " + crc + "\n";
    check(sealed);
    return 0;
}
