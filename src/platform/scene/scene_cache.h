// SceneCache: parsed scene and prefab files kept for the life of the process, so that
// loading a scene again (a retry, the menu after every level) builds from the parse of
// the first load instead of reading and checking the same JSON once more.
//
// A parse is immutable and shared: every load of the scene builds from the same one.
// It is handed out again only while every file it was made from (the scene file and
// each prefab it instances, nested ones too) still reads exactly as it did, and it was
// parsed with the same layer table; otherwise the files are parsed again and the new
// parse replaces the old. The check reads the files and compares their bytes (a clock
// tick can hide a rewrite from a file's time stamps; the bytes cannot), which costs a
// small fraction of a parse. A file that fails to parse is never kept: the next load
// reads it again and reports the error again.
//
// One cache per process (SceneCache::process()), used by every SceneManager. Safe to
// use from the background loader's worker thread: lookups and inserts are locked, the
// parsing itself is not.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/layer_table.h"
#include "platform/scene/scene_reader.h"

namespace velmar {

class SceneCache {
public:
    static SceneCache& process();

    // The parsed scene file, with its prefabs read from prefabDir. Throws SceneError
    // (a malformed file, a missing prefab, a file that cannot be read).
    std::shared_ptr<const ParsedScene> scene(const std::filesystem::path& file,
                                             const std::filesystem::path& prefabDir,
                                             const LayerTable& layers);
    // The parsed prefab NAME (already checked by checkContentName) from prefabDir.
    std::shared_ptr<const ParsedPrefab> prefab(const std::string& name,
                                               const std::filesystem::path& prefabDir,
                                               const LayerTable& layers);

    struct Counts {
        std::size_t parsed = 0;  // files parsed (scene or prefab entry points)
        std::size_t reused = 0;  // loads served by an earlier parse
    };
    Counts counts() const;
    void clear();  // forgets every parse (tests)

private:
    struct Source {
        std::filesystem::path file;
        std::string text;
    };
    struct Entry {
        std::shared_ptr<const void> parsed;  // a ParsedScene or a ParsedPrefab
        std::vector<Source> sources;         // every file it was made from, as read then
        LayerTable layers;
    };
    using Table = std::map<std::string, std::shared_ptr<const Entry>, std::less<>>;

    template <class Parsed, class Parse>
    std::shared_ptr<const Parsed> get(Table& table, const std::string& key,
                                      const LayerTable& layers, Parse parse);
    static bool fresh(const Entry& entry, const LayerTable& layers);

    mutable std::mutex mutex_;
    Table scenes_;
    Table prefabs_;  // keyed by folder and name
    Counts counts_;
};

}  // namespace velmar
