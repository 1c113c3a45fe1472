// Carried bodies: a dynamic body under a transform that moves is moved with
// it exactly once, as parenting promises.
//
// Between two steps the transform hierarchy has already put the body where
// its ancestors' move takes it (its local pose is unchanged). Teleporting it
// there and then letting the parent's moved colliders push it would move it
// a second time. Instead, for the step, the body is placed where the
// hierarchy says and gets the velocity of that carried motion on top of its
// own: contacts with the carrier's colliders (which move by the same motion)
// then see only the body's own motion relative to them. The carried part is
// taken off again after the solver, before poses are integrated, so the body
// moves by its own velocity from the carried pose, and its velocity after the
// step is its own (relative to the carrier): a carrier that stops does not
// throw what it carries.
//
// A move counts as carried when the body's parent is the same and its local
// pose is unchanged since the world last placed it; anything else (the body's
// own transform written, a new parent) is a teleport.
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <LinearMath/btTransformUtil.h>

#include "platform/physics/world_internal.h"

namespace eng {

using phys::BodyRec;

namespace phys {
namespace {

class CarryWorld final : public btDiscreteDynamicsWorld {
public:
    CarryWorld(PhysicsWorld::Impl& w, btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
               btCollisionConfiguration* c)
        : btDiscreteDynamicsWorld(d, b, s, c), w_(w) {}

protected:
    void integrateTransforms(btScalar timeStep) override {
        w_.EndCarry();
        btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    }

private:
    PhysicsWorld::Impl& w_;
};

}  // namespace

std::unique_ptr<btDiscreteDynamicsWorld> MakeWorld(PhysicsWorld::Impl& w, btDispatcher* dispatcher,
                                                   btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                                                   btCollisionConfiguration* config) {
    return std::make_unique<CarryWorld>(w, dispatcher, broadphase, solver, config);
}

}  // namespace phys

void PhysicsWorld::Impl::NoteMove(BodyRec& b, const Transform& t) {
    const Transform* parent = t.parent();
    const bool carried = b.placed && parent && b.carrier.get() == parent && t.localPosition() == b.localPos &&
                         t.localRotation() == b.localRot;
    if (!carried) {
        b.carryPending = false;
        return;
    }
    // Several moves before one step (query syncs, frames without a step) add
    // up to one carried motion from where the body was.
    if (!b.carryPending) {
        b.carryFrom = b.body->getWorldTransform();
        b.carryPending = true;
    }
}

void PhysicsWorld::Impl::RememberPlacement(BodyRec& b, const Transform& t) {
    Transform* parent = t.parent();
    b.carrier = parent ? Ref<Transform>(*parent) : Ref<Transform>();
    b.localPos = t.localPosition();
    b.localRot = t.localRotation();
    b.placed = true;
}

void PhysicsWorld::Impl::BeginCarry(BodyRec& b, float dt) {
    b.carryPending = false;
    if (b.kinematic || !b.body || !b.inWorld || !(dt > 0)) return;
    btRigidBody& body = *b.body;
    btVector3 lin, ang;
    btTransformUtil::calculateVelocity(b.carryFrom, body.getWorldTransform(), dt, lin, ang);
    if (lin.fuzzyZero() && ang.fuzzyZero()) return;
    // The step's damping scales the whole velocity before the solver; the
    // carried part is given so that it reaches the solver whole.
    const btScalar keepLin = btPow(btScalar(1) - body.getLinearDamping(), dt);
    const btScalar keepAng = btPow(btScalar(1) - body.getAngularDamping(), dt);
    b.carryLin = lin;
    b.carryAng = ang;
    body.setLinearVelocity(body.getLinearVelocity() + lin / std::max(keepLin, btScalar(1e-3)));
    body.setAngularVelocity(body.getAngularVelocity() + ang / std::max(keepAng, btScalar(1e-3)));
    body.activate(true);
    carried.push_back(b.id);
}

void PhysicsWorld::Impl::EndCarry() {
    for (int id : carried) {
        BodyRec* b = id >= 0 && id < static_cast<int>(bodies.size()) ? bodies[id].get() : nullptr;
        if (!b || !b->body || !b->inWorld || b->kinematic) continue;
        btRigidBody& body = *b->body;
        body.setLinearVelocity(body.getLinearVelocity() - b->carryLin);
        body.setAngularVelocity(body.getAngularVelocity() - b->carryAng);
        b->carryLin.setZero();
        b->carryAng.setZero();
    }
    carried.clear();
}

}  // namespace eng
