// THE KILL TEST: a writer process (store_kill_writer) holds the data directory's lock and
// commits a counter in a loop, reporting each value only after commit() returned; it is
// SIGKILLed at random moments, many times. While it runs the lock is refused to anyone
// else; after each kill the lock is free at once (the kernel let go of it), and the store
// must load cleanly (no recovery needed: the commit protocol never leaves a torn
// settings.store) with every reported value present and nothing beyond the one commit
// that was in flight.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "platform/app/log.h"
#include "platform/store/data_dir_lock.h"
#include "platform/store/settings_store.h"
#include "store/store_test_util.h"
#include "support/killed_writer.h"

namespace velmar {
namespace {

constexpr int kWriterKeys = 50;

int roundsToRun() {
    if (const char* env = std::getenv("VELMAR_STORE_KILL_ROUNDS")) {
        int n = std::atoi(env);
        if (n > 0) return n;
    }
    return 200;
}

TEST(StoreKill, CommittedValuesSurviveSigkillAtRandomMoments) {
    store_test::TempDir dir;
    const int rounds = roundsToRun();
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    int known = 0;  // the value every check so far agreed on
    int killedMidCommit = 0, killedBeforeFirstReport = 0, inFlightLanded = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fd = -1;
        pid_t pid = test::spawnWriter(VELMAR_STORE_KILL_WRITER, {dir.path().string(), std::to_string(kWriterKeys)}, fd);
        ASSERT_GT(pid, 0) << "cannot start " << VELMAR_STORE_KILL_WRITER;
        test::WriterReports reports(fd);

        // Most rounds wait for the writer to be committing, then kill it a few hundred
        // microseconds to a few milliseconds later; one in five kills it early (at load
        // or in its first commit).
        bool early = rng() % 5 == 0;
        if (!early) {
            bool running = reports.waitForLine(std::chrono::seconds(10));
            if (!running) {
                test::killWriter(pid, reports);
                FAIL() << "the writer reported nothing within 10 s";
            }
            // A second copy of the game would stop here.
            ASSERT_EQ(DataDirLock::acquire(dir.path()).state(), DataDirLock::State::Busy);
        }
        std::uniform_int_distribution<int> delayUs(early ? 0 : 200, 3000);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ASSERT_TRUE(test::killWriter(pid, reports)) << "the writer ended by itself";
        ASSERT_FALSE(reports.sawGarbage());

        const int reported = reports.lines() > 0 ? static_cast<int>(reports.last()) : known;
        if (reports.lines() == 0) ++killedBeforeFirstReport;
        killedMidCommit += store_test::hasCommitLeftover(dir.path());

        DataDirLock lock = DataDirLock::acquire(dir.path());
        ASSERT_TRUE(lock.held()) << "the killed writer's lock outlived it: " << lock.problem();
        log::Capture capture;
        SettingsStore store(dir.path());
        ASSERT_EQ(capture.text(), "") << "loading after a kill needed recovery";
        ASSERT_FALSE(std::filesystem::exists(dir / "settings.store.corrupt"));
        const int value = store.getInt("Counter");
        ASSERT_GE(value, reported) << "a value whose commit had returned is lost";
        ASSERT_LE(value, reported + 1) << "a value from beyond the commit in flight";
        ASSERT_GE(value, known);
        for (int k = 0; k < kWriterKeys; ++k) {
            ASSERT_EQ(store.getInt("Key" + std::to_string(k)), value)
                << "Key" << k << ": a commit was applied in part";
        }
        if (value == reported + 1) ++inFlightLanded;
        known = value;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "[ kill test ] %d rounds in %.1f s: %d commits in all, %d kills left a "
        "half-done commit, %d landed a commit before its report, %d before the "
        "first report\n",
        rounds, seconds, known, killedMidCommit, inFlightLanded, killedBeforeFirstReport);
    EXPECT_GT(known, rounds / 2) << "the writer hardly committed: the test exercises little";
    EXPECT_GT(killedMidCommit, 0) << "no kill landed inside a commit";
}

}  // namespace
}  // namespace velmar
