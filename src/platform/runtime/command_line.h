// The velmar command line: parsed into RunOptions, with --help and clear errors.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "platform/runtime/run_options.h"

namespace velmar {

struct CommandLineExit {
    int code;          // 0 after --help or --version, 2 for a usage error
    std::string text;  // what to print (help on stdout, an error on stderr)
};

// The options, or the exit the program should take instead of running.
std::variant<RunOptions, CommandLineExit> parseCommandLine(int argc, const char* const* argv);

// What --version prints: "velmar" and the project's version.
std::string versionText();

// What --help prints: every option with its value and what it takes, wrapped for a
// terminal of 80 columns.
std::string helpText();

// One option as --help lists it: its names ("-h, --help"), the placeholder of its value
// (empty for a flag) and what it does, with the range of what it takes.
struct OptionHelp {
    std::string names;
    std::string value;
    std::string text;
};

// Every option, in --help's order, for the manual page.
std::vector<OptionHelp> commandLineOptions();

}  // namespace velmar
