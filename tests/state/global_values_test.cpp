/*
 * Pins down the game's shared state: its default values, the reset that restores them, and the
 * text and JSON views that reach the fields by name. The state lives in static members, so the
 * fixture resets it on both sides of each test and no test depends on the one before. Text goes in
 * through setGlobalField, which returns nothing on success and a message on refusal;
 * globalFieldsToJson is both output under test and the snapshot that proves a refusal changed
 * nothing. Defaults and field order are each spelled out twice, so a change to the fields has to
 * be made in several places here.
 */
#include "state/global_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/world.h"
#include "state/global_values_fields.h"

namespace VelmarGame {
namespace {

// The state is reached through static members alone, so the build stops if GlobalValues ever gains
// a usable default constructor.
static_assert(!std::is_default_constructible_v<GlobalValues>);

class GlobalValuesTest : public ::testing::Test {
  protected:
    // Clears whatever earlier code in the same process may have left behind.
    void SetUp() override { resetGlobalValues(); }
    // Runs after the test body's locals are gone, so checkPoint may still refer to an object whose
    // World has already been destroyed; the reset has to cope with that.
    void TearDown() override { resetGlobalValues(); }
};

// Uses EXPECT rather than ASSERT throughout, so one run reports each field that is off instead of
// stopping at the first.
void expectDefaults() {
    EXPECT_EQ(GlobalValues::totalLvl, 10);
    EXPECT_EQ(GlobalValues::selectedCar, 0);
    EXPECT_EQ(GlobalValues::selectedLevel, 1);
    EXPECT_FALSE(GlobalValues::isWinner);
    EXPECT_EQ(GlobalValues::rewardType, "doublecoins");
    EXPECT_EQ(GlobalValues::hitCount, 0);
    EXPECT_FALSE(GlobalValues::isMakeHurdleEasy);
    EXPECT_EQ(GlobalValues::currentcarDamage, 0);
    EXPECT_EQ(GlobalValues::selectedMode, 2);
    EXPECT_EQ(GlobalValues::sceneName, "");
    EXPECT_EQ(GlobalValues::weather, 1);
    // checkPoint refers to a scene object and is not a flag; false here means that it refers to
    // nothing.
    EXPECT_FALSE(GlobalValues::checkPoint);
    EXPECT_FALSE(GlobalValues::isLowRam);
    EXPECT_EQ(GlobalValues::moregamesLink,
              "https://play.google.com/store/apps/developer?id=Velmar+Games");
    EXPECT_EQ(GlobalValues::ppLink, "https://velmar.games/privacy");
    EXPECT_EQ(GlobalValues::activeCar, 0);
    EXPECT_EQ(GlobalValues::freeModeLvl, 0);
    EXPECT_EQ(GlobalValues::freeModeTotalLvls, 6);
    EXPECT_FALSE(GlobalValues::isGameover);
}

// SetUp has already called resetGlobalValues, so these are the values the reset assigns, not
// necessarily those the static members start the process with.
TEST_F(GlobalValuesTest, Defaults) {
    expectDefaults();
}

TEST_F(GlobalValuesTest, ModeConstants) {
    EXPECT_EQ(GameModes::Crash, 0);
    EXPECT_EQ(GameModes::Stunt, 1);
    EXPECT_EQ(GameModes::Free, 2);
    EXPECT_TRUE(isCrashMode(0));
    // Negative modes count as crash mode too, so isCrashMode is wider than a comparison with
    // GameModes::Crash.
    EXPECT_TRUE(isCrashMode(-1));
    EXPECT_FALSE(isCrashMode(1));
    // The default mode is 2, which is GameModes::Free.
    EXPECT_FALSE(isCrashMode(GlobalValues::selectedMode));
}

// Each value assigned below differs from its default (hitCount goes 0 to 12, selectedMode 2 to 0),
// so a field the reset forgets shows up in expectDefaults. A new field needs a line in both
// places, or its reset goes untested.
TEST_F(GlobalValuesTest, ResetRestoresEveryField) {
    // Lives until the end of the test, so checkPoint is emptied by the reset and not by the
    // destruction of its object.
    velmar::World world;
    GlobalValues::totalLvl = 99;
    GlobalValues::selectedCar = 4;
    GlobalValues::selectedLevel = 7;
    GlobalValues::isWinner = true;
    GlobalValues::rewardType = "freecar";
    GlobalValues::hitCount = 12;
    GlobalValues::isMakeHurdleEasy = true;
    GlobalValues::currentcarDamage = 55;
    GlobalValues::selectedMode = 0;
    GlobalValues::sceneName = "Gameplay";
    GlobalValues::weather = 3;
    GlobalValues::checkPoint = world.createObject("CP1");
    GlobalValues::isLowRam = true;
    GlobalValues::moregamesLink = "https://example.com";
    GlobalValues::ppLink = "https://example.com/pp";
    GlobalValues::activeCar = 2;
    GlobalValues::freeModeLvl = 3;
    GlobalValues::freeModeTotalLvls = 9;
    GlobalValues::isGameover = true;
    // If the reference were empty already, finding it empty after the reset would prove nothing.
    ASSERT_TRUE(GlobalValues::checkPoint);
    resetGlobalValues();
    expectDefaults();
}

struct SetCase {
    const char* name;
    const char* text;
    // Holds the complete message, compared word for word, so rewording a message means updating
    // its rows.
    std::optional<std::string> error;  // nothing: accepted
};

// The fixture already derives from testing::Test, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base. Each row thereby starts
// from the defaults.
class SetGlobalField : public GlobalValuesTest, public ::testing::WithParamInterface<SetCase> {};

TEST_P(SetGlobalField, AcceptsOrExplains) {
    const SetCase& c = GetParam();
    // Has to be taken before the set; it is compared only after a refusal, since an accepted value
    // may change the state.
    const nlohmann::ordered_json before = globalFieldsToJson();
    const auto error = setGlobalField(c.name, c.text);
    EXPECT_EQ(error, c.error) << "field " << c.name << " text '" << c.text << "'";
    if (error) {
        EXPECT_EQ(globalFieldsToJson(), before) << "a refused set changed the state";
    }
}

// Shared tail of the unknown-name messages. checkPoint is listed although text cannot set it: its
// name is known, so it gets a refusal of its own.
const std::string kKnown =
    "known fields: totalLvl, selectedCar, selectedLevel, isWinner, rewardType, hitCount, "
    "isMakeHurdleEasy, currentcarDamage, selectedMode, sceneName, weather, checkPoint, isLowRam, "
    "moregamesLink, ppLink, activeCar, freeModeLvl, freeModeTotalLvls, isGameover";

// Accepted rows include both int limits; 2147483648 is one past the top and gets the range
// message, while text that is not entirely a number gets the plain one. Thus '3x' is not read as
// 3, and a plus sign, spaces and hex are refused. Names and booleans are case-sensitive. Empty
// text suits a string field but not a number or a boolean.
INSTANTIATE_TEST_SUITE_P(
    Table, SetGlobalField,
    ::testing::Values(
        SetCase{"hitCount", "3", std::nullopt}, SetCase{"hitCount", "-7", std::nullopt},
        SetCase{"hitCount", "2147483647", std::nullopt},
        SetCase{"hitCount", "-2147483648", std::nullopt},
        SetCase{"selectedMode", "0", std::nullopt}, SetCase{"isWinner", "true", std::nullopt},
        SetCase{"isWinner", "false", std::nullopt}, SetCase{"isLowRam", "1", std::nullopt},
        SetCase{"isGameover", "0", std::nullopt},
        SetCase{"sceneName", "StuntGamePlay", std::nullopt}, SetCase{"sceneName", "", std::nullopt},
        SetCase{"rewardType", "a b=c", std::nullopt},
        SetCase{"x", "1", "unknown game-state field 'x'; " + kKnown},
        SetCase{"", "1", "unknown game-state field ''; " + kKnown},
        SetCase{"HitCount", "1", "unknown game-state field 'HitCount'; " + kKnown},
        SetCase{"hitCount", "abc", "game-state field 'hitCount' needs a whole number, got 'abc'"},
        SetCase{"hitCount", "", "game-state field 'hitCount' needs a whole number, got ''"},
        SetCase{"hitCount", "3x", "game-state field 'hitCount' needs a whole number, got '3x'"},
        SetCase{"hitCount", " 3", "game-state field 'hitCount' needs a whole number, got ' 3'"},
        SetCase{"hitCount", "3 ", "game-state field 'hitCount' needs a whole number, got '3 '"},
        SetCase{"hitCount", "+3", "game-state field 'hitCount' needs a whole number, got '+3'"},
        SetCase{"hitCount", "1.5", "game-state field 'hitCount' needs a whole number, got '1.5'"},
        SetCase{"hitCount", "0x10", "game-state field 'hitCount' needs a whole number, got '0x10'"},
        SetCase{"hitCount", "-", "game-state field 'hitCount' needs a whole number, got '-'"},
        SetCase{"hitCount", "2147483648",
                "game-state field 'hitCount' needs a whole number from -2147483648 to 2147483647, "
                "got '2147483648'"},
        SetCase{"weather", "-99999999999",
                "game-state field 'weather' needs a whole number from -2147483648 to 2147483647, "
                "got '-99999999999'"},
        SetCase{"isWinner", "yes",
                "game-state field 'isWinner' needs true, false, 1 or 0, got 'yes'"},
        SetCase{"isWinner", "True",
                "game-state field 'isWinner' needs true, false, 1 or 0, got 'True'"},
        SetCase{"isWinner", "2", "game-state field 'isWinner' needs true, false, 1 or 0, got '2'"},
        SetCase{"isWinner", "", "game-state field 'isWinner' needs true, false, 1 or 0, got ''"},
        SetCase{
            "checkPoint", "Track/CP1",
            "game-state field 'checkPoint' holds a scene object (a checkpoint) and cannot be set "
            "from text"}));

// The table checks only the verdict; here the accepted values are read back from the members.
TEST_F(GlobalValuesTest, SetValuesLand) {
    EXPECT_EQ(setGlobalField("hitCount", "-7"), std::nullopt);
    EXPECT_EQ(GlobalValues::hitCount, -7);
    // Goes to true first because the default is false: setting false straight away would pass even
    // if nothing were stored.
    EXPECT_EQ(setGlobalField("isLowRam", "1"), std::nullopt);
    EXPECT_TRUE(GlobalValues::isLowRam);
    EXPECT_EQ(setGlobalField("isLowRam", "false"), std::nullopt);
    EXPECT_FALSE(GlobalValues::isLowRam);
    EXPECT_EQ(setGlobalField("sceneName", "FreeMode"), std::nullopt);
    EXPECT_EQ(GlobalValues::sceneName, "FreeMode");
    EXPECT_EQ(setGlobalField("freeModeTotalLvls", "2147483647"), std::nullopt);
    EXPECT_EQ(GlobalValues::freeModeTotalLvls, 2147483647);
}

TEST_F(GlobalValuesTest, JsonHasEveryFieldInOrder) {
    const nlohmann::ordered_json j = globalFieldsToJson();
    const std::vector<std::string> expectedOrder = {
        "totalLvl",  "selectedCar",      "selectedLevel",     "isWinner",      "rewardType",
        "hitCount",  "isMakeHurdleEasy", "currentcarDamage",  "selectedMode",  "sceneName",
        "weather",   "checkPoint",       "isLowRam",          "moregamesLink", "ppLink",
        "activeCar", "freeModeLvl",      "freeModeTotalLvls", "isGameover"};
    std::vector<std::string> keys;
    for (const auto& item : j.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, expectedOrder);
    const std::vector<std::string_view> fieldNames = globalFieldNames();
    // The names arrive as string_views and are copied into strings so that the two vectors have
    // comparable types.
    std::vector<std::string> names(fieldNames.begin(), fieldNames.end());
    EXPECT_EQ(names, expectedOrder);

    // An empty checkPoint becomes null, whereas an empty sceneName stays an empty string.
    const nlohmann::ordered_json expected = nlohmann::ordered_json::parse(R"({
        "totalLvl": 10, "selectedCar": 0, "selectedLevel": 1, "isWinner": false,
        "rewardType": "doublecoins", "hitCount": 0, "isMakeHurdleEasy": false,
        "currentcarDamage": 0, "selectedMode": 2, "sceneName": "", "weather": 1,
        "checkPoint": null, "isLowRam": false,
        "moregamesLink": "https://play.google.com/store/apps/developer?id=Velmar+Games",
        "ppLink": "https://velmar.games/privacy", "activeCar": 0, "freeModeLvl": 0,
        "freeModeTotalLvls": 6, "isGameover": false})");
    EXPECT_EQ(j, expected);

    // Converts to a plain json (which sorts its keys) where the order does not matter.
    const nlohmann::json plain = globalFieldsToJson();
    // Equal sizes show that the conversion loses no field.
    EXPECT_EQ(plain.size(), expectedOrder.size());
    EXPECT_EQ(plain.at("hitCount"), 0);
}

TEST_F(GlobalValuesTest, JsonShowsCheckPointPathUntilItIsDestroyed) {
    velmar::World world;
    velmar::GameObject* track = world.createObject("Track");
    velmar::GameObject* cp = world.createObject("CP3", track);
    // Nothing below assigns checkPoint again, so the later null comes from the object's
    // destruction alone. The path is built from the parent down: CP3 under Track gives Track/CP3.
    GlobalValues::checkPoint = cp;
    EXPECT_EQ(globalFieldsToJson().at("checkPoint"), "Track/CP3");
    world.destroyImmediate(cp);
    EXPECT_TRUE(globalFieldsToJson().at("checkPoint").is_null());
}

}  // namespace
}  // namespace VelmarGame
