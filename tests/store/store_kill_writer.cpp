// The writer that the kill test SIGKILLs: it takes the data directory's lock as the game
// does (exit status 4 when it cannot), loads the store in argv[1], then loops
// forever setting argv[2] keys ("Key0", "Key1", ...) and "Counter" to the next counter
// value, committing, and only after commit() returned writing the value as one line
// ("N\n", one write(2), so a line is never torn) to stdout.
//
// It stops by itself when stdout is closed (SIGPIPE or EPIPE), after a minute, or on a
// failed commit (exit status 3).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/store/data_dir_lock.h"
#include "platform/store/settings_store.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: store_kill_writer DATA_DIR KEY_COUNT\n");
        return 2;
    }
    velmar::DataDirLock lock = velmar::DataDirLock::acquire(argv[1]);
    if (!lock.held()) {
        std::fprintf(stderr, "store_kill_writer: %s\n", lock.problem().c_str());
        return 4;
    }
    velmar::SettingsStore store(argv[1]);
    const int keyCount = std::atoi(argv[2]);
    std::vector<std::string> keys;
    for (int i = 0; i < keyCount; ++i) keys.push_back("Key" + std::to_string(i));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    int counter = store.getInt("Counter");
    while (std::chrono::steady_clock::now() < deadline) {
        ++counter;
        for (const auto& key : keys) store.setInt(key, counter);
        store.setInt("Counter", counter);
        if (!store.commit()) return 3;
        char line[24];
        int n = std::snprintf(line, sizeof line, "%d\n", counter);
        if (::write(STDOUT_FILENO, line, static_cast<size_t>(n)) != n) return 0;
    }
    return 0;
}
