// The layer table file: names for layer numbers and the pairs that never collide. A
// malformed file is refused with a message that names the place and what was expected,
// and the table stays as it was.
#include "platform/core/layer_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace velmar {
namespace {

// Numbers outside 0 to 31 read like unnamed layers: nameOf gives an empty string for -1 and 32,
// just as it does for 1, which is valid but has no name yet.
TEST(LayerTable, StartsWithOnlyTheDefaultLayer) {
    LayerTable t;
    EXPECT_EQ(t.nameOf(0), "Default");
    EXPECT_EQ(t.nameOf(1), "");
    EXPECT_EQ(t.nameOf(-1), "");
    EXPECT_EQ(t.nameOf(32), "");
    EXPECT_EQ(t.layerOf("Default"), 0);
    EXPECT_EQ(t.layerOf(""), -1) << "unnamed layers are not found by the empty name";
    // Layer 31 has no name here. Collision works on numbers alone, and a new table lets pairs
    // collide until something turns them off.
    EXPECT_TRUE(t.collides(0, 31));
}

// The pairs are written with names but stored by number: "Car" with "Ui" turns off 8 against 31,
// and "Debris" paired with itself turns off 9 against 9.
TEST(LayerTable, ParsesNamesAndIgnoredPairs) {
    LayerTable t;
    auto error = t.parse(R"({
        "layers": {"0": "Default", "8": "Car", "9": "Debris", "31": "Ui"},
        "ignoreCollisions": [["Debris", "Debris"], ["Car", "Ui"]]
    })",
                         "layers.json");
    ASSERT_FALSE(error.has_value()) << *error;
    EXPECT_EQ(t.layerOf("Car"), 8);
    EXPECT_EQ(t.nameOf(31), "Ui");
    EXPECT_FALSE(t.collides(9, 9));
    EXPECT_FALSE(t.collides(8, 31));
    EXPECT_FALSE(t.collides(31, 8)) << "the matrix is symmetric";
    EXPECT_TRUE(t.collides(8, 9));
    EXPECT_FALSE(t.collides(8, 40)) << "an invalid layer collides with nothing";
}

// The pair is turned off as 3, 4 and back on as 4, 3, and each result is read in the opposite
// order. A table that wrote only one half of its matrix would fail both checks.
TEST(LayerTable, SetCollidesIsSymmetricAndReversible) {
    LayerTable t;
    t.setCollides(3, 4, false);
    EXPECT_FALSE(t.collides(4, 3));
    t.setCollides(4, 3, true);
    EXPECT_TRUE(t.collides(3, 4));
    t.setCollides(-1, 3, false);  // ignored
    // If -1 were clamped to 0 instead of ignored, this pair would now be off.
    EXPECT_TRUE(t.collides(0, 3));
}

// One malformed text and the whole message it must produce. The messages are compared in full, so
// a change of wording in the parser has to be made here as well.
struct BadTable {
    const char* text;
    const char* message;
};

class LayerTableErrors : public ::testing::TestWithParam<BadTable> {};

TEST_P(LayerTableErrors, NameThePlaceAndLeaveTheTableAlone) {
    LayerTable t;
    // Fills the table with a name and an ignored pair first, so the checks at the end can tell
    // whether the refused parse touched either of them.
    ASSERT_FALSE(t.parse(R"({"layers": {"8": "Car"}, "ignoreCollisions": [["Car", "Car"]]})", "x"));
    auto error = t.parse(GetParam().text, "layers.json");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, GetParam().message);
    // The row with empty "layers" and an object for "ignoreCollisions" has acceptable names but
    // bad pairs. A parser that stored the names before checking the pairs would have lost "Car"
    // here.
    EXPECT_EQ(t.layerOf("Car"), 8);
    EXPECT_FALSE(t.collides(8, 8));
}

