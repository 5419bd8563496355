// The velmar program against what a player's machine can throw at its files: a second
// copy of the game on the same data directory, a disk that refuses writes, FIFOs and
// oversized files where the game reads its tables and its saves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/settings_store.h"
#include "support/program_runner.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using test::RunResult;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("velmar-files-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A content folder with one empty scene, "Empty".
    fs::path writeContent() {
        fs::path c = dir_ / "content";
        fs::create_directories(c / "scenes");
        std::ofstream(c / "scenes.json") << R"({"scenes": ["Empty"]})";
        std::ofstream(c / "scenes" / "Empty.json") << R"({"objects": [{"name": "Ground"}]})";
        return c;
    }

    // Runs velmar headless on DIR/data; a run that blocks is ended by an alarm after 20 s
    // (exit 142) instead of hanging the suite.
    RunResult run(std::vector<std::string> args) {
        args.insert(args.begin(), {VELMAR_PROGRAM, "--headless", "--data-dir", data().string()});
        return test::runProcess(std::move(args), dir_ / "run", [] { ::alarm(20); });
    }

    fs::path data() const { return dir_ / "data"; }
    fs::path dir_;
};

// Every entry of a directory with its bytes and its modification time.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        out[e.path().filename().string()] =
            test::slurpFile(e.path()) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
            std::to_string(st.st_mtim.tv_nsec) + "#" + std::to_string(st.st_ino);
    }
    return out;
}

// A velmar that keeps running until told to stop, its output in a file.
class RunningGame {
public:
    RunningGame(std::vector<std::string> args, const fs::path& out) : out_(out) {
        args.insert(args.begin(), VELMAR_PROGRAM);
        pid_ = ::fork();
        if (pid_ == 0) {
            int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::alarm(60);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~RunningGame() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Waits until its output holds `text` (true), or 20 s went by.
    bool waitFor(const std::string& text) {
        for (int i = 0; i < 2000; ++i) {
            if (test::slurpFile(out_).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Asks it to stop as Ctrl-C does and returns its exit code.
    int stop() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    fs::path out_;
    pid_t pid_ = -1;
};

TEST_F(FilesTest, ASecondCopyOnTheSameDataDirectoryStopsAndTouchesNothing) {
    fs::path content = writeContent();
    RunningGame first({"--headless", "--data-dir", data().string(), "--content", content.string(),
                       "--seconds", "1000000", "--trace", "--store", "Coins=5"},
                      dir_ / "first.out");
    ASSERT_TRUE(first.waitFor("\"ev\":\"scene\"")) << test::slurpFile(dir_ / "first.out");
    const auto before = snapshot(data());

    RunResult second = run({"--content", content.string(), "--frames", "5", "--store", "Coins=9"});
    EXPECT_EQ(second.exit, 1);
    EXPECT_EQ(second.err, "velmar: the data directory " + data().string() +
                              " is in use by another copy of the game; close that one first, or "
                              "start this one with its own --data-dir\n");
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(snapshot(data()), before);

    EXPECT_EQ(first.stop(), 0);
    EXPECT_EQ(SettingsStore(data()).getInt("Coins"), 5);
    // Once the first has gone, the directory is free again.
    RunResult third = run({"--content", content.string(), "--frames", "1", "--store", "Coins=9"});
    EXPECT_EQ(third.exit, 0) << third.err;
    EXPECT_EQ(SettingsStore(data()).getInt("Coins"), 9);
}

TEST_F(FilesTest, ADiskThatRefusesWritesCostsTwoLinesAndAFailedExit) {
    // The kernel's own refusal: no file may grow past 16 bytes (SIGXFSZ ignored, so a write
    // fails with EFBIG instead of killing the game). The output goes through a pipe, which
    // the limit does not touch.
    fs::path content = writeContent();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::alarm(20);
        std::string dataArg = data().string(), contentArg = content.string();
        const char* argv[] = {VELMAR_PROGRAM, "--headless", "--data-dir", dataArg.c_str(),
                              "--content", contentArg.c_str(), "--seconds", "40", "--trace",
                              "--store", "TotalEarning=750", nullptr};
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;

    std::vector<nlohmann::json> problems;
    bool exited = false;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded()) continue;
        if (j["ev"] == "exit") exited = true;
        if (j["ev"] == "log" && (j["level"] == "warn" || j["level"] == "error")) problems.push_back(j);
    }
    EXPECT_TRUE(exited) << out;  // the game played its 40 seconds to the end
    // One line when saving starts failing (40 s of frames try again silently), one at exit.
    ASSERT_EQ(problems.size(), 2u) << out;
    EXPECT_NE(problems[0]["text"].get<std::string>().find("cannot save: cannot write"),
              std::string::npos)
        << out;
    EXPECT_NE(problems[0]["text"].get<std::string>().find("File too large"), std::string::npos) << out;
    EXPECT_EQ(problems[0]["t"], 0);
    EXPECT_NE(problems[1]["text"].get<std::string>().find("cannot save at exit"), std::string::npos)
        << out;
    // Nothing half-written is left.
    for (const auto& e : fs::directory_iterator(data())) {
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
}

TEST_F(FilesTest, FifosAndOversizedFilesAreRefusedWithoutHanging) {
    struct Case {
        const char* file;  // in the content folder
        bool fifo;         // a FIFO, else a sparse file past the 64 MiB cap
        const char* says;
    };
    const Case cases[] = {
        {"quality.json", true, "quality.json: cannot be read (not a regular file but a FIFO"},
        {"layers.json", true, "layers.json: cannot be read (not a regular file but a FIFO)"},
        {"materials.json", true, "materials.json: cannot be read (not a regular file but a FIFO"},
        {"sounds.json", true, "sounds.json: cannot be read (not a regular file but a FIFO)"},
        {"scenes.json", true, "scenes.json: cannot be read (not a regular file but a FIFO)"},
        {"scenes/Empty.json", true, "Empty.json: cannot be read (not a regular file but a FIFO)"},
        {"quality.json", false, "quality.json: cannot be read (larger than the cap of 64 MiB"},
        {"sounds.json", false, "sounds.json: cannot be read (larger than the cap of 64 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fs::remove_all(dir_ / "content");
        fs::path content = writeContent();
        fs::remove(content / c.file);
        if (c.fifo) {
            ASSERT_EQ(::mkfifo((content / c.file).c_str(), 0600), 0);
        } else {
            int fd = ::open((content / c.file).c_str(), O_WRONLY | O_CREAT, 0600);
            ASSERT_EQ(::ftruncate(fd, 100 << 20), 0);  // 100 MiB, sparse
            ::close(fd);
        }
        RunResult r = run({"--content", content.string(), "--frames", "1"});
        EXPECT_EQ(r.exit, 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST_F(FilesTest, FifosAtTheSaveFilesDoNotHangTheStart) {
    fs::path content = writeContent();
    ASSERT_EQ(::mkfifo((data() / "settings.store").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((data() / "settings.store.prev").c_str(), 0600), 0);
    RunResult r = run({"--content", content.string(), "--frames", "1", "--trace"});
    EXPECT_EQ(r.exit, 0) << r.err;
    ASSERT_EQ(r.problems().size(), 1u) << r.out;
    EXPECT_NE(r.problems()[0].find("not a regular file but a FIFO"), std::string::npos)
        << r.problems()[0];
}

}  // namespace
}  // namespace velmar
