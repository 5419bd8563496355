// Car bodies from shape data: the parts a shape asks for are built around their
// anchors and shared; the pieces are cut from the body (a panel that comes off leaves
// a recess, windows only above the window line, an open bed really open); a mesh
// filter shows the part it names; and a shape no body can be built from is refused
// with the reason, at its key of the scene file.
#include "platform/render/car_shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/render/car_body.h"
#include "platform/render/mesh_filter.h"
#include "render/render_test_util.h"

namespace velmar {
namespace {

// A small pickup: a cab with a roof and a windscreen, an open bed behind it, two
// arches, doors, a bonnet, a tailgate, bumpers, lamps and a grille.
CarShape pickup() {
    CarShape s;
    s.side = {{-2, -0.2f, 0.4f}, {-0.5f, -0.25f, 0.4f}, {-0.5f, -0.25f, 1},
              {0.5f, -0.25f, 1}, {1, -0.25f, 0.45f}, {2, -0.2f, 0.3f}};
    s.plan = {{-2, 0.9f}, {2, 0.85f}};
    s.belt = 0.4f;
    s.arches = {{-1.2f, -0.25f, 0.45f}, {1.2f, -0.25f, 0.45f}};
    s.bed = {-2, -0.5f, 0.05f};
    s.panels = {{"bonnet", "lid", 1.05f, 1.9f}, {"door", "side", -0.45f, 0.6f},
                {"tailgate", "tailgate", 0, 0}};
    s.bumpers = {0.2f, -0.05f};
    s.headlights = {0.6f, 0.1f, 0.3f, 0.12f};
    s.taillights = {0.7f, 0.2f, 0.1f, 0.2f};
    s.grille = {0, 0.12f, 0.6f, 0.14f};
    return s;
}

// The highest point of `mesh` (placed at `anchor`) within the box around x = 0.
float topWithin(const Mesh& mesh, Vec3 anchor, float halfX, float z0, float z1) {
    float top = -100;
    for (const Vec3& v : mesh.vertices) {
        const Vec3 p = v + anchor;
        if (std::abs(p.x) <= halfX && p.z >= z0 && p.z <= z1) top = std::max(top, p.y);
    }
    return top;
}

TEST(CarShapeTest, AShapeBuildsEveryPartItAsksForAroundItsAnchor) {
    const auto parts = buildCarParts(pickup());
    const char* expected[] = {"body",       "glass",      "bonnet",     "doorL",      "doorR",
                              "tailgate",   "bumperF",    "bumperR",    "plateF",     "plateR",
                              "headlightL", "headlightR", "taillightL", "taillightR", "grille",
                              "mirrorL",    "mirrorR"};
    EXPECT_EQ(parts->size(), std::size(expected));
    for (const char* name : expected) {
        auto it = parts->find(name);
        ASSERT_NE(it, parts->end()) << name;
        const Mesh& m = *it->second.mesh;
        ASSERT_FALSE(m.indices.empty()) << name;
        EXPECT_EQ(m.normals.size(), m.vertices.size()) << name;
        if (std::string(name) != "body") {
            // Centred on its anchor, to the centimetre the anchor is rounded to.
            const Vec3 centre = (m.boundsMin() + m.boundsMax()) * 0.5f;
            EXPECT_LT(glm::length(centre), 0.01f) << name;
        }
    }
    EXPECT_EQ(parts->at("body").anchor, Vec3(0));
    // Pairs sit mirrored about the middle of the car.
    EXPECT_NEAR(parts->at("doorL").anchor.x, -parts->at("doorR").anchor.x, 1e-4f);
    EXPECT_LT(parts->at("headlightL").anchor.x, 0);
    EXPECT_GT(parts->at("headlightL").anchor.z, 1.8f) << "at the front";
    EXPECT_LT(parts->at("taillightR").anchor.z, -1.8f) << "at the rear";
    EXPECT_EQ(buildCarParts(pickup()), parts) << "the same shape shares its parts";
}

TEST(CarShapeTest, PiecesAreCutFromTheBody) {
    const CarShape s = pickup();
    const auto parts = buildCarParts(s);
    const Mesh& body = *parts->at("body").mesh;
    // Under the right door the body is pressed in, so a door that has come off leaves a
    // visible gap; away from the door the flank is where the door's outside is.
    const CarPart& door = parts->at("doorR");
    float doorOut = -1, bodyUnder = -1, bodyBeside = -1;
    for (const Vec3& v : door.mesh->vertices) doorOut = std::max(doorOut, (v + door.anchor).x);
    for (const Vec3& v : body.vertices) {
        if (v.y < -0.05f || v.y > 0.25f) continue;
        if (v.z > -0.3f && v.z < 0.45f) bodyUnder = std::max(bodyUnder, v.x);
        if (v.z > -1.0f && v.z < -0.7f) bodyBeside = std::max(bodyBeside, v.x);
    }
    EXPECT_GT(doorOut - bodyUnder, 0.02f);
    EXPECT_LT(std::abs(doorOut - bodyBeside), 0.02f);
    // Windows only above the window line, and the bed open down to its floor.
    for (const Vec3& v : parts->at("glass").mesh->vertices) {
        EXPECT_GE((v + parts->at("glass").anchor).y, s.belt - 0.01f);
    }
    EXPECT_NEAR(topWithin(body, Vec3(0), 0.4f, -1.9f, -1.7f), s.bed.z, 0.03f) << "bed floor";
    EXPECT_GT(topWithin(body, Vec3(0), 0.4f, -0.2f, 0.3f), 0.95f) << "cab roof";
    const CarPart& tailgate = parts->at("tailgate");
    EXPECT_GT(topWithin(*tailgate.mesh, tailgate.anchor, 2, -2.1f, -1.9f), s.belt - 0.05f)
        << "the tailgate closes the bed";
}

TEST(CarShapeTest, AMeshFilterShowsThePartOfItsSource) {
    World world;
    EXPECT_EQ(rendertest::loadScene(world, R"({"objects": [
        {"name": "Car", "components": [{"type": "CarBody", "fields": {"shape": {
            "side": [[-2, -0.2, 0.3], [0, -0.25, 1], [2, -0.2, 0.3]],
            "plan": [[-2, 0.8], [2, 0.8]],
            "panels": [{"name": "bonnet", "kind": "lid", "from": 1, "to": 1.9}]}}}],
         "children": [
            {"name": "Body", "components": [
                {"type": "MeshFilter", "fields": {"source": {"ref": "Car"}, "part": "body"}}]},
            {"name": "Bonnet", "components": [
                {"type": "MeshFilter", "fields": {"source": {"ref": "Car"}, "part": "bonnet"}}]},
            {"name": "Nothing", "components": [
                {"type": "MeshFilter", "fields": {"source": {"ref": "Car"}, "part": "spoiler"}}]}
         ]}]})"),
              "");
    auto* source = world.find("Car")->getComponent<CarBody>();
    auto* bonnet = world.find("Car/Bonnet")->getComponent<MeshFilter>();
    ASSERT_TRUE(source && bonnet);
    EXPECT_EQ(&bonnet->mesh(), source->partMesh("bonnet").get());
    EXPECT_EQ(&world.find("Car/Body")->getComponent<MeshFilter>()->mesh(),
              source->partMesh("body").get());
    EXPECT_TRUE(world.find("Car/Nothing")->getComponent<MeshFilter>()->mesh().indices.empty());
    // Once shown, a part stays with its object, and an edited copy is its own.
    const Mesh* shown = &bonnet->mesh();
    world.find("Car/Bonnet")->setParent(nullptr, true);
    EXPECT_EQ(&bonnet->mesh(), shown);
    bonnet->editableMesh().vertices.front().y += 1;
    EXPECT_NE(&bonnet->mesh(), shown);
    EXPECT_NE(source->partMesh("bonnet")->vertices.front(), bonnet->mesh().vertices.front());
}

