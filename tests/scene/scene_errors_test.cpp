// Malformed scene and prefab files, each with the exact error it is refused with.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "scene/scene_test_util.h"

namespace velmar::scenetest {
namespace {

// A prefab used by the override cases: Box { Lid [Probe], Body [Probe, Plain] }.
const std::map<std::string, std::string>& prefabTexts() {
    // Gives scene texts to sceneError and compares the whole message it returns, where an empty
    // one means that the scene loaded. The malformed files are rows of a table, and each row runs
    // as its own test case with these in-memory prefabs. The tests after the table build their
    // texts in loops to go just past a limit on nesting, string length, object count or file size,
    // and some also check that a text exactly at the limit still loads. Messages name the file at
    // fault, which for an error inside a prefab is the prefab's file and not the scene's.
    static const std::map<std::string, std::string> texts = {
        {"Box", R"({"root": {"name": "Box", "children": [
                    {"name": "Lid", "components": [{"type": "Probe"}]},
                    {"name": "Body", "components": [{"type": "Probe"}, {"type": "Plain"}]}]}})"},
        {"CycleA", R"({"root": {"prefab": "CycleB"}})"},
        {"CycleB", R"({"root": {"name": "B", "children": [{"prefab": "CycleA"}]}})"},
        {"Self", R"({"root": {"name": "S", "children": [{"prefab": "Self"}]}})"},
        {"BadLayer", R"({"root": {"name": "X", "layer": 40}})"},
        {"NotPrefab", R"({"objects": []})"},
        {"BadRef",
         R"({"root": {"name": "R", "components": [{"type": "Probe", "fields": {"target": {"ref": "Nope"}}}]}})"},
        {"Deep",
         [] {
             // 40 levels of objects.
             std::string s = R"({"name": "d"})";
             // Each turn wraps the text so far in one more parent, so 39 turns around the
             // innermost object give 40 levels. That is within the limit of 64 by itself; it takes
             // a deep enough place in a scene to push it over.
             for (int i = 0; i < 39; ++i) s = R"({"name": "d", "children": [)" + s + "]}";
             return R"({"root": )" + s + "}";
         }()},
    };
    return texts;
}

// One row of the table: what is wrong, the scene text, and the full message expected for it. The
// first also becomes the test's name, so it has to stay different from the others even after its
// punctuation is replaced.
struct BadFile {
    const char* what;
    std::string text;
    std::string error;
};

// The order matters, as the messages are compared as exact text. A key added to scene objects has
// to be added here at the place where the loader lists it.
const char* kObjectKeyList =
    R"("name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children")";