// The path in each message leads to the offending value, with list positions counted from 0, so
// the second pair is /ignoreCollisions/1. A layer key must be the plain decimal form of its
// number: "01", " 1" and "8x" are refused although a lenient conversion would read 1, 1 and 8.
// "99999999999" does not fit in 32 bits, so overflow has to end in the same refusal. "Default" for
// layer 8 is a duplicate because layer 0 keeps that name when the file does not rename it.
INSTANTIATE_TEST_SUITE_P(
    Files, LayerTableErrors,
    ::testing::Values(
        BadTable{"{", "layers.json: not valid JSON"}, BadTable{"", "layers.json: not valid JSON"},
        BadTable{"[]", "layers.json: at /: expected an object with \"layers\""},
        BadTable{"{}", "layers.json: at /layers: expected an object of layer numbers to names"},
        BadTable{R"({"layers": ["Default"]})",
                 "layers.json: at /layers: expected an object of layer numbers to names"},
        BadTable{R"({"layers": {"car": "Car"}})",
                 "layers.json: at /layers/car: expected a layer number from 0 to 31"},
        BadTable{R"({"layers": {"32": "Car"}})",
                 "layers.json: at /layers/32: expected a layer number from 0 to 31"},
        BadTable{R"({"layers": {"-1": "Car"}})",
                 "layers.json: at /layers/-1: expected a layer number from 0 to 31"},
        BadTable{R"({"layers": {"8x": "Car"}})",
                 "layers.json: at /layers/8x: expected a layer number from 0 to 31"},
        BadTable{R"({"layers": {"01": "Car"}})",
                 "layers.json: at /layers/01: expected a layer number from 0 to 31"},
        BadTable{R"({"layers": {" 1": "Car"}})",
                 "layers.json: at /layers/ 1: expected a layer number from 0 to 31"},
        BadTable{R"({"layers": {"99999999999": "Car"}})",
                 "layers.json: at /layers/99999999999: expected a layer number from 0 to 31"},
        BadTable{R"({"layers": {"8": 3}})",
                 "layers.json: at /layers/8: expected a non-empty layer name"},
        BadTable{R"({"layers": {"8": ""}})",
                 "layers.json: at /layers/8: expected a non-empty layer name"},
        BadTable{R"({"layers": {"8": "Car", "9": "Car"}})",
                 "layers.json: at /layers/9: expected a name no other layer has"},
        BadTable{R"({"layers": {"8": "Default"}})",
                 "layers.json: at /layers/8: expected a name no other layer has"},
        BadTable{R"({"layers": {}, "ignoreCollisions": {}})",
                 "layers.json: at /ignoreCollisions: expected a list of [layer, layer] pairs"},
        BadTable{R"({"layers": {"8": "Car"}, "ignoreCollisions": [["Car"]]})",
                 "layers.json: at /ignoreCollisions/0: expected a pair of two layer names"},
        BadTable{R"({"layers": {"8": "Car"}, "ignoreCollisions": [["Car", 8]]})",
                 "layers.json: at /ignoreCollisions/0: expected a pair of two layer names"},
        BadTable{R"({"layers": {"8": "Car"}, "ignoreCollisions": ["Car"]})",
                 "layers.json: at /ignoreCollisions/0: expected a pair of two layer names"},
        BadTable{R"({"layers": {"8": "Car"}, "ignoreCollisions": [["Car", "Car"], ["Car", "Ui"]]})",
                 "layers.json: at /ignoreCollisions/1: expected names of layers in \"layers\""}));

// Here the file gives layer 0 another name, so layer 5 may take "Default". The same name is
// refused for another layer when layer 0 is not mentioned.
TEST(LayerTable, RenamingLayerZeroFreesTheDefaultName) {
    LayerTable t;
    auto error = t.parse(R"({"layers": {"0": "Ground", "5": "Default"}})", "layers.json");
    ASSERT_FALSE(error.has_value()) << *error;
    EXPECT_EQ(t.layerOf("Default"), 5);
    EXPECT_EQ(t.nameOf(0), "Ground");
}

TEST(LayerTable, LoadsAFileAndReportsAMissingOne) {
    // A directory of its own, so two test runs at once do not share the file.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("velmar_core_layers_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    std::filesystem::path file = dir / "layers.json";
    {
        std::ofstream out(file);
        out << R"({"layers": {"8": "Car"}})";
    }
    LayerTable t;
    EXPECT_FALSE(t.load(file).has_value());
    EXPECT_EQ(t.layerOf("Car"), 8);

    std::filesystem::path missing = dir / "none.json";
    auto error = t.load(missing);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, missing.string() + ": cannot be read (No such file or directory)");
    std::filesystem::remove_all(dir);
}

TEST(LayerTable, TheProjectsTableParses) {
    std::filesystem::path file = std::filesystem::path(VELMAR_CONTENT_DIR) / "layers.json";
    // GTEST_SKIP returns from the test, so a missing table counts as skipped and the load below is
    // not tried.
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no layer table in the content yet";
    LayerTable t;
    auto error = t.load(file);
    EXPECT_FALSE(error.has_value()) << *error;
}

}  // namespace
}  // namespace velmar
