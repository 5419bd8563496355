// Scene values that can only be wrong are refused when the file is read, by the velmar
// program itself: the message names the file, the JSON location and the allowed range,
// and nothing of the scene runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/program_runner.h"

namespace velmar {
namespace {

namespace fs = std::filesystem;
using test::RunResult;

class ContentLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("velmar-limits-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        // The built-in content's tables and prefabs, and one scene of the test's own.
        fs::path real = VELMAR_CONTENT_DIR;
        fs::create_directories(content() / "scenes");
        for (const char* shared : {"prefabs", "layers.json", "materials.json", "sounds.json",
                                   "quality.json"}) {
            fs::create_symlink(real / shared, content() / shared);
        }
        std::ofstream(content() / "scenes.json") << R"({"scenes": ["Limits"]})";
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path content() const { return dir_ / "content"; }

    RunResult runScene(const std::string& objects) {
        std::ofstream(content() / "scenes" / "Limits.json") << "{\"objects\": [" << objects << "]}";
        return test::runProgram({"--content", content().string(), "--frames", "2"}, dir_);
    }

    fs::path dir_;
};

// One object with one component and the given fields.
std::string withComponent(const std::string& type, const std::string& fields) {
    return R"({"name": "Thing", "components": [{"type": ")" + type + R"(", "fields": )" + fields +
           "}]}";
}

TEST_F(ContentLimitsTest, ValuesThatCanOnlyBeWrongAreRefusedWithTheirRange) {
    struct Case {
        std::string objects;
        std::string error;  // after "FILE: at "
    };
    const std::string fields = "/objects/0/components/0/fields/";
    const std::vector<Case> cases = {
        {withComponent("BoxCollider", R"({"size": [2, 0, 2]})"),
         fields + "size/1: expected a number from 0.001 to 10000, not 0"},
        {withComponent("BoxCollider", R"({"size": [-1, 1, 1]})"),
         fields + "size/0: expected a number from 0.001 to 10000, not -1"},
        {withComponent("SphereCollider", R"({"radius": 0})"),
         fields + "radius: expected a number from 0.001 to 10000, not 0"},
        {withComponent("Rigidbody", R"({"mass": 0})"),
         fields + "mass: expected a number from 0.001 to 1000000, not 0"},
        {withComponent("Rigidbody", R"({"mass": -80})"),
         fields + "mass: expected a number from 0.001 to 1000000, not -80"},
        {withComponent("Rigidbody", R"({"mass": 1e308})"),
         fields + "mass: expected a number from 0.001 to 1000000, not 1e+308"},
        {withComponent("Rigidbody", R"({"drag": 1e30})"),
         fields + "drag: expected a number from 0 to 50, not 1e+30"},
        {withComponent("ParticleEffect", R"({"maxParticles": -1})"),
         fields + "maxParticles: expected a number from 0 to 10000, not -1"},
        {withComponent("ParticleEffect", R"({"burstCount": -20})"),
         fields + "burstCount: expected a number from 0 to 10000, not -20"},
        {withComponent("Image", R"({"fillAmount": 1e308})"),
         fields + "fillAmount: expected a number from 0 to 1, not 1e+308"},
        {withComponent("Camera", R"({"farClip": -1})"),
         fields + "farClip: expected a number from 0.01 to 10000000, not -1"},
        {withComponent("Text", R"({"fontSize": -5})"),
         fields + "fontSize: expected a number from 1 to 1000, not -5"},
        {withComponent("HingeJoint", R"({"limits": {"min": -400}})"),
         fields + "limits/min: expected a number from -180 to 180, not -400"},
        {withComponent("CarController", R"({"engineForce": 1e9})"),
         fields + "engineForce: expected a number from 0 to 10000000, not 1000000000"},
        // Numbers too large for the float they go into, anywhere.
        {withComponent("AudioSource", R"({"volume": 1e39})"),
         fields + "volume: expected a number from 0 to 1, not 1e+39"},
        {withComponent("FanHurdle", R"({"speed": 1e39})"),
         fields + "speed: expected a number from -3600 to 3600, not 1e+39"},
        {R"({"name": "Far", "position": [0, 1e39, 0]})",
         "/objects/0/position/1: expected a number from -1000000 to 1000000, not 1e+39"},
        {R"({"name": "Spun", "rotation": [0, 0, 1e30]})",
         "/objects/0/rotation/2: expected a number from -36000 to 36000, not 1e+30"},
    };
    for (const Case& c : cases) {
        RunResult r = runScene(c.objects);
        EXPECT_EQ(r.exit, 1) << c.objects;
        const std::string expected = (content() / "scenes" / "Limits.json").string() + ": at " + c.error;
        EXPECT_NE(r.err.find(expected), std::string::npos) << "expected: " << expected << "\ngot: " << r.err;
    }
}

TEST_F(ContentLimitsTest, ACarScaledToNothingIsRefusedAndAFlatInterfaceIsNot) {
    // The reproduction: the car's prefab instanced at a scale of zero gave NaN wheels.
    RunResult car = runScene(R"({"prefab": "cars/Coupe", "scale": [0, 0, 0]})");
    EXPECT_EQ(car.exit, 1);
    EXPECT_NE(car.err.find("Limits.json: at /objects/0/scale: expected a scale with no axis "
                           "nearer 0 than 0.000001: \"Coupe\" has a"),
              std::string::npos)
        << car.err;
    // Under a collapsed parent too, however deep.
    RunResult below = runScene(R"({"name": "Holder", "scale": [1, 0, 1], "children": [
        {"name": "Box", "components": [{"type": "BoxCollider"}]}]})");
    EXPECT_EQ(below.exit, 1);
    EXPECT_NE(below.err.find("at /objects/0/scale: expected a scale with no axis nearer 0 than "
                             "0.000001: \"Holder/Box\" has a BoxCollider, which needs a volume"),
              std::string::npos)
        << below.err;
    // Interface objects start collapsed to grow in: that stays allowed.
    RunResult flat = runScene(R"({"name": "Popup", "scale": [0, 0, 0], "components": [
        {"type": "RectTransform"}, {"type": "Image"}]})");
    EXPECT_EQ(flat.exit, 0) << flat.err;
}

}  // namespace
}  // namespace velmar
