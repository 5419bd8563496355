#include "platform/scene/scene_json.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace velmar {

namespace {

// Thrown out of sax_parse by enter() and caught in parseContentJson; a type of its own keeps it
// apart from nlohmann's syntax errors.
struct TooDeep {};

// nlohmann's DOM builder with a depth count: deep nesting stops before the document
// (and every recursive walk of it later) gets that deep. (nlohmann's parser callback
// also sees the depth, but its parser scans the enclosing array at the end of every
// object, which makes long lists quadratic.)
class DepthLimitedDom {
public:
    using json = nlohmann::json;
    // The true lets the DOM builder throw its parse errors, which parseContentJson relies on for
    // the message text.
    explicit DepthLimitedDom(json& result) : dom_(result, true) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) {
        return dom_.number_float(v, s);
    }
    bool string(json::string_t& v) { return dom_.string(v); }
    bool binary(json::binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) {
        enter();
        return dom_.start_object(n);
    }
    bool key(json::string_t& k) { return dom_.key(k); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) {
        enter();
        return dom_.start_array(n);
    }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& ex) {
        return dom_.parse_error(position, token, ex);  // throws ex
    }

private:
    void enter() {
        // The outermost bracket is level 1, so 256 open brackets pass and the 257th throws, before
        // the DOM builder sees it.
        if (++depth_ > SceneLimits::kMaxJsonDepth) throw TooDeep{};
    }
    nlohmann::detail::json_sax_dom_parser<json> dom_;
    int depth_ = 0;
};

// Where the first bracket nested deeper than `limit` opens: "line L, column C".
std::string depthPosition(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            ++line;
            lineStart = i + 1;
        }
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return "line " + std::to_string(line) + ", column " +
                       std::to_string(i - lineStart + 1);
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return "";
}

// nlohmann's text without its "[json.exception.parse_error.101] " prefix.
std::string_view withoutPrefix(std::string_view what) {
    if (!what.empty() && what[0] == '[') {
        std::size_t close = what.find("] ");
        if (close != std::string_view::npos) what.remove_prefix(close + 2);
    }
    return what;
}

}  // namespace

std::optional<std::string> readContentFile(const std::filesystem::path& file, std::string& text) {
    FileRead read = readRegularFile(file, SceneLimits::kMaxFileBytes);
    if (!read.ok()) return file.string() + ": cannot be read (" + read.reason + ")";
    text = std::move(read.bytes);
    return std::nullopt;
}

nlohmann::json parseContentJson(std::string_view text, std::string_view fileName) {
    std::string file(fileName);
    // Checked here as well, since text can come from a caller that did not use readContentFile,
    // such as PrefabLoader::fromTexts.
    if (text.size() > SceneLimits::kMaxFileBytes) {
        throw SceneError(file + ": expected a file of at most " +
                         std::to_string(SceneLimits::kMaxFileBytes) + " bytes (it has " +
                         std::to_string(text.size()) + ")");
    }
    nlohmann::json result;
    DepthLimitedDom handler(result);
    try {
        bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &handler);
        if (!ok) throw SceneError(file + ": not valid JSON");
    } catch (const TooDeep&) {
        std::string where = depthPosition(text, SceneLimits::kMaxJsonDepth);
        throw SceneError(file + ": " + (where.empty() ? "" : "at " + where + ": ") +
                         "expected JSON nested at most " +
                         std::to_string(SceneLimits::kMaxJsonDepth) + " levels deep");
    } catch (const nlohmann::json::parse_error& e) {
        // "parse error at line 3, column 5: syntax error while parsing ..."
        std::string_view what = withoutPrefix(e.what());
        constexpr std::string_view kHead = "parse error";
        if (what.substr(0, kHead.size()) == kHead) what.remove_prefix(kHead.size());
        std::string position;
        if (what.substr(0, 4) == " at ") {
            std::size_t colon = what.find(": ");
            if (colon != std::string_view::npos) {
                position = std::string(what.substr(4, colon - 4));
                what.remove_prefix(colon + 2);
            }
        } else if (what.substr(0, 2) == ": ") {
            what.remove_prefix(2);
        }
        throw SceneError(file + ": " + (position.empty() ? "" : "at " + position + ": ") +
                         "not valid JSON: " + printable(what, 400));
    } catch (const nlohmann::json::exception& e) {
        // Catches nlohmann's other errors, such as out_of_range for the number 1e999. This handler
        // must stay after the one for parse_error, which derives from the same base.
        throw SceneError(file + ": not valid JSON: " + printable(withoutPrefix(e.what()), 400));
    }
    return result;
}

