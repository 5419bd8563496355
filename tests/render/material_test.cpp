// Materials: the shipped file loads, a tint reaches every renderer that shares the
// material in every world, a surface pattern and its settings reach the frame, a broken
// file is refused whole with its location, and a scene naming a material that does not
// exist is refused.
#include "platform/render/material_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "render/render_test_util.h"

namespace velmar {
namespace {

// The tests work on the library that materials() returns, which outlives a single test. Each one
// starts by loading the shipped file and ends by putting the loaded values back, so a colour set
// in one test is not seen by the next.
class MaterialTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The path is made by joining two adjacent literals, so VELMAR_CONTENT_DIR has to be a
        // string literal and not a variable.
        auto error = materials().loadFile(VELMAR_CONTENT_DIR "/materials.json");
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // against a library that did not load.
        ASSERT_FALSE(error) << *error;
    }
    // This runs even when the test body stopped at a failed assertion.
    void TearDown() override { materials().resetToLoaded(); }
};

GameObject* drawn(World& world, const std::string& name, const std::string& material) {
    GameObject* o = world.createObject(name);
    o->addComponent<MeshFilter>();
    // An unknown name gives a null material here, and the object is still created.
    o->addComponent<MeshRenderer>()->setMaterial(materials().get(material));
    return o;
}

// The result points into the frame's own list, so it can be used no longer than that list stays
// unchanged. It is null when the frame has no draw for the object, which is why callers assert on
// it before reading the material.
const DrawItem* itemFor(const RenderFrame& frame, const GameObject* object) {
    for (const DrawItem& d : frame.draws) {
        if (d.object == object->id()) return &d;
    }
    return nullptr;
}

TEST_F(MaterialTest, TheShippedFileHasTheGamesMaterials) {
    std::vector<std::string> names = materials().names();
    for (const char* wanted : {"CarRed", "CarBlue", "Glass", "TyreRubber", "Asphalt", "Concrete",
                               "BarrierRed", "BarrierWhite", "Grass", "MetalChain", "Wood"}) {
        EXPECT_NE(materials().get(wanted), nullptr) << wanted;
    }
    // The order is part of what names() promises: the reload test compares its result with a list
    // written in sorted order.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_TRUE(materials().get("Glass")->transparent());
    EXPECT_FALSE(materials().get("Asphalt")->transparent());
    EXPECT_EQ(materials().get("Nope"), nullptr);
}

TEST_F(MaterialTest, ATintShowsOnEveryRendererUsingTheMaterialInEveryWorld) {
    World garage, level;
    GameObject* a = drawn(garage, "CarA", "CarRed");
    GameObject* b = drawn(level, "CarB", "CarRed");
    GameObject* other = drawn(level, "Cone", "CarBlue");
    // Read before the tint, so the later comparison shows whether painting CarRed spilled over to
    // another material.
    Color blue = materials().get("CarBlue")->color();
    Color paint{0.1f, 0.9f, 0.2f, 1};

    // The renderers were given the material earlier and are not touched again. The paint can reach
    // their draws only through the material they share.
    materials().get("CarRed")->setColor(paint);
    const RenderFrame& g = rendertest::runFrame(garage);
    ASSERT_NE(itemFor(g, a), nullptr);
    EXPECT_EQ(itemFor(g, a)->material.color, paint);
    EXPECT_EQ(itemFor(g, a)->material.name, "CarRed");
    const RenderFrame& l = rendertest::runFrame(level);
    ASSERT_NE(itemFor(l, b), nullptr);
    EXPECT_EQ(itemFor(l, b)->material.color, paint);
    EXPECT_EQ(itemFor(l, other)->material.color, blue);

    // A new run starts from the file's colours.
    materials().resetToLoaded();
    // Another frame is run after the reset, with no new setMaterial call, to show that the
    // renderer follows the material back as well.
    EXPECT_NE(itemFor(rendertest::runFrame(level), b)->material.color, paint);
    // The hex bytes are divided by 255 as they are, with no colour space conversion: 0xb3 is 179,
    // and 179 / 255 is about 0.702.
    EXPECT_EQ(materials().get("CarRed")->color(),
              (Color{0xb3 / 255.0f, 0x14 / 255.0f, 0x1b / 255.0f, 1}));
}

