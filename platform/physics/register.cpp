/*
 * Describes the physics components to the registry, so that their fields can be filled from JSON
 * with range checks. RegisterPhysicsComponents pairs each field name with either a plain member
 * pointer or a reader function. A reader parses into a local, validates it, and only then writes
 * the component, returning an empty string on success or an error text on failure. A rejected
 * value therefore leaves the member as it was. Joint components are added by a separate call at
 * the end.
 */
#include "platform/physics/register.h"

#include <nlohmann/json.hpp>

#include "platform/core/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/event_logger.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh.h"

namespace eng {
namespace {

// A float field that must be above (or at least) a bound.
template <class T>
std::function<std::string(T&, const Json&, LoadContext&)> FloatAtLeast(float T::*member, float min, bool strict) {
    // The bound, the strictness and the member pointer are captured by value, because the returned
    // function outlives this call.
    return [member, min, strict](T& c, const Json& j, LoadContext&) -> std::string {
        float v = 0;
        std::string err = codec::ReadFloat(j, v);
        if (!err.empty()) return err;
        // The comparisons are negated rather than flipped so that NaN, which fails every ordering
        // test, is rejected too. With min 0, a value of 0 fails when strict (mass) and passes
        // otherwise (drag).
        if (strict ? !(v > min) : !(v >= min))
            return "must be " + std::string(strict ? "above " : "at least ") + std::to_string(min) + ", got " +
                   codec::Describe(j);
        c.*member = v;
        return {};
    };
}

struct ConstraintName {
    const char* name;
    uint32_t bits;
};
// Searched in order by exact, case-sensitive name. The error text in ReadConstraints lists the
// names by hand, so a new entry has to be added there as well.
constexpr ConstraintName kConstraints[] = {
    {"None", RigidbodyConstraints::None},
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
};

// "constraints": a list of names (["FreezePositionY", "FreezeRotation"]), one
// name, or the bit mask as an integer.
std::string ReadConstraints(Rigidbody& rb, const Json& j, LoadContext&) {
    // Adds one name's bits to out instead of replacing them, so the names in a list combine and
    // duplicates or overlaps do no harm.
    auto one = [](const Json& v, uint32_t& out) -> std::string {
        if (!v.is_string()) return "expected a constraint name, got " + codec::Describe(v);
        for (const auto& c : kConstraints)
            if (v.get<std::string>() == c.name) {
                out |= c.bits;
                return {};
            }
        return "unknown constraint " + codec::Describe(v) +
               " (known: FreezePositionX/Y/Z, FreezeRotationX/Y/Z, FreezePosition, FreezeRotation, FreezeAll, None)";
    };
    // Collected locally and stored once at the end, so a bad item late in a list does not leave
    // the body half constrained. An empty list stores 0.
    uint32_t bits = 0;
    if (j.is_number_integer()) {
        int v = 0;
        // Any bit outside the mask 126 (binary 1111110) is refused: 6 passes, while 1 and 128 each
        // leave a bit standing after the AND with the inverted mask.
        if (!codec::ReadInt(j, v).empty() || v < 0 || (static_cast<uint32_t>(v) & ~RigidbodyConstraints::FreezeAll))
            return "constraint mask " + codec::Describe(j) + " has bits outside FreezeAll (126)";
        bits = static_cast<uint32_t>(v);
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i)
            if (std::string err = one(j[i], bits); !err.empty()) return "item " + std::to_string(i) + ": " + err;
    } else {
        if (std::string err = one(j, bits); !err.empty()) return err;
    }
    rb.constraints = bits;
    return {};
}

std::string ReadDirection(CapsuleCollider& c, const Json& j, LoadContext&) {
    int d = -1;
    // An integer that is out of range falls through to the shared error at the bottom, since it is
    // not a string either.
    if (j.is_number_integer() && codec::ReadInt(j, d).empty() && d >= 0 && d <= 2) {
        c.direction = d;
        return {};
    }
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s == "X" || s == "Y" || s == "Z") {
            // The letters are consecutive, so "X", "Y", "Z" become 0, 1, 2; for example 'Y' - 'X'
            // is 1. Lowercase letters are refused.
            c.direction = s[0] - 'X';
            return {};
        }
    }
    return "expected 0, 1, 2 or \"X\", \"Y\", \"Z\", got " + codec::Describe(j);
}

// "friction" and "rollingFriction" (0 or more), "bounciness" (0..1) of a collider; absent: the project's default.
std::function<std::string(Collider&, const Json&, LoadContext&)> MaterialValue(std::optional<float> Collider::*member,
                                                                              float max) {
    return [member, max](Collider& c, const Json& j, LoadContext&) -> std::string {
        float v = 0;
        std::string err = codec::ReadFloat(j, v);
        if (!err.empty()) return err;
        // Written so that NaN fails. The max also picks the wording: above 1 the message mentions
        // only the lower bound.
        if (!(v >= 0) || !(v <= max))
            return "must be " + std::string(max > 1 ? "0 or more" : "between 0 and 1") + ", got " +
                   codec::Describe(j);
        c.*member = v;
        return {};
    };
}

std::string ReadSize(BoxCollider& c, const Json& j, LoadContext&) {
    Vec3 v;
    // Fills x, y and z through a pointer to x, which relies on Vec3 keeping them as three adjacent
    // floats in that order.
    std::string err = codec::ReadFloats(j, &v.x, 3);
    if (!err.empty()) return err;
    if (v.x < 0 || v.y < 0 || v.z < 0) return "sizes must not be negative, got " + codec::Describe(j);
    c.size = v;
    return {};
}

}  // namespace

void RegisterPhysicsComponents(Registry& r) {
    r.Add<Rigidbody>("Rigidbody")
        .FieldFn("mass", FloatAtLeast(&Rigidbody::mass, 0, true))
        .FieldFn("drag", FloatAtLeast(&Rigidbody::drag, 0, false))
        .FieldFn("angularDrag", FloatAtLeast(&Rigidbody::angularDrag, 0, false))
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .FieldFn("constraints", ReadConstraints);
    // The trigger, center and material fields are registered once here, and the four shapes below
    // name Collider as their base instead of repeating them. The limit 3.4e38 sits just under the
    // largest float, so in effect it only keeps out infinity.
    r.AddAbstract<Collider>("Collider")
        .Field("isTrigger", &Collider::isTrigger)
        .Field("center", &Collider::center)
        .FieldFn("friction", MaterialValue(&Collider::friction, 3.4e38f))
        .FieldFn("bounciness", MaterialValue(&Collider::bounciness, 1.f))
        .FieldFn("rollingFriction", MaterialValue(&Collider::rollingFriction, 3.4e38f));
    r.Add<BoxCollider>("BoxCollider").Base<Collider>().FieldFn("size", ReadSize);
    r.Add<SphereCollider>("SphereCollider")
        .Base<Collider>()
        .FieldFn("radius", FloatAtLeast(&SphereCollider::radius, 0, false));
    r.Add<CapsuleCollider>("CapsuleCollider")
        .Base<Collider>()
        .FieldFn("radius", FloatAtLeast(&CapsuleCollider::radius, 0, false))
        .FieldFn("height", FloatAtLeast(&CapsuleCollider::height, 0, false))
        .FieldFn("direction", ReadDirection);
    r.Add<MeshCollider>("MeshCollider").Base<Collider>().Field("mesh", &MeshCollider::mesh);
    r.Add<PhysicsEventLogger>("PhysicsEventLogger")
        .Field("logStay", &PhysicsEventLogger::logStay)
        .Field("label", &PhysicsEventLogger::label);
    RegisterJointComponents(r);
}

}  // namespace eng
