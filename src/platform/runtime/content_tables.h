// The shared tables of a content folder, loaded before the first scene is read: the
// layer table, the quality levels, the materials and the sounds. Scene files name
// their entries, so a scene cannot be read before them. Each table is optional (a
// fixture folder may hold only scenes); a table that is there and broken stops the
// start with its reader's message.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velmar {

class World;

// Loads every table `content` has into the world and the process-wide services;
// returns the first table's error.
std::optional<std::string> loadContentTables(const std::filesystem::path& content, World& world);

}  // namespace velmar
