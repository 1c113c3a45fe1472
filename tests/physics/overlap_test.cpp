// The quick answers of trigger tests against Bullet's own contact test:
// whatever the quick test tells ("apart", "overlap") Bullet must agree with.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include <memory>
#include <random>

#include "platform/physics/world_internal.h"

using namespace eng;

namespace {

// The same distance goes to Bullet as its reporting threshold and to QuickOverlap as its last
// argument. If the two differed, a pair whose gap lies between the values could be judged
// differently for that reason alone.
constexpr float kTouch = 0.01f;

// The smallest distance of Bullet's points within the touch distance (or
// +inf when there are none).
float BulletDistance(btCollisionWorld& world, btCollisionObject& a, btCollisionObject& b) {
    struct Nearest : btCollisionWorld::ContactResultCallback {
        // Infinity stands for "no point reported", which lets a distant pair pass the Apart check
        // below.
        float d = INFINITY;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            d = std::min(d, cp.getDistance());
            return 0;
        }
    } cb;
    // Bullet's default threshold is 0, which would drop points across a small gap: a pair 0.005
    // apart would then read as infinity and wrongly confirm Apart.
    cb.m_closestDistanceThreshold = kTouch;
    world.contactPairTest(&a, &b, cb);
    return cb.d;
}

}  // namespace

TEST(QuickOverlap, AgreesWithBulletsContactTestForBoxTriggers) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    // Nothing is added to this world; contactPairTest works directly on the two objects it is
    // given.
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    // One fixed seed feeds all kinds in turn, so a failing case number can be found again, but
    // adding or removing a draw changes the cases after it.
    std::mt19937 rng(19);
    std::uniform_real_distribution<float> unit(0, 1), spread(-1, 1);
    auto size = [&](float lo, float hi) { return lo + (hi - lo) * unit(rng); };
    auto pose = [&](float reach) {
        btQuaternion q(spread(rng), spread(rng), spread(rng), spread(rng) + 1e-3f);
        q.normalize();
        return btTransform(q, btVector3(spread(rng), spread(rng), spread(rng)) * reach);
    };
    // Shapes as the world builds them: box margins of at most 0.04 and a
    // fifth of the smallest half extent.
    auto box = [&](btVector3 half) {
        auto b = std::make_unique<btBoxShape>(half);
        // Half extents 0.05, 1, 1 give a margin of 0.01; from 0.2 upwards on the smallest one the
        // cap of 0.04 applies.
        b->setMargin(std::min(0.04f, 0.2f * std::min({half.x(), half.y(), half.z()})));
        return b;
    };
    struct Case {
        const char* other;
        int apart = 0, overlap = 0, unsure = 0;
    };
    Case cases[] = {{"sphere"}, {"capsule X"}, {"capsule Y"}, {"capsule Z"}, {"box"}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.other);
        for (int i = 0; i < 1500; ++i) {
            auto trigger = box({size(0.05f, 1), size(0.05f, 1), size(0.05f, 1)});
            std::unique_ptr<btCollisionShape> other;
            const std::string kind = c.other;
            // The length cyl leaves out the round caps: r = 0.3 with cyl = 0.8 makes a capsule 1.4
            // long.
            const float r = size(0.02f, 0.3f), cyl = size(0, 0.8f);
            if (kind == "sphere") other = std::make_unique<btSphereShape>(r);
            else if (kind == "capsule X") other = std::make_unique<btCapsuleShapeX>(r, cyl);
            else if (kind == "capsule Y") other = std::make_unique<btCapsuleShape>(r, cyl);
            else if (kind == "capsule Z") other = std::make_unique<btCapsuleShapeZ>(r, cyl);
            else other = box({size(0.02f, 0.6f), size(0.02f, 0.6f), size(0.02f, 0.6f)});
            // Collision objects only point at their shapes, so they are declared after them and
            // destroyed first.
            btCollisionObject a, b;
            a.setCollisionShape(trigger.get());
            b.setCollisionShape(other.get());
            a.setWorldTransform(pose(0.3f));
            b.setWorldTransform(pose(1.5f));
            const float d = BulletDistance(world, a, b);
            switch (phys::QuickOverlap(*trigger, a.getWorldTransform(), *other, b.getWorldTransform(), kTouch)) {
                case phys::Quick::Apart:
                    ++c.apart;
                    EXPECT_GT(d, kTouch) << "case " << i;
                    break;
                case phys::Quick::Overlap:
                    ++c.overlap;
                    // Overlap needs real contact, not mere nearness: at a gap of 0.005 both Apart
                    // and Overlap would fail, and only Unsure is accepted.
                    EXPECT_LE(d, 0) << "case " << i;
                    break;
                case phys::Quick::Unsure: ++c.unsure; break;
            }
        }
        // Both plain answers were put to the test (a box partner is only told apart).
        EXPECT_GT(c.apart, 100);
        if (std::string(c.other) != "box") EXPECT_GT(c.overlap, 100);
    }
}

TEST(QuickOverlap, LeavesOtherShapesAndScaledShapesToBullet) {
    btBoxShape box({0.5f, 0.5f, 0.5f});
    btSphereShape sphere(0.2f);
    btCylinderShape cylinder({0.2f, 0.5f, 0.2f});
    const btTransform here = btTransform::getIdentity();
    EXPECT_EQ(phys::QuickOverlap(sphere, here, box, here, kTouch), phys::Quick::Unsure);  // the trigger is no box
    EXPECT_EQ(phys::QuickOverlap(box, here, cylinder, here, kTouch), phys::Quick::Unsure);
    btSphereShape scaled(0.2f);
    scaled.setLocalScaling({2, 2, 2});
    EXPECT_EQ(phys::QuickOverlap(box, here, scaled, here, kTouch), phys::Quick::Unsure);
    // The unscaled sphere at the same pose gets a plain answer, so the scaling alone caused the
    // Unsure above.
    EXPECT_EQ(phys::QuickOverlap(box, here, sphere, here, kTouch), phys::Quick::Overlap);
}
