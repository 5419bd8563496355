#include "platform/runtime/command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <type_traits>

#include "platform/ads_sdk/simulated_ads_settings.h"
#include "platform/analytics_sdk/local_analytics.h"
#include "platform/core/field_codec.h"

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
        // from_chars stops at the first character that is not a digit, so the end test is what
        // rejects "720px", or the "720x2" left over from "1280x720x2". A number too large for int
        // fails on ec.
        return ec == std::errc{} && end == digits.data() + digits.size() && out >= 1 &&
               out <= kLargestWindowSide;
    };
    std::string_view all(text);
    // "1280x" leaves an empty second half, which number() refuses. The width may already be
    // written when the height fails, so use the results only on true.
    return number(all.substr(0, x), width) && number(all.substr(x + 1), height);
}

// ---- numbers -------------------------------------------------------------------------

// The range of a number the command line takes, and what it counts (for the message).
template <class T>
struct NumberRule {
    T min;
    T max;
    const char* what;             // "seconds of loop time, a number", "a whole number"...
    const char* range = nullptr;  // said instead of "from MIN to MAX" when set
};

constexpr double kMaxSeconds = 1e7;                  // about 116 days of loop time
constexpr long long kMaxFrames = 600'000'000;        // as many frames, at 60 a second
constexpr int kMaxMemoryMb = 16 * 1024 * 1024;       // 16 TiB

constexpr NumberRule<double> kSeconds{0, kMaxSeconds, "seconds of loop time, a number"};
constexpr NumberRule<long long> kFrames{0, kMaxFrames, "a whole number of frames"};
constexpr NumberRule<unsigned long long> kSeed{0, std::numeric_limits<unsigned long long>::max(),
                                               "a whole number"};
constexpr NumberRule<int> kMemoryMb{1, kMaxMemoryMb, "megabytes, a whole number"};
// The quality table's size is checked once it is loaded, with the levels' names.
constexpr NumberRule<int> kQuality{0, std::numeric_limits<int>::max(),
                                   "a quality level, a whole number", "0 or more"};

template <class T>
std::string bound(T v) {
    if constexpr (std::is_floating_point_v<T>) {
        return rangeNumber(v);  // as scene files' ranges are written: 10000000, not 1e+07
    } else {
        return std::to_string(v);
    }
}

// The value as the player typed it, cut short when long (a 309-digit number, say).
std::string asGiven(std::string_view text) {
    constexpr std::size_t kShown = 32;
    return text.size() <= kShown ? std::string(text) : std::string(text.substr(0, kShown)) + "...";
}

// "from 0 to 10000000", or the rule's own words: what the error and the help both say.
template <class T>
std::string rangeOf(const NumberRule<T>& rule) {
    return rule.range ? rule.range : "from " + bound(rule.min) + " to " + bound(rule.max);
}

// Reads `text` as a number within the rule's range; the error names the option and the
// value as given ("--seconds nan: expected ... from 0 to 10000000").
template <class T>
std::optional<std::string> readNumber(std::string_view option, const std::string& text,
                                      const NumberRule<T>& rule, T& out) {
    T value{};
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars takes no '+' and no spaces: what it reads is plainly a number.
    auto [end, ec] = std::from_chars(first, last, value);
    bool ok = !text.empty() && ec == std::errc{} && end == last;
    if constexpr (std::is_floating_point_v<T>) ok = ok && std::isfinite(value);
    ok = ok && value >= rule.min && value <= rule.max;
    if (!ok) {
        return std::string(option) + " " + asGiven(text) + ": expected " + rule.what + " " +
               rangeOf(rule);
    }
    out = value;
    return std::nullopt;
}

template <class T>
std::optional<std::string> readOptional(const CLI::Option* option, const std::string& text,
                                        const NumberRule<T>& rule, std::optional<T>& out) {
    if (option->count() == 0) return std::nullopt;
    T value{};
    if (auto error = readNumber(option->get_name(), text, rule, value)) return error;
    out = value;
    return std::nullopt;
}

