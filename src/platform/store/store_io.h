// The few POSIX file operations the settings store's durable commit is made of. Each one
// returns false and fills `error` (one short phrase with the path and the system's
// reason) on failure; none throws. Kept apart from SettingsStore so that tests can call
// them directly and play a full or read-only disk through the system-call seam below.
//
// Files the store creates are always new: opened with O_CREAT | O_EXCL | O_NOFOLLOW at a
// name with a random suffix, so a file or a link planted at a predictable name is never
// opened, truncated or written through, and two writers never share a temporary file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace velmar::store_io {

// ---- the system-call seam ----------------------------------------------------------

// The calls that change the disk. The real ones by default; a test swaps in versions
// that fail as a full disk (ENOSPC from write) or a read-only one (EROFS) does, so the
// store's own code meets the kernel's own answers.
struct SystemCalls {
    std::function<int(const char* path, int flags, mode_t mode)> open;
    std::function<ssize_t(int fd, const void* bytes, std::size_t count)> write;
    std::function<int(int fd)> fsync;
    std::function<int(const char* from, const char* to)> rename;
    std::function<int(const char* from, const char* to)> link;
    std::function<int(const char* path)> unlink;
    std::function<int(const char* path, mode_t mode)> mkdir;
};

SystemCalls realSystemCalls();      // straight to the kernel
const SystemCalls& systemCalls();   // the ones in use

// Puts `calls` in place for its lifetime (tests; main thread, nothing committing meanwhile).
class ScopedSystemCalls {
  public:
    explicit ScopedSystemCalls(SystemCalls calls);
    ~ScopedSystemCalls();
    ScopedSystemCalls(const ScopedSystemCalls&) = delete;
    ScopedSystemCalls& operator=(const ScopedSystemCalls&) = delete;

  private:
    SystemCalls saved_;
};

// ---- operations --------------------------------------------------------------------

enum class ReadStatus { Ok, Missing, TooBig, Failed };

// Reads a whole regular file of at most maxBytes into `out` (see app/text_file.h: never
// blocks on a FIFO). Missing: no such file. TooBig: larger than maxBytes (out is left
// empty). Failed: anything else (not a regular file, no permission, an I/O error), with
// `error` set.
ReadStatus readFileCapped(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                          std::string& error);

// Creates a new file dir/<prefix><random suffix> (exclusively, never through a link),
// writes `bytes`, fsyncs and closes it. `created` is its path once it exists, also when
// a later step failed (the caller removes it); empty if nothing was created.
bool writeNewFile(const std::filesystem::path& dir, std::string_view prefix,
                  std::string_view bytes, std::filesystem::path& created, std::string& error);

// A new name dir/<prefix><random suffix> for `from`: a hard link, or where the file
// system has no hard links (or allowLink is false) a durable copy made by writeNewFile.
bool linkOrCopyToNew(const std::filesystem::path& from, const std::filesystem::path& dir,
                     std::string_view prefix, std::filesystem::path& created, std::string& error,
                     bool allowLink = true);

// fsync on a directory, so that the names created, renamed or removed in it are durable.
// File systems that cannot sync a directory (EINVAL, ENOTSUP) count as success.
bool syncDirectory(const std::filesystem::path& dir, std::string& error);

// Creates `dir` and its missing parents; each parent that gained an entry is synced.
bool ensureDirectory(const std::filesystem::path& dir, std::string& error);

// rename(2): atomically puts `from` in place of `to` (a link at `to` is replaced, not
// followed).
bool renameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                std::string& error);

// unlink(2) of a file; a missing file counts as success. Never removes a directory.
bool removeFile(const std::filesystem::path& path, std::string& error);

// Removes every entry of `dir` whose name starts with `prefix` and is not a directory:
// the temporary files of commits that were killed. Returns how many went.
int removeLeftovers(const std::filesystem::path& dir, std::string_view prefix);

}  // namespace velmar::store_io
