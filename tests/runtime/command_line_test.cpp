// The command line's parsing: options land in RunOptions, bad ones give a usage error.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

#include "platform/runtime/command_line.h"

namespace velmar {
namespace {

// These tests hand argument lists to parseCommandLine and check which alternative of its variant
// comes back: RunOptions when the program should run, or CommandLineExit, with a code and a text,
// when it should stop at once. Each test goes through this helper, which puts a program name in
// front because argv[0] is not an option. Tests assert the alternative before they call std::get,
// which would throw on the wrong one.
std::variant<RunOptions, CommandLineExit> parse(std::vector<const char*> args) {
    args.insert(args.begin(), "velmar");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, ReadsEveryOption) {
    auto r = parse({"--headless",
                    "--data-dir",
                    "d",
                    "--content",
                    "c",
                    "--scene",
                    "Menu",
                    "--set",
                    "hitCount=2",
                    "--set",
                    "selectedLevel=3",
                    "--store",
                    "TotalEarning=750",
                    "--frames",
                    "10",
                    "--until-scene",
                    "Gameover",
                    "--trace",
                    "--seed",
                    "7",
                    "--memory-mb",
                    "1100",
                    "--ads",
                    "fill=0",
                    "--analytics",
                    "deps=missing",
                    "--dump-tree"});
    ASSERT_TRUE(std::holds_alternative<RunOptions>(r));
    const RunOptions& o = std::get<RunOptions>(r);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.contentDir, "c");
    EXPECT_EQ(o.scene, "Menu");
    EXPECT_EQ(o.sets, (std::vector<std::string>{"hitCount=2", "selectedLevel=3"}));
    EXPECT_EQ(o.stores, (std::vector<std::string>{"TotalEarning=750"}));
    EXPECT_EQ(o.frames, 10);
    EXPECT_FALSE(o.seconds);
    EXPECT_EQ(o.untilScene, "Gameover");
    EXPECT_TRUE(o.trace);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.memoryMb, 1100);
    EXPECT_EQ(o.ads, "fill=0");
    EXPECT_EQ(o.analytics, "deps=missing");
    EXPECT_TRUE(o.dumpTree);
}

TEST(CommandLine, UsageErrorsExitWithTwo) {
    // The rows cover an unknown option, values that are malformed or out of range, two limits at
    // once, an input file that cannot be found, and an option whose value is missing.
    const std::vector<std::vector<const char*>> bad = {
        {"--no-such-option"}, {"--seconds", "abc"},
        {"--seconds", "-1"},  {"--seconds", "1", "--frames", "2"},
        {"--memory-mb", "0"}, {"--input", "no/such/file.input"},
        {"--scene"},
    };
    for (const auto& args : bad) {
        auto r = parse(args);
        ASSERT_TRUE(std::holds_alternative<CommandLineExit>(r)) << args[0];
        EXPECT_EQ(std::get<CommandLineExit>(r).code, 2) << args[0];
        EXPECT_NE(std::get<CommandLineExit>(r).text.find("velmar: "), std::string::npos);
    }
}

// Every number is range-checked before use, and the message quotes the value as given.
TEST(CommandLine, NumbersOutsideTheirRangeAreRefusedWithTheValueAsGiven) {
    struct Case {
        std::vector<const char*> args;
        const char* message;  // the first line of the usage error
    };
    const std::string longNumber(309, '9');
    const std::vector<Case> cases = {
        {{"--seconds", "nan"},
         "velmar: --seconds nan: expected seconds of loop time, a number from 0 to 10000000"},
        {{"--seconds", "inf"},
         "velmar: --seconds inf: expected seconds of loop time, a number from 0 to 10000000"},
        {{"--seconds", "1e20"},
         "velmar: --seconds 1e20: expected seconds of loop time, a number from 0 to 10000000"},
        {{"--seconds", "1.8e308"},
         "velmar: --seconds 1.8e308: expected seconds of loop time, a number from 0 to 10000000"},
        {{"--seconds", "-1"},
         "velmar: --seconds -1: expected seconds of loop time, a number from 0 to 10000000"},
        {{"--seconds", "5s"},
         "velmar: --seconds 5s: expected seconds of loop time, a number from 0 to 10000000"},
        {{"--seconds", longNumber.c_str()},
         "velmar: --seconds 99999999999999999999999999999999...: expected seconds of loop time, "
         "a number from 0 to 10000000"},
        {{"--frames", "1.5"},
         "velmar: --frames 1.5: expected a whole number of frames from 0 to 600000000"},
        {{"--frames", "-3"},
         "velmar: --frames -3: expected a whole number of frames from 0 to 600000000"},
        {{"--seed", "-1"},
         "velmar: --seed -1: expected a whole number from 0 to 18446744073709551615"},
        {{"--seed", "18446744073709551616"},
         "velmar: --seed 18446744073709551616: expected a whole number from 0 to "
         "18446744073709551615"},
        {{"--seed", "+7"}, "velmar: --seed +7: expected a whole number from 0 to 18446744073709551615"},
        {{"--memory-mb", "0"},
         "velmar: --memory-mb 0: expected megabytes, a whole number from 1 to 16777216"},
        {{"--memory-mb", "99999999999"},
         "velmar: --memory-mb 99999999999: expected megabytes, a whole number from 1 to 16777216"},
        {{"--quality", "-1"}, "velmar: --quality -1: expected a quality level, a whole number 0 or more"},
        {{"--seconds", ""},
         "velmar: --seconds : expected seconds of loop time, a number from 0 to 10000000"},
    };
    for (const Case& c : cases) {
        auto r = parse(c.args);
        ASSERT_TRUE(std::holds_alternative<CommandLineExit>(r)) << c.args[1];
        const CommandLineExit& exit = std::get<CommandLineExit>(r);
        EXPECT_EQ(exit.code, 2) << c.args[1];
        EXPECT_EQ(exit.text.substr(0, exit.text.find('\n')), c.message);
    }
}

