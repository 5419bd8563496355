#include "platform/store/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/app/log.h"
#include "platform/store/store_io.h"
#include "store/store_test_util.h"

namespace velmar {
namespace {

using store_test::readFile;
using store_test::TempDir;
using store_test::writeFile;

// Gives bare file names in sorted order, because directory iteration has no fixed order and the
// callers compare whole lists. A directory that cannot be opened gives an empty list.
std::vector<std::string> dirEntries(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SettingsStore, AbsentKeysReadZero) {
    TempDir dir;
    // Has to exist before the store, since loading, and any message about it, happens in the
    // constructor.
    log::Capture capture;
    SettingsStore store(dir / "data");
    EXPECT_EQ(store.getInt("TotalEarning"), 0);
    EXPECT_FALSE(store.hasKey("TotalEarning"));
    EXPECT_FALSE(store.hasPendingChanges());
    EXPECT_EQ(capture.text(), "");                        // a new player is no news
    EXPECT_FALSE(std::filesystem::exists(dir / "data"));  // created only when first needed
}

// getInt returns 0 both for an absent key and for a stored 0; hasKey tells them apart. Nothing is
// committed here, so the values are served from memory.
TEST(SettingsStore, SetThenGet) {
    TempDir dir;
    SettingsStore store(dir.path());
    store.setInt("TotalEarning", 1500);
    store.setInt("2Color5", -3);
    EXPECT_EQ(store.getInt("TotalEarning"), 1500);
    EXPECT_EQ(store.getInt("2Color5"), -3);
    EXPECT_TRUE(store.hasKey("2Color5"));
    store.setInt("2Color5", 0);
    EXPECT_TRUE(store.hasKey("2Color5"));  // a key set to 0 is still there
    EXPECT_EQ(store.getInt("2Color5"), 0);
}

TEST(SettingsStore, ValuesSurviveAReopen) {
    TempDir dir;
    // Neither level exists yet, so the first commit has to create both directories.
    const auto data = dir / "nested" / "data";
    {
        SettingsStore store(data);
        store.setInt("TotalEarning", 1500);
        store.setInt("3UnlockCar", 1);
        store.setInt("TotalLvlUnlock1", 12);
        EXPECT_TRUE(store.commit());
        EXPECT_FALSE(store.hasPendingChanges());
        store.setInt("TotalEarning", 1600);
        EXPECT_TRUE(store.commit());
    }
    log::Capture capture;
    SettingsStore reopened(data);
    EXPECT_EQ(reopened.getInt("TotalEarning"), 1600);
    EXPECT_EQ(reopened.getInt("3UnlockCar"), 1);
    EXPECT_EQ(reopened.getInt("TotalLvlUnlock1"), 12);
    // The second write to TotalEarning replaced its value, leaving three keys after four calls.
    EXPECT_EQ(reopened.values().size(), 3u);
    EXPECT_FALSE(reopened.hasPendingChanges());
    EXPECT_EQ(capture.text(), "");
    // Two commits leave the current file and its predecessor; a forgotten temporary file would
    // appear as a third name.
    EXPECT_EQ(dirEntries(data),
              (std::vector<std::string>{"settings.store", "settings.store.prev"}));
}

TEST(SettingsStore, UncommittedChangesAreNotWritten) {
    TempDir dir;
    {
        SettingsStore store(dir.path());
        store.setInt("Coins", 1);
        EXPECT_TRUE(store.commit());
        // Still pending when the store goes out of scope. Destruction does not commit, so the
        // reopened store reads 1.
        store.setInt("Coins", 2);
    }
    SettingsStore reopened(dir.path());
    EXPECT_EQ(reopened.getInt("Coins"), 1);
}

TEST(SettingsStore, CommitWithNothingChangedWritesNothing) {
    TempDir dir;
    {
        SettingsStore fresh(dir / "fresh");
        EXPECT_TRUE(fresh.commit());
        EXPECT_FALSE(std::filesystem::exists(dir / "fresh"));
    }
    SettingsStore store(dir.path());
    store.setInt("Coins", 5);
    ASSERT_TRUE(store.commit());
    // A commit writes a temporary file and puts it in place of the old one, so a needless rewrite
    // would change the inode even with identical contents. The modification time covers a write in
    // place.
    struct stat before {};
    ASSERT_EQ(::stat(store.filePath().c_str(), &before), 0);
    const auto entriesBefore = dirEntries(dir.path());

    EXPECT_TRUE(store.commit());
    store.setInt("Coins", 5);  // same value: nothing changed
    EXPECT_FALSE(store.hasPendingChanges());
    EXPECT_TRUE(store.commit());

    struct stat after {};
    ASSERT_EQ(::stat(store.filePath().c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);  // not replaced
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_EQ(dirEntries(dir.path()), entriesBefore);
    EXPECT_FALSE(std::filesystem::exists(store.lastGoodPath()));  // only one commit so far
}

TEST(SettingsStore, KeepsThePreviousCommitAsTheLastGoodCopy) {
    TempDir dir;
    SettingsStore store(dir.path());
    store.setInt("Coins", 1);
    ASSERT_TRUE(store.commit());
    store.setInt("Coins", 2);
    ASSERT_TRUE(store.commit());
    // The copy trails the main file by one commit: after 1, 2 and 3 are committed, the main file
    // holds 3 and the copy 2. It is decoded straight from disk because a healthy main file hides
    // it from a reopened store.
    auto prev = decodeStore(readFile(store.lastGoodPath()));
    ASSERT_TRUE(prev) << prev.error;
    EXPECT_EQ(prev.values, (StoreValues{{"Coins", 1}}));
    store.setInt("Coins", 3);
    ASSERT_TRUE(store.commit());
    prev = decodeStore(readFile(store.lastGoodPath()));
    ASSERT_TRUE(prev) << prev.error;
    EXPECT_EQ(prev.values, (StoreValues{{"Coins", 2}}));
    EXPECT_EQ(decodeStore(readFile(store.filePath())).values, (StoreValues{{"Coins", 3}}));
}

TEST(SettingsStore, InvalidKeyLogsOneErrorAndStoresNothing) {
    TempDir dir;
    SettingsStore store(dir.path());
    int observed = 0;
    store.setWriteObserver([&](std::string_view, int) { ++observed; });
    // Entries are stored as key=value lines, so an equals sign or a line break inside a key would
    // make the file ambiguous.
    for (std::string_view key : {std::string_view(""), std::string_view("a=b"),
                                 std::string_view("two words"), std::string_view("new\nline")}) {
        log::Capture capture;
        store.setInt(key, 7);
        EXPECT_EQ(capture.count("error: "), 1) << capture.text();
        // Also shows that the key with a line break is not echoed raw, which would split the
        // message over two lines.
        EXPECT_EQ(std::count(capture.text().begin(), capture.text().end(), '\n'), 1)
            << capture.text();
        EXPECT_FALSE(store.hasKey(key));
    }
    EXPECT_TRUE(store.values().empty());
    EXPECT_FALSE(store.hasPendingChanges());
    // A refused write is not reported to the observer.
    EXPECT_EQ(observed, 0);
    EXPECT_FALSE(SettingsStore::isValidKey("a=b"));
    EXPECT_TRUE(SettingsStore::isValidKey("TotalEarning"));
    EXPECT_NE(SettingsStore::keyProblem("a=b").find("'='"), std::string::npos);
}

TEST(SettingsStore, WriteObserverSeesEverySetInt) {
    TempDir dir;
    SettingsStore store(dir.path());
    std::vector<std::pair<std::string, int>> seen;
    // The key arrives as a string_view; emplace_back builds a string from it, so the record does
    // not depend on the caller's buffer.
    store.setWriteObserver([&](std::string_view key, int value) { seen.emplace_back(key, value); });
    store.setInt("Coins", 5);
    store.setInt("Coins", 5);
    store.setInt("2Color5", -1);
    // The repeated Coins=5 is reported twice: the observer sees accepted calls, even those that
    // leave the store unchanged.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{
                        {"Coins", 5}, {"Coins", 5}, {"2Color5", -1}}));
    // A null observer switches the reporting off, so the next write leaves the count at three.
    store.setWriteObserver(nullptr);
    store.setInt("Coins", 6);
    EXPECT_EQ(seen.size(), 3u);
}

