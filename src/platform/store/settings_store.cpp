#include "platform/store/settings_store.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <utility>

#include "platform/app/log.h"
#include "platform/store/store_io.h"

namespace velmar {
namespace {

constexpr std::string_view kPrevSuffix = ".prev";
// Temporary files: the prefix, then a random suffix. Older builds wrote the bare
// "settings.store.tmp"; the prefix matches those leftovers too.
constexpr std::string_view kTmpPrefix = "settings.store.tmp";
constexpr std::string_view kPrevTmpPrefix = "settings.store.prev.tmp";
constexpr std::string_view kCorruptSuffix = ".corrupt";
constexpr int kMaxCorruptCopies = 100;
constexpr double kMaxBackOffSeconds = 30;

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string capText() {
    return "the " + std::to_string(kStoreMaxFileBytes / (1024 * 1024)) + " MiB cap";
}

// One file's contents, decoded, or why not.
struct FileLoad {
    store_io::ReadStatus status = store_io::ReadStatus::Missing;
    StoreParseResult parsed;
    std::string problem;   // set when the file exists but gives no values
    bool damaged = false;  // read fine but is not a valid store (to be moved aside)
};

FileLoad loadFile(const std::filesystem::path& path) {
    FileLoad out;
    std::string bytes;
    std::string error;
    out.status = store_io::readFileCapped(path, kStoreMaxFileBytes, bytes, error);
    switch (out.status) {
        case store_io::ReadStatus::Missing:
            out.problem = "missing";
            break;
        case store_io::ReadStatus::Failed:
            out.problem = error;
            break;
        case store_io::ReadStatus::TooBig:
            out.problem = "file is larger than " + capText();
            out.damaged = true;
            break;
        case store_io::ReadStatus::Ok:
            out.parsed = decodeStore(bytes);
            if (!out.parsed) {
                out.problem = out.parsed.error;
                out.damaged = true;
            }
            break;
    }
    return out;
}

// True when `path` is, right now, a complete and valid store file.
bool isGoodStoreFile(const std::filesystem::path& path) {
    std::string bytes;
    std::string ignored;
    return store_io::readFileCapped(path, kStoreMaxFileBytes, bytes, ignored) ==
               store_io::ReadStatus::Ok &&
           decodeStore(bytes).ok;
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path dataDir)
    : dataDir_(std::move(dataDir)), clock_(steadySeconds) {
    try {
        load();
    } catch (const std::exception& e) {
        values_.clear();
        log::error("settings store " + filePath().string() + ": cannot load (" + e.what() +
                   "); starting empty");
    }
}

std::filesystem::path SettingsStore::sibling(std::string_view suffix) const {
    std::string name(kFileName);
    name += suffix;
    return dataDir_ / name;
}

std::filesystem::path SettingsStore::filePath() const {
    return sibling("");
}
std::filesystem::path SettingsStore::lastGoodPath() const {
    return sibling(kPrevSuffix);
}

void SettingsStore::load() {
    const std::filesystem::path main = filePath();
    const std::filesystem::path prev = lastGoodPath();
    std::string ignored;
    // Leftovers of commits killed before their rename. Only this process uses the
    // directory (the runner holds its lock), so none of them is still being written.
    store_io::removeLeftovers(dataDir_, kTmpPrefix);
    store_io::removeLeftovers(dataDir_, kPrevTmpPrefix);

    FileLoad current = loadFile(main);
    if (current.status == store_io::ReadStatus::Ok && current.parsed) {
        values_ = std::move(current.parsed.values);
        return;
    }
    FileLoad previous = loadFile(prev);
    bool previousGood = previous.status == store_io::ReadStatus::Ok && previous.parsed;
    if (current.status == store_io::ReadStatus::Missing &&
        previous.status == store_io::ReadStatus::Missing) {
        return;  // a new player
    }

    std::string line = "settings store " + main.string();
    if (current.status == store_io::ReadStatus::Failed) {
        line = "settings store: " + current.problem;  // the problem names the file
    } else if (current.status == store_io::ReadStatus::Missing) {
        line += " is missing";
    } else if (current.damaged) {
        line += " is damaged (" + current.problem + ")";
        // Keep the damaged file: the first free name of .corrupt, .corrupt-2, ...
        std::filesystem::path aside;
        for (int i = 1; i <= kMaxCorruptCopies; ++i) {
            aside = sibling(std::string(kCorruptSuffix) + (i == 1 ? "" : "-" + std::to_string(i)));
            std::error_code ec;
            if (!std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) break;
        }
        std::string error;
        if (store_io::renameFile(main, aside, error)) {
            store_io::syncDirectory(dataDir_, ignored);
            line += "; kept it as " + aside.filename().string();
        } else {
            line += "; could not keep it aside (" + error + ")";
        }
    }

    if (previousGood) {
        values_ = std::move(previous.parsed.values);
        dirty_ = true;  // settings.store is to be written again from the last good copy
        line += "; loaded the last good copy " + prev.filename().string();
        if (current.status == store_io::ReadStatus::Failed) {
            log::error(line);
        } else {
            log::warn(line);
        }
    } else {
        line += "; no good copy to fall back to (";
        if (previous.status != store_io::ReadStatus::Failed)
            line += prev.filename().string() + ": ";
        line += previous.problem + "), starting empty";
        log::error(line);
    }
}

int SettingsStore::getInt(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

bool SettingsStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void SettingsStore::setInt(std::string_view key, int value) {
    if (std::string problem = storeKeyProblem(key); !problem.empty()) {
        log::error("settings store: not storing \"" + printableForLog(key) +
                   "\" = " + std::to_string(value) + ": " + problem);
        return;
    }
    auto it = values_.find(key);
    if (it == values_.end()) {
        if (values_.size() >= kStoreMaxEntries) {
            log::error("settings store: not storing \"" + std::string(key) +
                       "\" = " + std::to_string(value) + ": the store is full (" +
                       std::to_string(kStoreMaxEntries) + " keys)");
            return;
        }
        values_.emplace(std::string(key), value);
        dirty_ = true;
    } else if (it->second != value) {
        it->second = value;
        dirty_ = true;
    }
    if (observer_) observer_(key, value);
}

void SettingsStore::setWriteObserver(
    std::function<void(std::string_view key, int value)> observer) {
    observer_ = std::move(observer);
}

void SettingsStore::setClock(std::function<double()> secondsNow) {
    clock_ = std::move(secondsNow);
}

double SettingsStore::backOffSeconds(int failedTries) {
    if (failedTries <= 0) return 0;
    return std::min(kMaxBackOffSeconds, std::ldexp(1.0, std::min(failedTries, 16) - 1));
}

bool SettingsStore::commit() {
    if (!dirty_) return true;
    std::string error;
    bool ok = false;
    try {
        ok = write(error);
    } catch (const std::exception& e) {
        error = std::string("commit failed (") + e.what() + ")";
    }
    if (ok) {
        if (failedTries_ > 0) {
            log::info("settings store " + filePath().string() + ": saved again, after " +
                      std::to_string(failedTries_) + " failed " +
                      (failedTries_ == 1 ? "try" : "tries"));
        }
        failedTries_ = 0;
        lastError_.clear();
        dirty_ = false;
        return true;
    }
    if (failedTries_ == 0) {
        log::error("settings store " + filePath().string() + ": cannot save: " + error +
                   "; the changes are kept (pending) and saving is tried again in 1 s, then less "
                   "often, at most every " +
                   std::to_string(static_cast<int>(kMaxBackOffSeconds)) + " s");
    }
    ++failedTries_;
    lastError_ = error;
    nextTry_ = clock_() + backOffSeconds(failedTries_);
    return false;
}

bool SettingsStore::commitWhenDue() {
    if (!dirty_) return true;
    if (failedTries_ > 0 && clock_() < nextTry_) return false;
    return commit();
}

bool SettingsStore::finalCommit() {
    if (commit()) return true;
    if (!lossReported_) {
        log::error("settings store " + filePath().string() + ": cannot save at exit: " +
                   lastError_ + "; the changes since the last save are lost");
        lossReported_ = true;
    }
    return false;
}

bool SettingsStore::write(std::string& error) {
    const std::filesystem::path main = filePath();
    std::filesystem::path tmp;
    auto fail = [&] {
        std::string ignored;
        if (!tmp.empty()) store_io::removeFile(tmp, ignored);
        return false;
    };

    if (!store_io::ensureDirectory(dataDir_, error)) return false;
    if (!store_io::writeNewFile(dataDir_, std::string(kTmpPrefix) + "-", encodeStore(values_), tmp,
                                error)) {
        return fail();
    }
    keepLastGood(main);
    if (!store_io::renameFile(tmp, main, error)) return fail();
    return store_io::syncDirectory(dataDir_, error);
}

// The current file becomes the last good copy: linked (or copied) to a temporary name
// first, so that settings.store.prev is replaced atomically. A current file that is
// missing or damaged (found so at load and not moved aside, or removed or edited while
// the game runs) is not one: the older last good copy stays. A last good copy that
// cannot be replaced only costs the backup, so the commit goes on; it is said once.
void SettingsStore::keepLastGood(const std::filesystem::path& main) {
    if (!isGoodStoreFile(main)) return;
    std::filesystem::path prevTmp;
    std::string error;
    bool kept = store_io::linkOrCopyToNew(main, dataDir_, std::string(kPrevTmpPrefix) + "-",
                                          prevTmp, error) &&
                store_io::renameFile(prevTmp, lastGoodPath(), error);
    if (!kept) {
        std::string ignored;
        if (!prevTmp.empty()) store_io::removeFile(prevTmp, ignored);
        if (!prevWarned_) {
            log::warn("settings store: cannot keep the last good copy " + lastGoodPath().string() +
                      ": " + error + "; saving goes on without it");
            prevWarned_ = true;
        }
        return;
    }
    if (prevWarned_) {
        log::info("settings store: the last good copy " + lastGoodPath().string() +
                  " is kept again");
        prevWarned_ = false;
    }
}

}  // namespace velmar
