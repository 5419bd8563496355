// The durable key-value settings store: the player's progress (coins, unlocked levels,
// bought cars...) as integers by key.
//
// One file, settings.store in the data directory (format: store_file.h), plus:
// - settings.store.prev: the last good copy, the previous committed state (a hard link to
//   the old file, or a copy where the file system has no hard links);
// - settings.store.tmp: the next state while a commit writes it (a leftover from a killed
//   commit is removed at load);
// - settings.store.corrupt (then settings.store.corrupt-2, -3...): a damaged file found at
//   load, kept aside so that nothing is lost.
//
// commit() writes the whole store to settings.store.tmp, fsyncs it, links the current
// file to settings.store.prev (when it is a valid store: a damaged or missing one never
// replaces the last good copy), renames the temporary file over settings.store and fsyncs
// the directory. A kill or crash at any moment leaves settings.store either the old or
// the new state, both complete (tests/store/store_kill_test.cpp checks it).
//
// Loading never fails and never throws: a torn, truncated or damaged file is moved aside
// and the last good copy is loaded, with one warn line naming the file; with no good copy
// the store starts empty, with one error line. A file that cannot be read at all (no
// permission, not a regular file) is left in place and the last good copy is loaded, with
// one error line. A recovered state counts as a pending change, so the next commit writes
// settings.store again. Nothing here throws to the game (short of running out of memory).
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

    // Durably writes what changed since the last commit; true with no I/O when nothing
    // changed. On an I/O failure: one error line, the changes stay pending (the next
    // commit retries them) and false.
    bool commit();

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
    bool commitOrLog();
    std::filesystem::path sibling(std::string_view suffix) const;

    std::filesystem::path dataDir_;
    StoreValues values_;
    bool dirty_ = false;
    std::function<void(std::string_view, int)> observer_;
};

}  // namespace velmar
