// The velmar program in its window and with --screenshot: started as a player starts it,
// under whatever display there is (a virtual one in CI), with sound on SDL's dummy driver.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/settings_store.h"
#include "program_launch.h"
#include "support/png_file.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using test::Launch;
using test::RunResult;

class WindowProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("velmar-window-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
    }
    void TearDown() override { fs::remove_all(dir_); }

    RunResult run(std::vector<std::string> args, Launch launch = {}) {
        args.insert(args.begin(), {"--data-dir", (dir_ / "data").string()});
        launch.args = std::move(args);
        return test::launchProgram(std::move(launch), dir_);
    }
    static Launch withoutDisplay() {
        return Launch{{}, {}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}};
    }

    fs::path dir_;
};

const nlohmann::json* firstFrameLine(const RunResult& r) {
    for (const auto& l : r.lines) {
        if (l.value("ev", "") == "frame" && l.value("first", false)) return &l;
    }
    return nullptr;
}

TEST_F(WindowProgramTest, AWindowedRunDrawsForItsSecondsAndQuitsWithTheStoreCommitted) {
    if (!test::haveDisplay()) GTEST_SKIP() << "no display to open the window on";
    fs::path shot = dir_ / "window.png";
    RunResult r = run({"--scene", "Sample", "--seconds", "2", "--trace", "--store",
                       "TotalEarning=750", "--screenshot", shot.string()});
    ASSERT_EQ(r.exit, 0) << r.err;

    const nlohmann::json* first = firstFrameLine(r);
    ASSERT_NE(first, nullptr) << r.out;
    EXPECT_EQ((*first)["width"], 1280);
    EXPECT_EQ((*first)["height"], 720);
    EXPECT_GT((*first)["monotonic"].get<double>(), 0);

    // --seconds counts the real clock in a window: the run stops once 2 s have passed.
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines.back().value("ev", ""), "exit");
    EXPECT_GE(r.lines.back()["t"].get<double>(), 2.0);

    SettingsStore saved(dir_ / "data");
    EXPECT_EQ(saved.getInt("TotalEarning"), 750);

    test::PngPixels png = test::readPng(shot);
    EXPECT_EQ(png.width, 1280);
    EXPECT_EQ(png.height, 720);
}

// No sound device is no reason to stop: one warning, and the game plays silently.
TEST_F(WindowProgramTest, AWindowedRunWithoutASoundDevicePlaysOnSilently) {
    if (!test::haveDisplay()) GTEST_SKIP() << "no display to open the window on";
    RunResult r = run({"--scene", "Sample", "--frames", "3", "--trace"},
                      Launch{{}, {{"SDL_AUDIODRIVER", "no-such-driver"}}, {}});
    ASSERT_EQ(r.exit, 0) << r.err;
    std::vector<std::string> problems = r.problems();
    ASSERT_EQ(problems.size(), 1u) << r.out;
    EXPECT_EQ(problems[0].rfind("no sound: cannot open the audio device: ", 0), 0u) << problems[0];
    EXPECT_NE(firstFrameLine(r), nullptr);
}

// SIGTERM (and Ctrl-C) end a windowed run like closing the window: the loop stops, the
// store is committed and the exit line is written.
TEST_F(WindowProgramTest, ATerminateSignalEndsTheWindowedRunCleanly) {
    if (!test::haveDisplay()) GTEST_SKIP() << "no display to open the window on";
    fs::path out = dir_ / "stdout";
    std::vector<std::string> args = {VELMAR_PROGRAM, "--data-dir",  (dir_ / "data").string(),
                                     "--scene",      "Sample",      "--trace",
                                     "--store",      "3UnlockCar=1"};
    pid_t pid = fork();
    if (pid == 0) {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(o, 1);
        ::dup2(devnull, 2);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    // Wait for the first presented frame: the loop is running.
    bool running = false;
    for (int i = 0; i < 600 && !running; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        running = test::slurpFile(out).find("\"ev\":\"frame\"") != std::string::npos;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) FAIL() << "the program ended early";
    }
    ASSERT_TRUE(running) << test::slurpFile(out);
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string text = test::slurpFile(out);
    EXPECT_NE(text.find("\"ev\":\"exit\""), std::string::npos) << text;
    EXPECT_EQ(SettingsStore(dir_ / "data").getInt("3UnlockCar"), 1);
}

