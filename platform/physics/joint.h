// Joints: hold two rigid bodies together at a point (ragdolls, doors, chains).
//
// A joint sits on an object with a Rigidbody (its own body) and ties it to
// `connectedBody`, or to the world at its anchor when that is absent. The
// anchor and axes are in the joint object's local space. The joint's rest
// pose is the two bodies' relative pose when it is first built (the first
// physics step in which both bodies take part), and its limits are measured
// from there; the same frames are kept when a body is rebuilt (switched
// between kinematic and dynamic, its colliders changed). Joined bodies do not
// collide with each other unless `enableCollision`.
//
// A joint takes part while it is enabled, its object active and both bodies
// in the world; between two kinematic bodies it holds nothing (they follow
// their transforms). Settings are read when the joint is built: change them
// before the first step, or disable and enable the joint to rebuild it.
//
//   BallJoint: ball and socket. Twist about `axis` within +-twistLimit; the
//     axis swings within a cone: swingLimit1 degrees about `swingAxis`,
//     swingLimit2 about the third axis (axis x swingAxis).
//   HingeJoint: turns about `axis` only, between lowerLimit and upperLimit
//     degrees (positive = the left-handed turn about the axis, as Euler
//     angles turn) when useLimits.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/physics_world.h"

namespace eng {

class Registry;
class Rigidbody;

// BallJoint and HingeJoint (with the abstract "Joint" for references); called
// by RegisterPhysicsComponents.
void RegisterJointComponents(Registry& r);

class Joint : public Component {
public:
    static constexpr const char* kRefTypeName = "Joint";
    enum class Kind { Ball, Hinge };
    ~Joint() override;

    Ref<Rigidbody> connectedBody;  // absent: held to the world
    Vec3 anchor{0, 0, 0};          // local point of the joint
    Vec3 axis{1, 0, 0};            // local twist (ball) or hinge axis
    bool enableCollision = false;

    virtual Kind kind() const = 0;
    // True while the joint holds its bodies in the world (tests, tools).
    bool active() const;
    // The anchor in world space.
    Vec3 worldAnchor() const;

    void Awake() override;

protected:
    Joint() = default;

private:
    friend class JointsAccess;  // the world's joint table (joint.cpp)
    struct Frame {
        Vec3 position{0};     // from the object's origin, in its rotated frame (scaled units)
        Quat rotation{1, 0, 0, 0};
    };
    int slot_ = -1;
    bool framed_ = false;     // the rest frames below were taken
    Frame own_;               // the joint frame seen from this object
    Frame connected_;         // ... from the connected object (or the world)
};

class BallJoint : public Joint {
public:
    static constexpr const char* kRefTypeName = "BallJoint";
    Vec3 swingAxis{0, 0, 1};   // local, made perpendicular to `axis`
    float swingLimit1 = 45.f;  // degrees about swingAxis, 0..180
    float swingLimit2 = 45.f;  // degrees about axis x swingAxis, 0..180
    float twistLimit = 30.f;   // degrees each way about axis, 0..180
    Kind kind() const override { return Kind::Ball; }
};

class HingeJoint : public Joint {
public:
    static constexpr const char* kRefTypeName = "HingeJoint";
    bool useLimits = true;
    float lowerLimit = -90.f;  // degrees from the rest pose, -180..180
    float upperLimit = 90.f;
    Kind kind() const override { return Kind::Hinge; }
    // The turn from the rest pose about the axis, degrees (0 before it is built).
    float angle() const;
};

}  // namespace eng
