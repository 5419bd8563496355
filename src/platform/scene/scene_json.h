// Shared pieces of the content readers: the caps on what a file may hold, reading a
// file within the size cap, parsing JSON within the nesting cap (with the file and
// line:column on a syntax error), and JSON-pointer locations for error messages.
// Nothing here touches a World, so the background loader uses it on its worker thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/text_file.h"

namespace velmar {

struct SceneLimits {
    static constexpr std::size_t kMaxFileBytes = kMaxContentFileBytes;  // 64 MiB
    // Nested JSON arrays/objects. Each level of objects takes two (the object and its
    // "children" list) and a field value five more, so 64 levels of objects need ~140.
    static constexpr int kMaxJsonDepth = 256;
    static constexpr int kMaxObjectDepth = 64;  // nested scene objects (prefabs included)
    static constexpr std::size_t kMaxStringBytes = 64u * 1024u;  // any string or key
    static constexpr std::size_t kMaxObjects = 100000;           // objects per scene or prefab
};

// A malformed content file; what() is the whole message ("file: at /ptr: expected ...").
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a whole regular file within kMaxFileBytes; on failure returns
// "FILE: cannot be read (WHY)".
std::optional<std::string> readContentFile(const std::filesystem::path& file, std::string& text);

// Parses JSON text, refusing nesting deeper than kMaxJsonDepth and files over
// kMaxFileBytes. Throws SceneError: "FILE: at line L, column C: not valid JSON: ...".
nlohmann::json parseContentJson(std::string_view text, std::string_view fileName);

// A JSON pointer being walked ("/objects/2/components/0"); push/pop segments.
class JsonPointer {
public:
    void push(std::string_view key);  // escaped as RFC 6901 says (~0, ~1)
    void push(std::size_t index) { push(std::string_view(std::to_string(index))); }
    void pop();
    // Start again at a pointer given as text ("" = the document); the text's storage is
    // reused, so walking field after field of a scene allocates nothing here.
    void reset(std::string_view raw) {
        text_.assign(raw);
        marks_.clear();
    }
    std::string text() const { return text_.empty() ? std::string("/") : text_; }
    const std::string& raw() const { return text_; }  // "" for the document itself

private:
    std::string text_;
    std::vector<std::size_t> marks_;
};

// "FILE: at POINTER: expected WHAT".
std::string expectedAt(std::string_view file, std::string_view pointer, std::string_view what);

// A user-written text quoted for a message, shortened when long.
std::string quoteText(std::string_view text);

// Appends text for a message line: valid UTF-8 is kept, control characters and bytes
// that are not UTF-8 become <XX>, and past maxBytes the rest becomes "...". Messages
// stay one line of valid UTF-8 (the trace writes them as JSON).
void appendPrintable(std::string& out, std::string_view text,
                     std::size_t maxBytes = std::string::npos);
std::string printable(std::string_view text, std::size_t maxBytes = std::string::npos);

}  // namespace velmar
