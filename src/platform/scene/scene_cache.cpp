#include "platform/scene/scene_cache.h"

#include "platform/scene/scene_json.h"

namespace velmar {

namespace fs = std::filesystem;

SceneCache& SceneCache::process() {
    // Never destroyed: freeing every parse node by node when the process ends would only
    // delay the exit (by as much as a tenth of a start-up) for memory the system takes
    // back at once.
    static SceneCache& cache = *new SceneCache;
    return cache;
}

bool SceneCache::fresh(const Entry& entry, const LayerTable& layers) {
    if (!(entry.layers == layers)) return false;
    std::string now;
    for (const Source& s : entry.sources) {
        if (readContentFile(s.file, now) || now != s.text) return false;
    }
    return true;
}

template <class Parsed, class Parse>
std::shared_ptr<const Parsed> SceneCache::get(Table& table, const std::string& key,
                                              const LayerTable& layers, Parse parse) {
    std::shared_ptr<const Entry> known;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto it = table.find(key); it != table.end()) known = it->second;
    }
    if (known && fresh(*known, layers)) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++counts_.reused;
        return std::static_pointer_cast<const Parsed>(known->parsed);
    }
    auto made = std::make_shared<Entry>();
    made->layers = layers;
    auto parsed = parse(made->sources);  // throws: nothing is kept
    made->parsed = parsed;
    std::lock_guard<std::mutex> lock(mutex_);
    table[key] = std::move(made);
    ++counts_.parsed;
    return parsed;
}

namespace {

// Reads prefabs from their folder as PrefabLoader::fromContent does, noting every file
// it read with its text.
template <class Sources>
PrefabLoader recordingLoader(const fs::path& dir, const LayerTable& layers, Sources& sources) {
    return PrefabLoader(
        [dir, &sources](const std::string& name, std::string& fileName,
                        std::string& text) -> std::optional<std::string> {
            fs::path file = dir / (name + ".json");
            fileName = file.string();
            if (auto error = readContentFile(file, text)) return error;
            sources.push_back({file, text});
            return std::nullopt;
        },
        layers);
}

}  // namespace

std::shared_ptr<const ParsedScene> SceneCache::scene(const fs::path& file,
                                                     const fs::path& prefabDir,
                                                     const LayerTable& layers) {
    return get<ParsedScene>(scenes_, file.string(), layers, [&](std::vector<Source>& sources) {
        std::string text;
        if (auto error = readContentFile(file, text)) throw SceneError(*error);
        sources.push_back({file, text});
        PrefabLoader prefabs = recordingLoader(prefabDir, layers, sources);
        return std::make_shared<const ParsedScene>(parseScene(text, file.string(), prefabs));
    });
}

std::shared_ptr<const ParsedPrefab> SceneCache::prefab(const std::string& name,
                                                       const fs::path& prefabDir,
                                                       const LayerTable& layers) {
    fs::path file = prefabDir / (name + ".json");
    return get<ParsedPrefab>(prefabs_, file.string(), layers, [&](std::vector<Source>& sources) {
        std::string text;
        if (auto error = readContentFile(file, text)) throw SceneError(*error);
        sources.push_back({file, text});
        PrefabLoader prefabs = recordingLoader(prefabDir, layers, sources);
        return parsePrefab(text, file.string(), prefabs);
    });
}

SceneCache::Counts SceneCache::counts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return counts_;
}

void SceneCache::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    scenes_.clear();
    prefabs_.clear();
    counts_ = {};
}

}  // namespace velmar