TEST_F(WindowProgramTest, WithoutADisplayTheWindowedGameFailsWithOneClearLine) {
    RunResult r = run({"--scene", "Sample", "--frames", "1"}, withoutDisplay());
    EXPECT_EQ(r.exit, 1);
    const std::string prefix = "velmar: cannot open the game window: ";
    const std::string suffix = "; use --headless to run without one\n";
    ASSERT_GE(r.err.size(), prefix.size() + suffix.size()) << r.err;
    EXPECT_EQ(r.err.substr(0, prefix.size()), prefix) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - suffix.size()), suffix) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// A headless screenshot may be drawn wherever SDL finds a way to make a context; where it
// finds none (here: X11 asked for, and no X server), the error names the option.
TEST_F(WindowProgramTest, AHeadlessScreenshotWithNoWayToDrawFailsNamingTheOption) {
    Launch noX{{}, {{"SDL_VIDEODRIVER", "x11"}}, {"DISPLAY", "WAYLAND_DISPLAY"}};
    RunResult r = run({"--headless", "--scene", "Sample", "--frames", "1", "--screenshot",
                       (dir_ / "x.png").string()},
                      noX);
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("--screenshot"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "x.png"));

    // The same run without the screenshot needs no display at all.
    RunResult plain = run({"--headless", "--scene", "Sample", "--frames", "1"}, withoutDisplay());
    EXPECT_EQ(plain.exit, 0) << plain.err;
}

// A file that cannot be written is found out before the run, not after it: no display
// is needed to hear about it.
TEST_F(WindowProgramTest, AScreenshotThatCannotBeWrittenIsAClearError) {
    fs::create_directories(dir_ / "taken.png");
    struct Case {
        fs::path file;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{
             {dir_ / "no" / "such" / "folder" / "x.png", "does not exist"},
             {dir_ / "taken.png", "is a folder"},
         }) {
        RunResult r = run(
            {"--headless", "--scene", "Sample", "--frames", "1", "--screenshot", c.file.string()},
            withoutDisplay());
        EXPECT_EQ(r.exit, 1) << c.file;
        EXPECT_NE(r.err.find("--screenshot"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir_ / "no"));
}

// The headless screenshot draws once, at the end, at the size asked for; the run itself
// plays exactly as it does without one.
TEST_F(WindowProgramTest, AHeadlessScreenshotIsTheSizeAskedAndLeavesTheRunAsItWas) {
    if (!test::haveDisplay()) GTEST_SKIP() << "no display to draw on";
    std::vector<std::string> args = {"--headless", "--scene", "ProvingGround", "--seconds", "1",
                                     "--seed",     "3",       "--dump-tree"};
    RunResult plain = run(args);
    ASSERT_EQ(plain.exit, 0) << plain.err;
    fs::path shot = dir_ / "small.png";
    args.insert(args.end(), {"--window-size", "640x360", "--screenshot", shot.string()});
    RunResult drawn = run(args);
    ASSERT_EQ(drawn.exit, 0) << drawn.err;
    EXPECT_EQ(drawn.out, plain.out);
    test::PngPixels png = test::readPng(shot);
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, 360);
}

TEST_F(WindowProgramTest, AQualityLevelOutsideTheTableIsAUsageError) {
    RunResult r = run({"--headless", "--scene", "Sample", "--frames", "1", "--quality", "9"});
    EXPECT_EQ(r.exit, 2);
    EXPECT_NE(r.err.find("--quality 9"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Low"), std::string::npos) << r.err;  // the levels there are
}

}  // namespace
}  // namespace velmar
