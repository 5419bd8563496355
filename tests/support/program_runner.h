// Starting the built velmar program from a test, as a player or a script starts it:
// headless, with its own data folder, both outputs captured. Tests that need the
// program define VELMAR_PROGRAM (its path) on their target.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace velmar::test {

struct RunResult {
    int exit = -1;
    std::string out;
    std::string err;
    std::vector<nlohmann::json> lines;  // the stdout lines that are JSON (trace, tree dump)

    const nlohmann::json* exitState() const {  // the state of the trace's exit line
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (it->is_object() && it->value("ev", "") == "exit") return &(*it)["state"];
        }
        return nullptr;
    }
    std::vector<std::string> problems() const {  // the texts of warn and error log lines
        std::vector<std::string> found;
        for (const auto& l : lines) {
            if (!l.is_object() || l.value("ev", "") != "log") continue;
            std::string level = l.value("level", "");
            if (level == "warn" || level == "error") found.push_back(l.value("text", ""));
        }
        return found;
    }
    std::vector<std::string> sceneNames() const {  // the trace's scene loads, in order
        std::vector<std::string> names;
        for (const auto& l : lines) {
            if (l.is_object() && l.value("ev", "") == "scene") names.push_back(l.value("name", ""));
        }
        return names;
    }
    // The trace's store writes, in order: key and value.
    std::vector<std::pair<std::string, int>> storeWrites() const {
        std::vector<std::pair<std::string, int>> writes;
        for (const auto& l : lines) {
            if (!l.is_object() || l.value("ev", "") != "store") continue;
            writes.emplace_back(l.value("key", ""), l.value("value", 0));
        }
        return writes;
    }
    const nlohmann::json* tree() const {  // the --dump-tree object
        for (const auto& l : lines) {
            if (l.is_object() && l.contains("objects")) return &l;
        }
        return nullptr;
    }
    // The object at `path` ("Parent/Child") in the --dump-tree object, or null.
    const nlohmann::json* object(const std::string& path) const {
        const nlohmann::json* t = tree();
        return t ? objectBelow(*t, path) : nullptr;
    }
    static const nlohmann::json* objectBelow(const nlohmann::json& node, const std::string& path) {
        const char* list = node.contains("objects") ? "objects" : "children";
        if (!node.contains(list)) return nullptr;
        for (const auto& child : node[list]) {
            if (child.value("path", "") == path) return &child;
            const std::string prefix = child.value("path", "") + "/";
            if (path.compare(0, prefix.size(), prefix) == 0) return objectBelow(child, path);
        }
        return nullptr;
    }
};

inline std::string slurpFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One run of runProcess below.
inline RunResult runProcessOnce(std::vector<std::string> args, const std::filesystem::path& dir,
                                const std::function<void()>& inChild) {
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    fs::path out = dir / "stdout", err = dir / "stderr";
    pid_t pid = fork();
    if (pid == 0) {
        if (inChild) inChild();
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(o, 1);
        ::dup2(e, 2);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    RunResult r;
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = slurpFile(out);
    r.err = slurpFile(err);
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        auto parsed = nlohmann::json::parse(line, nullptr, false);
        if (!parsed.is_discarded()) r.lines.push_back(std::move(parsed));
    }
    return r;
}

#if defined(__SANITIZE_ADDRESS__)
#define VELMAR_TEST_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMAR_TEST_LEAK_CHECKED 1
#endif
#endif

// Runs the program `args[0]` with the rest as its arguments, stdout and stderr captured
// in files under `dir`, and waits for it. `inChild` runs in the child just before the
// program starts (to change its environment).
//
// In a sanitizer build the leak checker stops every thread of the exiting program to scan
// its memory, and on a busy machine its own thread-stopping tracer now and then faults
// ("LeakSanitizer has encountered a fatal error"): the checker failed, not the program,
// and nothing was said about leaks. Such a run is played again, up to twice, from the
// data folder (`dir`/data) as it was before the run, so the retry starts where the first
// try did and gets the full leak check. A real leak report or any other failure counts.
inline RunResult runProcess(std::vector<std::string> args, const std::filesystem::path& dir,
                            const std::function<void()>& inChild = {}) {
#ifdef VELMAR_TEST_LEAK_CHECKED
    namespace fs = std::filesystem;
    // A folder the copy cannot take as it is (a FIFO or socket a test planted) is not
    // snapshotted, and its run is not retried. Links are copied as links.
    const fs::path data = dir / "data", before = dir / "data.before-run";
    constexpr auto kAsIs = fs::copy_options::recursive | fs::copy_options::copy_symlinks;
    std::error_code ec;
    fs::remove_all(before, ec);
    bool canRetry = !fs::exists(data, ec);
    if (!canRetry) {
        fs::copy(data, before, kAsIs, ec);
        canRetry = !ec;
    }
    for (int retry = 0;; ++retry) {
        RunResult r = runProcessOnce(args, dir, inChild);
        const bool checkerFailed =
            r.exit != 0 &&
            r.err.find("LeakSanitizer has encountered a fatal error") != std::string::npos;
        if (!checkerFailed || !canRetry || retry == 2) {
            fs::remove_all(before, ec);
            return r;
        }
        std::fprintf(stderr, "the leak checker faulted at the program's exit; running it again\n");
        fs::remove_all(data, ec);
        if (fs::exists(before, ec)) fs::copy(before, data, kAsIs, ec);
    }
#else
    return runProcessOnce(std::move(args), dir, inChild);
#endif
}

// A folder of the test's own under the system's temporary directory, named after the
// running test and empty: where its runs keep their data folders and outputs.
inline std::filesystem::path freshTestFolder(const std::string& prefix) {
    auto dir = std::filesystem::temp_directory_path() /
               (prefix + "-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Runs `velmar --headless --data-dir DIR/data ARGS...` and waits for it.
inline RunResult runProgram(std::vector<std::string> args, const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "data");
    args.insert(args.begin(),
                {VELMAR_PROGRAM, "--headless", "--data-dir", (dir / "data").string()});
    return runProcess(std::move(args), dir);
}

}  // namespace velmar::test
