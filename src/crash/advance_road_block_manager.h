// AdvanceRoadBlockManager: a road block that bursts into its pieces when anything runs
// into it. From the second attempt on (or always, when the level asks for it) an
// incline area in front of the block is shown so the player can jump it; from the
// third attempt on the pieces move to a layer the player's car passes through.
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"
#include "platform/physics/contact_receiver.h"

namespace VelmarGame {

class AdvanceRoadBlockManager : public velmar::Behaviour, public velmar::ContactReceiver {
public:
    static constexpr int kScatteredLayer = 12;  // pieces on it no longer hit the player
    static constexpr int kForceMin = -100;      // per-axis range of the burst force
    static constexpr int kForceMax = 99;

    bool isCollisionPreventEnabled = false;          // show the incline area from the start
    velmar::Handle<velmar::GameObject> enclineArea;  // defaults to the block's last child

    static void reflect(velmar::TypeBuilder<AdvanceRoadBlockManager>& t);

    // Switches the block's collider off and throws every piece (every child but the
    // last) away with a random push. Runs once; later calls do nothing.
    void DivideInParts();
    bool hasDivided() const { return divided_; }  // the block has fallen apart

    void onCollisionEnter(const velmar::Collision& collision) override;  // bursts the block

protected:
    void awake() override;
    void start() override;

private:
    void scatterPiece(velmar::GameObject& piece, bool easy);
    bool divided_ = false;
};

}  // namespace VelmarGame
