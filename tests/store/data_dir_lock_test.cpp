// One game process per data directory: the lock is taken once, refused to a second
// taker while held, let go on release, and never taken through a planted link or FIFO.
#include "platform/store/data_dir_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "platform/store/store_io.h"
#include "store/store_test_util.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using store_test::readFile;
using store_test::TempDir;
using store_test::writeFile;

TEST(DataDirLock, HeldOnceUntilReleased) {
    TempDir dir;
    const fs::path data = dir / "new" / "data";
    std::optional<DataDirLock> first = DataDirLock::acquire(data);
    ASSERT_TRUE(first->held()) << first->problem();
    EXPECT_TRUE(fs::is_regular_file(data / "velmar.lock"));

    // A second taker (its own open of the file, as another process has) is refused and
    // changes nothing.
    DataDirLock second = DataDirLock::acquire(data);
    EXPECT_EQ(second.state(), DataDirLock::State::Busy);
    EXPECT_NE(second.problem().find((data / "velmar.lock").string()), std::string::npos)
        << second.problem();

    first.reset();
    EXPECT_TRUE(DataDirLock::acquire(data).held());
}

TEST(DataDirLock, APlantedLinkOrFifoIsNeverUsed) {
    TempDir dir;
    TempDir elsewhere;
    writeFile(elsewhere / "victim", "keep me");
    fs::create_symlink(elsewhere / "victim", dir / "velmar.lock");
    DataDirLock linked = DataDirLock::acquire(dir.path());
    EXPECT_EQ(linked.state(), DataDirLock::State::Unavailable);
    EXPECT_NE(linked.problem().find("symbolic link"), std::string::npos) << linked.problem();
    EXPECT_EQ(readFile(elsewhere / "victim"), "keep me");

    fs::remove(dir / "velmar.lock");
    ASSERT_EQ(::mkfifo((dir / "velmar.lock").c_str(), 0600), 0);
    DataDirLock fifo = DataDirLock::acquire(dir.path());  // returns: the open never blocks
    EXPECT_EQ(fifo.state(), DataDirLock::State::Unavailable);
    EXPECT_NE(fifo.problem().find("not a regular file"), std::string::npos) << fifo.problem();
}

TEST(DataDirLock, AReadOnlyDirectoryIsLockedWhenItHasTheFile) {
    TempDir dir;
    store_io::SystemCalls readOnly = store_io::realSystemCalls();
    auto open = readOnly.open;
    readOnly.open = [open](const char* path, int flags, mode_t mode) {
        if (flags & O_CREAT) {
            errno = EROFS;
            return -1;
        }
        return open(path, flags, mode);
    };
    store_io::ScopedSystemCalls guard(readOnly);
    DataDirLock none = DataDirLock::acquire(dir.path());
    EXPECT_EQ(none.state(), DataDirLock::State::Unavailable);
    EXPECT_NE(none.problem().find("Read-only file system"), std::string::npos) << none.problem();

    writeFile(dir / "velmar.lock", "");
    DataDirLock held = DataDirLock::acquire(dir.path());
    EXPECT_TRUE(held.held()) << held.problem();
    EXPECT_EQ(DataDirLock::acquire(dir.path()).state(), DataDirLock::State::Busy);
}

}  // namespace
}  // namespace velmar
