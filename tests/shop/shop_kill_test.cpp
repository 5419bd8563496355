// THE SHOP KILL TEST: exactly-once pay-outs. A writer process (shop_kill_writer) runs the
// game's shop, ad manager and level selection, grants one reward a frame and reports each
// grant only once its frame, and the frame's commit, has ended; it is SIGKILLed at random
// moments, on a fresh data folder each round. After each kill the store loads cleanly and
// holds exactly the pay-outs of the reported grants, or of those and the one in flight:
// never a grant in part (coins without their flag, a flag without the level selection's
// unlock keys, some of Everything's flags and not the others) and never a grant twice.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "platform/app/log.h"
#include "platform/store/data_dir_lock.h"
#include "platform/store/settings_store.h"
#include "shop/shop_kill_steps.h"
#include "state/saved_keys.h"
#include "store/store_test_util.h"
#include "support/killed_writer.h"

namespace VelmarPkg::shopkill {
namespace {

namespace SavedKeys = VelmarGame::SavedKeys;

int roundsToRun() {
    if (const char* env = std::getenv("VELMAR_SHOP_KILL_ROUNDS")) {
        const int n = std::atoi(env);
        if (n > 0) return n;
    }
    return 80;
}

ShopState load(const velmar::SettingsStore& store) {
    return ShopState{store.getInt(SavedKeys::TotalEarning), store.getInt(SavedKeys::RemoveAds),
                     store.getInt(SavedKeys::AllLvls),      store.getInt(SavedKeys::AllCars),
                     store.getInt(SavedKeys::TotalLvlUnlock), store.getInt(SavedKeys::totalLvlUnlock(0))};
}

TEST(ShopKill, AGrantKilledInItsFrameIsPaidWholeOrNotAtAll) {
    const int rounds = roundsToRun();
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    int inFlightLanded = 0, killedMidCommit = 0, grantsKept = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        velmar::store_test::TempDir dir;
        int fd = -1;
        const pid_t pid = velmar::test::spawnWriter(VELMAR_SHOP_KILL_WRITER, {dir.path().string()}, fd);
        ASSERT_GT(pid, 0) << "cannot start " << VELMAR_SHOP_KILL_WRITER;
        velmar::test::WriterReports reports(fd);
        // Kills land among the first grants, where every kind of pay-out comes: after 0
        // to 9 reports, a few hundred microseconds to a few milliseconds later.
        const int waitFor = static_cast<int>(rng() % 10);
        for (int i = 0; i < waitFor; ++i) {
            if (!reports.waitForLine(std::chrono::seconds(10))) {
                velmar::test::killWriter(pid, reports);
                FAIL() << "the writer stopped reporting";
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(rng)));
        ASSERT_TRUE(velmar::test::killWriter(pid, reports)) << "the writer ended by itself";
        ASSERT_FALSE(reports.sawGarbage());
        killedMidCommit += velmar::store_test::hasCommitLeftover(dir.path());

        velmar::DataDirLock lock = velmar::DataDirLock::acquire(dir.path());
        ASSERT_TRUE(lock.held()) << lock.problem();
        velmar::log::Capture capture;
        velmar::SettingsStore store(dir.path());
        ASSERT_EQ(capture.text(), "") << "loading after a kill needed recovery";
        const long reported = reports.lines() > 0 ? reports.last() + 1 : 0;  // whole grants
        const ShopState kept = load(store);
        if (kept == stateAfter(reported)) {
            grantsKept += static_cast<int>(reported);
        } else if (kept == stateAfter(reported + 1)) {
            grantsKept += static_cast<int>(reported + 1);
            ++inFlightLanded;
        } else {
            FAIL() << "after " << reported << " reported grants the store holds " << describe(kept)
                   << "; " << reported << " grants leave " << describe(stateAfter(reported)) << ", "
                   << reported + 1 << " leave " << describe(stateAfter(reported + 1));
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("[ shop kill test ] %d rounds in %.1f s: %d grants kept in all, %d kills landed a grant "
                "before its report, %d left a half-done commit\n",
                rounds, seconds, grantsKept, inFlightLanded, killedMidCommit);
    EXPECT_GT(grantsKept, rounds) << "the writer hardly granted: the test exercises little";
}

}  // namespace
}  // namespace VelmarPkg::shopkill
