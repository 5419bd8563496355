#include "platform/store/store_io.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/app/text_file.h"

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

SystemCalls& current() {
    static SystemCalls calls = realSystemCalls();
    return calls;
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

int openRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = systemCalls().open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// 16 hex digits from the kernel's random source (a clock and a counter if it has none),
// so that a temporary name cannot be guessed ahead and planted.
std::string randomSuffix() {
    unsigned char bytes[8] = {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        static unsigned counter = 0;
        auto now = static_cast<unsigned long long>(
            std::chrono::steady_clock::now().time_since_epoch().count());
        now ^= static_cast<unsigned long long>(::getpid()) << 40 ^ ++counter;
        std::memcpy(bytes, &now, sizeof bytes);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0xFu];
    }
    return out;
}

// Tries new random names until one is free (a planted file only costs a retry).
constexpr int kNameTries = 16;

}  // namespace

SystemCalls realSystemCalls() {
    SystemCalls c;
    c.open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
    c.write = [](int fd, const void* bytes, std::size_t count) { return ::write(fd, bytes, count); };
    c.fsync = [](int fd) { return ::fsync(fd); };
    c.rename = [](const char* from, const char* to) { return ::rename(from, to); };
    c.link = [](const char* from, const char* to) { return ::link(from, to); };
    c.unlink = [](const char* path) { return ::unlink(path); };
    c.mkdir = [](const char* path, mode_t mode) { return ::mkdir(path, mode); };
    return c;
}

const SystemCalls& systemCalls() {
    return current();
}

ScopedSystemCalls::ScopedSystemCalls(SystemCalls calls) : saved_(current()) {
    current() = std::move(calls);
}

ScopedSystemCalls::~ScopedSystemCalls() {
    current() = std::move(saved_);
}

ReadStatus readFileCapped(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                          std::string& error) {
    out.clear();
    FileRead read = readRegularFile(path, maxBytes);
    switch (read.status) {
        case FileReadStatus::Ok:
            out = std::move(read.bytes);
            return ReadStatus::Ok;
        case FileReadStatus::Missing:
            return ReadStatus::Missing;
        case FileReadStatus::TooBig:
            return ReadStatus::TooBig;
        case FileReadStatus::NotRegular:
            error = "cannot read " + path.string() + ": " + read.reason;
            return ReadStatus::Failed;
        case FileReadStatus::Failed:
            break;
    }
    error = "cannot open " + path.string() + ": " + read.reason;
    return ReadStatus::Failed;
}

bool writeNewFile(const std::filesystem::path& dir, std::string_view prefix,
                  std::string_view bytes, std::filesystem::path& created, std::string& error) {
    created.clear();
    std::filesystem::path path;
    int raw = -1;
    for (int attempt = 0; attempt < kNameTries && raw < 0; ++attempt) {
        path = dir / (std::string(prefix) + randomSuffix());
        raw = openRetrying(path.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (raw < 0 && errno != EEXIST) break;
    }
    if (raw < 0) {
        error = failed("cannot create", path, errno);
        return false;
    }
    created = path;
    Fd fd(raw);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = systemCalls().write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = failed("cannot write", path, errno);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (systemCalls().fsync(fd.get()) != 0) {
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

bool linkOrCopyToNew(const std::filesystem::path& from, const std::filesystem::path& dir,
                     std::string_view prefix, std::filesystem::path& created, std::string& error,
                     bool allowLink) {
    created.clear();
    if (allowLink) {
        int err = EEXIST;
        std::filesystem::path path;
        for (int attempt = 0; attempt < kNameTries && err == EEXIST; ++attempt) {
            path = dir / (std::string(prefix) + randomSuffix());
            err = systemCalls().link(from.c_str(), path.c_str()) == 0 ? 0 : errno;
        }
        if (err == 0) {
            created = path;
            return true;
        }
        // Only a file system without hard links falls back to a copy; anything else
        // (no space, an I/O error, a missing source) is a real failure.
        if (err != EPERM && err != EXDEV && err != ENOTSUP && err != EOPNOTSUPP && err != EMLINK &&
            err != ENOSYS) {
            error = failed("cannot link " + from.string() + " to", path, err);
            return false;
        }
    }
    std::string bytes;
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
    return writeNewFile(dir, prefix, bytes, created, error);
}

bool syncDirectory(const std::filesystem::path& dir, std::string& error) {
    Fd fd(openRetrying(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) {
        error = failed("cannot open directory", dir, errno);
        return false;
    }
    if (systemCalls().fsync(fd.get()) != 0 && errno != EINVAL && errno != ENOTSUP) {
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
    while (!p.empty() && ::stat(p.c_str(), &st) != 0) {
        missing.push_back(p);
        std::filesystem::path parent = p.parent_path();
        if (parent == p) break;
        p = parent;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (systemCalls().mkdir(it->c_str(), 0755) != 0 && errno != EEXIST) {
            error = failed("cannot create directory", *it, errno);
            return false;
        }
        std::filesystem::path parent = it->parent_path();
        if (parent.empty()) parent = ".";
        if (!syncDirectory(parent, error)) return false;
    }
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "cannot use " + dir.string() + " as the data directory: not a directory";
        return false;
    }
    return true;
}

bool renameFile(const std::filesystem::path& from, const std::filesystem::path& to,
                std::string& error) {
    if (systemCalls().rename(from.c_str(), to.c_str()) != 0) {
        error = failed("cannot rename " + from.string() + " to", to, errno);
        return false;
    }
    return true;
}

bool removeFile(const std::filesystem::path& path, std::string& error) {
    if (systemCalls().unlink(path.c_str()) != 0 && errno != ENOENT) {
        error = failed("cannot remove", path, errno);
        return false;
    }
    return true;
}

int removeLeftovers(const std::filesystem::path& dir, std::string_view prefix) {
    std::error_code ec;
    std::vector<std::filesystem::path> doomed;
    for (auto it = std::filesystem::directory_iterator(dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::error_code typeError;
        if (it->symlink_status(typeError).type() == std::filesystem::file_type::directory) continue;
        doomed.push_back(it->path());
    }
    int removed = 0;
    for (const auto& path : doomed) {
        std::string ignored;
        if (removeFile(path, ignored)) ++removed;
    }
    return removed;
}

}  // namespace velmar::store_io
