// Procedural shapes: every shape builds well-formed geometry of the size it was asked
// for (closed and facing outwards where it should be), and scene files cannot ask for
// a shape that does not exist or a size no mesh can be built from.
#include "platform/render/mesh_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "platform/render/mesh_filter.h"
#include "render/render_test_util.h"

namespace velmar {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// With 32 segments a round cross-section loses little: a 32-sided polygon covers about 99.4% of
// its circle, well within the 6% allowed for volumes. As 32 divides by 4, a circle that starts on
// an axis also has corners on all four axis directions, so the bounds reach the full radius.
MeshShape shape(std::string name) {
    MeshShape s;
    s.shape = std::move(name);
    s.segments = 32;
    return s;
}

// One shape to build and what must come out of it: the corners of its bounding box, and for a
// closed shape also the volume it encloses.
struct ShapeCase {
    std::string label;
    MeshShape shape;
    Vec3 min, max;
    // When false, the edge and volume checks are skipped and the volume is not read.
    bool closed;
    float volume;  // of the ideal solid (closed shapes)
};

std::vector<ShapeCase> shapeCases() {
    // The shape is taken by value, so the edit works on a copy and the finished description can
    // stand inside the list below.
    auto with = [](MeshShape s, auto edit) {
        edit(s);
        return s;
    };
    // The height of a capsule includes its round ends. With radius 0.5 and height 3 the straight
    // part is 3 - 2 * 0.5 = 2 long, and the two ends make one whole sphere, about 1.571 + 0.524 =
    // 2.094 in all.
    float capsuleVolume = kPi * 0.25f * 2 + 4.0f / 3 * kPi * 0.125f;
    return {
        {"box",
         with(shape("box"),
              [](MeshShape& s) {
                  s.size = {2, 1, 4};
              }),
         {-1, -0.5f, -2},
         {1, 0.5f, 2},
         true,
         8},
        {"plane",
         with(shape("plane"),
              [](MeshShape& s) {
                  // A plane has no thickness, so its size in y is zero and both bounds lie at y =
                  // 0.
                  s.size = {10, 0, 6};
              }),
         {-5, 0, -3},
         {5, 0, 3},
         false,
         0},
        {"ramp",
         with(shape("ramp"),
              [](MeshShape& s) {
                  // The ramp is half of a 4 x 1 x 6 box, so its volume is 24 / 2 = 12. It stands
                  // on y = 0, whereas the box is centred on its origin.
                  s.size = {4, 1, 6};
              }),
         {-2, 0, -3},
         {2, 1, 3},
         true,
         12},
        {"cylinder",
         with(shape("cylinder"),
              [](MeshShape& s) {
                  s.radius = 0.5f;
                  s.height = 3;
              }),
         {-0.5f, -1.5f, -0.5f},
         {0.5f, 1.5f, 0.5f},
         true,
         kPi * 0.25f * 3},
        {"wheel",
         with(shape("wheel"),
              [](MeshShape& s) {
                  // The wheel's axle lies along X: the width gives the extent in x, 0.15 to each
                  // side, and the radius gives those in y and z.
                  s.radius = 0.4f;
                  s.width = 0.3f;
              }),
         {-0.15f, -0.4f, -0.4f},
         {0.15f, 0.4f, 0.4f},
         true,
         kPi * 0.16f * 0.3f},
        {"sphere",
         with(shape("sphere"), [](MeshShape& s) { s.radius = 2; }),
         {-2, -2, -2},
         {2, 2, 2},
         true,
         4.0f / 3 * kPi * 8},
        {"capsule",
         with(shape("capsule"),
              [](MeshShape& s) {
                  s.radius = 0.5f;
                  s.height = 3;
              }),
         {-0.5f, -1.5f, -0.5f},
         {0.5f, 1.5f, 0.5f},
         true,
         capsuleVolume},
        {"capsule as a sphere",
         with(shape("capsule"),
              [](MeshShape& s) {
                  s.radius = 0.5f;
                  // The height is exactly twice the radius, so the straight part has length zero.
                  // It must not leave triangles without area, which the test refuses.
                  s.height = 1;
              }),
         {-0.5f, -0.5f, -0.5f},
         {0.5f, 0.5f, 0.5f},
         true,
         4.0f / 3 * kPi * 0.125f},
        {"ring",
         with(shape("ring"),
              [](MeshShape& s) {
                  // The radius runs to the middle of the tube and the width is the tube's
                  // thickness, so the outer edge is at 1 + 0.2 / 2 = 1.1. The volume is the tube's
                  // section, pi * 0.01, times the 2 * pi long circle through its middle.
                  s.radius = 1;
                  s.width = 0.2f;
              }),
         {-1.1f, -0.1f, -1.1f},
         {1.1f, 0.1f, 1.1f},
         true,
         2 * kPi * kPi * 1 * 0.01f},
        {"wheel with few segments",
         with(shape("wheel"),
              [](MeshShape& s) {
                  s.radius = 1;
                  s.width = 1;
                  // Three segments make the section an equilateral triangle with one corner at z =
                  // 1 and the others at z = -0.5 and y = 0.866 to either side. Its area is 1.299,
                  // and the bounds are therefore not symmetric in z.
                  s.segments = 3;
              }),
         {-0.5f, -0.866f, -0.5f},
         {0.5f, 0.866f, 1},
         true,
         1.299f},
    };
}

// Positions welded to a grid, so vertices that are duplicated for sharp normals or
// texture seams count as one corner.
using Corner = std::tuple<long, long, long>;
// One grid step is 0.0001, so 0.5 becomes 5000. Rounding to the nearest step absorbs small float
// differences between copies of a corner, and integers give the map keys an exact order.
Corner corner(Vec3 v) {
    return {std::lround(v.x * 1e4f), std::lround(v.y * 1e4f), std::lround(v.z * 1e4f)};
}

TEST(MeshShapesTest, EveryShapeIsWellFormedWithTheRightSize) {
    for (const ShapeCase& c : shapeCases()) {
        SCOPED_TRACE(c.label);
        const Mesh& m = *buildShape(c.shape);
        // These are fatal because the code below indexes the arrays by them. A failure ends the
        // whole test, so later shapes are not checked in that run.
        ASSERT_GT(m.triangleCount(), 0u);
        ASSERT_EQ(m.indices.size() % 3, 0u);
        ASSERT_EQ(m.normals.size(), m.vertices.size());
        ASSERT_EQ(m.uvs.size(), m.vertices.size());
        for (std::uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());

        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(m.boundsMin()[axis], c.min[axis], 1e-3f) << "axis " << axis;
            EXPECT_NEAR(m.boundsMax()[axis], c.max[axis], 1e-3f) << "axis " << axis;
        }

        std::map<std::pair<Corner, Corner>, int> edges;
        float volume = 0;
        for (std::size_t t = 0; t < m.indices.size(); t += 3) {
            std::uint32_t ia = m.indices[t], ib = m.indices[t + 1], ic = m.indices[t + 2];
            Vec3 a = m.vertices[ia], b = m.vertices[ib], c3 = m.vertices[ic];
            // The cross product points to the side from which a, b, c run counter-clockwise, and
            // its length is twice the triangle's area.
            Vec3 face = glm::cross(b - a, c3 - a);
            ASSERT_GT(glm::length(face), 1e-7f) << "a triangle of no area at " << t;
            // The vertex normals must lean the way the winding faces.
            Vec3 normals = m.normals[ia] + m.normals[ib] + m.normals[ic];
            EXPECT_GT(glm::dot(face, normals), 0) << "normals against the winding at " << t;
            // This is the signed volume of the tetrahedron between the triangle and the origin.
            // Triangles facing away from the origin add and those facing it subtract, so over a
            // closed surface the sum is the enclosed volume wherever the origin lies. A mesh wound
            // inside out would give a negative sum.
            volume += glm::dot(a, glm::cross(b, c3)) / 6;
            // Edges are counted with their direction. Two neighbours wound the same way run along
            // their common edge in opposite directions, so each direction has its own entry.
            ++edges[{corner(a), corner(b)}];
            ++edges[{corner(b), corner(c3)}];
            ++edges[{corner(c3), corner(a)}];
        }
        // An open shape has border edges with no partner, which the next checks would reject.
        if (!c.closed) continue;
        // Closed and consistently wound: each edge is met once the other way round.
        for (const auto& [edge, count] : edges) {
            // More than one use means that two triangles are wound against each other or that more
            // than two meet at the edge.
            EXPECT_EQ(count, 1) << "edge used twice in one direction";
            auto back = edges.find({edge.second, edge.first});
            ASSERT_NE(back, edges.end()) << "an open edge";
            EXPECT_EQ(back->second, count);
        }
        // Outward: a positive enclosed volume, close to the ideal solid's.
        EXPECT_NEAR(volume, c.volume, c.volume * 0.06f);
    }
}

