// The settings store against a hostile disk: full and read-only disks (played through
// the system-call seam, so the store's own code meets the kernel's error codes), the
// back-off of failing commits, a last good copy that cannot be replaced, links planted
// at the temporary names and FIFOs at the store's files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "platform/app/log.h"
#include "platform/store/settings_store.h"
#include "platform/store/store_file.h"
#include "platform/store/store_io.h"
#include "store/store_test_util.h"

namespace velmar {
namespace {

using store_test::readFile;
using store_test::TempDir;
using store_test::writeFile;

namespace fs = std::filesystem;

std::vector<std::string> dirEntries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int storedCoins(const fs::path& dir) {
    return decodeStore(readFile(dir / "settings.store")).values["Coins"];
}

// ---- a disk that fails as real ones do ---------------------------------------------

// The real system calls, except that the ones a broken disk refuses fail with its errno.
struct BrokenDisk {
    const char* name;
    int error;                 // what the kernel says
    bool failWrites = false;   // write(2) fails (a full disk)
    bool failFsync = false;    // fsync(2) fails (a disk that loses the data)
    bool failChanges = false;  // creating, linking, renaming and making folders fail (read-only)
};

store_io::SystemCalls brokenCalls(const BrokenDisk& disk, int* attempts = nullptr) {
    store_io::SystemCalls calls = store_io::realSystemCalls();
    int err = disk.error;
    auto refuse = [err] {
        errno = err;
        return -1;
    };
    if (disk.failWrites) {
        calls.write = [refuse](int, const void*, std::size_t) -> ssize_t { return refuse(); };
    }
    if (disk.failFsync) calls.fsync = [refuse](int) { return refuse(); };
    if (disk.failChanges) {
        auto real = calls.open;
        calls.open = [real, refuse](const char* path, int flags, mode_t mode) {
            return (flags & O_CREAT) ? refuse() : real(path, flags, mode);
        };
        calls.link = [refuse](const char*, const char*) { return refuse(); };
        calls.rename = [refuse](const char*, const char*) { return refuse(); };
        calls.mkdir = [refuse](const char*, mode_t) { return refuse(); };
    }
    if (attempts) {
        // Counts commit attempts: each one begins by creating its temporary file.
        auto open = calls.open;
        calls.open = [open, attempts](const char* path, int flags, mode_t mode) {
            if (flags & O_CREAT) ++*attempts;
            return open(path, flags, mode);
        };
    }
    return calls;
}

const BrokenDisk kBrokenDisks[] = {
    {"full disk", ENOSPC, /*failWrites=*/true},
    {"file too large", EFBIG, /*failWrites=*/true},
    {"lost writes", EIO, false, /*failFsync=*/true},
    {"read-only disk", EROFS, false, false, /*failChanges=*/true},
};

class StoreOnABrokenDisk : public ::testing::TestWithParam<BrokenDisk> {};

TEST_P(StoreOnABrokenDisk, AFailedCommitKeepsEveryChangeAndSaysSoOnce) {
    const BrokenDisk& disk = GetParam();
    TempDir dir;
    SettingsStore store(dir.path());
    store.setInt("Coins", 1);
    ASSERT_TRUE(store.commit());
    const auto before = dirEntries(dir.path());

    store.setInt("Coins", 2);
    store.setInt("Cars", 3);
    {
        store_io::ScopedSystemCalls broken(brokenCalls(disk));
        log::Capture capture;
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(store.commit());
        EXPECT_EQ(capture.count("error: "), 1) << capture.text();
        EXPECT_EQ(capture.count(""), 1) << capture.text();
        EXPECT_TRUE(capture.contains(store.filePath().string() + ": cannot save: "))
            << capture.text();
        EXPECT_TRUE(capture.contains(std::strerror(disk.error))) << capture.text();
        EXPECT_TRUE(store.failing());
    }
    // Nothing was lost in memory, nothing half-written was left on disk.
    EXPECT_TRUE(store.hasPendingChanges());
    EXPECT_EQ(store.getInt("Coins"), 2);
    EXPECT_EQ(store.getInt("Cars"), 3);
    EXPECT_EQ(dirEntries(dir.path()), before);
    EXPECT_EQ(storedCoins(dir.path()), 1);

    // The disk is well again: the next commit saves everything, and says so once.
    log::Capture capture;
    EXPECT_TRUE(store.commit());
    EXPECT_EQ(capture.text(), "info: settings store " + store.filePath().string() +
                                  ": saved again, after 5 failed tries\n");
    EXPECT_FALSE(store.failing());
    SettingsStore reopened(dir.path());
    EXPECT_EQ(reopened.getInt("Coins"), 2);
    EXPECT_EQ(reopened.getInt("Cars"), 3);
}

INSTANTIATE_TEST_SUITE_P(Disks, StoreOnABrokenDisk, ::testing::ValuesIn(kBrokenDisks),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(StoreBackOff, FailedCommitsAreTriedAgainLessAndLessOften) {
    TempDir dir;
    SettingsStore store(dir.path());
    double now = 0;
    store.setClock([&now] { return now; });
    store.setInt("Coins", 1);

    int attempts = 0;
    std::vector<double> triedAt;
    log::Capture capture;
    {
        store_io::ScopedSystemCalls broken(brokenCalls(kBrokenDisks[0], &attempts));
        // The frame loop at 60 frames a second for two minutes.
        for (int frame = 0; frame <= 120 * 60; ++frame) {
            now = frame / 60.0;
            int before = attempts;
            EXPECT_FALSE(store.commitWhenDue());
            if (attempts != before) triedAt.push_back(now);
        }
    }
    // 1 s, 2 s, 4 s, 8 s, 16 s, then every 30 s.
    std::vector<double> expected = {0, 1, 3, 7, 15, 31, 61, 91};
    ASSERT_EQ(triedAt.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(triedAt[i], expected[i], 1e-9);
    EXPECT_EQ(capture.count(""), 1) << capture.text();  // one line for 7,200 frames

    // Not due yet: no try even though the disk has healed; then the due one saves.
    now = 120.5;
    EXPECT_FALSE(store.commitWhenDue());
    EXPECT_FALSE(fs::exists(dir / "settings.store"));
    now = 121;
    EXPECT_TRUE(store.commitWhenDue());
    EXPECT_EQ(storedCoins(dir.path()), 1);
    EXPECT_EQ(capture.count("saved again, after 8 failed tries"), 1) << capture.text();
    EXPECT_EQ(SettingsStore::backOffSeconds(1), 1);
    EXPECT_EQ(SettingsStore::backOffSeconds(100), 30);
}

TEST(StoreBackOff, TheLastTryOnQuitSaysTheChangesAreLost) {
    TempDir dir;
    SettingsStore store(dir.path());
    double now = 0;
    store.setClock([&now] { return now; });
    store.setInt("Coins", 7);
    store_io::ScopedSystemCalls broken(brokenCalls(kBrokenDisks[3]));
    log::Capture capture;
    EXPECT_FALSE(store.commitWhenDue());
    // On quit the back-off does not hold the last try back.
    int attempts = 0;
    {
        store_io::ScopedSystemCalls counting(brokenCalls(kBrokenDisks[3], &attempts));
        EXPECT_FALSE(store.finalCommit());
        EXPECT_FALSE(store.finalCommit());
    }
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(capture.count("error: "), 2) << capture.text();
    EXPECT_EQ(capture.count("cannot save at exit: "), 1) << capture.text();
    EXPECT_TRUE(capture.contains("the changes since the last save are lost")) << capture.text();
}

// ---- the last good copy ------------------------------------------------------------

TEST(StoreLastGoodCopy, OneThatCannotBeReplacedIsReportedOnceAndSavingGoesOn) {
    TempDir dir;
    SettingsStore store(dir.path());
    store.setInt("Coins", 1);
    ASSERT_TRUE(store.commit());
    // A directory (not empty) where the last good copy goes cannot be renamed over.
    fs::create_directories(store.lastGoodPath() / "x");
    log::Capture capture;
    for (int coins = 2; coins <= 4; ++coins) {
        store.setInt("Coins", coins);
        EXPECT_TRUE(store.commit());
        EXPECT_EQ(SettingsStore(dir.path()).getInt("Coins"), coins);
    }
    EXPECT_EQ(capture.count("warn: settings store: cannot keep the last good copy " +
                            store.lastGoodPath().string()),
              1)
        << capture.text();
    EXPECT_EQ(capture.count(""), 1) << capture.text();
    EXPECT_EQ(dirEntries(dir.path()), (std::vector<std::string>{"settings.store", "settings.store.prev"}));
    EXPECT_TRUE(fs::is_directory(store.lastGoodPath()));

    // Cleared: the next commit keeps the last good copy again.
    fs::remove_all(store.lastGoodPath());
    store.setInt("Coins", 5);
    EXPECT_TRUE(store.commit());
    EXPECT_EQ(decodeStore(readFile(store.lastGoodPath())).values, (StoreValues{{"Coins", 4}}));
    EXPECT_EQ(capture.count("is kept again"), 1) << capture.text();
}

// ---- planted files -------------------------------------------------------------------

TEST(StorePlantedFiles, ALinkAtTheTemporaryNameIsNeverWrittenThrough) {
    TempDir dir;
    TempDir elsewhere;
    const fs::path victim = elsewhere / "victim";
    writeFile(victim, "keep me");
    fs::create_directories(dir / "data");
    // At load (a leftover name) and while the game runs, at the names older builds used.
    fs::create_symlink(victim, dir / "data" / "settings.store.tmp");
    SettingsStore store(dir / "data");
    fs::create_symlink(victim, dir / "data" / "settings.store.tmp");
    fs::create_symlink(victim, dir / "data" / "settings.store.prev.tmp");
    for (int coins = 1; coins <= 3; ++coins) {
        store.setInt("Coins", coins);
        ASSERT_TRUE(store.commit());
    }
    EXPECT_EQ(readFile(victim), "keep me");
    EXPECT_EQ(SettingsStore(dir / "data").getInt("Coins"), 3);
    // The temporary files the store makes are its own: new, not readable by others.
    struct stat st {};
    ASSERT_EQ(::stat((dir / "data" / "settings.store").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(StorePlantedFiles, TheTemporaryFileIsANewFileEveryTime) {
    TempDir dir;
    fs::path first, second;
    std::string error;
    ASSERT_TRUE(store_io::writeNewFile(dir.path(), "t-", "a", first, error)) << error;
    ASSERT_TRUE(store_io::writeNewFile(dir.path(), "t-", "b", second, error)) << error;
    EXPECT_NE(first, second);
    EXPECT_EQ(readFile(first), "a");
    EXPECT_EQ(readFile(second), "b");
    EXPECT_EQ(first.filename().string().size(), 2u + 16u);
}

// Runs fn on a worker; a FIFO that blocks it is opened for writing to let it go, and the
// test fails instead of hanging.
void expectNoHang(const std::function<void()>& fn, const std::vector<fs::path>& fifos) {
    auto done = std::async(std::launch::async, fn);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return;
    for (const auto& f : fifos) {
        int fd = ::open(f.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    done.wait();
    ADD_FAILURE() << "blocked on a FIFO";
}

TEST(StorePlantedFiles, FifosAtTheStoreFilesDoNotHangTheStart) {
    TempDir dir;
    {
        SettingsStore store(dir.path());
        store.setInt("Coins", 1);
        ASSERT_TRUE(store.commit());
        store.setInt("Coins", 2);
        ASSERT_TRUE(store.commit());
    }
    // The main file a FIFO: the last good copy is loaded.
    fs::remove(dir / "settings.store");
    ASSERT_EQ(::mkfifo((dir / "settings.store").c_str(), 0600), 0);
    expectNoHang(
        [&] {
            log::Capture capture;
            SettingsStore store(dir.path());
            EXPECT_EQ(store.getInt("Coins"), 1);
            EXPECT_TRUE(capture.contains("not a regular file but a FIFO; loaded the last good copy"))
                << capture.text();
        },
        {dir / "settings.store"});
    // Both FIFOs: the store starts empty, with one line, and leaves them there.
    fs::remove(dir / "settings.store.prev");
    ASSERT_EQ(::mkfifo((dir / "settings.store.prev").c_str(), 0600), 0);
    expectNoHang(
        [&] {
            log::Capture capture;
            SettingsStore store(dir.path());
            EXPECT_EQ(store.getInt("Coins"), 0);
            EXPECT_EQ(capture.count("error: "), 1) << capture.text();
        },
        {dir / "settings.store", dir / "settings.store.prev"});
    EXPECT_EQ(fs::status(dir / "settings.store").type(), fs::file_type::fifo);
    EXPECT_EQ(fs::status(dir / "settings.store.prev").type(), fs::file_type::fifo);
}

}  // namespace
}  // namespace velmar
