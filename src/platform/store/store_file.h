// The settings store's file format: pure functions, no I/O, so that the fuzzer and the
// tests can call them directly.
//
// A store file is text, one entry a line, written sorted by key:
//
//     velmar-store 1
//     2Color5=3
//     TotalEarning=1200
//     end 2 65950541
//
// - The first line names the format and its version (only version 1 exists).
// - Each entry line is KEY=VALUE. VALUE is a 32-bit signed integer in canonical decimal
//   (no '+', no leading zeros, no "-0"). Keys are in strictly increasing byte order, so a
//   key appears once.
// - The last line is "end COUNT CRC": COUNT is the number of entry lines and CRC is the
//   CRC-32 (IEEE 802.3, as zlib computes it) of every byte before the end line, written as
//   8 lowercase hex digits. A file missing its end line (torn or truncated), with a wrong
//   checksum (a flipped byte, a hand edit) or with anything after the end line is rejected.
//
// Keys (isValidStoreKey): 1 to kStoreMaxKeyBytes bytes, each a printable ASCII character
// other than space and '=' (0x21..0x7E except 0x3D). That covers the game's keys ("TotalEarning",
// "2Color5", "3UnlockCar") and lets the file hold every key losslessly with no escaping: a
// key never contains the '=' that ends it nor the newline that ends the line. Spaces are
// refused so that a key typed on a command line or read in a log has no invisible edges;
// non-ASCII and control bytes are refused so that keys can go into JSON trace lines as is.
//
// The format is canonical: when decodeStore(bytes) succeeds, encodeStore(values) gives back
// exactly `bytes`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velmar {

// Caps the reader enforces (a file breaking one counts as damaged). A store within the key
// and entry caps always encodes to well under the file cap.
inline constexpr std::size_t kStoreMaxFileBytes = 4u * 1024u * 1024u;  // 4 MiB
inline constexpr std::size_t kStoreMaxKeyBytes = 256;
inline constexpr std::size_t kStoreMaxEntries = 10000;
inline constexpr int kStoreFormatVersion = 1;

// Sorted by key; the transparent comparator allows lookups by std::string_view.
using StoreValues = std::map<std::string, int, std::less<>>;

struct StoreParseResult {
    bool ok = false;
    StoreValues values;  // when ok
    std::string error;   // when not ok: one line saying what is wrong, e.g. "line 3: ..."
    explicit operator bool() const { return ok; }
};

// True when `key` can be stored (see the rules above).
bool isValidStoreKey(std::string_view key);

// Empty when the key is valid; otherwise why not, e.g. "key contains '=' at byte 4".
std::string storeKeyProblem(std::string_view key);

// A value as the file writes it: a whole decimal number within 32 bits, no sign but
// '-', no leading zeros. The command line's --store takes values in the same form.
std::optional<int> parseStoreValue(std::string_view text);

// The whole file for `values`. Keys that are not valid are skipped (SettingsStore never
// holds one). The caller keeps to kStoreMaxEntries; beyond it the file would not load.
std::string encodeStore(const StoreValues& values);

// Parses a whole file. Never throws on any input (short of running out of memory) and
// never reads past `bytes`.
StoreParseResult decodeStore(std::string_view bytes);

// CRC-32 (IEEE 802.3, reflected, polynomial 0xEDB88320), the same as zlib's crc32().
std::uint32_t storeCrc32(std::string_view bytes);

// `text` made printable for a log line: control and non-ASCII bytes as \xNN, quotes and
// backslashes escaped, cut to about `maxBytes` with "..." after.
std::string printableForLog(std::string_view text, std::size_t maxBytes = 64);

}  // namespace velmar
