// Feeds any bytes to the analytics log as the file a run left behind, then opens it as
// the next run does and appends one line. Whatever was there, the open either mends it
// into whole lines (cutting off only what follows the last newline, and only when that
// is short enough to be one unfinished line of ours) or keeps the whole file aside and
// begins a new log; the appended line then stands on a line of its own. Any breach aborts.
//
// Seeds: fuzz/seeds/analytics_log/ (whole logs, a torn last line, a foreign tail).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/analytics_sdk/analytics_log.h"

namespace {

namespace fs = std::filesystem;
using velmar::analytics::AnalyticsLog;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "analytics_log_fuzz: %s\n", what);
    std::abort();
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const fs::path& folder() {
    static const fs::path dir = fs::temp_directory_path() / ("velmar-analytics-fuzz-" + std::to_string(::getpid()));
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string before(reinterpret_cast<const char*>(data), size);
    fs::remove_all(folder());
    fs::create_directories(folder());
    const fs::path file = folder() / AnalyticsLog::kFileName;
    std::ofstream(file, std::ios::binary) << before;

    AnalyticsLog log(folder());
    std::string error;
    std::vector<std::string> notes;
    if (!log.open(error, notes)) fail(("a plain file could not be opened: " + error).c_str());
    const std::string mended = slurp(file);
    const fs::path aside = folder() / "analytics.jsonl.damaged";
    if (fs::exists(aside)) {
        if (slurp(aside) != before) fail("the file kept aside is not the file as it was");
        if (!mended.empty()) fail("the new log is not empty");
    } else {
        if (before.compare(0, mended.size(), mended) != 0) fail("the mended log is not a start of the old one");
        if (!mended.empty() && mended.back() != '\n') fail("the mended log does not end a line");
        if (before.size() - mended.size() > AnalyticsLog::kMaxLineBytes) fail("cut more than one line");
        if (before.find('\n', mended.size()) != std::string::npos) fail("cut a whole line");
        if ((mended != before) != !notes.empty()) fail("a change without a note, or a note without one");
    }
    if (!log.append("{\"name\":\"next\"}", error)) fail("the next line could not be written");
    const std::string after = slurp(file);
    if (after != mended + "{\"name\":\"next\"}\n") fail("the next line does not stand on its own");
    return 0;
}
