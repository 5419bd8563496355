// Feeds any bytes to the command line's parser as arguments, one a line. Whatever they
// are, the parser either gives options whose numbers lie inside the ranges --help states,
// or an exit: 0 with the help or the version, 2 with a message starting "velmar: ". It
// never crashes. Any breach aborts.
//
// Seeds: fuzz/seeds/command_line/ (command lines as players and scripts write them).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "platform/runtime/command_line.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "command_line_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"velmar"};
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    for (std::string line; std::getline(lines, line);) args.push_back(line);
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());

    auto parsed = velmar::parseCommandLine(static_cast<int>(argv.size()), argv.data());
    if (auto* exit = std::get_if<velmar::CommandLineExit>(&parsed)) {
        if (exit->code == 0) {
            if (exit->text != velmar::helpText() && exit->text != velmar::versionText())
                fail("exit 0 with neither the help nor the version");
        } else if (exit->code != 2 || exit->text.rfind("velmar: ", 0) != 0) {
            fail("a refusal without exit code 2 and its message");
        }
        return 0;
    }
    const auto& o = std::get<velmar::RunOptions>(parsed);
    if (o.seconds && !(std::isfinite(*o.seconds) && *o.seconds >= 0 && *o.seconds <= 1e7))
        fail("--seconds out of range");
    if (o.frames && (*o.frames < 0 || *o.frames > 600'000'000)) fail("--frames out of range");
    if (o.seconds && o.frames) fail("--seconds and --frames together");
    if (o.memoryMb && (*o.memoryMb < 1 || *o.memoryMb > 16 * 1024 * 1024)) fail("--memory-mb out of range");
    if (o.quality && *o.quality < 0) fail("--quality below 0");
    if (o.windowWidth < 1 || o.windowWidth > 16384 || o.windowHeight < 1 || o.windowHeight > 16384)
        fail("--window-size out of range");
    return 0;
}
