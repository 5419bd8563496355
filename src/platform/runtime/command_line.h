// The velmar command line: parsed into RunOptions, with --help and clear errors.
#pragma once

#include <string>
#include <variant>

#include "platform/runtime/run_options.h"

namespace velmar {

struct CommandLineExit {
    int code;          // 0 after --help, 2 for a usage error
    std::string text;  // what to print (help on stdout, an error on stderr)
};

// The options, or the exit the program should take instead of running.
std::variant<RunOptions, CommandLineExit> parseCommandLine(int argc, const char* const* argv);

}  // namespace velmar
