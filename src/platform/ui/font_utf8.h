// UTF-8 decoding for the text the interface draws. Labels come from scene files and
// from the game's own strings, so a broken byte must never stop a frame: every byte
// sequence that is not well formed becomes one U+FFFD, and decoding goes on after it.
#pragma once

#include <string_view>
#include <vector>

namespace velmar {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;  // drawn for broken input

// The code points of `text`. A stray continuation byte, a byte that cannot occur in
// UTF-8, a sequence cut off by the end or by a byte that does not continue it (that
// byte starts afresh), an overlong form, a surrogate or a value above U+10FFFF each
// give one U+FFFD.
std::vector<char32_t> decodeUtf8(std::string_view text);

}  // namespace velmar