TEST(CarShapeTest, ShapesNoBodyCanBeBuiltFromAreRefusedWithTheReason) {
    struct Case {
        const char* label;
        std::function<void(CarShape&)> edit;
        const char* says;
    };
    const Case cases[] = {
        {"one side point", [](CarShape& s) { s.side.resize(1); }, "at least two"},
        {"side out of order", [](CarShape& s) { std::swap(s.side[0], s.side[4]); }, "order of z"},
        {"three at one z", [](CarShape& s) { s.side.insert(s.side.begin() + 1, s.side[1]); },
         "at most two points"},
        {"top under the sill", [](CarShape& s) { s.side[3].z = -1; }, "top at or above"},
        {"plan not rising", [](CarShape& s) { s.plan[1].x = s.plan[0].x; }, "rising order"},
        {"no width", [](CarShape& s) { s.plan[0].y = 0; }, "above zero"},
        {"negative lean", [](CarShape& s) { s.tumblehome = -0.1f; }, "zero or more"},
        {"tiny step", [](CarShape& s) { s.step = 0.001f; }, "a step of at least"},
        {"unknown panel", [](CarShape& s) { s.panels[0].kind = "hatch"; }, "\"hatch\""},
        {"nameless panel", [](CarShape& s) { s.panels[0].name.clear(); }, "names"},
        {"bed backwards", [](CarShape& s) { s.bed = {1, -1, 0}; }, "from at or before to"},
        {"arch of no size", [](CarShape& s) { s.arches[0].z = 0; }, "radius above zero"},
    };
    EXPECT_EQ(checkCarShape(pickup()), std::nullopt);
    for (const Case& c : cases) {
        CarShape s = pickup();
        c.edit(s);
        auto problem = checkCarShape(s);
        ASSERT_TRUE(problem) << c.label;
        EXPECT_NE(problem->find(c.says), std::string::npos) << c.label << ": " << *problem;
        EXPECT_TRUE(buildCarParts(s)->empty()) << c.label << ": nothing is built from it";
    }
    // In a scene file, at the shape's key.
    const std::string error = rendertest::sceneError(R"({"objects": [{"name": "Car",
        "components": [{"type": "CarBody", "fields": {"shape": {
            "side": [[0, 0, 1]], "plan": [[-1, 1], [1, 1]]}}}]}]})");
    EXPECT_NE(error.find("/objects/0/components/0/fields/shape"), std::string::npos) << error;
    EXPECT_NE(error.find("at least two"), std::string::npos) << error;
}

}  // namespace
}  // namespace velmar