TEST(MeshShapesTest, TheSameDescriptionSharesOneMesh) {
    MeshShape a = shape("sphere"), b = shape("sphere");
    // Pointers are compared, not contents: equal descriptions have to give the very same mesh
    // object.
    EXPECT_EQ(buildShape(a), buildShape(b));
    // A single differing field must be enough to get another mesh. This relies on 1 not being the
    // default radius.
    b.radius = 1;
    EXPECT_NE(buildShape(a), buildShape(b));
}

// The mesh is inserted as raw JSON, so the cases can also pass a value that is not an object, such
// as a bare string.
std::string withMesh(const std::string& mesh) {
    return R"({"objects": [{"name": "Thing", "components": [
        {"type": "MeshFilter", "fields": {"mesh": )" +
           mesh + "}}]}]}";
}

TEST(MeshShapesTest, SceneFilesAreRefusedBadShapesWithTheReason) {
    const std::string at = "at /objects/0/components/0/fields/mesh";
    struct Case {
        std::string mesh, message;
    };
    // Locations go down to the field at fault, or stop at the mesh itself when the value is no
    // object at all. Zero is an allowed size, so the size cases use negative numbers.
    const std::vector<Case> cases = {
        {R"({"shape": "blob"})",
         at + "/shape: expected a known shape (box, capsule, cylinder, plane, ramp, ring, "
              "sphere, wheel), not \"blob\""},
        {R"({"shape": 3})", at + "/shape: expected a string"},
        {R"({"shape": "box", "size": [1, -2, 1]})", at + "/size: expected a size of zero or more"},
        {R"({"shape": "sphere", "radius": -1})", at + "/radius: expected a size of zero or more"},
        {R"({"shape": "wheel", "segments": 2})", at + "/segments: expected segments from 3 to 256"},
        {R"({"shape": "ring", "segments": 100000})",
         at + "/segments: expected segments from 3 to 256"},
        {R"({"shape": "box", "colour": "#ff0000"})",
         at + "/colour: expected one of the fields shape, size, radius, height, width, segments"},
        {R"("box")", at + ": expected a shape"},
    };
    for (const Case& c : cases) {
        std::string error = rendertest::sceneError(withMesh(c.mesh));
        // The expected words may stand anywhere in the error, since it has to name the scene file
        // as well.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.mesh << "\n  gave: " << error;
        EXPECT_NE(error.find("scenes/Test.json"), std::string::npos) << error;
    }
}

TEST(MeshShapesTest, AGoodShapeInASceneBuildsThatMesh) {
    World world;
    ASSERT_EQ(rendertest::loadScene(world,
                                    withMesh(R"({"shape": "cylinder", "radius": 2, "height": 1})")),
              "");
    const MeshFilter* filter = world.find("Thing")->getComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->shape().shape, "cylinder");
    // The radius reaches 2 along x, and the height of 1 is split evenly about the origin, which
    // puts the top at 0.5.
    EXPECT_NEAR(filter->mesh().boundsMax().x, 2, 1e-4f);
    EXPECT_NEAR(filter->mesh().boundsMax().y, 0.5f, 1e-4f);
}

}  // namespace
}  // namespace velmar
