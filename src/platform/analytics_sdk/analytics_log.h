// AnalyticsLog: the analytics service's local log, one JSON object a line, appended
// durably: a line counts as written once append() has returned, and then it survives a
// kill or a power cut.
//
// - Each line goes out in one write(2) on a file opened for appending, then fdatasync.
// - The file is opened without following a symbolic link and must be a regular file (a
//   FIFO or a device there is refused without blocking); a new file's directory entry is
//   synced too.
// - A kill in the middle of a write can leave the last line unfinished (the kernel may
//   stop a write between two pages). Such a line was never reported as written; open()
//   cuts it off, with one warn line, so the game never appends after a torn line. A tail
//   without a newline longer than any line this log writes is not one of ours: the file
//   is set aside as analytics.jsonl.damaged (then -2, -3 ...) and a new one begun.
//
// Not thread-safe: the service that owns it guards it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::analytics {

class AnalyticsLog {
public:
    static constexpr std::string_view kFileName = "analytics.jsonl";
    static constexpr std::size_t kMaxLineBytes = 16 * 1024;  // longer lines are refused

    explicit AnalyticsLog(std::filesystem::path dataDir);
    ~AnalyticsLog();
    AnalyticsLog(const AnalyticsLog&) = delete;
    AnalyticsLog& operator=(const AnalyticsLog&) = delete;

    // Opens (creating the data directory and the file when missing) and mends an
    // unfinished last line. Returns false with `error` set when the log cannot be used;
    // `notes` receives what was mended, one line each. Does nothing once open.
    bool open(std::string& error, std::vector<std::string>& notes);
    bool isOpen() const { return fd_ >= 0; }

    // Appends `line` (one JSON object, no newline) and its newline durably. False with
    // `error` set when it could not be written or synced (the log is closed then, so the
    // next open mends whatever part of the line got out); a refused line (too long, or
    // holding a newline) is not written at all.
    bool append(std::string_view line, std::string& error);

    const std::filesystem::path& path() const { return path_; }

private:
    bool mendTail(std::string& error, std::vector<std::string>& notes);
    bool setAside(std::string& error, std::vector<std::string>& notes);
    void close();

    std::filesystem::path dataDir_;
    std::filesystem::path path_;
    int fd_ = -1;
};

}  // namespace velmar::analytics
