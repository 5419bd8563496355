// Engine: one run of the game. Wires the platform modules around a World, loads the
// first scene and runs the frame loop until a stop condition, then commits the store
// and reports.
//
// Headless runs use the virtual clock (exactly 1/60 s a frame) and run as fast as the
// machine allows; a run with the same seed and input plays the same way every time.
// Windowed runs draw every frame in the game window, play through the sound device and
// run on the real clock, paced to the frame rate the game asks for.
#pragma once

#include <memory>
#include <string>

#include "platform/runtime/run_options.h"

namespace velmar {

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Runs the game as the options say; returns the process exit code (0 fine, 1 the
    // game could not start or a scripted run failed, 2 a usage error).
    int run(const RunOptions& options);

private:
    struct Parts;
    struct Stops;
    int runHeadless(const Stops& stops);
    int runWindowed(const Stops& stops);
    std::unique_ptr<Parts> parts_;
};

// Where the built-in content is: next to the program, or in ../share/velmar beside it.
std::string findBuiltInContent();
// The default data directory: $XDG_DATA_HOME/velmar or ~/.local/share/velmar.
std::string defaultDataDir();

}  // namespace velmar
