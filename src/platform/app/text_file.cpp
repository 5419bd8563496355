#include "platform/app/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmar {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "something else";
}

std::string sizeText(std::size_t bytes) {
    if (bytes % (1024u * 1024u) == 0) return std::to_string(bytes / (1024u * 1024u)) + " MiB";
    if (bytes % 1024u == 0) return std::to_string(bytes / 1024u) + " KiB";
    return std::to_string(bytes) + " bytes";
}

FileRead failure(FileReadStatus status, std::string reason) {
    FileRead r;
    r.status = status;
    r.reason = std::move(reason);
    return r;
}

}  // namespace

FileRead readRegularFile(const std::filesystem::path& file, std::size_t maxBytes) {
    int fd;
    do {
        fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        int err = errno;
        return failure(err == ENOENT ? FileReadStatus::Missing : FileReadStatus::Failed,
                       std::strerror(err));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st {};
    if (::fstat(fd, &st) != 0) return failure(FileReadStatus::Failed, std::strerror(errno));
    if (!S_ISREG(st.st_mode)) {
        return failure(FileReadStatus::NotRegular,
                       std::string("not a regular file but ") + kindOf(st.st_mode));
    }
    const std::string cap = "larger than the cap of " + sizeText(maxBytes);
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) {
        return failure(FileReadStatus::TooBig,
                       cap + ": it has " + std::to_string(st.st_size) + " bytes");
    }

    // Read up to one byte past the cap, in case the file grew since fstat.
    FileRead r;
    std::string& out = r.bytes;
    out.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == out.size()) {
            if (out.size() > maxBytes) break;
            out.resize(std::min(maxBytes + 1, out.size() * 2 + 1));
        }
        ssize_t n = ::read(fd, out.data() + have, out.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failure(FileReadStatus::Failed, std::strerror(errno));
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    if (have > maxBytes) return failure(FileReadStatus::TooBig, cap);  // it grew meanwhile
    out.resize(have);
    r.status = FileReadStatus::Ok;
    return r;
}

std::optional<std::string> readTextFile(const std::filesystem::path& file, std::string* reason) {
    FileRead r = readRegularFile(file);
    if (!r.ok()) {
        if (reason) *reason = std::move(r.reason);
        return std::nullopt;
    }
    return std::move(r.bytes);
}

}  // namespace velmar
