// Quick answers for trigger tests, where the shapes are plainly apart or
// plainly inside each other; near the boundary (and for shapes not handled
// here) the world asks Bullet, so every answer stays Bullet's.
//
// Bullet's convex shapes are a core grown by their margin: a box is its
// inner box (half extents less the margin) rounded by the margin, a capsule
// its segment grown by its radius, a sphere its centre grown by its radius.
// Two such shapes overlap exactly when their cores are closer than the sum
// of the margins.
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/world_internal.h"

namespace eng::phys {
namespace {

// Far wider than Bullet's own error on these shapes and sizes.
constexpr float kTolerance = 1e-3f;

float PointToBox(const btVector3& p, const btVector3& h) {
    const float dx = std::max(std::abs(p.x()) - h.x(), 0.f);
    const float dy = std::max(std::abs(p.y()) - h.y(), 0.f);
    const float dz = std::max(std::abs(p.z()) - h.z(), 0.f);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Whether the segment p0-p1 comes closer to the box [-h, h] than `near`
// (Overlap) or stays farther than `far` (Apart). The distance is convex along
// the segment, so a ternary search closes in on its smallest value; it stops
// as soon as a point is nearer than `near`, or no point left in the search
// interval can be nearer than `far` (the distance changes at most by the
// segment's length times the change of the parameter).
Quick SegmentToBox(const btVector3& p0, const btVector3& p1, const btVector3& h, float near, float far) {
    const btVector3 d = p1 - p0;
    const float length = d.length();
    auto at = [&](float t) { return PointToBox(p0 + d * t, h); };
    float best = std::min(at(0), at(1));
    if (best < near) return Quick::Overlap;
    if (best - length > far) return Quick::Apart;
    float lo = 0, hi = 1;
    for (int i = 0; i < 48; ++i) {
        const float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        const float f1 = at(m1), f2 = at(m2);
        if (f1 < f2) hi = m2;
        else lo = m1;
        best = std::min({best, f1, f2});
        if (best < near) return Quick::Overlap;
        if (std::min(f1, f2) - length * (hi - lo) > far) return Quick::Apart;
    }
    return Quick::Unsure;
}

// The largest gap between two boxes along the 15 separating axes: a lower
// bound of their distance (0 or less when no axis separates them).
float BoxGap(const btVector3& ha, const btTransform& ta, const btVector3& hb, const btTransform& tb) {
    const btMatrix3x3 r = ta.getBasis().transposeTimes(tb.getBasis());  // b's axes in a's frame
    const btVector3 t = ta.getBasis().transpose() * (tb.getOrigin() - ta.getOrigin());
    btMatrix3x3 ar;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) ar[i][j] = std::abs(r[i][j]);
    float gap = -1e30f;
    for (int i = 0; i < 3; ++i) {  // a's axes
        const float rb = hb.x() * ar[i][0] + hb.y() * ar[i][1] + hb.z() * ar[i][2];
        gap = std::max(gap, std::abs(t[i]) - ha[i] - rb);
    }
    for (int j = 0; j < 3; ++j) {  // b's axes
        const float ra = ha.x() * ar[0][j] + ha.y() * ar[1][j] + ha.z() * ar[2][j];
        const float tj = t.x() * r[0][j] + t.y() * r[1][j] + t.z() * r[2][j];
        gap = std::max(gap, std::abs(tj) - ra - hb[j]);
    }
    for (int i = 0; i < 3; ++i)  // a_i x b_j
        for (int j = 0; j < 3; ++j) {
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float len = std::sqrt(std::max(0.f, 1.f - ar[i][j] * ar[i][j]));
            if (len < 1e-3f) continue;  // nearly parallel: the face axes cover it
            const float ra = ha[i1] * ar[i2][j] + ha[i2] * ar[i1][j];
            const float rb = hb[j1] * ar[i][j2] + hb[j2] * ar[i][j1];
            const float tl = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            gap = std::max(gap, (std::abs(tl) - ra - rb) / len);
        }
    return gap;
}

bool UnitScale(const btCollisionShape& s) {
    const btVector3& k = s.getLocalScaling();
    return k.x() == 1 && k.y() == 1 && k.z() == 1;
}

}  // namespace

Quick QuickOverlap(const btCollisionShape& trigger, const btTransform& tt, const btCollisionShape& other,
                   const btTransform& to, float touch) {
    if (trigger.getShapeType() != BOX_SHAPE_PROXYTYPE || !UnitScale(trigger) || !UnitScale(other)) return Quick::Unsure;
    const auto& box = static_cast<const btBoxShape&>(trigger);
    const btVector3 core = box.getHalfExtentsWithoutMargin();
    const float margin = box.getMargin();
    const btTransform inv = tt.inverse();
    float coreDistance = 0, margins = margin;
    switch (other.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            const auto& s = static_cast<const btSphereShape&>(other);
            coreDistance = PointToBox(inv(to.getOrigin()), core);
            margins += s.getRadius();
            break;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCapsuleShape&>(other);
            btVector3 half(0, 0, 0);
            half[c.getUpAxis()] = c.getHalfHeight();
            margins += c.getRadius();
            return SegmentToBox(inv(to(half)), inv(to(-half)), core, margins - kTolerance,
                                margins + touch + kTolerance);
        }
        case BOX_SHAPE_PROXYTYPE: {
            // Only "apart" is told here; the gap of the outer boxes never exceeds
            // the distance of the rounded ones.
            const auto& b = static_cast<const btBoxShape&>(other);
            const float gap = BoxGap(box.getHalfExtentsWithMargin(), tt, b.getHalfExtentsWithMargin(), to);
            return gap > touch + kTolerance ? Quick::Apart : Quick::Unsure;
        }
        default:
            return Quick::Unsure;
    }
    if (coreDistance > margins + touch + kTolerance) return Quick::Apart;
    if (coreDistance < margins - kTolerance) return Quick::Overlap;
    return Quick::Unsure;
}

}  // namespace eng::phys
