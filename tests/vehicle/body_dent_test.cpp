// The dent model on its own: where vertices go for a hit, and where they never go.
#include "platform/vehicle/body_dent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "vehicle/test_meshes.h"

namespace velmar {
namespace {

const Vec3 kSize{2, 1, 4};  // a car-sized body: 2 wide, 1 high, 4 long

Mesh body() {
    return test::gridBox(kSize, 8);
}

DentImpact frontHit(float speed, float randomness = 0) {
    DentImpact hit;
    hit.point = {0, 0, 2};    // middle of the nose
    hit.normal = {0, 0, -1};  // from the wall into the car
    hit.speed = speed;
    hit.randomness = randomness;
    return hit;
}

// How far in the vertex nearest the contact went, for a fresh body.
float depthAtContact(const DentImpact& hit, const DentSettings& s) {
    Mesh m = body();
    Random rng(1);
    dentMesh(m, hit, s, rng);
    float deepest = 0;
    for (const Vec3& v : m.vertices) {
        if (std::abs(v.x) < 1e-4f && std::abs(v.y) < 1e-4f && v.z > 0) {
            deepest = std::max(deepest, 2 - v.z);
        }
    }
    return deepest;
}

TEST(BodyDentTest, PushesNearbyVerticesInwardAndLeavesFarOnesAlone) {
    DentSettings s;
    Mesh before = body();
    Mesh m = before;
    Random rng(1);
    int moved = dentMesh(m, frontHit(20), s, rng);
    ASSERT_GT(moved, 0);
    ASSERT_EQ(m.vertices.size(), before.vertices.size());
    ASSERT_EQ(m.normals.size(), m.vertices.size());
    int counted = 0;
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        Vec3 was = before.vertices[i];
        Vec3 now = m.vertices[i];
        float distance = glm::length(was - frontHit(20).point);
        if (distance > s.radius) {
            EXPECT_EQ(now, was) << "vertex " << i << " is outside the dent";
            continue;
        }
        if (now != was) ++counted;
        EXPECT_LE(now.z, was.z) << "vertex " << i << " moved outward";
        EXPECT_FLOAT_EQ(now.x, was.x);  // no scatter: straight in
        EXPECT_FLOAT_EQ(now.y, was.y);
    }
    EXPECT_EQ(counted, moved);
    // The nose's normals tilt where the panel was pushed in.
    EXPECT_NE(m.normals, before.normals);
}

TEST(BodyDentTest, DeeperForHarderHitsAndShallowerAwayFromTheContact) {
    DentSettings s;
    s.maxDepth = 1;
    float previous = 0;
    for (float speed : {5.0f, 10.0f, 20.0f, 40.0f}) {
        float depth = depthAtContact(frontHit(speed), s);
        EXPECT_GT(depth, previous) << speed << " m/s";
        previous = depth;
    }
    // The cap holds for a very hard hit.
    s.maxDepth = 0.2f;
    EXPECT_NEAR(depthAtContact(frontHit(500), s), 0.2f, 1e-5f);

    // Along the nose's middle row, depth shrinks with distance from the contact.
    const Mesh before = body();
    Mesh m = before;
    Random rng(1);
    dentMesh(m, frontHit(20), DentSettings{}, rng);
    std::map<float, float> depthByX;
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        Vec3 o = before.vertices[i];
        if (o.z == 2 && std::abs(o.y) < 1e-4f && o.x >= 0) depthByX[o.x] = 2 - m.vertices[i].z;
    }
    ASSERT_GE(depthByX.size(), 3u);
    float last = std::numeric_limits<float>::infinity();
    for (auto [x, depth] : depthByX) {
        EXPECT_LE(depth, last) << "at x = " << x;
        last = depth;
    }
    EXPECT_GT(depthByX[0.0f], depthByX[0.5f]);
    EXPECT_GT(depthByX[0.5f], 0.0f);
}


