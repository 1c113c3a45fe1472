// Joints on Bullet constraints: a cone-twist constraint for the ball joint,
// a hinge constraint for the hinge. See joint.h for the rules.
#include "platform/physics/joint.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/physics/joint_internal.h"

namespace eng {

// Opens the private slot and frames of a joint to the code in this file. The slot is the joint's
// index in the JointSet table, negative while unregistered.
class JointsAccess {
public:
    static int& Slot(Joint& j) { return j.slot_; }
    static bool& Framed(Joint& j) { return j.framed_; }
    static Joint::Frame& Own(Joint& j) { return j.own_; }
    static Joint::Frame& Connected(Joint& j) { return j.connected_; }
    static const Joint::Frame& Own(const Joint& j) { return j.own_; }
    static const Joint::Frame& Connected(const Joint& j) { return j.connected_; }
};

namespace {

PhysicsWorld::Impl& World() { return PhysicsWorld::Get().impl(); }

constexpr float kRad = 3.14159265358979f / 180.f;

// The joint's frame in its object's local space: Bullet reads the twist
// axis as X (cone twist) and the hinge axis as Z.
Quat LocalBasis(const Joint& j) {
    // An axis too short to normalise falls back to X.
    Vec3 a = glm::length(j.axis) > 1e-6f ? glm::normalize(j.axis) : Vec3(1, 0, 0);
    Vec3 ref = vec3::forward;
    if (j.kind() == Joint::Kind::Ball) ref = static_cast<const BallJoint&>(j).swingAxis;
    // Takes out the part of ref that lies along the axis: axis (1, 0, 0) and ref (1, 1, 0) leave
    // (0, 1, 0).
    Vec3 s = ref - a * glm::dot(ref, a);
    // A ref parallel to the axis leaves nothing to normalise, as for a hinge about forward. Up
    // then takes its place, or right when the axis itself is close to vertical.
    if (glm::length(s) < 1e-4f) {
        ref = std::abs(a.y) < 0.9f ? vec3::up : vec3::right;
        s = ref - a * glm::dot(ref, a);
    }
    s = glm::normalize(s);
    glm::mat3 m;
    if (j.kind() == Joint::Kind::Ball) {
        // X twist, Z swing axis, Y the third.
        m[0] = a;
        m[2] = s;
        // Y is Z cross X here and in the hinge case, which keeps the matrix right-handed;
        // quat_cast needs a pure rotation.
        m[1] = glm::cross(s, a);
    } else {
        // Z hinge axis.
        m[2] = a;
        m[0] = s;
        m[1] = glm::cross(a, s);
    }
    return glm::normalize(glm::quat_cast(m));
}

// Stored frames are relative to the object's origin, while Bullet's are relative to the body's
// centre of mass. Both use the object's axes, so a shift of the position is enough.
template <class Frame>
btTransform ToBtFrame(const Frame& f, const Vec3& com) {
    return btTransform(phys::ToBt(f.rotation), phys::ToBt(f.position - com));
}

float Clamp180(float d) { return std::clamp(d, 0.f, 180.f); }

}  // namespace

// --- the component ---

Joint::~Joint() {
    // A joint that was never registered does not reach for the world at all.
    if (slot_ >= 0) World().Joints().Unregister(*this);
}

void Joint::Awake() { World().Joints().Register(*this); }

bool Joint::active() const { return slot_ >= 0 && World().Joints().Active(*this); }

// Follows the joint's own object, not the connected one.
Vec3 Joint::worldAnchor() const { return transform().TransformPoint(anchor); }

float HingeJoint::angle() const {
    // Before the first build there is no rest pose to measure from. The cast is needed for the
    // accessor; nothing is written.
    if (!JointsAccess::Framed(const_cast<HingeJoint&>(*this))) return 0;
    const auto& own = JointsAccess::Own(*this);
    const auto& conn = JointsAccess::Connected(*this);
    Quat ownWorld = transform().rotation() * own.rotation;
    Quat connWorld = conn.rotation;
    if (Rigidbody* c = connectedBody.get()) connWorld = c->transform().rotation() * conn.rotation;
    // The two frames coincide in the rest pose, so this is the identity there and the angle is 0.
    Quat rel = glm::normalize(glm::inverse(connWorld) * ownWorld);  // in the joint frame
    // For a turn about Z, z and w are the sine and cosine of half the angle: 90 degrees gives
    // 0.707 and 0.707, so atan2 gives 45, doubled to 90. The negated quaternion is the same turn
    // but gives -270, hence the wrap.
    float a = 2.f * std::atan2(rel.z, rel.w) / kRad;
    return WrapAngle180(a);
}

// --- the table ---

namespace phys {

JointSet::~JointSet() { RemoveAll(); }

// Only reserves a record; the constraint is made by Sync once the bodies exist. A second call for
// the same joint does nothing.
void JointSet::Register(Joint& j) {
    int& slot = JointsAccess::Slot(j);
    if (slot >= 0) return;
    int id;
    if (free_.empty()) {
        id = static_cast<int>(recs_.size());
        recs_.emplace_back();
    } else {
        // The lowest free slot is reused: with 5 and 2 free, 2 is taken. Slot order is also the
        // order in which Sync visits joints.
        auto it = std::min_element(free_.begin(), free_.end());
        id = *it;
        free_.erase(it);
    }
    recs_[id] = std::make_unique<Rec>();
    recs_[id]->ref = Ref<Joint>(j);
    slot = id;
}

void JointSet::Unregister(Joint& j) {
    int& slot = JointsAccess::Slot(j);
    if (slot < 0 || slot >= static_cast<int>(recs_.size()) || !recs_[slot]) return;
    // The constraint has to leave the world before the record that owns it is destroyed.
    Remove(*recs_[slot]);
    recs_[slot].reset();
    free_.push_back(slot);
    slot = -1;
}

void JointSet::Remove(Rec& r) {
    // The world holds a plain pointer to the constraint, so it is taken out before reset() deletes
    // it.
    if (r.constraint && w_.world) w_.world->removeConstraint(r.constraint.get());
    r.constraint.reset();
    r.own = r.connected = nullptr;
}

// The records stay, so a later Sync can build the constraints again.
void JointSet::RemoveAll() {
    for (auto& r : recs_)
        if (r) Remove(*r);
}

// Call this while the body still exists: Bullet updates both linked bodies when a constraint is
// removed. The joint stays registered and may be rebuilt on a new body.
void JointSet::BodyGone(const btRigidBody* body) {
    for (auto& r : recs_)
        if (r && r->constraint && (r->own == body || r->connected == body)) Remove(*r);
}

bool JointSet::Active(const Joint& j) const {
    const int slot = JointsAccess::Slot(const_cast<Joint&>(j));
    return slot >= 0 && slot < static_cast<int>(recs_.size()) && recs_[slot] && recs_[slot]->constraint;
}

// Brings the constraints in line with the components. A joint that cannot work now loses its
// constraint but keeps its record, so it is tried again at the next call; one whose bodies are
// unchanged is left alone, which keeps the solver's state in it.
void JointSet::Sync() {
    for (auto& rp : recs_) {
        if (!rp) continue;
        Rec& r = *rp;
        Joint* j = r.ref.get();
        bool live = j && j->enabled() && !j->destroying() && !j->gameObject().destroying() &&
                    j->gameObject().activeInHierarchy();
        Rigidbody* own = live ? j->GetComponent<Rigidbody>() : nullptr;
        Rigidbody* conn = live ? j->connectedBody.get() : nullptr;
        // A connected body that went away does not turn the joint into a world anchor.
        if (live && !conn && j->connectedBody.id().index != 0) live = false;
        btRigidBody* bo = own ? w_.BulletBody(*own) : nullptr;
        btRigidBody* bc = conn ? w_.BulletBody(*conn) : nullptr;
        // Covers a body Bullet does not have yet, on either side, and a joint connected to its own
        // body.
        if (!live || !bo || (conn && !bc) || own == conn) {
            Remove(r);
            continue;
        }
        const BodyRec* ro = w_.Record(*own);
        const BodyRec* rc = conn ? w_.Record(*conn) : nullptr;
        // The frames given to Bullet depend on the centre of mass, so a shift of it calls for a
        // rebuild even when the bodies are the same.
        Vec3 comOwn = ro ? ro->com : Vec3(0);
        Vec3 comConn = rc ? rc->com : Vec3(0);
        if (r.constraint && r.own == bo && r.connected == bc && comOwn == r.comOwn && comConn == r.comConnected)
            continue;
        Remove(r);
        r.comOwn = comOwn;
        r.comConnected = comConn;
        Build(r, *j, *own, conn, bo, bc);
    }
}

void JointSet::Build(Rec& r, Joint& j, Rigidbody& own, Rigidbody* conn, btRigidBody* bo, btRigidBody* bc) {
    // Taken once per joint. A rebuild uses the stored frames again, so a joint that is bent when
    // its body is recreated still measures its limits from the first pose.
    if (!JointsAccess::Framed(j)) {
        // The rest pose: the joint frame where the bodies are now.
        const Transform& to = own.transform();
        Vec3 p = to.TransformPoint(j.anchor);
        Quat q = glm::normalize(to.rotation() * LocalBasis(j));
        Quat io = glm::inverse(to.rotation());
        // TransformPoint has already applied the scale; only the rotation is undone, so the offset
        // stays in world units.
        JointsAccess::Own(j) = {io * (p - to.position()), glm::normalize(io * q)};
        if (conn) {
            const Transform& tc = conn->transform();
            Quat ic = glm::inverse(tc.rotation());
            JointsAccess::Connected(j) = {ic * (p - tc.position()), glm::normalize(ic * q)};
        } else {
            // With no connected body the second frame is simply in world space.
            JointsAccess::Connected(j) = {p, q};
        }
        JointsAccess::Framed(j) = true;
    }
    btTransform fo = ToBtFrame(JointsAccess::Own(j), r.comOwn);
    btTransform fc = ToBtFrame(JointsAccess::Connected(j), conn ? r.comConnected : Vec3(0));
    // Bullet's shared fixed body takes the place of a missing partner. The connected side is the
    // constraint's first body and the joint's own body the second, so the frames are passed in
    // that order.
    btRigidBody& base = bc ? *bc : btTypedConstraint::getFixedBody();
    if (j.kind() == Joint::Kind::Ball) {
        const auto& b = static_cast<const BallJoint&>(j);
        auto c = std::make_unique<btConeTwistConstraint>(base, *bo, fc, fo);
        // Softness 1: the limit holds from the full span on.
        c->setLimit(Clamp180(b.swingLimit1) * kRad, Clamp180(b.swingLimit2) * kRad, Clamp180(b.twistLimit) * kRad,
                    1.0f, 0.3f, 1.0f);
        r.constraint = std::move(c);
    } else {
        const auto& h = static_cast<const HingeJoint&>(j);
        auto c = std::make_unique<btHingeConstraint>(base, *bo, fc, fo, false);
        if (h.useLimits) {
            // Limits given in the wrong order are swapped. Lower 30 and upper -10 become lo = -10
            // and hi = 30, and Bullet gets -30 to 10.
            float lo = std::clamp(std::min(h.lowerLimit, h.upperLimit), -180.f, 180.f);
            float hi = std::clamp(std::max(h.lowerLimit, h.upperLimit), -180.f, 180.f);
            // Bullet measures the hinge the other way round.
            c->setLimit(-hi * kRad, -lo * kRad, 0.9f, 0.3f, 1.0f);
        }
        r.constraint = std::move(c);
    }
    r.own = bo;
    r.connected = bc;
    // Bullet's flag says whether to disable collisions between the two bodies, hence the negation.
    w_.world->addConstraint(r.constraint.get(), !j.enableCollision);
    // A sleeping body would not respond to the new constraint until something else woke it.
    bo->activate(true);
    if (bc) bc->activate(true);
}

}  // namespace phys

namespace {

// A limit in degrees within lo..hi.
template <class T>
std::function<std::string(T&, const Json&, LoadContext&)> Degrees(float T::*member, float lo, float hi) {
    // The returned reader gives an empty string on success. On an error it returns the message and
    // leaves the component's value as it was.
    return [member, lo, hi](T& c, const Json& j, LoadContext&) -> std::string {
        float v = 0;
        std::string err = codec::ReadFloat(j, v);
        if (!err.empty()) return err;
        // Written as a negated range test so that NaN, which fails both comparisons, is refused
        // too.
        if (!(v >= lo && v <= hi))
            return "must be " + std::to_string(static_cast<int>(lo)) + ".." + std::to_string(static_cast<int>(hi)) +
                   " degrees, got " + codec::Describe(j);
        c.*member = v;
        return {};
    };
}

}  // namespace

// The fields shared by both kinds are registered once on the abstract base. Ball limits are
// half-spans and start at 0; hinge limits are signed, as they mark the two ends of a range.
void RegisterJointComponents(Registry& r) {
    r.AddAbstract<Joint>("Joint")
        .Field("connectedBody", &Joint::connectedBody)
        .Field("anchor", &Joint::anchor)
        .Field("axis", &Joint::axis)
        .Field("enableCollision", &Joint::enableCollision);
    r.Add<BallJoint>("BallJoint")
        .Base<Joint>()
        .Field("swingAxis", &BallJoint::swingAxis)
        .FieldFn("swingLimit1", Degrees(&BallJoint::swingLimit1, 0, 180))
        .FieldFn("swingLimit2", Degrees(&BallJoint::swingLimit2, 0, 180))
        .FieldFn("twistLimit", Degrees(&BallJoint::twistLimit, 0, 180));
    r.Add<HingeJoint>("HingeJoint")
        .Base<Joint>()
        .Field("useLimits", &HingeJoint::useLimits)
        .FieldFn("lowerLimit", Degrees(&HingeJoint::lowerLimit, -180, 180))
        .FieldFn("upperLimit", Degrees(&HingeJoint::upperLimit, -180, 180));
}

// The table is created on first use.
phys::JointSet& PhysicsWorld::Impl::Joints() {
    if (!jointSet) jointSet = std::make_unique<phys::JointSet>(*this);
    return *jointSet;
}

}  // namespace eng
