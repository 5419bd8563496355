// The installed game: `cmake --install` into a prefix of the test's own, then the
// installed program started from another, empty folder, as a player starts it from the
// desktop's menu or a shell, so nothing of the build or source tree can stand in for
// what was installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/png_file.h"
#include "support/program_runner.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using test::RunResult;

class InstalledGame : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::freshTestFolder("velmar-install");
        prefix_ = dir_ / "prefix";
        elsewhere_ = dir_ / "elsewhere";
        fs::create_directories(elsewhere_);
        RunResult r = test::runProcess(
            {VELMAR_CMAKE, "--install", VELMAR_BUILD_DIR, "--prefix", prefix_.string()},
            dir_ / "install");
        ASSERT_EQ(r.exit, 0) << r.out << r.err;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The installed velmar started in the empty folder, its data where a player's goes
    // ($XDG_DATA_HOME/velmar), sound on SDL's silent driver.
    RunResult play(std::vector<std::string> args, const std::string& name = "run") {
        args.insert(args.begin(), (prefix_ / "bin" / "velmar").string());
        fs::path xdg = dir_ / "xdg";
        fs::path folder = elsewhere_;
        return test::runProcess(args, dir_ / name, [xdg, folder] {
            if (::chdir(folder.c_str()) != 0) ::_exit(126);
            ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        });
    }

    // key=value lines of the installed desktop entry's [Desktop Entry] group.
    std::map<std::string, std::string> desktopEntry() const {
        std::map<std::string, std::string> keys;
        std::ifstream in(prefix_ / "share" / "applications" / "velmar.desktop");
        for (std::string line; std::getline(in, line);) {
            auto eq = line.find('=');
            if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return keys;
    }

    fs::path dir_, prefix_, elsewhere_;
};

TEST_F(InstalledGame, PlaysFromTheSplashThroughACrashLevelAndSavesWhereAPlayersDataGoes) {
    // The route clicks crash mode and level 1 on the screens and wins it.
    RunResult r = play({"--headless", "--seconds", "30", "--seed", "7", "--trace", "--input",
                        VELMAR_SOURCE_DIR "/tests/scene_flow/inputs/crash_loop.input"});
    ASSERT_EQ(r.exit, 0) << r.err;
    std::vector<std::string> scenes = r.sceneNames();
    ASSERT_GE(scenes.size(), 5u) << r.out;
    EXPECT_EQ(std::vector<std::string>(scenes.begin(), scenes.begin() + 5),
              (std::vector<std::string>{"Splash", "Menu", "LevelSelection", "Gameplay", "Gameover"}));
    EXPECT_EQ(r.problems(), std::vector<std::string>{});
    auto writes = r.storeWrites();
    EXPECT_NE(std::find(writes.begin(), writes.end(), std::pair<std::string, int>{"TotalLvlUnlock", 1}),
              writes.end());
    EXPECT_TRUE(fs::is_regular_file(dir_ / "xdg" / "velmar" / "settings.store"));
    EXPECT_TRUE(fs::is_empty(elsewhere_)) << "the game wrote into the folder it was started from";
}

TEST_F(InstalledGame, OpensItsWindowAndDrawsFromAnotherFolder) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display to open the window on";
    RunResult r = play({"--frames", "60", "--trace", "--scene", "Gameplay", "--set", "selectedMode=0"});
    ASSERT_EQ(r.exit, 0) << r.err;
    bool drawn = false;
    for (const auto& line : r.lines) {
        if (line.value("ev", "") == "frame" && line.value("first", false)) drawn = true;
    }
    EXPECT_TRUE(drawn) << r.out;
    EXPECT_EQ(r.sceneNames(), std::vector<std::string>{"Gameplay"});
    EXPECT_EQ(r.problems(), std::vector<std::string>{});
}

TEST_F(InstalledGame, SaysItsVersionAndItsOptions) {
    RunResult version = play({"--version"}, "version");
    EXPECT_EQ(version.exit, 0);
    EXPECT_EQ(version.out, "velmar " VELMAR_VERSION "\n");

    RunResult help = play({"--help"}, "help");
    EXPECT_EQ(help.exit, 0);
    for (const char* option : {"--version", "--headless", "--seconds", "--ads"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }

    RunResult wrong = play({"--seconds", "-1"}, "wrong");
    EXPECT_EQ(wrong.exit, 2);
    EXPECT_NE(wrong.err.find("from 0 to 10000000"), std::string::npos) << wrong.err;
}

// What a desktop needs to show the game in its menu: the entry's program on the
// installed PATH, its icon at every size of the hicolor theme, drawn at that size, and
// the AppStream metadata naming the entry; the manual page where man finds it.
TEST_F(InstalledGame, TheDesktopEntryFindsTheProgramTheIconAndTheMetadata) {
    auto entry = desktopEntry();
    ASSERT_EQ(entry["Exec"], "velmar");
    fs::path program = prefix_ / "bin" / entry["Exec"];
    EXPECT_EQ(::access(program.c_str(), X_OK), 0) << program;

    // The sizes desktops, panels and software centres ask for.
    for (int side : {16, 24, 32, 48, 64, 128, 256}) {
        std::string name = std::to_string(side) + "x" + std::to_string(side);
        fs::path icon = prefix_ / "share" / "icons" / "hicolor" / name / "apps" / (entry["Icon"] + ".png");
        test::PngPixels png = test::readPng(icon);
        EXPECT_EQ(png.width, side) << icon;
        EXPECT_EQ(png.height, side) << icon;
    }

    std::string metainfo =
        test::slurpFile(prefix_ / "share" / "metainfo" / "com.velmar.game.metainfo.xml");
    EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">velmar.desktop</launchable>"),
              std::string::npos);
    EXPECT_NE(metainfo.find("<release version=\"" VELMAR_VERSION "\""), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(prefix_ / "share" / "man" / "man6" / "velmar.6.gz"));
}

}  // namespace
}  // namespace velmar
