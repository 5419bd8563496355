#include "platform/scene/scene_registry.h"

#include <algorithm>

#include "platform/scene/scene_json.h"

namespace velmar {

std::optional<std::string> checkContentName(std::string_view name) {
    if (name.empty()) return "an empty name";
    if (name.size() > 1024) return "a name is longer than 1024 bytes";
    if (name.find('\\') != std::string_view::npos) return "a name with a backslash";
    if (name.find(':') != std::string_view::npos) return "a name with ':'";
    if (name.find('\0') != std::string_view::npos) return "a name with a NUL byte";
    if (name.front() == '/') return "an absolute path";
    std::size_t start = 0;
    while (true) {
        std::size_t slash = name.find('/', start);
        std::string_view segment = name.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (segment.empty()) return "a name with an empty folder segment";
        if (segment == "." || segment == "..")
            return "a name with a \"" + std::string(segment) + "\" segment";
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return std::nullopt;
}

SceneRegistry::SceneRegistry(std::filesystem::path contentDir)
    : contentDir_(std::move(contentDir)) {}

std::optional<std::string> SceneRegistry::load() {
    std::string text;
    if (auto error = readContentFile(scenesFile(), text)) return error;
    return parse(text, scenesFile().string());
}

std::optional<std::string> SceneRegistry::parse(std::string_view text, std::string_view fileName) {
    nlohmann::json doc;
    try {
        doc = parseContentJson(text, fileName);
    } catch (const SceneError& e) {
        return std::string(e.what());
    }
    constexpr const char* kList = "a list of scene names, the first scene of the game first";
    if (!doc.is_object()) return expectedAt(fileName, "/", "an object {\"scenes\": [...]}");
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() != "scenes") {
            JsonPointer at;
            at.push(it.key());
            return expectedAt(fileName, at.text(), "only the key \"scenes\"");
        }
    }
    auto scenes = doc.find("scenes");
    if (scenes == doc.end() || !scenes->is_array() || scenes->empty()) {
        return expectedAt(fileName, "/scenes", kList);
    }
    std::vector<std::string> next;
    for (std::size_t i = 0; i < scenes->size(); ++i) {
        std::string where = "/scenes/" + std::to_string(i);
        const nlohmann::json& entry = (*scenes)[i];
        if (!entry.is_string()) return expectedAt(fileName, where, "a scene name (a string)");
        const std::string& name = entry.get_ref<const std::string&>();
        if (auto bad = checkContentName(name)) {
            return expectedAt(fileName, where,
                              "a scene name inside the scenes folder, not " + *bad);
        }
        if (std::find(next.begin(), next.end(), name) != next.end()) {
            return expectedAt(fileName, where,
                              "a scene listed once (" + quoteText(name) + " is listed before)");
        }
        next.push_back(name);
    }
    names_ = std::move(next);
    return std::nullopt;
}

bool SceneRegistry::has(std::string_view name) const {
    return std::find(names_.begin(), names_.end(), name) != names_.end();
}

const std::string& SceneRegistry::firstScene() const {
    static const std::string none;
    return names_.empty() ? none : names_.front();
}

std::string SceneRegistry::namesText() const {
    std::string s;
    for (const auto& n : names_) s += (s.empty() ? "" : ", ") + n;
    return s;
}

std::filesystem::path SceneRegistry::scenePath(std::string_view name) const {
    return contentDir_ / "scenes" / (std::string(name) + ".json");
}

std::filesystem::path SceneRegistry::prefabPath(std::string_view name) const {
    return contentDir_ / "prefabs" / (std::string(name) + ".json");
}

}  // namespace velmar
