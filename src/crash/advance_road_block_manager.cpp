// The block's children are its pieces, held still by kinematic bodies until the block
// is hit, followed by the incline area as the last child.
#include "crash/advance_road_block_manager.h"

#include "platform/app/random.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "state/global_values.h"

namespace VelmarGame {

void AdvanceRoadBlockManager::reflect(velmar::TypeBuilder<AdvanceRoadBlockManager>& t) {
    t.field("isCollisionPreventEnabled", &AdvanceRoadBlockManager::isCollisionPreventEnabled);
    t.field("enclineArea", &AdvanceRoadBlockManager::enclineArea);
}

void AdvanceRoadBlockManager::awake() {
    velmar::GameObject& block = gameObject();
    if (!enclineArea && block.childCount() > 0) enclineArea = block.child(block.childCount() - 1);
}

void AdvanceRoadBlockManager::start() {
    if (!enclineArea) return;
    enclineArea->setActive(GlobalValues::hitCount >= 2 || isCollisionPreventEnabled);
}

void AdvanceRoadBlockManager::onCollisionEnter(const velmar::Collision&) {
    DivideInParts();
}

void AdvanceRoadBlockManager::DivideInParts() {
    if (divided_) return;
    divided_ = true;
    velmar::GameObject& block = gameObject();
    if (auto* own = block.getComponent<velmar::Collider>()) own->setEnabled(false);
    // Read now, not at start: a hit after an attempt has ended already sees the new count.
    const bool easy = GlobalValues::hitCount >= 3;
    const std::size_t pieces = block.childCount() > 0 ? block.childCount() - 1 : 0;
    for (std::size_t i = 0; i < pieces; ++i) {
        if (velmar::GameObject* piece = block.child(i)) scatterPiece(*piece, easy);
    }
}

void AdvanceRoadBlockManager::scatterPiece(velmar::GameObject& piece, bool easy) {
    if (easy) piece.setLayer(kScatteredLayer);
    piece.addComponent<velmar::BoxCollider>();
    auto* body = piece.getComponent<velmar::Rigidbody>();
    if (!body) return;  // a piece without a body just stays where it is
    body->setKinematic(false);
    velmar::Random& rng = velmar::random();
    const int a = rng.intInclusive(kForceMin, kForceMax);
    const int b = rng.intInclusive(kForceMin, kForceMax);
    const int c = rng.intInclusive(kForceMin, kForceMax);
    body->addForce(velmar::Vec3(a, b, c));
}

}  // namespace VelmarGame
