#include "platform/store/store_file.h"

#include <array>
#include <charconv>
#include <limits>
#include <system_error>

namespace velmar {
namespace {

constexpr std::string_view kHeaderPrefix = "velmar-store ";
constexpr std::string_view kHeaderLine = "velmar-store 1";
constexpr std::string_view kEndPrefix = "end ";

// KEY '=' VALUE, where VALUE is at most "-2147483648".
constexpr std::size_t kMaxLineBytes = kStoreMaxKeyBytes + 1 + 11;

constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = makeCrcTable();

bool isKeyByte(unsigned char c) {
    return c >= 0x21 && c <= 0x7E && c != '=';
}

std::string hex8(std::uint32_t v) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(8, '0');
    for (int i = 7; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = digits[v & 0xFu];
        v >>= 4;
    }
    return out;
}

StoreParseResult failure(std::string error) {
    StoreParseResult r;
    r.error = std::move(error);
    return r;
}

std::string lineError(std::size_t lineNumber, std::string_view what) {
    return "line " + std::to_string(lineNumber) + ": " + std::string(what);
}

// Canonical decimal: "0", or an optional '-' then a digit 1-9 then digits; fits in T.
template <typename T>
bool parseCanonical(std::string_view text, T& out) {
    if (text.empty() || text.size() > 11) return false;
    std::size_t digitsStart = (text[0] == '-') ? 1 : 0;
    if (digitsStart == text.size()) return false;
    for (std::size_t i = digitsStart; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    if (text[digitsStart] == '0' && (text.size() - digitsStart > 1 || digitsStart == 1)) {
        return false;  // leading zero or "-0"
    }
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

bool parseHex8(std::string_view text, std::uint32_t& out) {
    if (text.size() != 8) return false;
    std::uint32_t v = 0;
    for (char c : text) {
        std::uint32_t d;
        if (c >= '0' && c <= '9') {
            d = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            d = static_cast<std::uint32_t>(c - 'a' + 10);
        } else {
            return false;
        }
        v = (v << 4) | d;
    }
    out = v;
    return true;
}

}  // namespace

std::optional<int> parseStoreValue(std::string_view text) {
    int value = 0;
    if (!parseCanonical(text, value)) return std::nullopt;
    return value;
}

std::uint32_t storeCrc32(std::string_view bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes) {
        c = kCrcTable[(c ^ static_cast<unsigned char>(ch)) & 0xFFu] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

std::string printableForLog(std::string_view text, std::size_t maxBytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    std::size_t shown = 0;
    for (char ch : text) {
        if (shown >= maxBytes) {
            out += "...";
            break;
        }
        auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c >= 0x20 && c <= 0x7E) {
            out += ch;
        } else {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 0xFu];
        }
        ++shown;
    }
    return out;
}

bool isValidStoreKey(std::string_view key) {
    if (key.empty() || key.size() > kStoreMaxKeyBytes) return false;
    for (char ch : key) {
        if (!isKeyByte(static_cast<unsigned char>(ch))) return false;
    }
    return true;
}

std::string storeKeyProblem(std::string_view key) {
    if (key.empty()) return "key is empty";
    if (key.size() > kStoreMaxKeyBytes) {
        return "key is " + std::to_string(key.size()) + " bytes long, over the cap of " +
               std::to_string(kStoreMaxKeyBytes);
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
        auto c = static_cast<unsigned char>(key[i]);
        if (isKeyByte(c)) continue;
        std::string where = " at byte " + std::to_string(i + 1);
        if (c == '=') return "key contains '='" + where;
        if (c == ' ') return "key contains a space" + where;
        if (c < 0x20 || c == 0x7F) return "key contains a control character" + where;
        return "key contains a non-ASCII byte" + where;
    }
    return {};
}

std::string encodeStore(const StoreValues& values) {
    std::string out;
    out.reserve(32 + values.size() * 24);
    out += kHeaderLine;
    out += '\n';
    std::size_t count = 0;
    char number[16];
    for (const auto& [key, value] : values) {
        if (!isValidStoreKey(key)) continue;
        out += key;
        out += '=';
        auto [end, ec] = std::to_chars(number, number + sizeof number, value);
        (void)ec;  // an int always fits in 16 chars
        out.append(number, end);
        out += '\n';
        ++count;
    }
    std::uint32_t crc = storeCrc32(out);
    out += kEndPrefix;
    out += std::to_string(count);
    out += ' ';
    out += hex8(crc);
    out += '\n';
    return out;
}

StoreParseResult decodeStore(std::string_view bytes) {
    if (bytes.size() > kStoreMaxFileBytes) {
        return failure("file is " + std::to_string(bytes.size()) + " bytes, over the cap of " +
                       std::to_string(kStoreMaxFileBytes) + " bytes");
    }
    if (bytes.empty()) return failure("file is empty");

    // First line: format and version.
    std::size_t headerEnd = bytes.find('\n');
    std::string_view header =
        bytes.substr(0, headerEnd == std::string_view::npos ? bytes.size() : headerEnd);
    if (header != kHeaderLine) {
        if (headerEnd == std::string_view::npos && kHeaderLine.substr(0, header.size()) == header) {
            return failure("file is truncated inside its first line");
        }
        if (header.substr(0, kHeaderPrefix.size()) == kHeaderPrefix) {
            return failure("unsupported format version \"" +
                           printableForLog(header.substr(kHeaderPrefix.size()), 16) +
                           "\"; this game reads version " + std::to_string(kStoreFormatVersion));
        }
        return failure("not a Velmar settings store: the first line is \"" +
                       printableForLog(header, 24) + "\", not \"" + std::string(kHeaderLine) +
                       "\"");
    }
    if (headerEnd == std::string_view::npos)
        return failure("file is truncated after its first line");
    if (bytes.back() != '\n') {
        return failure("file is truncated: it does not end with a newline");
    }

    // Last line: "end COUNT CRC".
    std::size_t bodyStart = headerEnd + 1;
    if (bodyStart == bytes.size()) return failure("file is truncated: the end line is missing");
    std::size_t endLineStart = bytes.rfind('\n', bytes.size() - 2) + 1;  // > headerEnd
    std::string_view endLine = bytes.substr(endLineStart, bytes.size() - 1 - endLineStart);
    if (endLine.substr(0, kEndPrefix.size()) != kEndPrefix) {
        return failure("file is truncated or damaged: the last line is not the end line");
    }
    std::string_view endFields = endLine.substr(kEndPrefix.size());
    std::size_t space = endFields.find(' ');
    std::size_t declaredCount = 0;
    std::uint32_t declaredCrc = 0;
    if (space == std::string_view::npos ||
        !parseCanonical(endFields.substr(0, space), declaredCount) ||
        !parseHex8(endFields.substr(space + 1), declaredCrc)) {
        return failure("the end line is damaged: \"" + printableForLog(endLine, 40) + "\"");
    }
    std::uint32_t actualCrc = storeCrc32(bytes.substr(0, endLineStart));
    if (actualCrc != declaredCrc) {
        return failure("checksum mismatch: the end line says " + hex8(declaredCrc) +
                       ", the content has " + hex8(actualCrc));
    }

    // Entries.
    StoreParseResult result;
    std::string_view body = bytes.substr(bodyStart, endLineStart - bodyStart);
    std::size_t lineNumber = 1;
    std::string_view previousKey;
    while (!body.empty()) {
        ++lineNumber;
        std::size_t nl = body.find('\n');  // present: the body ends with the '\n' before "end"
        std::string_view line = body.substr(0, nl);
        body.remove_prefix(nl + 1);
        if (line.size() > kMaxLineBytes) {
            return failure(lineError(lineNumber, "line is " + std::to_string(line.size()) +
                                                     " bytes long, over the cap of " +
                                                     std::to_string(kMaxLineBytes)));
        }
        if (result.values.size() >= kStoreMaxEntries) {
            return failure("file has more than " + std::to_string(kStoreMaxEntries) + " entries");
        }
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            return failure(
                lineError(lineNumber, "entry has no '=': \"" + printableForLog(line, 40) + "\""));
        }
        std::string_view key = line.substr(0, eq);
        if (std::string problem = storeKeyProblem(key); !problem.empty()) {
            return failure(lineError(lineNumber, problem));
        }
        int value = 0;
        if (!parseCanonical(line.substr(eq + 1), value)) {
            return failure(
                lineError(lineNumber, "value \"" + printableForLog(line.substr(eq + 1), 24) +
                                          "\" is not a 32-bit integer in plain decimal"));
        }
        if (!previousKey.empty() && !(previousKey < key)) {
            return failure(lineError(
                lineNumber, previousKey == key ? "key \"" + std::string(key) + "\" appears twice"
                                               : "keys are out of order"));
        }
        previousKey = key;
        result.values.emplace_hint(result.values.end(), std::string(key), value);
    }
    if (result.values.size() != declaredCount) {
        return failure("the end line says " + std::to_string(declaredCount) +
                       " entries, the file has " + std::to_string(result.values.size()));
    }
    result.ok = true;
    return result;
}

}  // namespace velmar
