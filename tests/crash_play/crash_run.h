// Crash levels played in the real program from scripts the tests write: the script
// lines, a run of the crash scene with them, and what the tests read back (where the
// chosen car ended up, when the attempt ended, the exit state).
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace velmar::test {

inline const std::filesystem::path kCrashInputs =
    std::filesystem::path(VELMAR_SOURCE_DIR) / "tests" / "crash_levels" / "inputs";

// The level numbers that have a prefab, in order, so a new level is covered as it comes.
inline std::vector<int> crashLevelsOnDisk() {
    namespace fs = std::filesystem;
    std::vector<int> levels;
    const std::regex name("Level([0-9]+)\\.json");
    for (const auto& entry :
         fs::directory_iterator(fs::path(VELMAR_CONTENT_DIR) / "prefabs" / "levels")) {
        std::smatch m;
        std::string file = entry.path().filename().string();
        if (std::regex_match(file, m, name)) levels.push_back(std::stoi(m[1]));
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

using Script = std::vector<nlohmann::json>;  // one JSON object per line, times rising

inline nlohmann::json keyLine(double t, const std::string& key, bool down) {
    return {{"t", t}, {"key", key}, {"down", down}};
}
inline nlohmann::json padLine(double t, const std::string& button, bool down) {
    return {{"t", t}, {"pad", button}, {"down", down}};
}
inline nlohmann::json axisLine(double t, const std::string& axis, float value) {
    return {{"t", t}, {"axis", axis}, {"value", value}};
}

// A route file of the crash levels' own (tests/crash_levels/inputs), as lines.
inline Script readRoute(const std::filesystem::path& file) {
    Script lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

// `a` and `b` merged by time (lines of equal time: a's first).
inline Script merged(Script a, const Script& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::stable_sort(a.begin(), a.end(), [](const nlohmann::json& x, const nlohmann::json& y) {
        return x["t"].get<double>() < y["t"].get<double>();
    });
    return a;
}

inline Script linesBefore(const Script& s, double t) {
    Script out;
    for (const auto& l : s) {
        if (l["t"].get<double>() < t) out.push_back(l);
    }
    return out;
}

inline std::filesystem::path writeScript(const std::filesystem::path& file, const Script& s) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file);
    for (const auto& l : s) out << l.dump() << "\n";
    return file;
}

// The crash scene on `level` with `script`, headless, for `seconds`, traced, the tree
// dumped at the end; `extra` arguments go last.
inline RunResult playCrashLevel(const std::filesystem::path& dir, int level, const Script& script,
                                double seconds, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--scene",   "Gameplay",
                                     "--set",     "selectedMode=0",
                                     "--set",     "selectedLevel=" + std::to_string(level),
                                     "--input",   writeScript(dir / "route.input", script).string(),
                                     "--seconds", std::to_string(seconds),
                                     "--trace",   "--dump-tree"};
    args.insert(args.end(), extra.begin(), extra.end());
    return runProgram(args, dir);
}

struct Pose {
    std::string path;
    double x = 0, y = 0, z = 0;
    double distanceTo(const Pose& o) const {
        return std::sqrt((x - o.x) * (x - o.x) + (y - o.y) * (y - o.y) + (z - o.z) * (z - o.z));
    }
};

// The paths of the cars under the scene's "Cars" holder, by car number.
inline std::vector<std::string> carPaths(const RunResult& r) {
    std::vector<std::string> paths;
    const nlohmann::json* tree = r.tree();
    if (!tree) return paths;
    for (const auto& root : (*tree)["objects"]) {
        if (root.value("name", "") != "Cars") continue;
        for (const auto& car : root["children"]) paths.push_back(car.value("path", ""));
    }
    return paths;
}

// The active car under the scene's "Cars" holder, where the run left it.
inline std::optional<Pose> carPose(const RunResult& r) {
    const nlohmann::json* tree = r.tree();
    if (!tree) return std::nullopt;
    for (const auto& root : (*tree)["objects"]) {
        if (root.value("name", "") != "Cars") continue;
        for (const auto& car : root["children"]) {
            if (!car.value("activeSelf", false)) continue;
            const auto& p = car["position"];
            return Pose{car.value("path", ""), p[0].get<double>(), p[1].get<double>(),
                        p[2].get<double>()};
        }
    }
    return std::nullopt;
}

// Loop time of the trace's first change of the time scale to `value` (0.1: the attempt
// has ended; 0: paused), if any.
inline std::optional<double> timeScaleAt(const RunResult& r, double value) {
    for (const auto& l : r.lines) {
        if (l.is_object() && l.value("ev", "") == "timescale" &&
            std::abs(l.value("value", -1.0) - value) < 1e-4) {
            return l.value("t", 0.0);
        }
    }
    return std::nullopt;
}

}  // namespace velmar::test
