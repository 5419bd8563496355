// The files that put the game on a Linux desktop, checked as distributions check them:
// the desktop entry with desktop-file-validate, the AppStream metadata with appstreamcli,
// the manual page rendered by groff with every warning on; and the committed icons
// against what their generator draws now.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/command_line.h"
#include "support/png_file.h"
#include "support/program_runner.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using test::RunResult;

// A tool found when the build was configured; scripts/setup.sh installs them all.
std::string tool(const std::string& path, const char* package) {
    if (path.empty() || path.ends_with("NOTFOUND")) {
        ADD_FAILURE() << package << " is not installed: scripts/setup.sh installs it";
        return {};
    }
    return path;
}

TEST(DesktopFiles, TheValidatorsPassTheEntryAndTheMetadata) {
    fs::path dir = test::freshTestFolder("velmar-desktop");
    struct Case {
        std::string tool;
        std::vector<std::string> args;
    };
    for (const Case& c : std::vector<Case>{
             {tool(VELMAR_DESKTOP_FILE_VALIDATE, "desktop-file-utils"),
              {VELMAR_DESKTOP_DIR "/velmar.desktop"}},
             // --no-net: the metadata is checked as written, with no address looked up.
             {tool(VELMAR_APPSTREAMCLI, "appstream"),
              {"validate", "--no-net", "--pedantic", VELMAR_METAINFO}},
         }) {
        if (c.tool.empty()) continue;
        std::vector<std::string> args{c.tool};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = test::runProcess(args, dir);
        EXPECT_EQ(r.exit, 0) << c.tool << ":\n" << r.out << r.err;
        // desktop-file-validate exits 0 on hints; a hint is still something to mend.
        EXPECT_EQ(r.err, "") << c.tool;
    }
    fs::remove_all(dir);
}

TEST(DesktopFiles, TheManualPageRendersCleanlyAndListsEveryOption) {
    std::string groff = tool(VELMAR_GROFF, "groff-base");
    if (groff.empty()) return;
    fs::path dir = test::freshTestFolder("velmar-manual");
    // -P-cbu: plain text, without the overstrikes of bold and underlined words.
    RunResult r = test::runProcess({groff, "-man", "-Tascii", "-ww", "-P-cbu", VELMAR_MANUAL}, dir);
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.err, "") << "groff warned";
    // Each option on its own line, as roff printed it from the command line's table:
    // an escaping fault would print it wrongly or swallow the line.
    for (const OptionHelp& option : commandLineOptions()) {
        std::string head = option.names + (option.value.empty() ? "" : " " + option.value);
        EXPECT_NE(r.out.find("\n       " + head + "\n"), std::string::npos) << head;
    }
    EXPECT_NE(r.out.find("from 0 to 10000000"), std::string::npos);
    EXPECT_NE(r.out.find("velmar " VELMAR_VERSION), std::string::npos);
    fs::remove_all(dir);
}

// The icons are committed so a build needs no drawing; this keeps them what the
// generator draws (a change to the picture must come with the icons drawn again:
// cmake --build build --target icons).
TEST(DesktopFiles, TheCommittedIconsAreWhatTheGeneratorDraws) {
    fs::path dir = test::freshTestFolder("velmar-icons");
    RunResult r = test::runProcess({VELMAR_MAKE_ICONS, (dir / "icons").string()}, dir);
    ASSERT_EQ(r.exit, 0) << r.err;
    fs::path committed = fs::path(VELMAR_DESKTOP_DIR) / "icons";
    std::vector<fs::path> drawn;
    for (const auto& f : fs::recursive_directory_iterator(dir / "icons")) {
        if (f.is_regular_file()) drawn.push_back(fs::relative(f.path(), dir / "icons"));
    }
    ASSERT_FALSE(drawn.empty());
    for (const fs::path& icon : drawn) {
        test::PngPixels now = test::readPng(dir / "icons" / icon);
        test::PngPixels kept = test::readPng(committed / icon);
        ASSERT_EQ(kept.width, now.width) << icon << " is not committed, or not at its size";
        ASSERT_EQ(kept.height, now.height) << icon;
        // A compiler may round a last bit differently; a changed picture moves far more.
        int worst = 0;
        for (std::size_t i = 0; i < now.rgba.size(); ++i) {
            worst = std::max(worst, std::abs(int(now.rgba[i]) - int(kept.rgba[i])));
        }
        EXPECT_LE(worst, 2) << icon << " differs from what velmar_make_icons draws";
    }
    for (const auto& f : fs::recursive_directory_iterator(committed)) {
        if (!f.is_regular_file()) continue;
        fs::path icon = fs::relative(f.path(), committed);
        EXPECT_TRUE(fs::exists(dir / "icons" / icon)) << icon << " is not drawn by the generator";
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace velmar
