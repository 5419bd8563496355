/*
 * Copies a file through its stream buffer into a string, so an empty file gives an empty string,
 * not nullopt.
 */
#include "platform/app/text_file.h"

#include <fstream>
#include <sstream>

namespace velmar {

std::optional<std::string> readTextFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(text).str();
}

}  // namespace velmar