// Every option, bound to where its value goes. One description serves the parse, --help
// and the manual page, so what they say of an option's range is what the check takes.
struct Options {
    CLI::App app{"Velmar: a driving game about wrecking cars.", "velmar"};
    // Numbers are taken as text and range-checked after the parse, with messages of our own.
    std::string seconds, frames, seed, memoryMb, quality, windowSize;
    CLI::Option* secondsOption = nullptr;
    CLI::Option* framesOption = nullptr;
    CLI::Option* seedOption = nullptr;
    CLI::Option* memoryOption = nullptr;
    CLI::Option* qualityOption = nullptr;

    explicit Options(RunOptions& o);
};

Options::Options(RunOptions& o) {
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.set_version_flag("--version", versionText(), "Print the version and exit");
    app.add_flag("--headless", o.headless, "No window or audio device; virtual clock (1/60 s a frame)");
    app.add_flag("--fullscreen", o.fullscreen, "Start covering the whole screen (F11 toggles)");
    app.add_option("--window-size", windowSize,
                   "Window size in pixels (default 1280x720), or a headless screenshot's; each "
                   "side a whole number from 1 to " + std::to_string(kLargestWindowSide))
        ->type_name("WxH")
        ->check(
            [](const std::string& text) {
                int w = 0, h = 0;
                return parseWindowSize(text, w, h)
                           ? std::string()
                           : "expected WIDTHxHEIGHT in pixels, e.g. 1280x720, not '" + text + "'";
            },
            "");
    qualityOption = app.add_option("--quality", quality,
                                   "Starting quality level, " + rangeOf(kQuality) +
                                       ": an index into content/quality.json (0 = the lowest)")
                        ->type_name("N");
    app.add_option("--data-dir", o.dataDir,
                   "Settings store and analytics log (default: $XDG_DATA_HOME/velmar, or "
                   "~/.local/share/velmar)")
        ->type_name("DIR");
    app.add_option("--content", o.contentDir,
                   "Scenes, prefabs and tables from DIR instead of the built-in content")
        ->type_name("DIR");
    app.add_option("--scene", o.scene, "First scene (default: the first of content/scenes.json)")
        ->type_name("NAME");
    app.add_option("--set", o.sets,
                   "Set a game-state field before the first scene (repeatable); VALUE as the "
                   "field takes it: a whole number, true or false, or text")
        ->type_name("FIELD=VALUE")
        ->take_all();
    app.add_option("--store", o.stores,
                   "Write KEY=VALUE into the settings store before the first scene "
                   "(repeatable); VALUE a whole number from " +
                       std::to_string(std::numeric_limits<int>::min()) + " to " +
                       std::to_string(std::numeric_limits<int>::max()))
        ->type_name("KEY=VALUE")
        ->take_all();
    app.add_option("--input", o.inputFile,
                   "Scripted input: timed key, pointer, touch, pad and control presses (JSON "
                   "lines), or a recording to replay (headless)")
        ->type_name("FILE")
        ->check(CLI::ExistingFile.description(""));
    app.add_option("--record", o.recordFile,
                   "Write this session (its input and every frame's time step) as a recording "
                   "that --input replays exactly")
        ->type_name("FILE");
    secondsOption = app.add_option("--seconds", seconds,
                                   "Stop after S seconds of loop time (real seconds in a window), " +
                                       rangeOf(kSeconds) + "; not with --frames")
                        ->type_name("S");
    framesOption =
        app.add_option("--frames", frames, "Stop after N frames, " + rangeOf(kFrames) + "; not with --seconds")
            ->type_name("N");
    secondsOption->excludes(framesOption);
    app.add_option("--until-scene", o.untilScene, "Stop when that scene has loaded")
        ->type_name("NAME");
    app.add_flag("--trace", o.trace, "One JSON object per line on stdout");
    seedOption = app.add_option("--seed", seed, "Random seed, " + rangeOf(kSeed))->type_name("N");
    memoryOption = app.add_option("--memory-mb", memoryMb,
                                  "System memory reported to the game in megabytes, " +
                                      rangeOf(kMemoryMb) + " (2048 or less: no ads)")
                       ->type_name("MB");
    app.add_option("--ads", o.ads,
                   "How the simulated ad network behaves: KEY=VALUE pairs joined by commas, "
                   "e.g. fill=1,latency=0.5; the keys: " + ads::adsTextKeys())
        ->type_name("SETTINGS")
        ->check(
            [](const std::string& text) {
                std::string error;
                return ads::parseAdsSettings(text, error) ? std::string() : error;
            },
            "");
    app.add_option("--analytics", o.analytics,
                   "How the local analytics service behaves, as --ads, e.g. deps=missing; the "
                   "keys: " + analytics::analyticsTextKeys())
        ->type_name("SETTINGS")
        ->check(
            [](const std::string& text) {
                std::string error;
                return analytics::parseAnalyticsSettings(text, error) ? std::string() : error;
            },
            "");
    app.add_option("--screenshot", o.screenshot,
                   "Write a PNG of the last frame (headless runs draw only that one)")
        ->type_name("FILE");
    app.add_flag("--dump-tree", o.dumpTree, "At exit, print the loaded scene tree as one JSON object");
}

}  // namespace

