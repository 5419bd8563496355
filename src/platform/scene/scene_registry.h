// SceneRegistry: the scenes of the build and where scene and prefab files live.
//
// The content folder holds:
//   scenes.json            {"scenes": ["Sample", "Menu", ...]}; the first is the game's
//                          first scene (used when no --scene is given)
//   scenes/NAME.json       the scene NAME (see scene_reader.h for the format)
//   prefabs/NAME.json      the prefab NAME
// Scene and prefab names may contain '/' for subfolders ("cars/Sedan"), but must stay
// inside their folder: no "..", "." or empty segments, no leading '/', no backslash,
// no ':' and no NUL.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmar {

// Why `name` is not a usable scene or prefab name, or nothing when it is.
std::optional<std::string> checkContentName(std::string_view name);

class SceneRegistry {
public:
    explicit SceneRegistry(std::filesystem::path contentDir);

    // Reads contentDir/scenes.json. On a malformed or missing file returns the error
    // (file, JSON location, what was expected) and leaves the list unchanged.
    std::optional<std::string> load();
    // The same from text (tests); fileName is used in messages.
    std::optional<std::string> parse(std::string_view text, std::string_view fileName);

    bool has(std::string_view name) const;
    const std::vector<std::string>& names() const { return names_; }
    const std::string& firstScene() const;  // "" while no list is loaded
    std::string namesText() const;          // "A, B, C" for messages

    const std::filesystem::path& contentDir() const { return contentDir_; }
    std::filesystem::path scenesFile() const { return contentDir_ / "scenes.json"; }
    std::filesystem::path scenePath(std::string_view name) const;   // scenes/NAME.json
    std::filesystem::path prefabPath(std::string_view name) const;  // prefabs/NAME.json
    std::filesystem::path prefabDir() const { return contentDir_ / "prefabs"; }

private:
    std::filesystem::path contentDir_;
    std::vector<std::string> names_;
};

}  // namespace velmar
