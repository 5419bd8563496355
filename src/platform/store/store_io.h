// The few POSIX file operations the settings store's durable commit is made of. Each one
// returns false and fills `error` (one short phrase with the path and the system's
// reason) on failure; none throws. Kept apart from SettingsStore so that tests can call
// the copy fallback directly.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmar::store_io {

enum class ReadStatus { Ok, Missing, TooBig, Failed };

// Reads a whole regular file of at most maxBytes into `out`. Missing: no such file.
// TooBig: larger than maxBytes (out is left empty). Failed: anything else (not a regular
// file, no permission, an I/O error), with `error` set.
ReadStatus readFileCapped(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                          std::string& error);

// Creates or truncates `path`, writes `bytes`, fsyncs and closes it.
bool writeFileDurably(const std::filesystem::path& path, std::string_view bytes,
                      std::string& error);

// fsync on a directory, so that the names created, renamed or removed in it are durable.
// File systems that cannot sync a directory (EINVAL, ENOTSUP) count as success.
bool syncDirectory(const std::filesystem::path& dir, std::string& error);

// Creates `dir` and its missing parents; each parent that gained an entry is synced.
bool ensureDirectory(const std::filesystem::path& dir, std::string& error);

// rename(2): atomically puts `from` in place of `to`.
bool renameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                std::string& error);

// Makes `to` (replaced if present) a hard link to `from`. Where the file system has no
// hard links (or allowLink is false) it is a durable copy of `from` instead.
bool linkOrCopy(const std::filesystem::path& from, const std::filesystem::path& to,
                std::string& error, bool allowLink = true);

// unlink(2) of a file; a missing file counts as success. Never removes a directory.
bool removeFile(const std::filesystem::path& path, std::string& error);

}  // namespace velmar::store_io
