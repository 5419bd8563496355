/*
 * Wraps POSIX calls so that data reaches the disk in steps that can each fail with a readable
 * message. Callers get a plain result plus `error`, built from errno by one shared helper. A
 * descriptor is owned by a small guard, so early returns cannot leak it. Writing syncs only the
 * file itself; a new, renamed or removed name becomes durable once syncDirectory has run on its
 * directory, which ensureDirectory does for the directories it makes. The copy fallback of
 * linkOrCopy is built from the capped read and the durable write.
 */
#include "platform/store/store_io.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmar::store_io {
namespace {

// `err` arrives by value because the string work here may itself change errno.
std::string failed(std::string_view what, const std::filesystem::path& path, int err) {
    std::string text(what);
    text += ' ';
    text += path.string();
    text += ": ";
    text += std::strerror(err);
    return text;
}

// Closes a descriptor on every path out of a function.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        // The descriptor is negative after a failed open or after release(), and then there is
        // nothing to close.
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

// A signal can interrupt open before it finishes, so EINTR means try again. `mode` matters only
// with O_CREAT, hence the default of 0 for plain reads.
int openRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

ReadStatus readFileCapped(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                          std::string& error) {
    out.clear();
    Fd fd(openRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        if (errno == ENOENT) return ReadStatus::Missing;
        error = failed("cannot open", path, errno);
        return ReadStatus::Failed;
    }
    struct stat st {};
    // Asking the open descriptor rather than the path ensures that the checks below concern the
    // very file that is read.
    if (::fstat(fd.get(), &st) != 0) {
        error = failed("cannot stat", path, errno);
        return ReadStatus::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "cannot read " + path.string() + ": not a regular file";
        return ReadStatus::Failed;
    }
    // `error` stays untouched for TooBig, as it does for Missing, so a caller that wants a message
    // must write its own.
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) {
        return ReadStatus::TooBig;
    }
    // Read up to one byte past the cap, in case the file grew since fstat.
    out.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t have = 0;
    for (;;) {
        // A full buffer is either proof that the file is over the cap or a reason to grow. With a
        // cap of 1000 and a 100-byte file the buffer starts at 101; if the file has grown to fill
        // it, the next size is min(1001, 203) = 203. The size never passes maxBytes + 1.
        if (have == out.size()) {
            if (out.size() > maxBytes) break;
            out.resize(std::min(maxBytes + 1, out.size() * 2 + 1));
        }
        ssize_t n = ::read(fd.get(), out.data() + have, out.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = failed("cannot read", path, errno);
            out.clear();
            return ReadStatus::Failed;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    if (have > maxBytes) {
        out.clear();
        return ReadStatus::TooBig;
    }
    // Cuts off the spare bytes, so `out` holds exactly what was read even if the file shrank after
    // fstat.
    out.resize(have);
    return ReadStatus::Ok;
}

bool writeFileDurably(const std::filesystem::path& path, std::string_view bytes,
                      std::string& error) {
    // O_TRUNC drops the old contents at once, so a later failure leaves an empty or partial file.
    // To replace a file atomically, write under another name and then call renameFile.
    Fd fd(openRetrying(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644));
    if (fd.get() < 0) {
        error = failed("cannot create", path, errno);
        return false;
    }
    std::size_t done = 0;
    // write may take fewer bytes than offered, so the loop continues from `done`. Empty input
    // skips it and still yields a synced, empty file.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = failed("cannot write", path, errno);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd.get()) != 0) {
        error = failed("cannot fsync", path, errno);
        return false;
    }
    // close() can report a deferred write error (NFS and the like); not retried on EINTR,
    // since the descriptor is gone either way on Linux.
    if (::close(fd.release()) != 0 && errno != EINTR) {
        error = failed("cannot close", path, errno);
        return false;
    }
    return true;
}

bool syncDirectory(const std::filesystem::path& dir, std::string& error) {
    Fd fd(openRetrying(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) {
        error = failed("cannot open directory", dir, errno);
        return false;
    }
    if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != ENOTSUP) {
        error = failed("cannot fsync directory", dir, errno);
        return false;
    }
    return true;
}

bool ensureDirectory(const std::filesystem::path& dir, std::string& error) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        error = "cannot use " + dir.string() + " as the data directory: not a directory";
        return false;
    }
    // Find the missing ancestors, then create them top-down, syncing each parent.
    std::vector<std::filesystem::path> missing;
    std::filesystem::path p = dir;
    // For /a/b/c with only /a present this collects /a/b/c, then /a/b, and stops at /a. The root
    // is its own parent, which the break below catches.
    while (!p.empty() && ::stat(p.c_str(), &st) != 0) {
        missing.push_back(p);
        std::filesystem::path parent = p.parent_path();
        if (parent == p) break;
        p = parent;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // EEXIST is accepted because another process may have made the directory meanwhile, or
        // because a trailing slash lists it twice: "a/b/" has the parent "a/b".
        if (::mkdir(it->c_str(), 0755) != 0 && errno != EEXIST) {
            error = failed("cannot create directory", *it, errno);
            return false;
        }
        std::filesystem::path parent = it->parent_path();
        // A bare relative name such as "data" has an empty parent path; its entry lives in the
        // working directory.
        if (parent.empty()) parent = ".";
        if (!syncDirectory(parent, error)) return false;
    }
    // EEXIST above could also have meant a plain file, so the result is checked once more.
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "cannot use " + dir.string() + " as the data directory: not a directory";
        return false;
    }
    return true;
}

bool renameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                std::string& error) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        error = failed("cannot rename " + from.string() + " to", to, errno);
        return false;
    }
    return true;
}

bool removeFile(const std::filesystem::path& path, std::string& error) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        error = failed("cannot remove", path, errno);
        return false;
    }
    return true;
}

bool linkOrCopy(const std::filesystem::path& from, const std::filesystem::path& to,
                std::string& error, bool allowLink) {
    // link fails if the target name exists, so the old `to` must go first. It is not restored if a
    // later step fails.
    if (!removeFile(to, error)) return false;
    if (allowLink) {
        if (::link(from.c_str(), to.c_str()) == 0) return true;
        int err = errno;
        // Only a file system without hard links falls back to a copy; anything else
        // (no space, an I/O error, a missing source) is a real failure.
        if (err != EPERM && err != EXDEV && err != ENOTSUP && err != EOPNOTSUPP && err != EMLINK &&
            err != ENOSYS) {
            error = failed("cannot link " + from.string() + " to", to, err);
            return false;
        }
    }
    std::string bytes;
    // The copy passes through memory in one piece, which this limits to 1 GiB.
    constexpr std::size_t kCopyCap = std::size_t{1} << 30;
    switch (readFileCapped(from, kCopyCap, bytes, error)) {
        case ReadStatus::Ok:
            break;
        case ReadStatus::Missing:
            error = failed("cannot copy", from, ENOENT);
            return false;
        case ReadStatus::TooBig:
            error = "cannot copy " + from.string() + ": too big";
            return false;
        case ReadStatus::Failed:
            return false;
    }
    return writeFileDurably(to, bytes, error);
}

}  // namespace velmar::store_io