TEST_F(MaterialTest, ASurfacePatternAndItsSettingsReachTheFrame) {
    ASSERT_FALSE(materials().parse(
        R"({"materials": [{"name": "Road", "color": "#3a3b3d", "pattern": "asphalt",
                           "patternColor": "#202020", "patternScale": 5, "bump": 0.3,
                           "minPixels": 2},
                          {"name": "Plain", "color": "#ffffff"}]})",
        "patterns.json"));
    World world;
    GameObject* road = drawn(world, "Road", "Road");
    GameObject* plain = drawn(world, "Plain", "Plain");
    const RenderFrame& frame = rendertest::runFrame(world);
    const MaterialView& r = itemFor(frame, road)->material;
    EXPECT_EQ(r.pattern, SurfacePattern::Asphalt);
    EXPECT_EQ(r.patternColor, (Color{0x20 / 255.0f, 0x20 / 255.0f, 0x20 / 255.0f, 1}));
    EXPECT_FLOAT_EQ(r.patternScale, 5);
    EXPECT_FLOAT_EQ(r.bump, 0.3f);
    EXPECT_FLOAT_EQ(r.minPixels, 2);
    const MaterialView& p = itemFor(frame, plain)->material;
    EXPECT_EQ(p.pattern, SurfacePattern::None);
    EXPECT_FLOAT_EQ(p.patternScale, 1);
    EXPECT_FLOAT_EQ(p.minPixels, 0);
    // Every pattern has its name, both ways.
    for (std::string_view name : kSurfacePatternNames) {
        auto pattern = surfacePatternNamed(name);
        ASSERT_TRUE(pattern) << name;
        EXPECT_EQ(surfacePatternName(*pattern), name);
    }
    EXPECT_FALSE(surfacePatternNamed("plaid"));
}

TEST_F(MaterialTest, ABrokenFileIsRefusedWithItsLocationAndChangesNothing) {
    struct Case {
        std::string text, message;
    };
    // Each file starts with a good CarRed in another colour: none of it may be applied.
    const std::string good = R"({"name": "CarRed", "color": "#000000"})";
    const std::vector<Case> cases = {
        {R"({"materials": [)" + good + ", ", "bad.json: not valid JSON"},
        {R"({"materials": [)" + good + R"(, {"name": "X", "metallic": 1e999}]})",
         "bad.json: not valid JSON"},  // a number no type can hold
        {R"([])", "bad.json: at /: expected an object {\"materials\": [...]}"},
        {R"({"materials": {}})", "bad.json: at /materials: expected a list of materials"},
        {R"({"materials": [], "extra": 1})", "bad.json: at /extra: expected only the key"},
        {R"({"materials": [)" + good + R"(, {"name": "X"}]})",
         "bad.json: at /materials/1: expected a material {\"name\": ..., \"color\": ..., ...} "
         "with a \"color\""},
        {R"({"materials": [)" + good + R"(, {"name": "X", "color": "red"}]})",
         "bad.json: at /materials/1/color: expected a colour"},
        {R"({"materials": [)" + good + R"(, {"name": "X", "color": "#ffffff", "metallic": 2}]})",
         "bad.json: at /materials/1/metallic: expected a number from 0 to 1"},
        {R"({"materials": [)" + good + R"(, {"name": "", "color": "#ffffff"}]})",
         "bad.json: at /materials/1/name: expected a material name, a non-empty string"},
        {R"({"materials": [)" + good + R"(, {"name": "X", "color": "#ffffff", "shine": 1}]})",
         "bad.json: at /materials/1/shine: expected one of the keys"},
        {R"({"materials": [)" + good + R"(, {"name": "X", "color": "#ffffff", "pattern": "plaid"}]})",
         "bad.json: at /materials/1/pattern: expected a pattern (none, asphalt, grass,"},
        {R"({"materials": [)" + good + R"(, {"name": "X", "color": "#ffffff", "patternScale": 0}]})",
         "bad.json: at /materials/1/patternScale: expected a size above 0 and at most 1000"},
        {R"({"materials": [)" + good + R"(, {"name": "X", "color": "#ffffff", "minPixels": 17}]})",
         "bad.json: at /materials/1/minPixels: expected a number of pixels from 0 to 16"},
        {R"({"materials": [)" + good + ", " + good + "]}",
         "bad.json: at /materials/1/name: expected a name not used by an earlier material, not "
         "\"CarRed\" again"},
    };
    Color paint{0.2f, 0.2f, 0.8f, 1};
    materials().get("CarRed")->setColor(paint);
    std::vector<std::string> before = materials().names();
    for (const Case& c : cases) {
        auto error = materials().parse(c.text, "bad.json");
        ASSERT_TRUE(error) << c.text;
        EXPECT_EQ(error->rfind(c.message, 0), 0u) << "gave: " << *error;
        EXPECT_EQ(materials().names(), before);
        EXPECT_EQ(materials().get("CarRed")->color(), paint);
    }
    auto missing = materials().loadFile("no/such/materials.json");
    ASSERT_TRUE(missing);
    EXPECT_NE(missing->find("no/such/materials.json: cannot be read"), std::string::npos);
    EXPECT_EQ(materials().names(), before);
}

