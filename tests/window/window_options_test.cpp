// The window's command-line options: --fullscreen, --window-size, --quality.
#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime/command_line.h"

namespace velmar {
namespace {

// Runs parseCommandLine in process and checks which alternative of its result comes back:
// RunOptions for a usable line, CommandLineExit for a refused one. The helper puts a program name
// in slot 0, so each test lists only the options.
std::variant<RunOptions, CommandLineExit> parse(std::vector<const char*> args) {
    args.insert(args.begin(), "velmar");
    // No null follows the last entry, unlike main's argv, so only the count bounds the array.
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(WindowOptions, DefaultsAndGivenValues) {
    auto plain = parse({});
    // ASSERT ends the test here on the wrong alternative, before std::get would throw.
    ASSERT_TRUE(std::holds_alternative<RunOptions>(plain));
    const RunOptions& d = std::get<RunOptions>(plain);
    EXPECT_FALSE(d.fullscreen);
    EXPECT_EQ(d.windowWidth, 1280);
    EXPECT_EQ(d.windowHeight, 720);
    EXPECT_FALSE(d.quality);

    auto given = parse({"--fullscreen", "--window-size", "800x480", "--quality", "1"});
    ASSERT_TRUE(std::holds_alternative<RunOptions>(given));
    const RunOptions& o = std::get<RunOptions>(given);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.windowWidth, 800);
    EXPECT_EQ(o.windowHeight, 480);
    EXPECT_EQ(o.quality, 1);
}

TEST(WindowOptions, BadSizesAndLevelsAreUsageErrors) {
    // 99999x480 is well formed, so its refusal is about range; 800X480 shows that the separator
    // must be lowercase.
    for (const char* size : {"800", "800x", "x480", "0x480", "800x-1", "800X480", "+800x480",
                             "800x480x2", "99999x480", "a x b"}) {
        auto r = parse({"--window-size", size});
        ASSERT_TRUE(std::holds_alternative<CommandLineExit>(r)) << size;
        EXPECT_EQ(std::get<CommandLineExit>(r).code, 2) << size;
        // Code 2 alone could come from another usage error, so the text must also name the
        // expected form.
        EXPECT_NE(std::get<CommandLineExit>(r).text.find("WIDTHxHEIGHT"), std::string::npos)
            << size;
    }
    auto negative = parse({"--quality", "-1"});
    ASSERT_TRUE(std::holds_alternative<CommandLineExit>(negative));
    EXPECT_EQ(std::get<CommandLineExit>(negative).code, 2);
}

}  // namespace
}  // namespace velmar
