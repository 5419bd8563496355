#include "platform/runtime/content_tables.h"

#include <functional>
#include <utility>

#include "platform/app/app_services.h"
#include "platform/app/quality_settings.h"
#include "platform/audio/clip_library.h"
#include "platform/core/world.h"
#include "platform/render/material_library.h"

namespace velmar {

namespace fs = std::filesystem;

namespace {

using TableLoader = std::function<std::optional<std::string>(const fs::path&, World&)>;

struct Table {
    const char* file;
    TableLoader load;
};

std::optional<std::string> loadQuality(const fs::path& file, World&) {
    std::string error;
    auto table = QualitySettings::loadFile(file.string(), error);
    if (!table) return error;
    services().setQualityTable(std::move(*table));
    return std::nullopt;
}

// In load order: the sounds and materials that scenes name come before any scene.
const Table kTables[] = {
    {"layers.json", [](const fs::path& f, World& w) { return w.layers().load(f); }},
    {"quality.json", loadQuality},
    {"materials.json", [](const fs::path& f, World&) { return materials().loadFile(f); }},
    {"sounds.json", [](const fs::path& f, World&) { return audioClips().load(f); }},
};

}  // namespace

std::optional<std::string> loadContentTables(const fs::path& content, World& world) {
    for (const Table& table : kTables) {
        fs::path file = content / table.file;
        std::error_code ec;
        // Absent is fine; anything else at the name (a folder, a pipe) is the reader's
        // to refuse with a message.
        if (!fs::exists(fs::symlink_status(file, ec))) continue;
        if (auto error = table.load(file, world)) return error;
    }
    return std::nullopt;
}

}  // namespace velmar
