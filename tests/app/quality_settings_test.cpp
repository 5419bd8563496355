#include "platform/app/quality_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace velmar {
namespace {

// The content directory comes in as a macro, so these tests read the real shipped file rather than
// a copy made for testing.
const std::string kQualityFile = std::string(VELMAR_CONTENT_DIR) + "/quality.json";

TEST(QualitySettings, ShippedFileHasLowThenHigh) {
    std::string error;
    const auto q = QualitySettings::loadFile(kQualityFile, error);
    // ASSERT rather than EXPECT, because the lines below dereference q; on failure the test ends
    // here and prints the loader's reason.
    ASSERT_TRUE(q) << error;
    EXPECT_TRUE(error.empty());
    ASSERT_EQ(q->count(), 2);
    EXPECT_EQ(q->level(0)->name, "Low");
    EXPECT_EQ(q->level(1)->name, "High");
    EXPECT_EQ(q->indexOf("High"), 1);
    // A name that is not in the list gives -1, which level() in turn answers with nullptr, so the
    // two calls can be chained without a range check between them.
    EXPECT_EQ(q->indexOf("Ultra"), -1);
    // With two levels the valid indices are 0 and 1, so 2 is the first one past the end. Both
    // sides of the range give nullptr instead of a clamped level.
    EXPECT_EQ(q->level(2), nullptr);
    EXPECT_EQ(q->level(-1), nullptr);
    EXPECT_FALSE(q->level(0)->shadows);
    EXPECT_TRUE(q->level(1)->shadows);
    EXPECT_FALSE(q->level(1)->resolution.has_value());  // native
}

TEST(QualitySettings, BuiltInMatchesShippedFile) {
    std::string error;
    const auto q = QualitySettings::loadFile(kQualityFile, error);
    ASSERT_TRUE(q) << error;
    // The whole lists are compared, order and every compared field included, so editing the
    // shipped file means editing builtIn() to match, and the other way round.
    EXPECT_EQ(q->levels(), QualitySettings::builtIn().levels());
}

TEST(QualitySettings, ParsesAllFields) {
    std::string error;
    const auto q = QualitySettings::parse(
        R"({"levels":[{"name":"Tiny","shadows":true,"heavyEffects":false,"resolution":[640,360],"msaa":2}]})",
        "q.json", error);
    ASSERT_TRUE(q) << error;
    const QualityLevel& l = *q->level(0);
    EXPECT_EQ(l.name, "Tiny");
    EXPECT_TRUE(l.shadows);
    EXPECT_FALSE(l.heavyEffects);
    ASSERT_TRUE(l.resolution);
    EXPECT_EQ(l.resolution->width, 640);
    EXPECT_EQ(l.resolution->height, 360);
    EXPECT_EQ(l.msaa, 2);
    EXPECT_EQ(l.renderScale, 0) << "not given";
    const auto scaled = QualitySettings::parse(
        R"({"levels":[{"name":"S","shadows":false,"heavyEffects":false,"resolution":[640,360],"msaa":0,"renderScale":0.5}]})",
        "q.json", error);
    ASSERT_TRUE(scaled) << error;
    EXPECT_FLOAT_EQ(scaled->level(0)->renderScale, 0.5f);
}

TEST(QualitySettings, MissingFileNamesIt) {
    std::string error;
    EXPECT_FALSE(QualitySettings::loadFile("no/such/quality.json", error));
    EXPECT_EQ(error,
              "no/such/quality.json: cannot be read (No such file or directory; expected the quality file, a JSON object with "
              "\"levels\")");
}

// One row of the table: a file's text and the message it must produce. Both are plain pointers to
// string literals, which live as long as the program.
struct BadFile {
    const char* text;
    const char* error;  // exact, or the start of it when it ends with "..."
};

// Adds nothing to the gtest base; it exists to tie the row type to the TEST_P below and the table
// at the end.
class QualityFileErrors : public ::testing::TestWithParam<BadFile> {};

TEST_P(QualityFileErrors, NamesFileAndWhatWasExpected) {
    const auto& [text, want] = GetParam();
    std::string error;
    EXPECT_FALSE(QualitySettings::parse(text, "content/quality.json", error));
    const std::string expected = want;
    // A row ending in three dots is a prefix match, used where the rest of the message is the JSON
    // parser's own wording. "content/quality.json: not valid JSON (..." loses its last 3
    // characters and the error must start with what is left. The size check keeps a bare "..."
    // from becoming an empty prefix that would match anything.
    if (expected.size() > 3 && expected.ends_with("...")) {
        EXPECT_TRUE(error.starts_with(expected.substr(0, expected.size() - 3))) << error;
    } else {
        EXPECT_EQ(error, expected);
    }
}

// The fields after the name, all valid, for rows that test something else. It has to be a macro
// because the rows rely on the compiler joining adjacent string literals. It carries no comma at
// either end, so the literal before it must end in one.
#define LEVEL_REST R"("shadows":true,"heavyEffects":true,"resolution":null,"msaa":4)"

INSTANTIATE_TEST_SUITE_P(
    Table, QualityFileErrors,
    ::testing::Values(
        BadFile{"{", "content/quality.json: not valid JSON (..."},
        BadFile{"", "content/quality.json: not valid JSON (..."},
        BadFile{R"({"levels": [1e999]})", "content/quality.json: not valid JSON (..."},
        BadFile{"[]", "content/quality.json: expected an object with \"levels\", got a list"},
        BadFile{"{}", "content/quality.json: missing field \"levels\""},
        BadFile{R"({"levels":[],"x":1})",
                "content/quality.json: unknown field \"x\" (expected only \"levels\")"},
        // A key with a line break in it stays on the message's one line.
        BadFile{"{\"levels\":[],\"a\\nb\":1}",
                "content/quality.json: unknown field \"a\\nb\" (expected only \"levels\")"},
        BadFile{R"({"levels":[]})",
                "content/quality.json: levels: expected a non-empty list of quality levels, got a "
                "list"},
        BadFile{R"({"levels":{}})",
                "content/quality.json: levels: expected a non-empty list of quality levels, got an "
                "object"},
        BadFile{R"({"levels":[3]})",
                "content/quality.json: levels[0]: expected an object, got the number 3"},
        BadFile{
            R"({"levels":[{"name":"Low","shadows":true,"heavyEffects":true,"resolution":null}]})",
            "content/quality.json: levels[0]: missing field \"msaa\""},
        BadFile{
            R"({"levels":[{"name":"Low",)" LEVEL_REST R"(,"shadow":true}]})",
            "content/quality.json: levels[0]: unknown field \"shadow\" (expected name, shadows, "
            "heavyEffects, resolution, msaa, renderScale)"},
        BadFile{
            R"({"levels":[{"name":"Low",)" LEVEL_REST R"(,"renderScale":0.1}]})",
            "content/quality.json: levels[0].renderScale: expected a share of the screen from 0.25 "
            "to 1, got the number 0.1"},
        BadFile{
            R"({"levels":[{"name":"Low",)" LEVEL_REST R"(,"renderScale":"half"}]})",
            "content/quality.json: levels[0].renderScale: expected a share of the screen from 0.25 "
            "to 1, got the text \"half\""},
        BadFile{
            R"({"levels":[{"name":"",)" LEVEL_REST "}]}",
            "content/quality.json: levels[0].name: expected a non-empty text, got the text \"\""},
        BadFile{
            R"({"levels":[{"name":7,)" LEVEL_REST "}]}",
            "content/quality.json: levels[0].name: expected a non-empty text, got the number 7"},
        BadFile{
            R"({"levels":[{"name":"A",)" LEVEL_REST R"(},{"name":"A",)" LEVEL_REST "}]}",
            "content/quality.json: levels[1].name: expected a name not used by an earlier level, "
            "got \"A\" again"},
        BadFile{
            R"({"levels":[{"name":"A","shadows":"yes","heavyEffects":true,"resolution":null,"msaa":0}]})",
            "content/quality.json: levels[0].shadows: expected true or false, got the text "
            "\"yes\""},
        BadFile{
            R"({"levels":[{"name":"A","shadows":true,"heavyEffects":1,"resolution":null,"msaa":0}]})",
            "content/quality.json: levels[0].heavyEffects: expected true or false, got the number "
            "1"},
        BadFile{
            R"({"levels":[{"name":"A","shadows":true,"heavyEffects":true,"resolution":[1,2,3],"msaa":0}]})",
            "content/quality.json: levels[0].resolution: expected [width, height] or null, got a "
            "list"},
        BadFile{
            R"({"levels":[{"name":"A","shadows":true,"heavyEffects":true,"resolution":"native","msaa":0}]})",
            "content/quality.json: levels[0].resolution: expected [width, height] or null, got the "
            "text \"native\""},
        BadFile{
            R"({"levels":[{"name":"A","shadows":true,"heavyEffects":true,"resolution":[0,720],"msaa":0}]})",
            "content/quality.json: levels[0].resolution[0]: expected a width in pixels above 0, "
            "got "
            "the number 0"},
        BadFile{
            R"({"levels":[{"name":"A","shadows":true,"heavyEffects":true,"resolution":[1280,7.5],"msaa":0}]})",
            "content/quality.json: levels[0].resolution[1]: expected a height in pixels above 0, "
            "got "
            "the number 7.5"},
        BadFile{
            R"({"levels":[{"name":"A","shadows":true,"heavyEffects":true,"resolution":null,"msaa":3}]})",
            "content/quality.json: levels[0].msaa: expected a whole number of samples: 0, 1, 2, 4 "
            "or "
            "8, got the number 3"},
        BadFile{
            R"({"levels":[{"name":"A","shadows":true,"heavyEffects":true,"resolution":null,"msaa":"4"}]})",
            "content/quality.json: levels[0].msaa: expected a whole number of samples: 0, 1, 2, 4 "
            "or "
            "8, got the text \"4\""},
        BadFile{
            R"({"levels":[{"name":"A","shadows":true,"heavyEffects":true,"resolution":null,"msaa":99999999999}]})",
            "content/quality.json: levels[0].msaa: expected a whole number of samples: 0, 1, 2, 4 "
            "or "
            "8, got the number 99999999999"}));

}  // namespace
}  // namespace velmar
