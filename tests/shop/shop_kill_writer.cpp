// The writer that the shop kill test SIGKILLs: the game's shop, ad manager and level
// selection in a world whose store commits at the end of every frame, as the program's
// frame loop does. It takes the data directory's lock (exit status 4 when it cannot),
// then grants one reward a frame (shop_kill_steps.h), handed to the main thread as the ad
// network's report is, and only after the frame (and its commit) has ended writes the
// grant's number as one line to stdout.
//
// It stops by itself when stdout is closed, after a minute, or when saving fails (exit
// status 3).
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "ads/pkg_manager.h"
#include "ads/shop_manager.h"
#include "platform/app/log.h"
#include "platform/core/main_thread_queue.h"
#include "platform/core/world.h"
#include "platform/store/data_dir_lock.h"
#include "platform/store/settings_store.h"
#include "platform/store/store_access.h"
#include "screens/level_selection.h"
#include "shop/shop_kill_steps.h"
#include "state/global_values.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: shop_kill_writer DATA_DIR\n");
        return 2;
    }
    velmar::DataDirLock lock = velmar::DataDirLock::acquire(argv[1]);
    if (!lock.held()) {
        std::fprintf(stderr, "shop_kill_writer: %s\n", lock.problem().c_str());
        return 4;
    }
    velmar::log::setEnabled(false);
    velmar::SettingsStore store(argv[1]);
    velmar::setCurrentSettingsStore(&store);
    velmar::World world;
    velmar::mainThreadQueue().attach(world);
    world.addHook(velmar::FramePhase::EndOfFrame, [&store](velmar::World&) { store.commitWhenDue(); });

    // The screen: the ad manager, the shop before the level selection, ten levels.
    world.createObject("PkgManager")->addComponent<VelmarPkg::PkgManager>();
    ShopManager* shop = world.createObject("Shop")->addComponent<ShopManager>();
    VelmarGame::GlobalValues::selectedMode = 0;
    velmar::GameObject* screen = world.createObject("LevelSelection");
    velmar::GameObject* levels = world.createObject("Levels", screen);
    for (int i = 0; i < 10; ++i) world.createObject("Lock", world.createObject("Level", levels));
    screen->setActive(false);
    screen->addComponent<VelmarGame::LevelSelection>()->lvls = levels;
    screen->setActive(true);
    world.runFrame(1.0 / 60);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (long i = 0; std::chrono::steady_clock::now() < deadline; ++i) {
        const VelmarPkg::shopkill::Step step = VelmarPkg::shopkill::stepAt(i);
        velmar::mainThreadQueue().post([shop, step] {
            if (step.everything) {
                shop->Everything();
                return;
            }
            VelmarGame::GlobalValues::rewardType = step.rewardType;
            VelmarPkg::PkgManager::Instance->GiveReward();
        });
        world.runFrame(1.0 / 60);
        if (store.failing()) return 3;
        char line[24];
        const int n = std::snprintf(line, sizeof line, "%ld\n", i);
        if (::write(STDOUT_FILENO, line, static_cast<size_t>(n)) != n) return 0;
    }
    return 0;
}
