// The simulation's islands (the groups of bodies solved and put to sleep together).
// Bullet joins two bodies into one island whenever their bounding boxes overlap; here
// that holds only while one of them is travelling (kTravelSpeed) or kept awake, and
// bodies that are not join when a contact point or a joint holds them together. A
// wreck's pile of blocks then sleeps once it is still, even while a piece lying beside
// it still rocks in place, and a car driven at a resting hurdle still wakes it before
// they meet. Only the physics module's .cpp files include this header.
#pragma once

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

namespace velmar {

class ContactIslands : public btSimulationIslandManager {
public:
    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
};

// Bullet's world with ContactIslands in place of its own island manager, which
// predicts the motion of the awake bodies only: Bullet's own goes through every body,
// asleep or not, each substep, though a sleeping one does not move.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                  btConstraintSolver* solver, btCollisionConfiguration* config);

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
};

}  // namespace velmar
