// Starting the built velmar program as a player does, in a window or not, with chosen
// environment changes (no display, the dummy sound driver), both outputs captured.
#pragma once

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
    launch.args.insert(launch.args.begin(), VELMAR_PROGRAM);
    return runProcess(launch.args, dir, [&launch] {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        for (const auto& [name, value] : launch.env) ::setenv(name.c_str(), value.c_str(), 1);
        for (const auto& name : launch.unset) ::unsetenv(name.c_str());
    });
}

// Whether a display is there to open windows on; tests that need one skip without it
// (a developer's bare shell) and fail when it is there but unusable.
inline bool haveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

}  // namespace velmar::test