std::string versionText() { return "velmar " VELMAR_VERSION; }

std::vector<OptionHelp> commandLineOptions() {
    RunOptions unused;
    Options options(unused);
    std::vector<OptionHelp> all;
    for (const CLI::Option* option : options.app.get_options()) {
        std::string names = option->get_name(false, true);
        for (auto comma = names.find(','); comma != std::string::npos; comma = names.find(',', comma)) {
            names.replace(comma, 1, ", ");
            comma += 2;
        }
        all.push_back({names, option->get_type_name(), option->get_description()});
    }
    return all;
}

std::string helpText() {
    constexpr std::size_t kTextColumn = 27, kWidth = 80;
    std::string out = "Velmar: a driving game about wrecking cars.\nUsage: velmar [OPTIONS]\n\nOptions:\n";
    for (const OptionHelp& option : commandLineOptions()) {
        std::string head = "  " + option.names + (option.value.empty() ? "" : " " + option.value);
        out += head;
        std::size_t column = head.size();
        if (column + 2 > kTextColumn) {  // a long name: its text starts on the next line
            out += "\n";
            column = 0;
        }
        // The text in words, wrapped at kWidth and indented to kTextColumn.
        std::istringstream words(option.text);
        bool lineStart = true;
        for (std::string word; words >> word;) {
            if (!lineStart && column + 1 + word.size() > kWidth) {
                out += "\n";
                column = 0;
                lineStart = true;
            }
            if (lineStart) {
                out += std::string(kTextColumn - column, ' ');
                column = kTextColumn;
            } else {
                out += ' ';
                ++column;
            }
            out += word;
            column += word.size();
            lineStart = false;
        }
        out += "\n";
    }
    out += "\nThe manual page, velmar(6), tells more: the controls, the files, the exit codes.";
    return out;
}

std::variant<RunOptions, CommandLineExit> parseCommandLine(int argc, const char* const* argv) {
    RunOptions o;
    Options options(o);
    auto usage = [](const std::string& message) {
        return CommandLineExit{2, "velmar: " + message + "\nRun 'velmar --help' for the options."};
    };
    try {
        options.app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return CommandLineExit{0, helpText()};
    } catch (const CLI::CallForVersion&) {
        return CommandLineExit{0, versionText()};
    } catch (const CLI::ParseError& e) {
        return usage(e.what());
    }
    if (!options.windowSize.empty()) {
        parseWindowSize(options.windowSize, o.windowWidth, o.windowHeight);
    }

    // Every number is checked before anything uses it: a NaN or 1e300 of seconds would
    // otherwise run for ever, a seed of -1 wrap around.
    for (const auto& error : {
             readOptional(options.secondsOption, options.seconds, kSeconds, o.seconds),
             readOptional(options.framesOption, options.frames, kFrames, o.frames),
             readOptional(options.seedOption, options.seed, kSeed, o.seed),
             readOptional(options.memoryOption, options.memoryMb, kMemoryMb, o.memoryMb),
             readOptional(options.qualityOption, options.quality, kQuality, o.quality),
         }) {
        if (error) return usage(*error);
    }
    return o;
}

}  // namespace velmar
