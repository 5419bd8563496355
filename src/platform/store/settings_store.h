// The durable key-value settings store: the player's progress (coins, unlocked levels,
// bought cars...) as integers by key.
//
// One file, settings.store in the data directory (format: store_file.h), plus:
// - settings.store.prev: the last good copy, the previous committed state (a hard link to
//   the old file, or a copy where the file system has no hard links);
// - settings.store.tmp-XXXXXXXXXXXXXXXX (and settings.store.prev.tmp-...): the next state
//   while a commit writes it, created new at a random name (store_io.h); leftovers of a
//   killed commit are removed at load;
// - settings.store.corrupt (then settings.store.corrupt-2, -3...): a damaged file found at
//   load, kept aside so that nothing is lost.
// One game process uses a data directory at a time (DataDirLock, data_dir_lock.h); the
// runner takes the lock before it makes the store.
//
// commit() writes the whole store to a new temporary file, fsyncs it, links the current
// file to settings.store.prev (when it is a valid store: a damaged or missing one never
// replaces the last good copy), renames the temporary file over settings.store and fsyncs
// the directory. A kill or crash at any moment leaves settings.store either the old or
// the new state, both complete (tests/store/store_kill_test.cpp checks it). A
// settings.store.prev that cannot be replaced (a directory planted there, say) is
// reported once and skipped: the main file is still committed.
//
// A commit that fails (a full or read-only disk) keeps every change in memory, pending:
// nothing is dropped while the game runs. commitWhenDue(), which the frame loop calls,
// then tries again only after a back-off (1 s, 2 s, 4 s ... at most every 30 s) instead of
// at every frame; one line says when saving starts failing and one when it works again.
// finalCommit() is the last try on quit, and says so when the changes are lost.
//
// Loading never fails and never throws: a torn, truncated or damaged file is moved aside
// and the last good copy is loaded, with one warn line naming the file; with no good copy
// the store starts empty, with one error line. A file that cannot be read at all (no
// permission, not a regular file: a FIFO there never blocks the start) is left in place
// and the last good copy is loaded, with one error line. A recovered state counts as a
// pending change, so the next commit writes settings.store again. Nothing here throws to
// the game (short of running out of memory).
//
// Not thread-safe: the game uses it from the main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/store/store_file.h"

namespace velmar {

class SettingsStore {
  public:
    static constexpr std::string_view kFileName = "settings.store";

    // Loads dataDir/settings.store. The directory is created at the first commit.
    explicit SettingsStore(std::filesystem::path dataDir);

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    int getInt(std::string_view key) const;  // 0 when absent
    bool hasKey(std::string_view key) const;

    // Stores the value (pending until the next commit). An invalid key (isValidKey), or a
    // new key past kStoreMaxEntries, logs one error line and stores nothing.
    void setInt(std::string_view key, int value);

    // Durably writes what changed since the last commit, now; true with no I/O when
    // nothing changed. On an I/O failure the changes stay pending and it returns false;
    // the first failure of a run of them logs one error line.
    bool commit();
    // commit(), unless saving is failing and the back-off has not run out yet (then false
    // with no I/O). The frame loop calls it at the end of every frame.
    bool commitWhenDue();
    // The last try, on quit: commit(), and on failure one error line saying that the
    // changes since the last save are lost (once, however often it is called).
    bool finalCommit();
    // True from a failed commit until one succeeds.
    bool failing() const { return failedTries_ > 0; }
    // How long commitWhenDue waits after the n-th failure in a row: 1, 2, 4 ... 30 s.
    static double backOffSeconds(int failedTries);
    // The clock commitWhenDue reads (seconds, any origin); steady_clock unless a test
    // sets another.
    void setClock(std::function<double()> secondsNow);

    // True when setInt changed something that commit() has not yet written.
    bool hasPendingChanges() const { return dirty_; }

    // Called on every setInt that stores its value (not for a refused key).
    void setWriteObserver(std::function<void(std::string_view key, int value)> observer);

    // Keys the store accepts: see store_file.h (1-256 printable ASCII bytes, no space, no '=').
    static bool isValidKey(std::string_view key) { return isValidStoreKey(key); }
    // Empty for a valid key, otherwise why it is not (for a command line's error message).
    static std::string keyProblem(std::string_view key) { return storeKeyProblem(key); }

    const StoreValues& values() const { return values_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }
    std::filesystem::path filePath() const;      // dataDir/settings.store
    std::filesystem::path lastGoodPath() const;  // dataDir/settings.store.prev

  private:
    void load();
    bool write(std::string& error);  // one commit attempt
    void keepLastGood(const std::filesystem::path& main);
    std::filesystem::path sibling(std::string_view suffix) const;

    std::filesystem::path dataDir_;
    StoreValues values_;
    bool dirty_ = false;
    std::function<void(std::string_view, int)> observer_;
    std::function<double()> clock_;
    int failedTries_ = 0;       // failed commits in a row
    double nextTry_ = 0;        // when commitWhenDue tries again (clock_ seconds)
    std::string lastError_;     // why the last commit failed
    bool prevWarned_ = false;   // the last good copy could not be kept, and it was said
    bool lossReported_ = false; // finalCommit said the changes are lost
};

}  // namespace velmar
