// DataDirLock: one game process per data directory.
//
// Two copies of the game saving into one directory would each write their own view of
// the progress over the other's. The first copy takes an advisory lock (flock) on
// DIR/velmar.lock and holds it until it exits; a second copy finds it taken and stops
// before it reads or writes anything there. The kernel drops the lock of a process that
// dies, however it dies, so a crash or a kill never leaves the directory locked.
//
// The lock file is opened without following links and without blocking, and must be a
// regular file. Where no lock can be had at all (a read-only directory without the file,
// a planted FIFO, a file system without flock) the state says so and why; the game then
// runs unlocked, with a warning.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace velmar {

class DataDirLock {
  public:
    static constexpr std::string_view kFileName = "velmar.lock";

    enum class State {
        Held,         // this process holds the lock
        Busy,         // another process holds it
        Unavailable,  // no lock can be taken here (see problem())
    };

    // Creates `dataDir` if it is missing and takes its lock without waiting.
    static DataDirLock acquire(const std::filesystem::path& dataDir);

    DataDirLock(DataDirLock&& other) noexcept;
    DataDirLock& operator=(DataDirLock&& other) noexcept;
    ~DataDirLock();  // releases the lock
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    const std::string& problem() const { return problem_; }  // Busy, Unavailable: why
    const std::filesystem::path& file() const { return file_; }

  private:
    DataDirLock(State state, std::filesystem::path file, std::string problem, int fd);
    void release();

    State state_;
    std::filesystem::path file_;
    std::string problem_;
    int fd_;
};

}  // namespace velmar
