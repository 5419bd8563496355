// UTF-8 decoding; see font_utf8.h.
#include "platform/ui/font_utf8.h"

#include <cstddef>
#include <cstdint>

namespace velmar {

namespace {

struct Lead {            // what a leading byte says about its sequence
    int length = 0;      // 0 = not a leading byte
    char32_t bits = 0;   // payload of the leading byte
    char32_t least = 0;  // smallest value this length may encode (no overlong forms)
};

Lead readLead(std::uint8_t b) {
    if (b < 0x80) return {1, b, 0};
    if ((b & 0xE0) == 0xC0) return {2, char32_t(b & 0x1F), 0x80};
    if ((b & 0xF0) == 0xE0) return {3, char32_t(b & 0x0F), 0x800};
    if ((b & 0xF8) == 0xF0) return {4, char32_t(b & 0x07), 0x10000};
    return {};
}

bool isContinuation(std::uint8_t b) {
    return (b & 0xC0) == 0x80;
}

bool isScalarValue(char32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

}  // namespace

std::vector<char32_t> decodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const Lead lead = readLead(static_cast<std::uint8_t>(text[i]));
        // Bytes taken so far: a broken sequence is replaced as one unit, up to the byte
        // that breaks it, which then starts over as a sequence of its own.
        std::size_t taken = 1;
        bool ok = lead.length > 0;
        char32_t value = lead.bits;
        for (int k = 1; ok && k < lead.length; ++k) {
            ok = i + taken < text.size() &&
                 isContinuation(static_cast<std::uint8_t>(text[i + taken]));
            if (ok) value = (value << 6) | (static_cast<std::uint8_t>(text[i + taken++]) & 0x3F);
        }
        ok = ok && value >= lead.least && isScalarValue(value);
        out.push_back(ok ? value : kReplacementCharacter);
        i += taken;
    }
    return out;
}

}  // namespace velmar