TEST_F(MaterialTest, ReloadingKeepsTheMaterialsThatStayAndDropsTheRest) {
    // The plain pointer is kept to compare addresses: a material whose name is in the new file has
    // to remain the same object, because renderers hold on to it.
    Material* red = materials().get("CarRed");
    // Wood is not in the new file, so it is watched through a handle, which can be tested once the
    // material is gone. A plain pointer could not tell.
    Handle<Material> wood(materials().get("Wood"));
    ASSERT_FALSE(materials().parse(
        R"({"materials": [{"name": "CarRed", "color": [0, 0, 1], "roughness": 0.1},
                          {"name": "Lava", "color": "#ff4000", "emission": "#ff2000"}]})",
        "small.json"));
    EXPECT_EQ(materials().get("CarRed"), red);
    // A colour given as three numbers gets an alpha of 1.
    EXPECT_EQ(red->color(), (Color{0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(red->roughness(), 0.1f);
    EXPECT_EQ(materials().names(), (std::vector<std::string>{"CarRed", "Lava"}));
    EXPECT_FALSE(wood);  // gone with its name
    // The full file goes back in after the small one. CarRed is in both files, so its address has
    // to survive this second reload too.
    ASSERT_FALSE(materials().loadFile(VELMAR_CONTENT_DIR "/materials.json"));
    EXPECT_EQ(materials().get("CarRed"), red);
}

// The argument is pasted in as raw JSON, so a name must bring its own quotes. This is what lets
// the same helper build scenes with a number or null in the field.
std::string withMaterial(const std::string& material) {
    return R"({"objects": [{"name": "Car", "components": [
        {"type": "MeshFilter"},
        {"type": "MeshRenderer", "fields": {"material": )" +
           material + "}}]}]}";
}

TEST_F(MaterialTest, ScenesNameMaterialsAndUnknownNamesAreRefused) {
    World world;
    ASSERT_EQ(rendertest::loadScene(world, withMaterial(R"("Glass")")), "");
    EXPECT_EQ(world.find("Car")->getComponent<MeshRenderer>()->material(),
              materials().get("Glass"));

    const std::string at = "at /objects/0/components/1/fields/material: expected ";
    std::string unknown = rendertest::sceneError(withMaterial(R"("Unobtainium")"));
    EXPECT_NE(unknown.find(at + "a material of the material file, not \"Unobtainium\" (known: "
                                "Asphalt, "),
              std::string::npos)
        << unknown;
    EXPECT_NE(unknown.find(", BarrierRed, "), std::string::npos) << unknown;
    std::string wrongType = rendertest::sceneError(withMaterial("7"));
    EXPECT_NE(wrongType.find(at + "a material name (a string) or null"), std::string::npos)
        << wrongType;
    EXPECT_EQ(rendertest::sceneError(withMaterial("null")), "");
}

}  // namespace
}  // namespace velmar
