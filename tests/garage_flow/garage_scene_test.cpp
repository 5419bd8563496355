// The shipped garage scene played in-process with scripted routes, where what the program
// prints cannot show it: the rating bars of the first and the last car, and the
// paint chosen in the garage on the car that the crash level then drives.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "garage/garage_manager.h"
#include "garage/specs.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/render/material_library.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "state/global_values.h"
#include "support/shipped_scenes.h"

namespace velmar {
namespace {

using VelmarGame::GlobalValues;

constexpr double kFrame = 1.0 / 60;

class GarageSceneTest : public test::ShippedScenes<> {
protected:
    GarageSceneTest() : ShippedScenes("garage-scene") {}

    // Loads `scene` and plays `route` (input-script lines) until `seconds` of loop time.
    void play(const std::string& scene, const std::string& route, double seconds) {
        ASSERT_FALSE(manager_.loadFirst(scene));
        ScriptParseResult parsed = InputScript::parse(route, "route.input");
        ASSERT_TRUE(parsed.ok()) << parsed.message();
        script_ = std::make_unique<InputScript>(std::move(*parsed.script));
        script_->attach(world_, input(), eventSystem(),
                        [](const std::string& error) { ADD_FAILURE() << error; });
        runUntil(seconds);
    }
    void runUntil(double seconds) {
        while (world_.time().realTime() < seconds - 1e-9) world_.runFrame(kFrame);
    }

    GameObject* find(const std::string& path) {
        GameObject* o = world_.find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }

    std::unique_ptr<InputScript> script_;
};

std::string click(double t, const std::string& path) {
    return "{\"t\": " + std::to_string(t) + ", \"click\": \"" + path + "\"}\n";
}

TEST_F(GarageSceneTest, TheBarsOfTheFirstAndTheLastCar) {
    const std::string right = "GarageCanvas/RightArrow";
    play("Garage", click(1.5, right) + click(2.7, right) + click(3.9, right), 1.4);
    Specs* specs = VelmarGame::GarageManager::Instance->specs.get();
    ASSERT_NE(specs, nullptr);
    ASSERT_EQ(specs->valuesFiller.size(), 4u);
    ASSERT_EQ(specs->valuesText.size(), 4u);
    // Four cars: the first fills each bar to 1/d with d drawn from 4 to 8, and labels it
    // floor(1.7 / d * 100) percent.
    EXPECT_EQ(specs->carName->text(), "COUPE");
    for (std::size_t i = 0; i < 4; ++i) {
        const float fill = specs->valuesFiller[i]->fillAmount();
        const int d = static_cast<int>(std::lround(1 / fill));
        EXPECT_GE(d, 4);
        EXPECT_LE(d, 8);
        EXPECT_EQ(specs->valuesText[i]->text(),
                  std::to_string(static_cast<int>(1.7f / static_cast<float>(d) * 100)) + "%");
    }
    runUntil(4.5);
    // The last car: d is 5 on every bar.
    EXPECT_EQ(specs->carName->text(), "VAN");
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(specs->valuesFiller[i]->fillAmount(), 0.8f);
        EXPECT_EQ(specs->valuesText[i]->text(), "93%");
    }
}

// Painted in the garage, driven in the level: the crash scene's car of the number on
// show wears the colour, the other cars their own, and the next start the stock colour.
TEST_F(GarageSceneTest, ThePaintChosenInTheGarageIsOnTheCarTheCrashLevelDrives) {
    store_->setInt("1UnlockCar", 1);
    const std::string design = "GarageCanvas/CarDesignButtons/";
    const std::string slot = design + "Palettes/Paint/01Color";
    play("Garage",
         click(1.5, "GarageCanvas/RightArrow") + click(2.0, design + "00Paint") + click(2.8, slot) +
             click(3.5, design + "DriveButton"),
         3.4);
    const Color paint = find(slot)->getComponent<Image>()->color();
    runUntil(4.0);
    ASSERT_EQ(manager_.currentScene(), "LevelSelection");
    EXPECT_EQ(GlobalValues::selectedCar, 1);
    EXPECT_EQ(GlobalValues::selectedMode, 0);

    GlobalValues::selectedLevel = 0;
    ASSERT_TRUE(manager_.loadNow("Gameplay"));
    runUntil(4.5);
    ASSERT_EQ(manager_.currentScene(), "Gameplay");
    GameObject* pickup = find("Cars/Pickup");
    ASSERT_TRUE(pickup && pickup->activeInHierarchy());
    int painted = 0;
    std::function<void(GameObject&)> visit = [&](GameObject& o) {
        if (MeshRenderer* r = o.getComponent<MeshRenderer>(); r && r->material()) {
            const std::string& name = r->material()->name();
            if (name == "PickupBody" || name == "PickupPanels") {
                EXPECT_EQ(r->material()->color(), paint) << o.name();
                ++painted;
            }
        }
        for (std::size_t i = 0; i < o.childCount(); ++i) visit(*o.child(i));
    };
    visit(*pickup);
    EXPECT_GT(painted, 1) << "the body and its panels";
    EXPECT_NE(materials().get("CoupeBody")->color(), paint) << "the other cars keep theirs";
    materials().resetToLoaded();
    EXPECT_NE(materials().get("PickupBody")->color(), paint);
}

}  // namespace
}  // namespace velmar