std::vector<BadFile> badFiles() {
    std::string obj = std::string("one of the keys ") + kObjectKeyList;
    return {
        {"syntax error", R"({"objects": [}
)",
         "scenes/Test.json: at line 1, column 14: not valid JSON: syntax error while parsing value "
         "- unexpected "
         "'}'; expected '[', '{', or a literal"},
        {"syntax error on a later line", "{\"objects\": [\n  {\"name\": \"A\",}\n]}",
         "scenes/Test.json: at line 2, column 16: not valid JSON: syntax error while parsing "
         "object key - "
         "unexpected '}'; expected string literal"},
        {"empty file", "",
         "scenes/Test.json: at line 1, column 1: not valid JSON: syntax error while parsing value "
         "- unexpected end "
         "of input; expected '[', '{', or a literal"},
        {"invalid UTF-8", "{\"objects\": [{\"name\": \"\xff\"}]}",
         "scenes/Test.json: at line 1, column 24: not valid JSON: syntax error while parsing value "
         "- invalid "
         "string: ill-formed UTF-8 byte; last read: '\"<FF>'"},
        {"number overflow", R"({"objects": [{"name": "A", "position": [1e999, 0, 0]}]})",
         "scenes/Test.json: not valid JSON: number overflow parsing '1e999'"},
        {"not an object", "[]",
         R"(scenes/Test.json: at /: expected a scene: an object {"objects": [...]})"},
        {"unknown top-level key", R"({"objects": [], "extra": 1})",
         R"(scenes/Test.json: at /extra: expected only the key "objects")"},
        {"objects missing", R"({})", "scenes/Test.json: at /objects: expected a list of objects"},
        {"objects of the wrong type", R"({"objects": {}})",
         "scenes/Test.json: at /objects: expected a list of objects"},
        {"object of the wrong type", R"({"objects": [3]})",
         R"(scenes/Test.json: at /objects/0: expected an object {"name": ...} or a prefab instance {"prefab": ...})"},
        {"unknown key (a typo)", R"({"objects": [{"name": "A", "postion": [0, 0, 0]}]})",
         "scenes/Test.json: at /objects/0/postion: expected " + obj},
        {"missing name", R"({"objects": [{"tag": "Player"}]})",
         "scenes/Test.json: at /objects/0/name: expected the object's name, a non-empty string"},
        {"name of the wrong type", R"({"objects": [{"name": 3}]})",
         "scenes/Test.json: at /objects/0/name: expected the object's name, a non-empty string"},
        {"empty tag", R"({"objects": [{"name": "A", "tag": ""}]})",
         "scenes/Test.json: at /objects/0/tag: expected a tag, a non-empty string"},
        {"layer out of range", R"({"objects": [{"name": "A"}, {"name": "B", "layer": 32}]})",
         "scenes/Test.json: at /objects/1/layer: expected a layer number 0-31 or a layer name"},
        {"unknown layer name", R"({"objects": [{"name": "A", "layer": "Vehicles"}]})",
         "scenes/Test.json: at /objects/0/layer: expected a layer number 0-31 or a layer name"},
        {"layer of the wrong type", R"({"objects": [{"name": "A", "layer": 1.5}]})",
         "scenes/Test.json: at /objects/0/layer: expected a layer number 0-31 or a layer name"},
        {"active of the wrong type", R"({"objects": [{"name": "A", "active": "yes"}]})",
         "scenes/Test.json: at /objects/0/active: expected true or false"},
        {"position too short", R"({"objects": [{"name": "A", "position": [1, 2]}]})",
         "scenes/Test.json: at /objects/0/position: expected a position [x, y, z] (three numbers)"},
        {"position beyond a float", R"({"objects": [{"name": "A", "position": [1e39, 0, 0]}]})",
         "scenes/Test.json: at /objects/0/position/0: expected a number from -1000000 to 1000000, "
         "not 1e+39"},
        {"rotation of the wrong type", R"({"objects": [{"name": "A", "rotation": "up"}]})",
         "scenes/Test.json: at /objects/0/rotation: expected a rotation [x, y, z] (Euler angles in "
         "degrees)"},
        {"scale with a string", R"({"objects": [{"name": "A", "scale": [1, "2", 3]}]})",
         "scenes/Test.json: at /objects/0/scale: expected a scale [x, y, z] (three numbers)"},
        {"children of the wrong type", R"({"objects": [{"name": "A", "children": {}}]})",
         "scenes/Test.json: at /objects/0/children: expected a list of objects"},
        {"child missing its name",
         R"({"objects": [{"name": "A", "children": [{"name": "B"}, {}]}]})",
         "scenes/Test.json: at /objects/0/children/1/name: expected the object's name, a non-empty "
         "string"},
        {"components of the wrong type",
         R"({"objects": [{"name": "A", "components": {"type": "Probe"}}]})",
         "scenes/Test.json: at /objects/0/components: expected a list of components"},
        {"unknown component key",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "feilds": {}}]}]})",
         R"(scenes/Test.json: at /objects/0/components/0/feilds: expected one of the keys "type", "enabled", "fields")"},
        {"component without a type", R"({"objects": [{"name": "A", "components": [{}]}]})",
         "scenes/Test.json: at /objects/0/components/0/type: expected a component type name (a "
         "string)"},
        {"unknown component type",
         R"({"objects": [{"name": "A", "components": [{"type": "Rigidbody"}]}]})",
         "scenes/Test.json: at /objects/0/components/0/type: expected a registered component type, "
         "not "
         "\"Rigidbody\" (registered: Button, Plain, Probe, SampleCounter)"},
        {"unknown field",
         R"({"objects": [{"name": "A", "components": [{"type": "Plain", "fields": {"valeu": 1}}]}]})",
         "scenes/Test.json: at /objects/0/components/0/fields/valeu: expected a field of Plain "
         "(value), not "
         "\"valeu\""},
        {"fields of the wrong type",
         R"({"objects": [{"name": "A", "components": [{"type": "Plain", "fields": []}]}]})",
         R"(scenes/Test.json: at /objects/0/components/0/fields: expected an object of field values {"fieldName": value})"},
        {"field value of the wrong type",
         R"({"objects": [{"name": "A", "components": [{"type": "Plain", "fields": {"value": "seven"}}]}]})",
         "scenes/Test.json: at /objects/0/components/0/fields/value: expected a whole number"},
        {"field value deep inside a list",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"targets": [{"ref": "A"}, 3]}}]}]})",
         R"(scenes/Test.json: at /objects/0/components/0/fields/targets/1: expected a reference {"ref": "Path/To/Object"} or null)"},
        {"enabled of the wrong type",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "enabled": 0}]}]})",
         "scenes/Test.json: at /objects/0/components/0/enabled: expected true or false"},
        {"enabled on a component that is not a behaviour",
         R"({"objects": [{"name": "A", "components": [{"type": "Plain", "enabled": false}]}]})",
         R"(scenes/Test.json: at /objects/0/components/0/enabled: expected no "enabled" (Plain is not a behaviour))"},
        {"unresolved reference",
         R"({"objects": [{"name": "A", "children": [{"name": "B"}]},
                         {"name": "C", "components": [{"type": "Probe", "fields": {"target": {"ref": "A/X"}}}]}]})",
         "scenes/Test.json: at /objects/1/components/0/fields/target: the reference \"A/X\" does "
         "not resolve: no "
         "object at that path among the scene's objects"},
        {"reference to an object without the component",
         R"({"objects": [{"name": "A"}, {"name": "C", "components": [{"type": "Probe", "fields": {"other": {"ref": "A"}}}]}]})",
         "scenes/Test.json: at /objects/1/components/0/fields/other: expected a Probe component on "
         "the object at "
         "\"A\""},
        {"control binding to an unknown operation",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"onClick": [
              {"target": "A", "component": "Probe", "op": "Explode"}]}}]}]})",
         "scenes/Test.json: at /objects/0/components/0/fields/onClick/0/op: expected a control "
         "operation of Probe "
         "taking no argument (it has: Bump(no argument), AddCount(a whole number))"},
        {"control binding to a missing target",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"onClick": [
              {"target": "Nope", "component": "Probe", "op": "Bump"}]}}]}]})",
         "scenes/Test.json: at /objects/0/components/0/fields/onClick/0: the reference \"Nope\" "
         "does not resolve: "
         "no object at that path among the scene's objects"},
        {"missing prefab", R"({"objects": [{"prefab": "cars/Sedan"}]})",
         "scenes/Test.json: at /objects/0/prefab: expected a prefab of the build, not "
         "\"cars/Sedan\" "
         "(prefabs/cars/Sedan.json: cannot be read)"},
        {"prefab path escaping the folder", R"({"objects": [{"prefab": "../scenes/Test"}]})",
         "scenes/Test.json: at /objects/0/prefab: expected a prefab name inside the prefabs "
         "folder, not a name "
         "with a \"..\" segment"},
        {"prefab path escaping further down", R"({"objects": [{"prefab": "cars/../../x"}]})",
         "scenes/Test.json: at /objects/0/prefab: expected a prefab name inside the prefabs "
         "folder, not a name "
         "with a \"..\" segment"},
        {"absolute prefab path", R"({"objects": [{"prefab": "/etc/passwd"}]})",
         "scenes/Test.json: at /objects/0/prefab: expected a prefab name inside the prefabs "
         "folder, not an "
         "absolute path"},
        {"prefab path with a backslash", R"({"objects": [{"prefab": "cars\\Sedan"}]})",
         "scenes/Test.json: at /objects/0/prefab: expected a prefab name inside the prefabs "
         "folder, not a name "
         "with a backslash"},
        {"prefab name of the wrong type", R"({"objects": [{"prefab": 7}]})",
         "scenes/Test.json: at /objects/0/prefab: expected a prefab name (a string)"},
        {"prefab cycle", R"({"objects": [{"prefab": "CycleA"}]})",
         "prefabs/CycleB.json: at /root/children/0/prefab: expected a prefab that does not contain "
         "itself "
         "(cycle: CycleA -> CycleB -> CycleA)"},
        {"prefab containing itself", R"({"objects": [{"name": "A"}, {"prefab": "Self"}]})",
         "prefabs/Self.json: at /root/children/0/prefab: expected a prefab that does not contain "
         "itself "
         "(cycle: Self -> Self)"},
        {"error inside a prefab", R"({"objects": [{"prefab": "BadLayer"}]})",
         "prefabs/BadLayer.json: at /root/layer: expected a layer number 0-31 or a layer name"},
        {"prefab file that is a scene file", R"({"objects": [{"prefab": "NotPrefab"}]})",
         R"(prefabs/NotPrefab.json: at /objects: expected only the key "root")"},
        {"unresolved reference inside a prefab", R"({"objects": [{"prefab": "BadRef"}]})",
         "prefabs/BadRef.json: at /root/components/0/fields/target: the reference \"Nope\" does "
         "not resolve: no "
         "object at that path below the prefab's root (\".\" is the root)"},
        {"unknown instance key", R"({"objects": [{"prefab": "Box", "override": []}]})",
         R"(scenes/Test.json: at /objects/0/override: expected one of the keys "prefab", "name", "tag", "layer", "active", "position", "rotation", "scale", "overrides", "children", "addComponents")"},
        {"override path not in the prefab",
         R"({"objects": [{"prefab": "Box", "overrides": [{"path": "Lid/Handle"}]}]})",
         "scenes/Test.json: at /objects/0/overrides/0/path: expected the path of an object of "
         "prefab \"Box\" (\"\" "
         "for its root), not \"Lid/Handle\""},
        {"override without a path",
         R"({"objects": [{"prefab": "Box", "overrides": [{"active": false}]}]})",
         "scenes/Test.json: at /objects/0/overrides/0/path: expected the path of an object of "
         "prefab \"Box\" (\"\" "
         "for its root)"},
        {"override of a component the object lacks",
         R"({"objects": [{"prefab": "Box", "overrides": [{"path": "Lid", "components": [{"type": "Probe", "index": 1}]}]}]})",
         "scenes/Test.json: at /objects/0/overrides/0/components/0: expected a Probe component "
         "number 1 (counting "
         "from 0) on \"Lid\" of prefab \"Box\", which has 1"},
        {"override with a negative index",
         R"({"objects": [{"prefab": "Box", "overrides": [{"path": "Body", "components": [{"type": "Plain", "index": -1}]}]}]})",
         "scenes/Test.json: at /objects/0/overrides/0/components/0/index: expected which component "
         "of that type, "
         "0 for the first"},
        {"override of an unknown field",
         R"({"objects": [{"prefab": "Box", "overrides": [{"path": "Body", "components": [{"type": "Plain", "fields": {"vlue": 2}}]}]}]})",
         "scenes/Test.json: at /objects/0/overrides/0/components/0/fields/vlue: expected a field "
         "of Plain (value), "
         "not \"vlue\""},
        {"unknown override key",
         R"({"objects": [{"prefab": "Box", "overrides": [{"path": "", "position": [0,0,0], "colour": 1}]}]})",
         R"(scenes/Test.json: at /objects/0/overrides/0/colour: expected one of the keys "path", "active", "name", "tag", "layer", "position", "rotation", "scale", "components")"},
        {"override with a bad layer",
         R"({"objects": [{"prefab": "Box", "overrides": [{"path": "Lid", "layer": -1}]}]})",
         "scenes/Test.json: at /objects/0/overrides/0/layer: expected a layer number 0-31 or a "
         "layer name"},
        {"bad added component",
         R"({"objects": [{"prefab": "Box", "addComponents": [{"type": "Nope"}]}]})",
         "scenes/Test.json: at /objects/0/addComponents/0/type: expected a registered component "
         "type, not \"Nope\" "
         "(registered: Button, Plain, Probe, SampleCounter)"},
        {"instance nested too deep",
         [] {
             std::string s = R"({"prefab": "Deep"})";
             for (int i = 0; i < 25; ++i) s = R"({"name": "n", "children": [)" + s + "]}";
             return R"({"objects": [)" + s + "]}";
         }(),
         [] {
             std::string at = "/objects/0";
             for (int i = 0; i < 25; ++i) at += "/children/0";
             return "scenes/Test.json: at " + at +
                    ": expected objects nested at most 64 levels deep (prefab \"Deep\" is 40 "
                    "levels deep)";
         }()},
    };
}