// Remembers the old length in marks_, so pop() can cut the segment off whatever its escaped
// length. The key "a/b~c" is added as "/a~1b~0c".
void JsonPointer::push(std::string_view key) {
    marks_.push_back(text_.size());
    text_ += '/';
    // The common case: a short key of plain printable ASCII.
    if (key.size() <= 64 && std::all_of(key.begin(), key.end(), [](char c) {
            return c > 0x20 && c < 0x7f && c != '~' && c != '/';
        })) {
        text_ += key;
        return;
    }
    std::string escaped;
    for (char c : key) {
        if (c == '~') {
            escaped += "~0";
        } else if (c == '/') {
            escaped += "~1";
        } else {
            escaped += c;
        }
    }
    // Long keys (an unknown key of a malformed file, say) are cut to keep messages short.
    appendPrintable(text_, escaped, 200);
}

void JsonPointer::pop() {
    // After reset() there are no marks, so the start pointer itself cannot be popped.
    if (marks_.empty()) return;
    text_.resize(marks_.back());
    marks_.pop_back();
}

std::string expectedAt(std::string_view file, std::string_view pointer, std::string_view what) {
    std::string s(file);
    s += ": at ";
    // An empty pointer means the whole document and is shown as "/".
    s += pointer.empty() ? std::string_view("/") : pointer;
    s += ": expected ";
    s += what;
    return s;
}

std::string quoteText(std::string_view text) {
    std::string s = "\"";
    appendPrintable(s, text, 100);
    s += '"';
    return s;
}

namespace {
// Length of the valid UTF-8 sequence at the start of s, or 0.
std::size_t utf8Length(std::string_view s) {
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // s must not be empty, since its first byte is read at once. The lead byte gives the length:
    // 0xE2 >> 4 is 0xe, so three bytes are expected, and the two after it must have the form
    // 10xxxxxx.
    unsigned char c = b(0);
    std::size_t n = c < 0x80           ? 1
                    : (c >> 5) == 0x6  ? 2
                    : (c >> 4) == 0xe  ? 3
                    : (c >> 3) == 0x1e ? 4
                                       : 0;
    if (n == 0 || n > s.size()) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xc0) != 0x80) return 0;
    }
    return n;
}
}  // namespace

void appendPrintable(std::string& out, std::string_view text, std::size_t maxBytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::size_t used = 0;
    while (!text.empty()) {
        std::size_t n = utf8Length(text);
        bool control = n == 1 && (static_cast<unsigned char>(text[0]) < 0x20 || text[0] == 0x7f);
        // Bad bytes and control characters take four bytes as <XX>. With maxBytes 5, "ab", a
        // newline and "cd" give "ab...", because 2 + 4 is over 5. The "..." itself is not counted.
        std::size_t width = (n == 0 || control) ? 4 : n;
        if (used + width > maxBytes) {
            out += "...";
            return;
        }
        if (n == 0 || control) {
            auto c = static_cast<unsigned char>(text[0]);
            out += '<';
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
            out += '>';
            // A bad byte is dropped alone, so decoding picks up again at the very next byte.
            text.remove_prefix(1);
        } else {
            out.append(text.substr(0, n));
            text.remove_prefix(n);
        }
        used += width;
    }
}

std::string printable(std::string_view text, std::size_t maxBytes) {
    std::string s;
    appendPrintable(s, text, maxBytes);
    return s;
}

}  // namespace velmar
