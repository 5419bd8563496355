#include "platform/runtime/command_line.h"

#include <CLI/CLI.hpp>

namespace velmar {

std::variant<RunOptions, CommandLineExit> parseCommandLine(int argc, const char* const* argv) {
    RunOptions o;
    CLI::App app{"Velmar: a driving game about wrecking cars.", "velmar"};
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.add_flag("--headless", o.headless, "No window or audio device; virtual clock");
    app.add_option("--data-dir", o.dataDir,
                   "Settings store and analytics log (default: the user's data directory)");
    app.add_option("--content", o.contentDir,
                   "Scenes, prefabs and tables from DIR instead of the built-in content");
    app.add_option("--scene", o.scene, "First scene (default: the build's first scene)");
    app.add_option("--set", o.sets, "Set a game-state field FIELD=VALUE before the first scene")
        ->type_name("FIELD=VALUE")
        ->take_all();
    app.add_option("--store", o.stores,
                   "Write an integer KEY=VALUE into the settings store before the first scene")
        ->type_name("KEY=VALUE")
        ->take_all();
    app.add_option("--input", o.inputFile, "Scripted input: timed key, pointer and control presses")
        ->check(CLI::ExistingFile);
    auto* seconds = app.add_option("--seconds", o.seconds, "Stop after S seconds of loop time")
                        ->check(CLI::NonNegativeNumber);
    auto* frames =
        app.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
    seconds->excludes(frames);
    app.add_option("--until-scene", o.untilScene, "Stop when that scene has loaded");
    app.add_flag("--trace", o.trace, "One JSON object per line on stdout");
    app.add_option("--seed", o.seed, "Random seed");
    app.add_option("--memory-mb", o.memoryMb, "System memory reported to the game, in MB")
        ->check(CLI::PositiveNumber);
    app.add_option("--ads", o.ads, "Simulated ad network: fill, latency, watch behaviour");
    app.add_option("--screenshot", o.screenshot, "Write a PNG of the last frame");
    app.add_flag("--dump-tree", o.dumpTree,
                 "At exit, print the loaded scene tree as one JSON object");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return CommandLineExit{0, app.help()};
    } catch (const CLI::ParseError& e) {
        return CommandLineExit{
            2, std::string("velmar: ") + e.what() + "\nRun 'velmar --help' for the options."};
    }
    return o;
}

}  // namespace velmar
