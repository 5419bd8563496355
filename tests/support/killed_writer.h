// The writer process of a kill test: a program that does durable work in a loop and,
// only once each piece is durable, reports its number as one line ("N\n", one write(2),
// so a line is never torn) on its stdout, which the test reads through a pipe before
// and after it SIGKILLs the writer.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace velmar::test {

// The writer's stdout, read a line at a time; remembers the last complete number.
class WriterReports {
public:
    explicit WriterReports(int fd) : fd_(fd) {}
    ~WriterReports() { ::close(fd_); }
    WriterReports(const WriterReports&) = delete;
    WriterReports& operator=(const WriterReports&) = delete;

    // Waits up to `timeout` for one more line; false on timeout or end of stream.
    bool waitForLine(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        const int linesBefore = lines_;
        while (lines_ == linesBefore) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            const int r = ::poll(&p, 1, static_cast<int>(left.count()));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0 || !readSome()) return false;
        }
        return true;
    }
    void readToEnd() {
        while (readSome()) {
        }
    }
    long last() const { return last_; }  // -1 before the first line
    int lines() const { return lines_; }
    bool sawGarbage() const { return garbage_; }  // a line that was not a number

private:
    bool readSome() {
        char buf[4096];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) return true;
        if (n <= 0) return false;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] != '\n') {
                partial_ += buf[i];
                continue;
            }
            char* end = nullptr;
            const long v = std::strtol(partial_.c_str(), &end, 10);
            if (partial_.empty() || *end != '\0') garbage_ = true;
            last_ = v;
            ++lines_;
            partial_.clear();
        }
        return true;
    }

    int fd_;
    std::string partial_;
    long last_ = -1;
    int lines_ = 0;
    bool garbage_ = false;
};

// Starts `program args...` with its stdout on a pipe; the read end goes to `readFd`.
// Returns the process id, or -1 when it cannot start.
inline pid_t spawnWriter(const std::string& program, const std::vector<std::string>& args, int& readFd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return -1;
    }
    readFd = fds[0];
    return pid;
}

// SIGKILLs the writer, waits for its end and reads what it reported before it died.
// True when the kill is what ended it (not a stop of its own).
inline bool killWriter(pid_t pid, WriterReports& reports) {
    ::kill(pid, SIGKILL);
    int status = 0;
    const bool reaped = ::waitpid(pid, &status, 0) == pid;
    reports.readToEnd();
    return reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace velmar::test
