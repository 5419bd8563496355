// QualitySettings: the project's list of quality levels (content/quality.json).
//
// A quality level is an index into this list; AppServices holds the current one and
// the renderer reads the level's fields. The file is an object with one member,
// "levels", a non-empty array of objects, each with exactly these fields:
//   "name"          text, not empty, unique in the list ("Low", "High")
//   "shadows"       true/false: real-time shadows
//   "heavyEffects"  true/false: particles, post effects and other costly extras
//   "resolution"    [width, height] in pixels (both > 0), or null for the native size:
//                   the 3D scene is drawn no larger than that (in the screen's shape)...
//   "msaa"          samples per pixel for anti-aliasing: 0, 1, 2, 4 or 8; below 2 the
//                   renderer smooths the edges of the finished picture instead
// and may have
//   "renderScale"   0.25 to 1: ...but never smaller than this share of the screen's width
//                   and height, so a large screen gets a sharper picture (default: the
//                   resolution alone decides)
// Anything else (a missing or unknown field, a wrong type) is an error naming the
// file, the place in it and what was expected.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmar {

struct QualityResolution {
    int width = 0;
    int height = 0;
    friend bool operator==(const QualityResolution&, const QualityResolution&) = default;
};

struct QualityLevel {
    std::string name;
    bool shadows = false;
    bool heavyEffects = false;
    std::optional<QualityResolution> resolution;  // empty: the screen's native size
    int msaa = 0;
    float renderScale = 0;  // 0: not given
    friend bool operator==(const QualityLevel&, const QualityLevel&) = default;
};

class QualitySettings {
  public:
    // The two levels the game ships with (the same as content/quality.json), used
    // until the runner loads the file.
    static QualitySettings builtIn();

    // Reads and checks a quality file. On failure: nothing, and `error` says what is
    // wrong ("content/quality.json: levels[1].msaa: expected a whole number, got ...").
    static std::optional<QualitySettings> loadFile(const std::string& path, std::string& error);
    // The same for text already read; `fileName` is only used in error messages.
    static std::optional<QualitySettings> parse(std::string_view text, std::string_view fileName,
                                                std::string& error);

    const std::vector<QualityLevel>& levels() const { return levels_; }
    int count() const { return static_cast<int>(levels_.size()); }
    const QualityLevel* level(int index) const;  // null when out of range
    int indexOf(std::string_view name) const;    // -1 when there is no such level

  private:
    std::vector<QualityLevel> levels_;
};

}  // namespace velmar
