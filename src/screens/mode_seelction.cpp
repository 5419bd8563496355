// The mode-selection panel: mode, scene name and weather into the game state.
#include "screens/mode_seelction.h"

#include "platform/ui/text.h"
#include "screens/saved_ints.h"
#include "screens/scene_switch.h"
#include "state/global_values.h"
#include "state/saved_keys.h"

using VelmarGame::GlobalValues;

void ModeSeelction::reflect(velmar::TypeBuilder<ModeSeelction>& t) {
    t.field("btnSelect", &ModeSeelction::btnSelect);
    t.field("txtCoin", &ModeSeelction::txtCoin);
    t.field("Currency", &ModeSeelction::Currency, {-2147483648.0, 2147483647.0});
    t.control("CrashLevelActive", &ModeSeelction::CrashLevelActive);
    t.control("StuntLevelActive", &ModeSeelction::StuntLevelActive);
    t.control("freeModeActive", &ModeSeelction::freeModeActive);
    t.control("SceneLoad", static_cast<void (ModeSeelction::*)()>(&ModeSeelction::SceneLoad));
    t.control("SceneLoad",
              static_cast<void (ModeSeelction::*)(std::string)>(&ModeSeelction::SceneLoad));
    t.control("WeatherSelect", &ModeSeelction::WeatherSelect);
}

// Read once: a coin pack granted while the panel is open shows the next time it opens.
void ModeSeelction::awake() {
    Currency = VelmarGame::SavedInts::get(VelmarGame::SavedKeys::TotalEarning);
}

void ModeSeelction::start() {
    // Kept hidden until CrashLevelActive or StuntLevelActive shows it, so the player cannot go on
    // before one of them has set the mode.
    if (velmar::GameObject* button = btnSelect.get()) button->setActive(false);
    if (velmar::Text* text = txtCoin.get()) text->setText(std::to_string(Currency));
}

void ModeSeelction::CrashLevelActive(std::string name) {
    GlobalValues::sceneName = std::move(name);
    if (velmar::GameObject* button = btnSelect.get()) button->setActive(true);
    GlobalValues::selectedMode = VelmarGame::GameModes::Crash;
}

void ModeSeelction::StuntLevelActive(std::string name) {
    GlobalValues::sceneName = std::move(name);
    if (velmar::GameObject* button = btnSelect.get()) button->setActive(true);
    GlobalValues::selectedMode = VelmarGame::GameModes::Stunt;
}

void ModeSeelction::freeModeActive(std::string name) {
    GlobalValues::sceneName = std::move(name);
    GlobalValues::selectedMode = VelmarGame::GameModes::Free;
    // Must come last: SceneLoad() reads both the mode and the scene name set just above.
    SceneLoad();
}

// Mode 2 (Free) loads the stored scene name; mode 0 or 1 opens "LevelSelection" instead and leaves
// the stored name in GlobalValues for later.
void ModeSeelction::SceneLoad() {
    if (GlobalValues::selectedMode == VelmarGame::GameModes::Free) {
        SceneLoad(GlobalValues::sceneName);
    } else {
        SceneLoad(std::string("LevelSelection"));
    }
}

void ModeSeelction::SceneLoad(std::string name) {
    VelmarGame::SceneSwitch::loadNow(name);
}

// Only stores the id: it neither shows the button nor loads a scene, so it works before or after a
// mode is picked.
void ModeSeelction::WeatherSelect(int id) {
    GlobalValues::weather = id;
}