TEST(SettingsStore, RefusesANewKeyWhenFull) {
    TempDir dir;
    SettingsStore store(dir.path());
    // Fills the store to exactly its limit with distinct keys. The limit concerns the number of
    // keys, not of writes, so K5 can still change below.
    for (std::size_t i = 0; i < kStoreMaxEntries; ++i) store.setInt("K" + std::to_string(i), 1);
    {
        log::Capture capture;
        store.setInt("OneTooMany", 1);
        EXPECT_EQ(capture.count("error: "), 1);
        EXPECT_TRUE(capture.contains("full"));
    }
    EXPECT_FALSE(store.hasKey("OneTooMany"));
    store.setInt("K5", 2);  // an existing key still changes
    EXPECT_EQ(store.getInt("K5"), 2);
    ASSERT_TRUE(store.commit());
    SettingsStore reopened(dir.path());
    // A file holding exactly the maximum number of entries must also load in full.
    EXPECT_EQ(reopened.values().size(), kStoreMaxEntries);
}

TEST(SettingsStore, CommitFailsCleanlyWhenTheDataDirCannotBeMade) {
    TempDir dir;
    // A regular file stands where a parent directory is needed. Opening the store file then fails
    // with 'Not a directory', which is reported as an error, unlike a merely absent file.
    writeFile(dir / "file", "not a directory");
    log::Capture loading;
    SettingsStore store(dir / "file" / "data");
    EXPECT_EQ(loading.count("error: "), 1) << loading.text();
    EXPECT_TRUE(loading.contains("cannot open " +
                                 (dir / "file" / "data" / "settings.store").string() +
                                 ": Not a directory; no good copy"))
        << loading.text();
    store.setInt("Coins", 1);
    // Separate from the load's capture, so that the count covers the commit's message alone.
    log::Capture capture;
    EXPECT_FALSE(store.commit());
    EXPECT_EQ(capture.count("error: "), 1) << capture.text();
    EXPECT_TRUE(capture.contains("cannot create directory")) << capture.text();
    EXPECT_TRUE(store.hasPendingChanges());
}

