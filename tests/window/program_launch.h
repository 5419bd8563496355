// Starting the built velmar program as a player does, in a window or not, with chosen
// environment changes (no display, the dummy sound driver), both outputs captured.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/program_runner.h"

namespace velmar::test {

struct Launch {
    std::vector<std::string> args;                         // after the program's path
    std::vector<std::pair<std::string, std::string>> env;  // set in the child
    std::vector<std::string> unset;                        // removed in the child
};

// Runs velmar with the launch's arguments (add --headless yourself) and waits for it.
// Sound goes to SDL's dummy driver unless the launch says otherwise.
inline RunResult launchProgram(Launch launch, const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    launch.args.insert(launch.args.begin(), VELMAR_PROGRAM);
    fs::path out = dir / "stdout", err = dir / "stderr";
    pid_t pid = fork();
    if (pid == 0) {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        for (const auto& [name, value] : launch.env) ::setenv(name.c_str(), value.c_str(), 1);
        for (const auto& name : launch.unset) ::unsetenv(name.c_str());
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(o, 1);
        ::dup2(e, 2);
        std::vector<char*> argv;
        for (auto& a : launch.args) argv.push_back(a.data());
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

// Whether a display is there to open windows on; tests that need one skip without it
// (a developer's bare shell) and fail when it is there but unusable.
inline bool haveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

}  // namespace velmar::test
