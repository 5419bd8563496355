#include "platform/runtime/command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>

#include "platform/ads_sdk/simulated_ads_settings.h"
#include "platform/analytics_sdk/local_analytics.h"

namespace velmar {

namespace {

constexpr int kLargestWindowSide = 16384;  // what GL framebuffers can be counted on to hold

// "WxH" with both sides whole numbers from 1 to kLargestWindowSide.
bool parseWindowSize(const std::string& text, int& width, int& height) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    auto number = [](std::string_view digits, int& out) {
        if (digits.empty() || digits.front() == '+' || digits.front() == '-') return false;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
        return ec == std::errc{} && end == digits.data() + digits.size() && out >= 1 &&
               out <= kLargestWindowSide;
    };
    std::string_view all(text);
    return number(all.substr(0, x), width) && number(all.substr(x + 1), height);
}

}  // namespace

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
    app.add_option("--ads", o.ads,
                   "Simulated ad network, e.g. fill=1,latency=0.5,watch=full (keys: fill, "
                   "latency, init, length, watch, display, click)")
        ->type_name("SPEC")
        ->check(
            [](const std::string& text) {
                std::string error;
                return ads::parseAdsSpec(text, error) ? std::string() : error;
            },
            "");
    app.add_option("--analytics", o.analytics,
                   "Local analytics service, e.g. deps=missing (keys: deps, check)")
        ->type_name("SPEC")
        ->check(
            [](const std::string& text) {
                std::string error;
                return analytics::parseAnalyticsSpec(text, error) ? std::string() : error;
            },
            "");
    app.add_option("--screenshot", o.screenshot,
                   "Write a PNG of the last frame (headless runs draw only that one)");
    app.add_flag("--fullscreen", o.fullscreen, "Start covering the whole screen (F11 toggles)");
    std::string windowSize;
    app.add_option("--window-size", windowSize,
                   "Window size (default 1280x720), or a headless screenshot's size in pixels")
        ->type_name("WxH")
        ->check(
            [](const std::string& text) {
                int w = 0, h = 0;
                return parseWindowSize(text, w, h)
                           ? std::string()
                           : "expected WIDTHxHEIGHT in pixels, e.g. 1280x720, not '" + text + "'";
            },
            "WxH");
    app.add_option("--quality", o.quality,
                   "Starting quality level: an index into content/quality.json (0 = the lowest)")
        ->check(CLI::NonNegativeNumber);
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
    if (!windowSize.empty()) parseWindowSize(windowSize, o.windowWidth, o.windowHeight);
    return o;
}

}  // namespace velmar
