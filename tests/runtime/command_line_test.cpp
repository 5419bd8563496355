// The command line's parsing: options land in RunOptions, bad ones give a usage error.
#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime/command_line.h"

namespace velmar {
namespace {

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

TEST(CommandLine, HelpExitsWithZeroAndListsOptions) {
    auto r = parse({"--help"});
    ASSERT_TRUE(std::holds_alternative<CommandLineExit>(r));
    EXPECT_EQ(std::get<CommandLineExit>(r).code, 0);
    for (const char* option : {"--headless", "--until-scene", "--dump-tree", "--store"}) {
        EXPECT_NE(std::get<CommandLineExit>(r).text.find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace velmar