TEST(CommandLine, NumbersAtTheEndsOfTheirRangesAreTaken) {
    auto r = parse({"--seconds", "10000000", "--seed", "18446744073709551615", "--memory-mb", "1",
                    "--quality", "0"});
    ASSERT_TRUE(std::holds_alternative<RunOptions>(r));
    const RunOptions& o = std::get<RunOptions>(r);
    EXPECT_EQ(o.seconds, 1e7);
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.memoryMb, 1);
    EXPECT_EQ(o.quality, 0);
    auto f = parse({"--frames", "600000000", "--seconds", "0"});
    ASSERT_TRUE(std::holds_alternative<CommandLineExit>(f));  // one or the other, not both
    auto z = parse({"--seconds", "0.5"});
    ASSERT_TRUE(std::holds_alternative<RunOptions>(z));
    EXPECT_EQ(std::get<RunOptions>(z).seconds, 0.5);
}

TEST(CommandLine, HelpExitsWithZeroAndListsOptions) {
    auto r = parse({"--help"});
    ASSERT_TRUE(std::holds_alternative<CommandLineExit>(r));
    EXPECT_EQ(std::get<CommandLineExit>(r).code, 0);
    const std::string& help = std::get<CommandLineExit>(r).text;
    for (const OptionHelp& option : commandLineOptions()) {
        EXPECT_NE(help.find("\n  " + option.names), std::string::npos) << option.names;
    }
    for (const char* option : {"--headless", "--until-scene", "--dump-tree", "--store", "--version"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    // Wrapped for a terminal.
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// What --help says an option takes is what the check refuses outside of.
TEST(CommandLine, HelpGivesTheRangeEachNumberIsCheckedAgainst) {
    struct Case {
        const char* option;
        const char* outside;
        std::string range;
    };
    const std::vector<Case> cases{
        {"--seconds", "-1", "from 0 to 10000000"},
        {"--frames", "-1", "from 0 to 600000000"},
        {"--seed", "-1", "from 0 to 18446744073709551615"},
        {"--memory-mb", "0", "from 1 to 16777216"},
        {"--quality", "-1", "0 or more"},
        {"--window-size", "16385x10", "from 1 to 16384"},
        {"--ads", "fill=2", "fill (a share from 0 to 1)"},
        {"--analytics", "check=61", "check (seconds from 0 to 60)"},
    };
    std::map<std::string, std::string> help;
    for (const OptionHelp& option : commandLineOptions()) help[option.names] = option.text;
    for (const Case& c : cases) {
        EXPECT_NE(help[c.option].find(c.range), std::string::npos) << c.option << ": " << help[c.option];
        auto r = parse({c.option, c.outside});
        ASSERT_TRUE(std::holds_alternative<CommandLineExit>(r)) << c.option;
        EXPECT_EQ(std::get<CommandLineExit>(r).code, 2) << c.option;
    }
}

TEST(CommandLine, VersionExitsWithZeroAndNamesTheProgram) {
    auto r = parse({"--version"});
    ASSERT_TRUE(std::holds_alternative<CommandLineExit>(r));
    EXPECT_EQ(std::get<CommandLineExit>(r).code, 0);
    EXPECT_EQ(std::get<CommandLineExit>(r).text, versionText());
    EXPECT_EQ(versionText().rfind("velmar ", 0), 0u) << versionText();
}

}  // namespace
}  // namespace velmar
