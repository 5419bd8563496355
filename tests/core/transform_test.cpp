// Transforms and the math conventions: Y up, +Z forward, Euler angles in degrees
// applied Z, then X, then Y. Cameras, car spawns and wreck physics all lean on these.
#include "platform/core/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/recorder.h"
#include "platform/app/log.h"
#include "platform/core/math.h"
#include "platform/core/world.h"

namespace velmar::test {
namespace {

::testing::AssertionResult near(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    // The tolerance bounds the distance, so it covers the three axes together. A NaN makes the
    // comparison false and therefore fails the check.
    if (glm::distance(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

// Two quaternions describe the same rotation (q and -q do).
::testing::AssertionResult sameRotation(Quat a, Quat b, float tolerance = 1e-4f) {
    // The absolute value makes q and -q equal. The dot is the cosine of half the angle between the
    // rotations, so a tolerance of 1e-4 still accepts about 1.6 degrees of difference.
    float d = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
    if (1 - d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ (|dot| = " << d << ")";
}

// The numbers in the tests below depend on this chain. In the world, Arm stands at (10, 0, -2) and
// Tip at (12, 0, -2), both with scale 2, so changing one local value here changes many
// expectations.
class Transforms : public WorldTest {
  protected:
    // A scaled, turned and raised parent chain: Base > Arm > Tip.
    void SetUp() override {
        WorldTest::SetUp();
        base = world.createObject("Base");
        base->transform().setLocalPosition({10, 0, 0});
        base->transform().setLocalRotation(quatAngleAxis(90, kUp));
        // The scale is equal on all axes, so the turns further down cannot skew it and lossyScale
        // stays an exact {2, 2, 2}.
        base->transform().setLocalScale({2, 2, 2});
        arm = world.createObject("Arm", base);
        arm->transform().setLocalPosition({1, 0, 0});
        arm->transform().setLocalRotation(quatAngleAxis(90, kRight));
        tip = world.createObject("Tip", arm);
        tip->transform().setLocalPosition({0, 1, 0});
    }
    GameObject* base = nullptr;
    GameObject* arm = nullptr;
    GameObject* tip = nullptr;
};

TEST_F(Transforms, WorldPoseComposesUpTheParentChain) {
    // +90 about Y turns +X into -Z; the parent's scale doubles the offset.
    EXPECT_TRUE(near(arm->transform().position(), {10, 0, -2}));
    // Arm turns +Y into +Z (90 about X), then the base turns +Z into +X.
    EXPECT_TRUE(near(tip->transform().position(), {12, 0, -2}));
    // The parent's rotation stands on the left, so the child's is applied first. Swapping the two
    // gives a different rotation.
    EXPECT_TRUE(sameRotation(tip->transform().rotation(),
                             quatAngleAxis(90, kUp) * quatAngleAxis(90, kRight)));
    // Arm's 90 about X turns +Z into -Y, and the base's turn about Y leaves that axis where it is.
    EXPECT_TRUE(near(tip->transform().forward(), {0, -1, 0}));
    EXPECT_TRUE(near(tip->transform().lossyScale(), {2, 2, 2}));
    EXPECT_TRUE(near(tip->transform().transformPoint({0, 0, 0}), tip->transform().position()));
    EXPECT_TRUE(near(tip->transform().inverseTransformPoint({12, 0, -2}), {0, 0, 0}));
}

TEST_F(Transforms, SettingTheWorldPoseUnderAParent) {
    tip->transform().setPosition({3, 4, 5});
    // Set after the position and must not disturb it. Both values are in world space, so the
    // setters have to undo the scale and turns of Base and Arm.
    tip->transform().setRotation(quatFromEuler({10, 20, 30}));
    EXPECT_TRUE(near(tip->transform().position(), {3, 4, 5}));
    EXPECT_TRUE(sameRotation(tip->transform().rotation(), quatFromEuler({10, 20, 30})));
}

TEST_F(Transforms, SetParentKeepsTheWorldPose) {
    GameObject* loose = world.createObject("Loose");
    loose->transform().setPosition({1, 2, 3});
    loose->transform().setRotation(quatFromEuler({0, 30, 0}));
    loose->transform().setLocalScale({4, 4, 4});
    loose->setParent(arm);
    EXPECT_EQ(loose->parent(), arm);
    EXPECT_TRUE(near(loose->transform().position(), {1, 2, 3}));
    EXPECT_TRUE(sameRotation(loose->transform().rotation(), quatFromEuler({0, 30, 0})));
    EXPECT_TRUE(near(loose->transform().lossyScale(), {4, 4, 4}));
    // Arm's world scale is 2, so a world scale of 4 needs a local scale of 4 / 2 = 2.
    EXPECT_TRUE(near(loose->transform().localScale(), {2, 2, 2}));

    // Back to the root, still in place.
    loose->setParent(nullptr);
    // A root has no parent to undo, so the local values checked next are the world values again.
    EXPECT_EQ(loose->parent(), nullptr);
    EXPECT_TRUE(near(loose->transform().localPosition(), {1, 2, 3}));
    EXPECT_TRUE(near(loose->transform().localScale(), {4, 4, 4}));
}

TEST_F(Transforms, SetParentWithoutKeepingTheWorldPoseKeepsTheLocalOne) {
    GameObject* loose = world.createObject("Loose");
    loose->transform().setLocalPosition({1, 0, 0});
    // With false the local numbers stay and the object jumps: {1, 0, 0} is doubled by Base's
    // scale, turned to (0, 0, -2) and added to (10, 0, 0).
    loose->transform().setParent(&base->transform(), false);
    EXPECT_TRUE(near(loose->transform().localPosition(), {1, 0, 0}));
    EXPECT_TRUE(near(loose->transform().position(), {10, 0, -2}));
}

TEST_F(Transforms, SetParentRefusesACycle) {
    log::Capture capture;
    // Would close the loop Base > Arm > Tip > Base, and any walk up the parents would never end.
    // The refusal must leave both links as they were.
    base->setParent(tip);
    EXPECT_EQ(base->parent(), nullptr);
    EXPECT_EQ(tip->parent(), arm);
    EXPECT_EQ(capture.count("cannot make 'Base' a child of its own descendant 'Tip'"), 1);
}

TEST_F(Transforms, SetParentOrdersChildrenAndMovesActivity) {
    GameObject* other = world.createObject("Other", base);
    // Children keep the order in which they were added, and siblingIndex counts from 0.
    EXPECT_EQ(base->child(0), arm);
    EXPECT_EQ(base->child(1), other);
    EXPECT_EQ(other->siblingIndex(), 1u);
    EXPECT_EQ(tip->path(), "Base/Arm/Tip");

    Recorder* r = objectWithRecorder("Mover");
    base->setActive(false);
    takeJournal();
    // Mover's own active flag is not touched; it goes inactive only through its new parent. That
    // is why moving it back to the root enables it again without a call to setActive.
    r->gameObject().setParent(base);
    EXPECT_EQ(takeJournal(), (Lines{"Mover.onDisable"})) << "an inactive parent deactivates";
    r->gameObject().setParent(nullptr);
    EXPECT_EQ(takeJournal(), (Lines{"Mover.onEnable"}));
    // An object returned to the root goes to the end of the list, not back to its earlier place.
    EXPECT_EQ(world.roots().back(), &r->gameObject());
}

TEST_F(Transforms, RotateAroundAPoint) {
    GameObject* o = world.createObject("O");
    o->transform().setPosition({1, 0, 0});
    o->transform().rotateAround({0, 0, 0}, kUp, 90);
    EXPECT_TRUE(near(o->transform().position(), {0, 0, -1}));
    // The object turns along with its orbit: the same 90 about Y that carries +X to -Z carries its
    // forward from +Z to +X.
    EXPECT_TRUE(near(o->transform().forward(), {1, 0, 0}));

    // About a point off the origin, under a parent: only the world pose matters.
    tip->transform().rotateAround({12, 0, 0}, kUp, 180);
    // Tip starts at (12, 0, -2), which is (0, 0, -2) from the pivot; half a turn makes that (0, 0,
    // 2).
    EXPECT_TRUE(near(tip->transform().position(), {12, 0, 2}));
}

struct LookCase {
    Vec3 from;
    Vec3 target;
};

// Built on Transforms so that the looking object is Tip, under a turned and scaled parent. An
// implementation that aimed in local space would fail here.
class LookAt : public Transforms, public ::testing::WithParamInterface<LookCase> {};

TEST_P(LookAt, ForwardPointsAtTheTarget) {
    const LookCase& c = GetParam();
    tip->transform().setPosition(c.from);
    tip->transform().lookAt(c.target);
    Transform& t = tip->transform();
    EXPECT_TRUE(near(t.forward(), glm::normalize(c.target - c.from)));
    EXPECT_TRUE(near(t.position(), c.from)) << "looking does not move";
    // These two checks hold for straight up and down as well, where forward is parallel to the
    // world up and a cross product of the two is zero. A NaN from normalising that zero would fail
    // them.
    EXPECT_NEAR(glm::dot(t.right(), t.forward()), 0, 1e-4f);
    EXPECT_NEAR(glm::length(t.up()), 1, 1e-4f);
    // Only a level look can have exactly the world up as its own. In the tilted and vertical cases
    // the up axis has to lean away.
    if (std::abs(c.target.y - c.from.y) < 1e-6f) {
        EXPECT_TRUE(near(t.up(), kUp)) << "a level look keeps the world up";
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, LookAt,
                         ::testing::Values(LookCase{{0, 0, 0}, {0, 0, 5}},
                                           LookCase{{0, 0, 0}, {0, 0, -5}},
                                           LookCase{{1, 2, 3}, {4, 2, 3}},
                                           LookCase{{0, 0, 0}, {3, 4, 5}},
                                           LookCase{{0, 0, 0}, {0, 10, 0}},  // straight up
                                           LookCase{{0, 5, 0}, {0, -5, 0}}));

TEST_F(Transforms, LookAtItsOwnPositionChangesNothing) {
    Quat before = tip->transform().rotation();
    // The direction to the target has zero length and cannot be normalised, so the old rotation is
    // the only sound result.
    tip->transform().lookAt(tip->transform().position());
    EXPECT_TRUE(sameRotation(tip->transform().rotation(), before));
}

// ---- the cached world pose ---------------------------------------------------------
// World poses are kept between reads and worked out again only below a change. Every
// check compares them with the pose composed from scratch up the parent chain, so a
// cache that missed a change (a stale pose, which physics would turn into a collider
// where nothing is drawn) fails here.

Mat4 composedMatrix(const GameObject& o) {
    Mat4 m = o.transform().localMatrix();
    for (const GameObject* p = o.parent(); p; p = p->parent()) m = p->transform().localMatrix() * m;
    return m;
}

Quat composedRotation(const GameObject& o) {
    Quat q = o.transform().localRotation();
    for (const GameObject* p = o.parent(); p; p = p->parent()) q = p->transform().localRotation() * q;
    return glm::normalize(q);
}

Vec3 composedScale(const GameObject& o) {
    Vec3 s = o.transform().localScale();
    for (const GameObject* p = o.parent(); p; p = p->parent()) s *= p->transform().localScale();
    return s;
}

::testing::AssertionResult matchesChain(const GameObject& o, float tolerance = 1e-3f) {
    const Transform& t = o.transform();
    Mat4 want = composedMatrix(o);
    Mat4 got = t.localToWorldMatrix();
    for (int c = 0; c < 4; ++c) {
        if (glm::distance(got[c], want[c]) > tolerance * (1 + glm::length(want[c]))) {
            return ::testing::AssertionFailure()
                   << o.path() << ": world matrix column " << c << " is stale";
        }
    }
    if (auto r = near(t.position(), Vec3(want[3]), tolerance * (1 + glm::length(Vec3(want[3])))); !r)
        return ::testing::AssertionFailure() << o.path() << ": position " << r.message();
    if (auto r = sameRotation(t.rotation(), composedRotation(o), tolerance); !r)
        return ::testing::AssertionFailure() << o.path() << ": " << r.message();
    if (auto r = near(t.lossyScale(), composedScale(o), tolerance); !r)
        return ::testing::AssertionFailure() << o.path() << ": scale " << r.message();
    Mat4 back = t.worldToLocalMatrix() * want;
    for (int c = 0; c < 4; ++c) {
        if (glm::distance(back[c], Mat4(1)[c]) > tolerance * 10) {
            return ::testing::AssertionFailure() << o.path() << ": world-to-local is stale";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(Transforms, MovingAnAncestorReachesPosesReadBefore) {
    ASSERT_TRUE(matchesChain(*tip));  // every pose of the chain is cached now
    base->transform().setLocalPosition({-3, 1, 7});
    EXPECT_TRUE(matchesChain(*tip)) << "a grandparent moved";
    base->transform().setRotation(quatFromEuler({0, 45, 10}));
    EXPECT_TRUE(matchesChain(*arm));
    EXPECT_TRUE(matchesChain(*tip)) << "a grandparent turned";
    arm->transform().setLocalScale({1, 3, 0.5f});
    EXPECT_TRUE(matchesChain(*tip)) << "a parent stretched";
    // Two changes with no read between: the second finds the subtree dirty already.
    base->transform().translate({1, 0, 0}, Space::World);
    arm->transform().rotate(kUp, 30);
    EXPECT_TRUE(matchesChain(*tip));
    EXPECT_TRUE(near(tip->transform().transformPoint({0, 0, 1}),
                     Vec3(composedMatrix(*tip) * Vec4(0, 0, 1, 1))));
}

TEST_F(Transforms, ReparentingMovesTheCachedPosesOfTheWholeSubtree) {
    GameObject* other = world.createObject("Other");
    other->transform().setLocalPosition({0, 5, 0});
    other->transform().setLocalRotation(quatAngleAxis(-90, kForward));
    GameObject* below = world.createObject("Below", tip);
    below->transform().setLocalPosition({0, 0, 2});
    ASSERT_TRUE(matchesChain(*below));

    // Keeping the world pose: nothing below moves in the world, the locals change.
    Vec3 before = below->transform().position();
    arm->setParent(other, true);
    EXPECT_TRUE(near(below->transform().position(), before, 1e-3f));
    EXPECT_TRUE(matchesChain(*below));

    // Keeping the local pose: the whole subtree moves with its new parent.
    arm->setParent(base, false);
    EXPECT_TRUE(matchesChain(*below));
    arm->setParent(nullptr, false);
    EXPECT_TRUE(near(below->transform().position(), Vec3(composedMatrix(*below)[3])));
    EXPECT_TRUE(matchesChain(*below));
    other->transform().setLocalPosition({9, 9, 9});  // the old parent's moves reach nothing
    EXPECT_TRUE(matchesChain(*below));
}

TEST_F(Transforms, ACopyAndItsOriginalKeepTheirOwnPoses) {
    ASSERT_TRUE(matchesChain(*tip));
    GameObject* copy = world.instantiate(*arm, {4, 0, 4}, Quat(1, 0, 0, 0));
    GameObject* copiedTip = copy->child(0);
    EXPECT_TRUE(matchesChain(*copiedTip));
    base->transform().setLocalPosition({0, 0, 0});  // moves the original only
    EXPECT_TRUE(matchesChain(*tip));
    EXPECT_TRUE(matchesChain(*copiedTip));
    EXPECT_TRUE(near(copy->transform().position(), {4, 0, 4}));
}

// Long random sequences of pose changes, reparenting and reads on a small tree; after
// each step one object is checked (so the tree keeps a mix of clean and stale poses),
// and at the end all of them.
TEST(TransformCache, RandomEditsNeverLeaveAStalePose) {
    for (unsigned seed : {1u, 2u, 3u}) {
        World world;
        std::mt19937 rng(seed);
        auto uniform = [&](float lo, float hi) {
            return std::uniform_real_distribution<float>(lo, hi)(rng);
        };
        auto vec = [&](float lo, float hi) { return Vec3(uniform(lo, hi), uniform(lo, hi), uniform(lo, hi)); };
        auto quat = [&] { return quatFromEuler(vec(0, 360)); };
        std::vector<GameObject*> objects;
        for (int i = 0; i < 9; ++i) {
            GameObject* parent = i == 0 ? nullptr : objects[static_cast<std::size_t>(rng() % i)];
            objects.push_back(world.createObject("O" + std::to_string(i), parent));
        }
        auto any = [&] { return objects[rng() % objects.size()]; };
        log::Capture quiet;  // refused cycles log a line
        for (int step = 0; step < 3000; ++step) {
            GameObject* o = any();
            Transform& t = o->transform();
            switch (rng() % 9) {
                case 0: t.setLocalPosition(vec(-5, 5)); break;
                case 1: t.setLocalRotation(quat()); break;
                case 2: t.setLocalScale(rng() % 2 ? Vec3(uniform(0.5f, 2)) : vec(0.5f, 2)); break;
                case 3: t.setPosition(vec(-10, 10)); break;
                case 4: t.setRotation(quat()); break;
                case 5: o->setParent(rng() % 4 ? any() : nullptr, rng() % 2 == 0); break;
                case 6: t.translate(vec(-1, 1), rng() % 2 ? Space::Self : Space::World); break;
                case 7: t.rotateAround(vec(-3, 3), glm::normalize(vec(0.1f, 1)), uniform(-90, 90)); break;
                case 8: (void)t.position(); break;  // a read: cleans this chain only
            }
            GameObject* checked = any();
            ASSERT_TRUE(matchesChain(*checked, 2e-3f)) << "seed " << seed << ", step " << step;
        }
        for (GameObject* o : objects) EXPECT_TRUE(matchesChain(*o, 2e-3f)) << "seed " << seed;
    }
}

// ---- Euler angles ------------------------------------------------------------------

struct EulerOrderCase {
    Vec3 euler;
    Vec3 input;
    Vec3 expected;
};

// Cases with one angle fix the sign of each axis, those with two fix the order. For {90, 90, 0} on
// +Z, X first gives -Y, which the yaw leaves alone; Y first would give +X, which the pitch leaves
// alone.
class EulerOrder : public ::testing::TestWithParam<EulerOrderCase> {};

TEST_P(EulerOrder, AppliesZThenXThenY) {
    const EulerOrderCase& c = GetParam();
    EXPECT_TRUE(near(quatFromEuler(c.euler) * c.input, c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Angles, EulerOrder,
    ::testing::Values(EulerOrderCase{{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},     // yaw: forward to right
                      EulerOrderCase{{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},    // pitch: nose down
                      EulerOrderCase{{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},     // roll: right wing up
                      EulerOrderCase{{90, 90, 0}, {0, 0, 1}, {0, -1, 0}},   // X before Y
                      EulerOrderCase{{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},    // Z before X
                      EulerOrderCase{{0, 90, 90}, {1, 0, 0}, {0, 1, 0}}));  // a yaw keeps the roll

// Identical angles can come back only from the canonical form: each in 0 to 360 and the pitch less
// than 90 degrees from level, so 0 to 90 or 270 to 360. New cases must keep to that.
class EulerRoundTrip : public ::testing::TestWithParam<Vec3> {};

TEST_P(EulerRoundTrip, GivesTheSameAnglesBack) {
    Vec3 e = GetParam();
    Vec3 back = eulerFromQuat(quatFromEuler(e));
    // The tolerance is in degrees. Pitches of 89 and 271 lie one degree from vertical, where yaw
    // and roll turn about nearly the same axis and small errors grow.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], e[i], 1e-2f) << "axis " << i;
}

INSTANTIATE_TEST_SUITE_P(Canonical, EulerRoundTrip,
                         ::testing::Values(Vec3{0, 0, 0}, Vec3{10, 20, 30}, Vec3{0, 270, 0},
                                           Vec3{45, 180, 300}, Vec3{330, 15, 359},
                                           Vec3{89, 100, 200}, Vec3{271, 5, 10}));

// Here the angles may change as long as the rotation does not: {120, 0, 0} is the same as {60,
// 180, 180}. At a pitch of exactly 90 or -90 yaw and roll share an axis, so many pairs describe
// one rotation.
class EulerEquivalent : public ::testing::TestWithParam<Vec3> {};

TEST_P(EulerEquivalent, DescribesTheSameRotationInRange) {
    Vec3 e = GetParam();
    Vec3 back = eulerFromQuat(quatFromEuler(e));
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(back[i], 0.0f);
        // The bound is strict because wrapping can break it: a tiny negative angle such as -1e-6
        // plus 360 rounds to 360.0f in a float.
        EXPECT_LT(back[i], 360.0f);
    }
    EXPECT_TRUE(sameRotation(quatFromEuler(back), quatFromEuler(e)));
}

INSTANTIATE_TEST_SUITE_P(Any, EulerEquivalent,
                         ::testing::Values(Vec3{-30, -45, -60}, Vec3{120, 0, 0},
                                           Vec3{90, 30, 40},   // pitch straight down
                                           Vec3{-90, 30, 40},  // straight up
                                           Vec3{200, 400, -720}, Vec3{180, 180, 180},
                                           Vec3{0, -0.0001f, 0}));

TEST(Euler, LocalEulerAnglesRoundTripThroughTheTransform) {
    World world;
    GameObject* o = world.createObject("O");
    o->transform().setLocalEulerAngles({15, 250, 5});
    // The object has no parent, so local and world angles must agree.
    EXPECT_TRUE(near(o->transform().localEulerAngles(), {15, 250, 5}, 1e-2f));
    EXPECT_TRUE(near(o->transform().eulerAngles(), {15, 250, 5}, 1e-2f));
}

// ---- layers ------------------------------------------------------------------------

class SetLayer : public ::testing::TestWithParam<int> {};

TEST_P(SetLayer, RefusesLayersOutside0To31) {
    World world;
    GameObject* o = world.createObject("Crate");
    // 3 is neither end of the range, so keeping the old layer can be told apart from clamping to 0
    // or 31.
    o->setLayer(3);
    log::Capture capture;
    o->setLayer(GetParam());
    EXPECT_EQ(o->layer(), 3);
    EXPECT_EQ(
        capture.count("layer " + std::to_string(GetParam()) + " of 'Crate' is not 0-31; kept 3"),
        1);
}

INSTANTIATE_TEST_SUITE_P(Bad, SetLayer, ::testing::Values(-1, 32, 1000));

TEST(SetLayerRange, AcceptsBothEnds) {
    World world;
    GameObject* o = world.createObject("Crate");
    log::Capture capture;
    for (int layer : {0, 31, 17}) {
        o->setLayer(layer);
        EXPECT_EQ(o->layer(), layer);
    }
    // No message at all may appear, so a warning for a valid layer fails even though the layer was
    // set.
    EXPECT_TRUE(capture.text().empty());
}

}  // namespace
}  // namespace velmar::test
