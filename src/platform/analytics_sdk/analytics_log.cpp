#include "platform/analytics_sdk/analytics_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/store/store_io.h"

namespace velmar::analytics {

namespace fs = std::filesystem;

namespace {

std::string failed(std::string_view what, const fs::path& path, int err) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(err);
}

int openRetrying(const fs::path& path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Never through a link, never blocking on a FIFO; appends only.
constexpr int kOpenFlags = O_RDWR | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;

bool preadAll(int fd, char* into, std::size_t bytes, off_t at) {
    std::size_t done = 0;
    while (done < bytes) {
        ssize_t n = ::pread(fd, into + done, bytes - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

AnalyticsLog::AnalyticsLog(fs::path dataDir)
    : dataDir_(std::move(dataDir)), path_(dataDir_ / kFileName) {}

AnalyticsLog::~AnalyticsLog() {
    close();
}

void AnalyticsLog::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool AnalyticsLog::open(std::string& error, std::vector<std::string>& notes) {
    if (fd_ >= 0) return true;
    if (!store_io::ensureDirectory(dataDir_, error)) return false;
    bool created = false;
    int fd = openRetrying(path_, kOpenFlags);
    if (fd < 0 && errno == ENOENT) {
        fd = openRetrying(path_, kOpenFlags | O_CREAT | O_EXCL, 0644);
        created = fd >= 0;
    }
    if (fd < 0) {
        error = errno == ELOOP ? "cannot open " + path_.string() + ": it is a symbolic link"
                               : failed("cannot open", path_, errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "cannot open " + path_.string() + ": not a regular file";
        ::close(fd);
        return false;
    }
    fd_ = fd;
    if (created) {
        if (::fsync(fd_) != 0 || !store_io::syncDirectory(dataDir_, error)) {
            if (error.empty()) error = failed("cannot sync", path_, errno);
            close();
            return false;
        }
        return true;
    }
    if (!mendTail(error, notes)) {
        close();
        return false;
    }
    return true;
}

bool AnalyticsLog::mendTail(std::string& error, std::vector<std::string>& notes) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        error = failed("cannot stat", path_, errno);
        return false;
    }
    const off_t size = st.st_size;
    if (size == 0) return true;
    char last = 0;
    if (!preadAll(fd_, &last, 1, size - 1)) {
        error = failed("cannot read", path_, errno);
        return false;
    }
    if (last == '\n') return true;

    // Where the last whole line ends: the tail after it is at most one line long.
    const std::size_t window =
        static_cast<std::size_t>(std::min<off_t>(size, static_cast<off_t>(kMaxLineBytes) + 1));
    std::string tail(window, '\0');
    if (!preadAll(fd_, tail.data(), window, size - static_cast<off_t>(window))) {
        error = failed("cannot read", path_, errno);
        return false;
    }
    const std::size_t newline = tail.rfind('\n');
    if (newline == std::string::npos && static_cast<std::size_t>(size) > kMaxLineBytes) {
        return setAside(error, notes);
    }
    const off_t keep =
        newline == std::string::npos ? 0 : size - static_cast<off_t>(window) + static_cast<off_t>(newline) + 1;
    if (::ftruncate(fd_, keep) != 0 || ::fdatasync(fd_) != 0) {
        error = failed("cannot mend", path_, errno);
        return false;
    }
    notes.push_back(path_.filename().string() + ": an unfinished last line (" +
                    std::to_string(size - keep) +
                    " bytes, from a run stopped while writing it) was cut off");
    return true;
}

bool AnalyticsLog::setAside(std::string& error, std::vector<std::string>& notes) {
    close();
    fs::path aside = path_;
    aside += ".damaged";
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) {
        aside = path_;
        aside += ".damaged-" + std::to_string(n);
    }
    if (!store_io::renameFile(path_, aside, error)) return false;
    int fd = openRetrying(path_, kOpenFlags | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
        error = failed("cannot create", path_, errno);
        return false;
    }
    fd_ = fd;
    if (::fsync(fd_) != 0 || !store_io::syncDirectory(dataDir_, error)) {
        if (error.empty()) error = failed("cannot sync", path_, errno);
        return false;
    }
    notes.push_back(path_.filename().string() +
                    ": it ended in something that is not a line of this log; it was kept as " +
                    aside.filename().string() + " and a new log begun");
    return true;
}

bool AnalyticsLog::append(std::string_view line, std::string& error) {
    if (fd_ < 0) {
        error = "the log " + path_.string() + " is not open";
        return false;
    }
    if (line.size() > kMaxLineBytes || line.find('\n') != std::string_view::npos) {
        error = "a line of " + std::to_string(line.size()) + " bytes or with a newline was refused";
        return false;
    }
    std::string bytes(line);
    bytes += '\n';
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = failed("cannot write", path_, errno);
            close();  // part of the line may be there: the next open mends it first
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fdatasync(fd_) != 0) {
        error = failed("cannot sync", path_, errno);
        close();
        return false;
    }
    return true;
}

}  // namespace velmar::analytics
