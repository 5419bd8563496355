#include "platform/store/data_dir_lock.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/store/store_io.h"

namespace velmar {

namespace {

int openLockFile(const std::filesystem::path& file, int flags) {
    int fd;
    do {
        fd = store_io::systemCalls().open(
            file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

DataDirLock::DataDirLock(State state, std::filesystem::path file, std::string problem, int fd)
    : state_(state), file_(std::move(file)), problem_(std::move(problem)), fd_(fd) {}

DataDirLock DataDirLock::acquire(const std::filesystem::path& dataDir) {
    std::filesystem::path file = dataDir / std::string(kFileName);
    auto unavailable = [&](std::string why) {
        return DataDirLock(State::Unavailable, file, std::move(why), -1);
    };
    std::string error;
    if (!store_io::ensureDirectory(dataDir, error)) return unavailable(error);

    int fd = openLockFile(file, O_RDWR | O_CREAT);
    int err = fd < 0 ? errno : 0;
    if (fd < 0 && (err == EROFS || err == EACCES)) {
        // A directory this user cannot write: the file may still be there to lock.
        fd = openLockFile(file, O_RDONLY);
        if (fd < 0 && errno != ENOENT) err = errno;
    }
    if (fd < 0) {
        return unavailable("cannot open " + file.string() + ": " +
                           (err == ELOOP ? std::string("it is a symbolic link")
                                         : std::string(std::strerror(err))));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return unavailable(file.string() + " is not a regular file");
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            return DataDirLock(State::Busy, file, "another copy of the game holds " + file.string(),
                               -1);
        }
        return unavailable("cannot lock " + file.string() + ": " + std::strerror(err));
    }
    return DataDirLock(State::Held, file, "", fd);
}

DataDirLock::DataDirLock(DataDirLock&& other) noexcept
    : state_(other.state_),
      file_(std::move(other.file_)),
      problem_(std::move(other.problem_)),
      fd_(std::exchange(other.fd_, -1)) {}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
    if (this != &other) {
        release();
        state_ = other.state_;
        file_ = std::move(other.file_);
        problem_ = std::move(other.problem_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

DataDirLock::~DataDirLock() {
    release();
}

void DataDirLock::release() {
    // Closing the only descriptor of the open file releases the flock.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace velmar