// A harder hit caves in more of the panel: the dent reaches `radius` at the slowest hit
// that marks, further by `radiusPerSpeed` per m/s above it, never past `maxRadius`.
TEST(BodyDentTest, HarderHitsReachFurtherUpToTheWidest) {
    DentSettings s;
    s.radius = 0.3f;
    s.radiusPerSpeed = 0.05f;
    s.maxRadius = 1.0f;
    s.minImpactSpeed = 2;
    s.depthPerSpeed = 0.05f;
    s.maxDepth = 0.4f;
    const Mesh before = test::gridBox(kSize, 32);  // 6.25 cm across the nose
    struct Case {
        float speed;
        float reach;  // expected
    };
    for (const Case& c : {Case{4, 0.4f}, Case{10, 0.7f}, Case{16, 1.0f}, Case{40, 1.0f}}) {
        Mesh m = before;
        Random rng(1);
        dentMesh(m, frontHit(c.speed), s, rng);
        float furthest = 0;
        for (std::size_t i = 0; i < m.vertices.size(); ++i) {
            if (m.vertices[i] == before.vertices[i]) continue;
            furthest = std::max(furthest, glm::length(before.vertices[i] - frontHit(0).point));
        }
        EXPECT_LT(furthest, c.reach) << c.speed << " m/s";
        EXPECT_GT(furthest, c.reach - 0.1f) << c.speed << " m/s";
    }
    // Without a widening the reach stays at the radius, however hard the hit.
    s.radiusPerSpeed = 0;
    Mesh m = before;
    Random rng(1);
    dentMesh(m, frontHit(40), s, rng);
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        if (m.vertices[i] != before.vertices[i]) {
            EXPECT_LT(glm::length(before.vertices[i] - frontHit(0).point), s.radius);
        }
    }
}
TEST(BodyDentTest, PushesIntoTheBodyWhicheverWayTheNormalFaces) {
    DentImpact flipped = frontHit(20);
    flipped.normal = -flipped.normal;
    Mesh a = body(), b = body();
    Random ra(1), rb(1);
    dentMesh(a, frontHit(20), DentSettings{}, ra);
    dentMesh(b, flipped, DentSettings{}, rb);
    EXPECT_EQ(a.vertices, b.vertices);
}

TEST(BodyDentTest, SoftOrBrokenHitsLeaveTheMeshAlone) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        DentImpact hit;
    };
    DentImpact soft = frontHit(1.9f);  // below the 2 m/s threshold
    DentImpact noNormal = frontHit(20);
    noNormal.normal = Vec3(0);
    DentImpact nanSpeed = frontHit(nan);
    DentImpact nanPoint = frontHit(20);
    nanPoint.point.x = nan;
    DentImpact farAway = frontHit(20);
    farAway.point = {0, 0, 10};
    const Case cases[] = {{"soft", soft},
                          {"no normal", noNormal},
                          {"nan speed", nanSpeed},
                          {"nan point", nanPoint},
                          {"far away", farAway}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh m = body();
        Random rng(1);
        EXPECT_EQ(dentMesh(m, c.hit, DentSettings{}, rng), 0);
        EXPECT_EQ(m.vertices, body().vertices);
    }
    Mesh empty;
    Random rng(1);
    EXPECT_EQ(dentMesh(empty, frontHit(20), DentSettings{}, rng), 0);
}

TEST(BodyDentTest, RepeatedHitsNeverTurnTheBodyInsideOut) {
    DentSettings s;
    s.maxDepth = 10;  // far deeper than the car is long
    s.radius = 1.5f;
    const Mesh before = body();
    Mesh m = before;
    Random rng(3);
    for (int i = 0; i < 200; ++i) dentMesh(m, frontHit(300, 50), s, rng);
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        Vec3 v = m.vertices[i];
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        // Nothing of the front half crossed the middle of the body; the rear half is
        // out of reach and stays as it was.
        if (before.vertices[i].z > 0) {
            EXPECT_GT(v.z, 0) << i;
        } else {
            EXPECT_EQ(v, before.vertices[i]) << i;
        }
    }
    // ... and the middle of the nose really was driven deep in.
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        if (before.vertices[i] == frontHit(0).point) {
            EXPECT_LT(m.vertices[i].z, 1.0f);
        }
    }
}

TEST(BodyDentTest, ScatterIsBoundedReproducibleAndKeepsSeamsClosed) {
    DentSettings s;
    const float randomness = 50;  // the fastest the game reports
    auto dented = [&](std::uint64_t seed) {
        Mesh m = body();
        Random rng(seed);
        dentMesh(m, frontHit(25, randomness), s, rng);
        return m;
    };
    Mesh plain = body();
    Random rng0(7);
    dentMesh(plain, frontHit(25, 0), s, rng0);
    Mesh a = dented(7);
    EXPECT_EQ(a.vertices, dented(7).vertices);  // same seed, same dent
    EXPECT_NE(a.vertices, dented(8).vertices);  // another seed, another dent
    EXPECT_NE(a.vertices, plain.vertices);      // the randomness shows

    const Mesh original = body();
    float peak = std::min((25 - s.minImpactSpeed) * s.depthPerSpeed, s.maxDepth);
    std::map<std::tuple<float, float, float>, Vec3> landed;
    for (std::size_t i = 0; i < a.vertices.size(); ++i) {
        Vec3 offset = a.vertices[i] - original.vertices[i];
        // Still a dent: inward only, never deeper than twice the plain push, and sideways
        // by no more than the push itself.
        EXPECT_GE(-offset.z, 0.0f) << i;
        EXPECT_LE(-offset.z, 2 * peak + 1e-5f) << i;
        EXPECT_LE(std::abs(offset.x), peak + 1e-5f) << i;
        EXPECT_LE(std::abs(offset.y), peak + 1e-5f) << i;
        // Every copy of a shared position lands in the same place.
        const Vec3& o = original.vertices[i];
        auto [it, fresh] = landed.emplace(std::make_tuple(o.x, o.y, o.z), a.vertices[i]);
        if (!fresh) {
            EXPECT_EQ(it->second, a.vertices[i]) << "seam opened at vertex " << i;
        }
    }
}