TEST(SettingsStore, CommitsAfterTheFileWasRemovedOrSpoiledWhileRunning) {
    TempDir dir;
    SettingsStore store(dir.path());
    store.setInt("Coins", 1);
    ASSERT_TRUE(store.commit());
    store.setInt("Coins", 2);
    ASSERT_TRUE(store.commit());  // settings.store.prev: Coins=1

    // Removed: the commit still goes through, and the last good copy stays.
    std::filesystem::remove(store.filePath());
    // With the main file gone there is nothing to keep as the previous copy, so the existing one,
    // Coins=1, has to survive this commit.
    store.setInt("Coins", 3);
    log::Capture capture;
    EXPECT_TRUE(store.commit());
    EXPECT_EQ(SettingsStore(dir.path()).getInt("Coins"), 3);
    EXPECT_EQ(decodeStore(readFile(store.lastGoodPath())).values, (StoreValues{{"Coins", 1}}));

    // Spoiled by hand: not taken as the last good copy.
    writeFile(store.filePath(), "Coins=1000000\n");
    // The spoiled text has neither header nor checksum. Keeping it would overwrite a usable copy
    // with one that cannot be loaded, so the commit must check the main file before it keeps it.
    store.setInt("Coins", 4);
    EXPECT_TRUE(store.commit());
    EXPECT_EQ(decodeStore(readFile(store.lastGoodPath())).values, (StoreValues{{"Coins", 1}}));
    // Covers both commits above: neither the missing nor the spoiled file is worth a message at
    // commit time.
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(SettingsStore(dir.path()).getInt("Coins"), 4);

    store.setInt("Coins", 5);
    EXPECT_TRUE(store.commit());
    // The main file was valid again with 4, so it is kept this time and the copy moves from 1
    // straight to 4.
    EXPECT_EQ(decodeStore(readFile(store.lastGoodPath())).values, (StoreValues{{"Coins", 4}}));
}

TEST(SettingsStore, RemovesLeftoversOfKilledCommits) {
    TempDir dir;
    {
        SettingsStore store(dir.path());
        store.setInt("Coins", 4);
        ASSERT_TRUE(store.commit());
    }
    // Temporary files at random names, and the fixed names older builds used.
    writeFile(dir / "settings.store.tmp-4f0c9a1b2d3e5f60", "velmar-store 1\nCoi");
    writeFile(dir / "settings.store.prev.tmp-0123456789abcdef", "half");
    writeFile(dir / "settings.store.tmp", "velmar-store 1\n");
    writeFile(dir / "settings.store.prev.tmp", "half");
    std::filesystem::create_directory(dir / "settings.store.tmp-not-ours");  // never removed
    log::Capture capture;
    SettingsStore store(dir.path());
    EXPECT_EQ(store.getInt("Coins"), 4);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(dirEntries(dir.path()),
              (std::vector<std::string>{"settings.store", "settings.store.tmp-not-ours"}));
}

