// Every scene of the build, drawn: each is run headless for half a second at each
// quality level the build has and written as a screenshot, which must show a picture
// (a spread of colours and brightness), not a blank or single-colour frame. A scene
// with nothing to draw (no camera and no canvas, like the scene-format sample) must
// come out as one plain colour instead: nothing may be drawn that the scene does not
// hold. A fixture scene drawn with and without fog must differ. Scenes added to
// content/scenes.json are covered as they come.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/png_file.h"
#include "window/program_launch.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;

struct Shot {
    std::string scene;
    int quality = 0;
};

std::vector<std::string> builtScenes() {
    std::ifstream in(fs::path(VELMAR_CONTENT_DIR) / "scenes.json");
    auto doc = nlohmann::json::parse(in, nullptr, false);
    std::vector<std::string> names;
    if (doc.is_discarded() || !doc.contains("scenes")) return names;
    for (const auto& n : doc["scenes"]) names.push_back(n.get<std::string>());
    return names;
}

int qualityLevels() {
    std::ifstream in(fs::path(VELMAR_CONTENT_DIR) / "quality.json");
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.contains("levels")) return 1;
    return static_cast<int>(doc["levels"].size());
}

std::vector<Shot> everyShot() {
    std::vector<Shot> shots;
    for (const std::string& scene : builtScenes()) {
        for (int q = 0; q < qualityLevels(); ++q) shots.push_back(Shot{scene, q});
    }
    return shots;
}

// Whether a scene holds a camera or a canvas, in its own file or in a prefab it uses.
bool drawsSomething(const nlohmann::json& node, int depth = 0) {
    if (depth > 16) return false;  // prefab chains are far shorter; no cycle can hang this
    if (node.is_object()) {
        if (node.contains("type") && node["type"].is_string()) {
            const std::string type = node["type"];
            if (type == "Camera" || type == "Canvas") return true;
        }
        if (node.contains("prefab") && node["prefab"].is_string()) {
            fs::path file = fs::path(VELMAR_CONTENT_DIR) / "prefabs" /
                            (node["prefab"].get<std::string>() + ".json");
            std::ifstream in(file);
            auto prefab = nlohmann::json::parse(in, nullptr, false);
            if (!prefab.is_discarded() && drawsSomething(prefab, depth + 1)) return true;
        }
    }
    if (node.is_structured()) {
        for (const auto& child : node) {
            if (drawsSomething(child, depth)) return true;
        }
    }
    return false;
}

bool sceneDrawsSomething(const std::string& scene) {
    std::ifstream in(fs::path(VELMAR_CONTENT_DIR) / "scenes" / (scene + ".json"));
    auto doc = nlohmann::json::parse(in, nullptr, false);
    return !doc.is_discarded() && drawsSomething(doc);
}

class Screenshots : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::haveDisplay()) GTEST_SKIP() << "no display to draw on";
        dir_ = fs::temp_directory_path() /
               ("velmar-shots-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Runs the scene headless for 30 frames and reads the screenshot it leaves.
    test::PngPixels shoot(const std::string& scene, std::vector<std::string> extra) {
        fs::path file = dir_ / (scene + ".png");
        std::vector<std::string> args = {"--headless", "--data-dir",   (dir_ / "data").string(),
                                         "--scene",    scene,          "--frames",
                                         "30",         "--screenshot", file.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        test::RunResult r = test::launchProgram(test::Launch{args, {}, {}}, dir_ / scene);
        EXPECT_EQ(r.exit, 0) << scene << ": " << r.err;
        return test::readPng(file);
    }

    fs::path dir_;
};

TEST_F(Screenshots, EverySceneDrawsAPictureAtEveryQualityLevel) {
    const std::vector<Shot> shots = everyShot();
    ASSERT_FALSE(shots.empty()) << "no scenes listed in content/scenes.json";
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.scene + " at quality " + std::to_string(shot.quality));
        test::PngPixels png = shoot(shot.scene, {"--quality", std::to_string(shot.quality)});
        ASSERT_EQ(png.width, 1280);
        ASSERT_EQ(png.height, 720);
        test::PictureStats s = test::statsOf(png);
        if (sceneDrawsSomething(shot.scene)) {
            EXPECT_GT(s.luminanceSpread, 6.0);
            EXPECT_GT(s.colours, 32u);
        } else {
            EXPECT_EQ(s.colours, 1u) << "a scene with nothing to draw shows one plain colour";
        }
    }
}

TEST_F(Screenshots, FogChangesThePicture) {
    std::string content = std::string(VELMAR_SOURCE_DIR) + "/tests/screenshots/content";
    test::PngPixels fogged = shoot("FogOn", {"--content", content});
    test::PngPixels clear = shoot("FogOff", {"--content", content});
    ASSERT_FALSE(fogged.rgba.empty());
    ASSERT_EQ(fogged.rgba.size(), clear.rgba.size());
    // Fog pulls things toward its colour (the fixture's light grey, 0.75 0.78 0.82): a
    // good part of the road and blocks below the horizon (the lower half of the picture;
    // the sky above could change on its own) changes, and what changes comes nearer it.
    const int fog[3] = {191, 199, 209};
    auto distanceToFog = [&](const std::vector<unsigned char>& px, std::size_t i) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(int{px[i + c]} - fog[c]);
        return d;
    };
    std::size_t changed = 0, towardFog = 0;
    const std::size_t lowerHalf = clear.rgba.size() / 2;
    for (std::size_t i = lowerHalf; i + 3 < clear.rgba.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(int{fogged.rgba[i + c]} - int{clear.rgba[i + c]});
        if (d <= 24) continue;
        ++changed;
        if (distanceToFog(fogged.rgba, i) < distanceToFog(clear.rgba, i)) ++towardFog;
    }
    EXPECT_GT(changed, lowerHalf / 4 / 5) << "fewer than a fifth of the ground changed";
    EXPECT_GT(towardFog, changed * 9 / 10) << towardFog << " of " << changed;
    EXPECT_GT(test::statsOf(clear).luminanceSpread, 6.0);  // both are pictures, not blanks
    EXPECT_GT(test::statsOf(fogged).luminanceSpread, 2.0);
}

}  // namespace
}  // namespace velmar
