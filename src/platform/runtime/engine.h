// Engine: one run of the game. Wires the platform modules around a World, loads the
// first scene and runs the frame loop until a stop condition, then commits the store
// and reports.
//
// A run has three parts:
//   set-up       scripted input (a recording brings the options it was made with),
//                output, content tables, settings store, the ad and analytics
//                services, game state, the recorder of --record,
//                the frame loop's hooks, drawing (window or headless screenshot), and
//                the first scene; each step either succeeds or ends the run with its
//                exit code and one line on stderr
//   the loop     headless: the virtual clock (exactly 1/60 s a frame), as fast as the
//                machine allows, so a run with the same seed and input plays the same
//                way every time; in a window: the real clock, every frame drawn,
//                sound through the device, paced to the frame rate the game asks for
//   the finish   the screenshot, the last commit of the store, the trace's exit line
//                and the tree dump
#pragma once

#include <memory>
#include <optional>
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
    // Set-up steps: each returns the exit code that ends the run, or nothing to go on.
    using Step = std::optional<int> (Engine::*)(const RunOptions&);
    std::optional<int> readScript(RunOptions& options);  // a recording brings its options
    std::optional<int> setUp(const RunOptions& options);
    std::optional<int> setUpOutput(const RunOptions& options);
    std::optional<int> loadContent(const RunOptions& options);
    std::optional<int> openStore(const RunOptions& options);
    std::optional<int> startServices(const RunOptions& options);
    std::optional<int> setGameState(const RunOptions& options);
    std::optional<int> hookFrameLoop(const RunOptions& options);
    std::optional<int> startRecording(const RunOptions& options);
    std::optional<int> openDrawing(const RunOptions& options);
    std::optional<int> loadFirstScene(const RunOptions& options);

    int runHeadless(const Stops& stops);
    int runWindowed(const Stops& stops);
    void stepFrame(double step);  // one frame, fed and recorded
    int finish(const RunOptions& options, int exitCode);

    std::unique_ptr<Parts> parts_;
};

// Where the built-in content is: next to the program, or in ../share/velmar beside it.
std::string findBuiltInContent();
// The default data directory: $XDG_DATA_HOME/velmar or ~/.local/share/velmar.
std::string defaultDataDir();

}  // namespace velmar