class SceneErrors : public ::testing::TestWithParam<BadFile> {};

TEST_P(SceneErrors, RefusedWithTheExactMessage) {
    // Each case makes its own loader, so nothing a previous case loaded or failed to load can
    // change its result.
    PrefabLoader prefabs = PrefabLoader::fromTexts(prefabTexts());
    // The count is taken after the loader is made, and the loader still exists at the second
    // count, so the two differ only by what the failed load itself created and did not destroy.
    std::size_t before = liveObjectCount();
    // The row's description is printed on failure.
    EXPECT_EQ(sceneError(GetParam().text, prefabs), GetParam().error) << GetParam().what;
    EXPECT_EQ(liveObjectCount(), before) << "a failed load left objects behind";
}

// The last argument turns each row's description into a test name, so a failing row can be found
// and run by itself. Two rows that ended up with the same name would be refused by GoogleTest.
INSTANTIATE_TEST_SUITE_P(Table, SceneErrors, ::testing::ValuesIn(badFiles()),
                         [](const ::testing::TestParamInfo<BadFile>& info) {
                             std::string name;
                             for (char c : std::string(info.param.what)) {
                                 // Test names may hold only letters, digits and underscores, so
                                 // "unknown key (a typo)" becomes unknown_key__a_typo_. The cast
                                 // is needed because isalnum is undefined for negative values,
                                 // which a plain char can have.
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// ---- caps ----------------------------------------------------------------------------

TEST(SceneCaps, ObjectNesting) {
    // The text grows from the inside out: the leaf comes first and each turn puts a parent around
    // it. The leaf is therefore the deepest object and the only one past the limit.
    std::string s = R"({"name": "leaf"})";
    for (int i = 0; i < 64; ++i) s = R"({"name": "n", "children": [)" + s + "]}";  // 65 levels
    std::string at = "/objects/0";
    // The leaf has 64 parents, so its path has 64 children steps. The error names that object
    // rather than the root of the chain.
    for (int i = 0; i < 64; ++i) at += "/children/0";
    EXPECT_EQ(sceneError(R"({"objects": [)" + s + "]}"),
              "scenes/Test.json: at " + at + ": expected objects nested at most 64 levels deep");

    std::string ok = R"({"name": "leaf"})";
    for (int i = 0; i < 63; ++i) ok = R"({"name": "n", "children": [)" + ok + "]}";  // 64 levels
    // One parent fewer puts the leaf at level 64, which is still allowed. Together with the case
    // above this fixes the limit exactly, so a check that is off by one in either direction fails.
    EXPECT_EQ(sceneError(R"({"objects": [)" + ok + "]}"), "");
}

TEST(SceneCaps, JsonNesting) {
    // The 257th bracket is refused as soon as it is read, and with one bracket a column that is
    // column 257. The text is never closed, so a parser that read on to the end would report a
    // syntax error instead, and one that recursed for each bracket could run out of stack on a
    // million of them.
    EXPECT_EQ(
        sceneError(std::string(1000000, '[')),
        "scenes/Test.json: at line 1, column 257: expected JSON nested at most 256 levels deep");
    // The second brace stands where a key has to be, so the text breaks the grammar at column 2,
    // with just one level open. The nesting limit plays no part, and the syntax message is the one
    // expected.
    EXPECT_EQ(sceneError(std::string(1000000, '{')),  // an object needs a key first
              "scenes/Test.json: at line 1, column 2: not valid JSON: syntax error while parsing "
              "object key - "
              "unexpected '{'; expected string literal");
    // Deep inside a field value, on a later line; brackets inside strings do not count.
    std::string line2 =
        R"({"name": "[[[{{{", "components": [{"type": "Plain", "fields": {"value": )";
    // The brackets are balanced, so the whole text is valid JSON and only its depth can be the
    // reason for the refusal.
    std::string deep = std::string(300, '[') + std::string(300, ']');
    // Six levels are open before the value (two on line 1), so its 251st '[' is the 257th.
    std::size_t column = line2.size() + (257 - 6);
    EXPECT_EQ(sceneError("{\"objects\": [\n" + line2 + deep + "}}]}]}"),
              "scenes/Test.json: at line 2, column " + std::to_string(column) +
                  ": expected JSON nested at most 256 levels deep");
}

TEST(SceneCaps, StringLength) {
    // One byte more than the limit. The same text serves below as a name, as a reference inside a
    // field and as a key.
    std::string longName(65537, 'a');
    EXPECT_EQ(sceneError(R"({"objects": [{"name": ")" + longName + R"("}]})"),
              "scenes/Test.json: at /objects/0/name: expected a string of at most 65536 bytes");
    // Exactly 65536 bytes still load, so the limit itself is an allowed length.
    EXPECT_EQ(sceneError(R"({"objects": [{"name": ")" + std::string(65536, 'a') + R"("}]})"), "");
    // Inside a field value, which the loader otherwise leaves to the field's codec.
    EXPECT_EQ(
        sceneError(
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"targets": [null, {"ref": ")" +
            longName + R"("}]}}]}]})"),
        "scenes/Test.json: at /objects/0/components/0/fields/targets/1/ref: expected a string of "
        "at most "
        "65536 bytes");
    // A key that long.
    EXPECT_EQ(sceneError(R"({"objects": [{"name": "A", ")" + longName + R"(": 1}]})"),
              "scenes/Test.json: at /objects/0: expected keys of at most 65536 bytes");
}

TEST(SceneCaps, ObjectCount) {
    std::string text = R"({"objects": [)";
    // The loop includes 100000, so it writes 100001 objects, numbered from 0. The last one, at
    // /objects/100000, is the first over the limit and the one the message names. The comma goes
    // in front of each object but the first, as JSON allows none at the end of a list.
    for (int i = 0; i <= 100000; ++i) text += (i ? "," : "") + std::string(R"({"name":"o"})");
    text += "]}";
    EXPECT_EQ(sceneError(text),
              "scenes/Test.json: at /objects/100000: expected at most 100000 objects in one file, "
              "prefab instances "
              "included");
}

TEST(SceneCaps, ObjectCountThroughPrefabs) {
    // 1,000 objects a prefab, 101 instances: refused before the 101st is copied.
    std::string children;
    // With the root, the 999 children make 1,000 objects for each instance.
    for (int i = 0; i < 999; ++i) children += (i ? "," : "") + std::string(R"({"name":"c"})");
    PrefabLoader prefabs = PrefabLoader::fromTexts(
        {{"Big", R"({"root": {"name": "Big", "children": [)" + children + "]}}"}});
    std::string text = R"({"objects": [)";
    // The first 100 instances come to exactly 100,000 objects, which is allowed. The one at index
    // 100 would bring the total to 101,000, though the scene file itself lists only 101 entries;
    // the limit counts what the instances expand to.
    for (int i = 0; i < 101; ++i) text += (i ? "," : "") + std::string(R"({"prefab":"Big"})");
    text += "]}";
    // The message is the same as for plain objects, and its path names the instance that does not
    // fit, not an object inside the prefab.
    EXPECT_EQ(sceneError(text, prefabs),
              "scenes/Test.json: at /objects/100: expected at most 100000 objects in one file, "
              "prefab instances "
              "included");
}

TEST(SceneCaps, FileSize) {
    // The text is nothing but spaces, which as JSON would be a syntax error. Getting the size
    // message instead shows that the size is checked before parsing starts.
    std::string text(SceneLimits::kMaxFileBytes + 1, ' ');
    // The limit is 64 * 1024 * 1024 = 67108864 bytes and the text is one longer. The message gives
    // both numbers but no line or path, since it concerns the file as a whole. Both are written
    // out here, so changing the constant means changing this text as well.
    EXPECT_EQ(sceneError(text),
              "scenes/Test.json: expected a file of at most 67108864 bytes (it has 67108865)");
}

}  // namespace
}  // namespace velmar::scenetest