// A panel is a thin shell whose own middle is just under its skin: pushed towards that,
// it could hardly move. Given the body's middle it dents as the body under it does.
TEST(BodyDentTest, APanelDentsTowardsTheMiddleOfTheBodyItIsOn) {
    DentSettings s;
    Mesh bonnet;  // the nose's skin alone: the body's +Z face
    test::addGridFace(bonnet, {-1, -0.5f, 2}, {2, 0, 0}, {0, 1, 0}, 8);
    bonnet.recalculateNormals();
    Mesh alone = bonnet;
    Random rng(1);
    dentMesh(alone, frontHit(20), s, rng);
    Mesh onTheCar = bonnet;
    DentImpact hit = frontHit(20);
    hit.centre = Vec3(0);
    dentMesh(onTheCar, hit, s, rng);
    Mesh whole = body();
    dentMesh(whole, frontHit(20), s, rng);

    // How far in the skin at the contact went.
    auto deepest = [](const Mesh& before, const Mesh& after) {
        for (std::size_t i = 0; i < before.vertices.size(); ++i) {
            if (before.vertices[i] == frontHit(0).point) return 2 - after.vertices[i].z;
        }
        return -1.0f;
    };
    EXPECT_LT(deepest(bonnet, alone), 0.01f);
    EXPECT_NEAR(deepest(bonnet, onTheCar), deepest(body(), whole), 1e-4f);
    EXPECT_GT(deepest(bonnet, onTheCar), 0.1f);
}

// Buckling: a crushed nose squeezes the top and sides behind it into ridges that stand
// out from the body (seen from above or behind, where the push alone only slides them),
// as high as the share of the travel and no higher, none at the struck face, nothing
// pushed back out along the push, and no face turned over however hard and often the
// car is hit.
TEST(BodyDentTest, TheSkinBehindACrushedNoseBucklesIntoRidges) {
    DentSettings s;
    s.radius = 0.9f;
    s.maxDepth = 0.3f;
    s.depthPerSpeed = 0.02f;
    s.buckle = 0.4f;
    s.buckleLength = 0.4f;
    const Mesh original = test::gridBox(kSize, 20);
    Mesh m = original;
    Random rng(3);
    DentImpact hit = frontHit(30);
    hit.point = {0, 0.5f, 2};  // the top edge of the nose
    ASSERT_GT(dentMesh(m, hit, s, rng), 0);

    float tallest = 0;
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        const Vec3 was = original.vertices[i];
        const Vec3 offset = m.vertices[i] - was;
        EXPECT_LE(offset.z, 1e-6f) << i << ": pushed back out";
        if (was.y > 0.49f) {  // the roof: it rises, by no more than its share of the travel
            EXPECT_GE(offset.y, -1e-6f) << i;
            EXPECT_LE(offset.y, s.buckle * s.maxDepth + 1e-5f) << i;
            tallest = std::max(tallest, offset.y);
            if (was.z > 1.99f) {
                EXPECT_NEAR(offset.y, 0, 1e-5f) << i << ": the struck face";
            }
        }
    }
    EXPECT_GT(tallest, 0.5f * s.buckle * s.maxDepth) << "a ridge a player can see";

    // Ridges, not a slope: along the middle of the roof the rise goes up and down again.
    std::vector<std::pair<float, float>> crest;  // (z before, rise) on the centre line
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        const Vec3 was = original.vertices[i];
        if (was.y > 0.49f && std::abs(was.x) < 1e-4f && was.z > 2 - s.radius)
            crest.emplace_back(was.z, m.vertices[i].y - was.y);
    }
    std::sort(crest.begin(), crest.end());
    int turns = 0;
    for (std::size_t i = 2; i < crest.size(); ++i) {
        const float a = crest[i - 1].second - crest[i - 2].second;
        const float b = crest[i].second - crest[i - 1].second;
        if (a * b < 0) ++turns;
    }
    EXPECT_GE(turns, 2);

    // Hit after hit: every face keeps facing the way it did.
    for (int k = 0; k < 6; ++k) {
        DentImpact again = hit;
        again.point.x = -0.8f + 0.3f * static_cast<float>(k);
        dentMesh(m, again, s, rng);
    }
    for (std::size_t t = 0; t + 2 < original.indices.size(); t += 3) {
        auto normal = [&](const Mesh& mesh) {
            const Vec3 a = mesh.vertices[mesh.indices[t]];
            const Vec3 b = mesh.vertices[mesh.indices[t + 1]];
            const Vec3 c = mesh.vertices[mesh.indices[t + 2]];
            return glm::cross(b - a, c - a);
        };
        EXPECT_GT(glm::dot(normal(original), normal(m)), 0.0f) << "face " << t / 3 << " turned over";
    }
}

}  // namespace
}  // namespace velmar