TEST(StoreIo, CopyFallbackMakesAnIndependentDurableCopy) {
    TempDir dir;
    writeFile(dir / "a", "contents");
    std::string error;
    std::filesystem::path copy;
    ASSERT_TRUE(store_io::linkOrCopyToNew(dir / "a", dir.path(), "b-", copy, error,
                                          /*allowLink=*/false))
        << error;
    EXPECT_EQ(copy.parent_path(), dir.path());
    EXPECT_EQ(copy.filename().string().substr(0, 2), "b-");
    EXPECT_EQ(readFile(copy), "contents");
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat((dir / "a").c_str(), &a), 0);
    ASSERT_EQ(::stat(copy.c_str(), &b), 0);
    EXPECT_NE(a.st_ino, b.st_ino);
    std::filesystem::path none;
    EXPECT_FALSE(store_io::linkOrCopyToNew(dir / "missing", dir.path(), "c-", none, error, false));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_TRUE(none.empty());

    std::filesystem::path link;
    ASSERT_TRUE(store_io::linkOrCopyToNew(dir / "a", dir.path(), "b-", link, error)) << error;
    EXPECT_NE(link, copy);  // a new name every time
    ASSERT_EQ(::stat(link.c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
}

TEST(StoreIo, ReadFileCappedReportsEachCase) {
    TempDir dir;
    std::string out, error;
    EXPECT_EQ(store_io::readFileCapped(dir / "none", 10, out, error),
              store_io::ReadStatus::Missing);
    writeFile(dir / "ten", "0123456789");
    EXPECT_EQ(store_io::readFileCapped(dir / "ten", 10, out, error), store_io::ReadStatus::Ok);
    EXPECT_EQ(out, "0123456789");
    EXPECT_EQ(store_io::readFileCapped(dir / "ten", 9, out, error), store_io::ReadStatus::TooBig);
    EXPECT_EQ(store_io::readFileCapped(dir.path(), 10, out, error), store_io::ReadStatus::Failed);
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    // A FIFO is refused at once: an open for reading would wait for a writer.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(store_io::readFileCapped(dir / "fifo", 10, out, error), store_io::ReadStatus::Failed);
    EXPECT_NE(error.find("not a regular file but a FIFO"), std::string::npos) << error;
}

// ---------------------------------------------------------------------------------------
// Corruption recovery

struct Damage {
    const char* name;
    // Turns the bytes of a good file into damaged ones. The tests pass in what their own commit
    // wrote, so the table needs no stored sample file.
    std::function<std::string(const std::string& good)> damage;
};

std::string hugeLine(const std::string& good) {
    std::string bad = good;
    // Inserts right after the header's line break. The line has the ordinary key=value shape, so
    // its length is what makes it unusual.
    bad.insert(good.find('\n') + 1, std::string(200000, 'A') + "=1\n");
    return bad;
}

const std::vector<Damage>& damages() {
    // Built once and shared by both tests. The header 'velmar-store 1' and its line break take 15
    // bytes, so a cut at 10 falls inside it and a cut at 15 leaves the header alone.
    static const std::vector<Damage> list = {
        {"empty file", [](const std::string&) { return std::string(); }},
        {"truncated to 1 byte", [](const std::string& g) { return g.substr(0, 1); }},
        {"truncated in the header", [](const std::string& g) { return g.substr(0, 10); }},
        {"truncated after the header", [](const std::string& g) { return g.substr(0, 15); }},
        {"truncated in half", [](const std::string& g) { return g.substr(0, g.size() / 2); }},
        {"truncated at the end line",
         [](const std::string& g) { return g.substr(0, g.rfind("end")); }},
        {"truncated by 2 bytes", [](const std::string& g) { return g.substr(0, g.size() - 2); }},
        {"truncated by 1 byte", [](const std::string& g) { return g.substr(0, g.size() - 1); }},
        {"one flipped byte",
         [](const std::string& g) {
             std::string b = g;
             // 'Coins=' is six characters long, so this hits the value's first digit. Flipping bit
             // 0x04 turns '2' (0x32) into '6' (0x36): 200 becomes a perfectly readable 600, and
             // only the checksum can give it away.
             b[g.find("Coins=") + 6] ^= 0x04;
             return b;
         }},
        {"bad checksum",
         [](const std::string& g) {
             std::string b = g;
             std::size_t at = g.size() - 2;  // the last hex digit of the checksum
             // The result is still a hex digit and differs from the old one: '0' becomes '1',
             // anything else becomes '0'.
             b[at] = b[at] == '0' ? '1' : '0';
             return b;
         }},
        {"binary garbage",
         [](const std::string&) {
             // The fixed seed yields the same garbage on each run, so a failure can be repeated.
             std::mt19937 rng(7);
             std::string b(4096, '\0');
             for (char& c : b) c = static_cast<char>(rng());
             return b;
         }},
        {"all zero bytes", [](const std::string& g) { return std::string(g.size(), '\0'); }},
        {"hand edit with a stale checksum",
         [](const std::string& g) {
             std::string b = g;
             std::size_t at = g.find("Coins=");
             // Replaces the text up to the line break but not the break itself, so the line stays
             // well formed and only the checksum no longer matches.
             b.replace(at, g.find('\n', at) - at, "Coins=999999");
             return b;
         }},
        {"hand edit into nonsense",
         [](const std::string&) { return std::string("Coins = lots and lots\n"); }},
        {"huge line", hugeLine},
        {"over the file size cap",
         [](const std::string& g) { return g + std::string(kStoreMaxFileBytes, 'x'); }},
        {"future format version",
         [](const std::string& g) {
             std::string b = g;
             // Index 13 is the version digit in the header.
             b[13] = '9';
             return b;
         }},
        {"CRLF line ends",
         [](const std::string& g) {
             std::string b;
             for (char c : g) {
                 if (c == '\n') b += '\r';
                 b += c;
             }
             return b;
         }},
    };
    return list;
}

// Commits {Coins=100, Level=1} then {Coins=200, Level=2}: settings.store holds the second,
// settings.store.prev the first.
void makeTwoCommits(const std::filesystem::path& dir) {
    // Local to the helper, so no store is open on the directory when the caller starts changing
    // the files.
    SettingsStore store(dir);
    store.setInt("Coins", 100);
    store.setInt("Level", 1);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(store.commit());
    store.setInt("Coins", 200);
    store.setInt("Level", 2);
    ASSERT_TRUE(store.commit());
}

TEST(SettingsStoreRecovery, DamagedFileFallsBackToTheLastGoodCopy) {
    for (const auto& d : damages()) {
        SCOPED_TRACE(d.name);
        TempDir dir;
        makeTwoCommits(dir.path());
        const auto main = dir / "settings.store";
        const std::string damaged = d.damage(readFile(main));
        writeFile(main, damaged);

        log::Capture capture;
        SettingsStore store(dir.path());
        // The main file held 200, so 100 can only have come from the previous copy.
        EXPECT_EQ(store.getInt("Coins"), 100);
        EXPECT_EQ(store.getInt("Level"), 1);
        EXPECT_EQ(store.values().size(), 2u);
        EXPECT_EQ(std::count(capture.text().begin(), capture.text().end(), '\n'), 1)
            << capture.text();
        EXPECT_EQ(capture.count("warn: "), 1) << capture.text();
        // The full path of any sibling file would contain this path as well, so a count of one
        // also means that the other files are named without their directory.
        EXPECT_EQ(capture.count(main.string()), 1) << capture.text();
        EXPECT_TRUE(capture.contains("settings.store.corrupt")) << capture.text();
        EXPECT_TRUE(capture.contains("last good copy settings.store.prev")) << capture.text();
        // Keeps the damaged contents out of the message; the 200000-character line would exceed
        // this at once.
        EXPECT_LT(capture.text().size(), 400u) << capture.text();

        // The damaged file is kept aside, byte for byte.
        EXPECT_EQ(readFile(dir / "settings.store.corrupt"), damaged);
        // The damaged file is moved aside rather than copied, so the main name is free for the
        // next commit.
        EXPECT_FALSE(std::filesystem::exists(main));

        // The recovered state is written back at the next commit, and stays.
        EXPECT_TRUE(store.hasPendingChanges());
        // There has been no setInt since loading; recovery itself marks the state as pending,
        // because the main file is gone.
        ASSERT_TRUE(store.commit());
        log::Capture quiet;
        SettingsStore reopened(dir.path());
        EXPECT_EQ(reopened.values(), (StoreValues{{"Coins", 100}, {"Level", 1}}));
        EXPECT_EQ(quiet.text(), "");
    }
}

TEST(SettingsStoreRecovery, DamageWithNoGoodCopyStartsEmptyWithOneLine) {
    for (const auto& d : damages()) {
        SCOPED_TRACE(d.name);
        TempDir dir;
        {
            SettingsStore store(dir.path());
            store.setInt("Coins", 100);
            ASSERT_TRUE(store.commit());
        }
        // The premise of this test: a single commit has no predecessor to keep, so nothing is left
        // to fall back on.
        ASSERT_FALSE(std::filesystem::exists(dir / "settings.store.prev"));
        const auto main = dir / "settings.store";
        const std::string damaged = d.damage(readFile(main));
        writeFile(main, damaged);

        log::Capture capture;
        SettingsStore store(dir.path());
        EXPECT_TRUE(store.values().empty());
        EXPECT_EQ(std::count(capture.text().begin(), capture.text().end(), '\n'), 1)
            << capture.text();
        EXPECT_EQ(capture.count(main.string()), 1) << capture.text();
        EXPECT_TRUE(capture.contains("starting empty")) << capture.text();
        // Even when nothing can be recovered, the damaged bytes are preserved for inspection.
        EXPECT_EQ(readFile(dir / "settings.store.corrupt"), damaged);
    }
}

TEST(SettingsStoreRecovery, DamagedLastGoodCopyIsReportedToo) {
    TempDir dir;
    makeTwoCommits(dir.path());
    writeFile(dir / "settings.store", "garbage");
    writeFile(dir / "settings.store.prev", "more garbage");
    log::Capture capture;
    SettingsStore store(dir.path());
    EXPECT_TRUE(store.values().empty());
    // Logged as an error, where a successful fallback is a warning, because the settings are lost
    // this time.
    EXPECT_EQ(capture.count("error: "), 1) << capture.text();
    EXPECT_TRUE(capture.contains("settings.store.prev: not a Velmar settings store"))
        << capture.text();
    // The bad last good copy is not clobbered by the next commit's link.
    store.setInt("Coins", 1);
    // Loading moved the damaged main file aside, so this commit finds nothing to keep and leaves
    // the previous copy alone.
    ASSERT_TRUE(store.commit());
    EXPECT_EQ(readFile(dir / "settings.store.prev"), "more garbage");
}

TEST(SettingsStoreRecovery, MissingFileWithALastGoodCopy) {
    TempDir dir;
    makeTwoCommits(dir.path());
    // With no files at all a load is silent; a missing main file beside a previous copy shows that
    // data went astray, so it earns a warning.
    std::filesystem::remove(dir / "settings.store");
    log::Capture capture;
    SettingsStore store(dir.path());
    EXPECT_EQ(store.getInt("Coins"), 100);
    EXPECT_EQ(capture.count("warn: "), 1) << capture.text();
    EXPECT_TRUE(capture.contains("is missing")) << capture.text();
}

TEST(SettingsStoreRecovery, UnreadableFileIsLeftInPlace) {
    TempDir dir;
    makeTwoCommits(dir.path());
    std::filesystem::remove(dir / "settings.store");
    std::filesystem::create_directory(dir / "settings.store");
    log::Capture capture;
    SettingsStore store(dir.path());
    EXPECT_EQ(store.getInt("Coins"), 100);
    EXPECT_EQ(capture.count("error: "), 1) << capture.text();
    EXPECT_TRUE(capture.contains("not a regular file but a directory; loaded the last good copy"))
        << capture.text();
    EXPECT_TRUE(std::filesystem::is_directory(dir / "settings.store"));
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.store.corrupt"));
}

TEST(SettingsStoreRecovery, RepeatedDamageKeepsEveryDamagedFile) {
    TempDir dir;
    makeTwoCommits(dir.path());
    // No round commits, so the previous copy keeps its 100 and each load recovers from it again.
    // Each load also picks an unused name for the damaged file, so the second round yields
    // settings.store.corrupt-2 instead of overwriting the first.
    for (int i = 1; i <= 3; ++i) {
        writeFile(dir / "settings.store", "damage " + std::to_string(i));
        log::Capture capture;
        SettingsStore store(dir.path());
        EXPECT_EQ(store.getInt("Coins"), 100);
        EXPECT_EQ(capture.count("warn: "), 1) << capture.text();
    }
    EXPECT_EQ(readFile(dir / "settings.store.corrupt"), "damage 1");
    EXPECT_EQ(readFile(dir / "settings.store.corrupt-2"), "damage 2");
    EXPECT_EQ(readFile(dir / "settings.store.corrupt-3"), "damage 3");
}

}  // namespace
}  // namespace velmar
