// Each piece gets a random orientation in whole degrees and a small push that is mostly
// upwards, so the pieces pop up and spread before the enemy is hidden.
#include "crash/split_enemy.h"

#include "platform/app/random.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/physics/rigidbody.h"

namespace VelmarGame {

namespace {
constexpr int kAngleMin = -360;
constexpr int kAngleMax = 359;
constexpr float kSpread = 1.5f;  // sideways push range, both ways
constexpr float kLift = 3.0f;    // upward push
}  // namespace

void SplitEnemy::reflect(velmar::TypeBuilder<SplitEnemy>& t) {
    t.field("parts", &SplitEnemy::parts);
}

void SplitEnemy::start() {
    if (velmar::GameObject* root = parts.get()) {
        for (std::size_t i = 0; i < root->childCount(); ++i) scatter(*root->child(i));
    }
    startSequence(HideDeadEnemy());
}

void SplitEnemy::scatter(velmar::GameObject& piece) {
    velmar::Random& rng = velmar::random();
    const int x = rng.intInclusive(kAngleMin, kAngleMax);
    const int y = rng.intInclusive(kAngleMin, kAngleMax);
    const int z = rng.intInclusive(kAngleMin, kAngleMax);
    piece.transform().setRotation(velmar::quatFromEuler(velmar::Vec3(x, y, z)));
    auto* body = piece.getComponent<velmar::Rigidbody>();
    if (!body) return;
    const float fx = rng.floatInclusive(-kSpread, kSpread);
    const float fz = rng.floatInclusive(-kSpread, kSpread);
    body->addForce(velmar::Vec3(fx, kLift, fz));
}

velmar::Sequence SplitEnemy::HideDeadEnemy() {
    co_await velmar::waitReal(kHideAfterSeconds);
    gameObject().setActive(false);
}

}  // namespace VelmarGame
