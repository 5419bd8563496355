// Reading whole files the game is handed (content tables, scene files, fonts, input
// scripts, the settings store): one place that refuses anything but a regular file
// before reading a byte, and keeps to a size cap.
//
// The file is opened without blocking and checked with fstat on the open descriptor,
// so a FIFO, a device or a directory at the name is refused at once instead of hanging
// the start (a FIFO's open would wait for a writer) or being read forever (/dev/zero),
// and nothing can be swapped in between the check and the read.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace velmar {

// What the game's content readers accept: the scene files' cap, for every table too.
inline constexpr std::size_t kMaxContentFileBytes = 64u * 1024u * 1024u;  // 64 MiB

enum class FileReadStatus {
    Ok,          // bytes holds the whole file
    Missing,     // nothing at the name (or a link to nothing)
    NotRegular,  // a directory, FIFO, socket or device
    TooBig,      // larger than the cap
    Failed,      // no permission, an I/O error...
};

struct FileRead {
    FileReadStatus status = FileReadStatus::Failed;
    std::string bytes;   // when Ok
    std::string reason;  // otherwise: why, without the path ("not a regular file but a FIFO")
    bool ok() const { return status == FileReadStatus::Ok; }
};

// Reads a whole regular file of at most maxBytes. Links are followed; never blocks on
// what is at the name.
FileRead readRegularFile(const std::filesystem::path& file,
                         std::size_t maxBytes = kMaxContentFileBytes);

// The file's bytes, or nothing when readRegularFile refuses it; `reason` (when given)
// says why.
std::optional<std::string> readTextFile(const std::filesystem::path& file,
                                        std::string* reason = nullptr);

}  // namespace velmar
