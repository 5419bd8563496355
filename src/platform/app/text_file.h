// Reading a whole content file (a table, a scene's companions) into memory, for the
// readers that parse text: one place that opens in binary and notices a failed read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velmar {

// The file's bytes, or nothing when it cannot be opened or read.
std::optional<std::string> readTextFile(const std::filesystem::path& file);

}  // namespace velmar
