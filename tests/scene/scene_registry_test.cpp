// The scene list (scenes.json), content names and paths.
#include "platform/scene/scene_registry.h"

#include <gtest/gtest.h>

#include "scene/scene_test_util.h"

namespace velmar {
namespace {

// `parse` works on the text it is given, so no file has to exist here. Its second argument is the
// name that error messages start with, and `std::nullopt` means the list was accepted.
TEST(SceneRegistry, ReadsTheListInOrder) {
    SceneRegistry r("content");
    // Before any list is parsed, asking for the first scene gives an empty string instead of
    // failing.
    EXPECT_EQ(r.firstScene(), "");
    EXPECT_EQ(r.parse(R"({"scenes": ["Menu", "levels/Track1", "Garage"]})", "content/scenes.json"),
              std::nullopt);
    EXPECT_EQ(r.names(), (std::vector<std::string>{"Menu", "levels/Track1", "Garage"}));
    EXPECT_EQ(r.firstScene(), "Menu");
    EXPECT_TRUE(r.has("levels/Track1"));
    // A name matches only as a whole, folder included, so the last segment of a listed name is not
    // enough.
    EXPECT_FALSE(r.has("Track1"));
    EXPECT_FALSE(r.has(""));
    EXPECT_EQ(r.namesText(), "Menu, levels/Track1, Garage");
    EXPECT_EQ(r.contentDir(), std::filesystem::path("content"));
    EXPECT_EQ(r.scenePath("levels/Track1").string(), "content/scenes/levels/Track1.json");
    // A name's own folders are kept below `scenes` or `prefabs` and `.json` is added. The prefab
    // name is not in the parsed list, so building a path does not depend on it.
    EXPECT_EQ(r.prefabPath("cars/Sedan").string(), "content/prefabs/cars/Sedan.json");
    EXPECT_EQ(r.scenesFile().string(), "content/scenes.json");
}

TEST(SceneRegistry, MalformedListsAreRefusedAndKeepTheOldList) {
    SceneRegistry r("content");
    // This list is the baseline that the loop below compares with, so the test stops here if it is
    // refused.
    ASSERT_EQ(r.parse(R"({"scenes": ["Menu"]})", "scenes.json"), std::nullopt);
    struct Case {
        const char* text;
        const char* error;
    };
    // Syntax errors give a line and column, while content errors give a path with indexes from
    // zero: `/scenes/1` is the second entry.
    const Case cases[] = {
        {"{",
         "scenes.json: at line 1, column 2: not valid JSON: syntax error while parsing object key "
         "- unexpected "
         "end of input; expected string literal"},
        {"[]", R"(scenes.json: at /: expected an object {"scenes": [...]})"},
        {R"({"scene": ["Menu"]})", R"(scenes.json: at /scene: expected only the key "scenes")"},
        {R"({})",
         "scenes.json: at /scenes: expected a list of scene names, the first scene of the game "
         "first"},
        {R"({"scenes": []})",
         "scenes.json: at /scenes: expected a list of scene names, the first scene of the game "
         "first"},
        {R"({"scenes": "Menu"})",
         "scenes.json: at /scenes: expected a list of scene names, the first scene of the game "
         "first"},
        {R"({"scenes": ["Menu", 3]})",
         "scenes.json: at /scenes/1: expected a scene name (a string)"},
        {R"({"scenes": ["Menu", "../x"]})",
         R"(scenes.json: at /scenes/1: expected a scene name inside the scenes folder, not a name with a ".." segment)"},
        {R"({"scenes": ["/abs"]})",
         "scenes.json: at /scenes/0: expected a scene name inside the scenes folder, not an "
         "absolute path"},
        {R"({"scenes": ["a\\b"]})",
         "scenes.json: at /scenes/0: expected a scene name inside the scenes folder, not a name "
         "with a backslash"},
        {R"({"scenes": [""]})",
         "scenes.json: at /scenes/0: expected a scene name inside the scenes folder, not an empty "
         "name"},
        {R"({"scenes": ["Menu", "Menu"]})",
         R"(scenes.json: at /scenes/1: expected a scene listed once ("Menu" is listed before))"},
    };
    // One registry goes through all the cases, so a refused list that changed the names would show
    // up at once, even when its first entry was valid.
    for (const Case& c : cases) {
        EXPECT_EQ(r.parse(c.text, "scenes.json"), std::optional<std::string>(c.error)) << c.text;
        EXPECT_EQ(r.names(), std::vector<std::string>{"Menu"});
    }
}

TEST(SceneRegistry, LoadsFromTheContentFolder) {
    scenetest::TempContent content;
    SceneRegistry r(content.dir());
    EXPECT_EQ(r.load(), (content.dir() / "scenes.json").string() +
                            ": cannot be read (No such file or directory)");
    content.write("scenes.json", R"({"scenes": ["A"]})");
    EXPECT_EQ(r.load(), std::nullopt);
    EXPECT_EQ(r.firstScene(), "A");
}

TEST(ContentNames, StayInsideTheirFolder) {
    // Dots are refused only when they make up a whole segment, so `..x` and `x..` pass.
    for (const char* ok :
         {"Sedan", "cars/Sedan", "a/b/c", "with space", "dots.in.name", "..x", "x.."}) {
        EXPECT_EQ(checkContentName(ok), std::nullopt) << ok;
    }
    // Each reason is a phrase that `parse` puts after "not" in its own message. A trailing slash
    // counts as an empty segment, but an empty string has its own reason.
    const std::pair<const char*, const char*> bad[] = {
        {"", "an empty name"},
        {"..", "a name with a \"..\" segment"},
        {"../x", "a name with a \"..\" segment"},
        {"a/../../x", "a name with a \"..\" segment"},
        {"./x", "a name with a \".\" segment"},
        {"/etc/passwd", "an absolute path"},
        {"a//b", "a name with an empty folder segment"},
        {"a/", "a name with an empty folder segment"},
        {"a\\b", "a name with a backslash"},
        {"C:x", "a name with ':'"},
    };
    for (auto [name, why] : bad)
        EXPECT_EQ(checkContentName(name), std::optional<std::string>(why)) << name;
    // The explicit length keeps the NUL inside the view. Built from the bare literal, it would end
    // at `a`, which is a valid name.
    EXPECT_EQ(checkContentName(std::string_view("a\0b", 3)),
              std::optional<std::string>("a name with a NUL byte"));
}

}  // namespace
}  // namespace velmar
