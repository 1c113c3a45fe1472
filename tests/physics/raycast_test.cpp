// Ray casts: nearest hit, length, layer mask, triggers, origin inside, and
// texture coordinates on a mesh collider.
#include <cmath>
#include <limits>

#include "physics_fixture.h"
#include "platform/render/mesh.h"

using namespace eng;

namespace {

// Holds a small scene that each test changes to suit itself through near_ and nearBox_. gtest
// makes a new fixture object for every test, so SetUp runs again and the pointers never carry
// over.
class RaycastTest : public PhysicsTest {
protected:
    // Two unit boxes on the +Z axis at z = 5 and z = 10.
    void SetUp() override {
        PhysicsTest::SetUp();
        // A box of size 1 centred at z = 5 spans z 4.5 to 5.5, and the far one spans 9.5 to 10.5.
        // The distances and ray lengths in the tests are worked out from these faces.
        near_ = &Object("Near", {0, 0, 5});
        nearBox_ = &Box(*near_, {1, 1, 1});
        far_ = &Object("Far", {0, 0, 10});
        Box(*far_, {1, 1, 1});
    }
    // Turns a cast into one string, so a case needs a single comparison. A miss returns "none"
    // before hit is read.
    std::string HitName(const Vec3& o, const Vec3& d, float len = Physics::kInfinity,
                        uint32_t mask = Layers::kDefaultRaycastMask, QueryTriggers q = QueryTriggers::Collide) {
        RaycastHit hit;
        if (!Physics::Raycast(o, d, len, mask, q, &hit)) return "none";
        return hit.gameObject()->name();
    }
    GameObject* near_ = nullptr;
    GameObject* far_ = nullptr;
    BoxCollider* nearBox_ = nullptr;
};

// Each uv is the corner's position plus 0.5, so subtracting 0.5 from a uv gives back its local
// point. The texture coordinate test relies on this.
std::shared_ptr<Mesh> Quad() {
    // Facing -Z: counter-clockwise seen from there.
    auto m = std::make_shared<Mesh>();
    m->name = "test-quad";
    m->positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    m->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m->indices = {0, 1, 2, 0, 2, 3};
    return m;
}

}  // namespace

TEST_F(RaycastTest, NearestHitWithPointNormalDistanceAndObjects) {
    RaycastHit hit;
    // The direction has length 2 on purpose: the distance must come out as 4.5 world units, not as
    // 2.25 direction lengths.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit));
    EXPECT_EQ(hit.collider.get(), nearBox_);
    EXPECT_EQ(hit.transform.get(), &near_->transform());
    EXPECT_EQ(hit.gameObject(), near_);
    EXPECT_EQ(hit.rigidbody.get(), nullptr);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
    // From the other side the far box comes first, so the answer depends on the ray and not on the
    // order of creation.
    EXPECT_EQ(HitName({0, 0, 20}, {0, 0, -1}), "Far");
    EXPECT_EQ(HitName({3, 0, 0}, {0, 0, 1}), "none");
}

TEST_F(RaycastTest, LengthLayerMaskTriggersAndOrigin) {
    struct Case {
        const char* what;
        Vec3 origin;
        float length;
        uint32_t mask;
        QueryTriggers q;
        const char* expect;
    };
    // The name is cleared again by Layers::Reset at the end. The body uses only EXPECT checks, so
    // a failed one still gets there.
    Layers::SetName(8, "Cells");
    const uint32_t all = Layers::kDefaultRaycastMask;
    // A mask has one bit per layer; this clears bit 8 and keeps the rest.
    const uint32_t noCells = all & ~(1u << 8);

    near_->SetLayer(8);
    // Lengths 4.4 and 4.6 lie on either side of the face at 4.5. A box that holds the origin is
    // passed over, so a ray from z = 5 goes on to the far box and one from z = 10 finds nothing.
    const Case onCells[] = {
        {"short of the near box", {0, 0, 0}, 4.4f, all, QueryTriggers::Collide, "none"},
        {"just long enough", {0, 0, 0}, 4.6f, all, QueryTriggers::Collide, "Near"},
        {"near box's layer masked out", {0, 0, 0}, Physics::kInfinity, noCells, QueryTriggers::Collide, "Far"},
        {"mask of only its layer", {0, 0, 0}, Physics::kInfinity, 1u << 8, QueryTriggers::Collide, "Near"},
        {"origin inside the near box", {0, 0, 5}, Physics::kInfinity, all, QueryTriggers::Collide, "Far"},
        {"origin inside the far box", {0, 0, 10}, Physics::kInfinity, all, QueryTriggers::Collide, "none"},
    };
    for (const Case& c : onCells)
        EXPECT_EQ(HitName(c.origin, {0, 0, 1}, c.length, c.mask, c.q), c.expect) << c.what;

    // From here each check builds on the state left by the one before: the layer and the enabled
    // flag are put back, but the box stays a trigger to the end.
    near_->SetLayer(Layers::kIgnoreRaycast);
    EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}), "Far") << "Ignore Raycast is out of the default mask";
    near_->SetLayer(0);
    nearBox_->isTrigger = true;
    EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}), "Near") << "triggers are hit by default";
    EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}, Physics::kInfinity, all, QueryTriggers::Ignore), "Far");
    nearBox_->SetEnabled(false);
    EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}), "Far") << "disabled colliders are not hit";
    nearBox_->SetEnabled(true);
    // At z = 20 the near box lies behind the far one. No step runs between the move and the query.
    near_->transform().SetPosition({0, 0, 20});
    EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}), "Far") << "a move is seen by the next query";
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0})) << "no direction, no hit";
    Layers::Reset();
}

TEST_F(RaycastTest, TextureCoordinateOnRotatedScaledMeshQuad) {
    auto& surface = Object("Surface", {1, 2, 3});
    surface.transform().SetRotation(Euler(90, 30, 0));
    surface.transform().SetLocalScale({4, 2, 1});
    surface.AddComponent<MeshCollider>().mesh = Quad();
    Transform& t = surface.transform();
    // The quad's normal lies along a local axis, so the uneven scale does not bend it and the
    // rotation alone gives its world direction.
    Vec3 front = glm::normalize(t.rotation() * Vec3(0, 0, -1));

    struct Case {
        Vec2 uv;
        Vec3 tilt;  // off the normal, so the ray comes in at an angle
    };
    // The first two points lie in different triangles; the last is on the shared diagonal, where
    // either triangle is a right answer.
    for (const Case& c : {Case{{0.75f, 0.4f}, {0, 0, 0}}, Case{{0.1f, 0.9f}, {0.3f, 0, 0.2f}},
                          Case{{0.5f, 0.5f}, {-0.2f, 0.1f, 0}}}) {
        // For uv (0.75, 0.4) the local point is (0.25, -0.1, 0), which the scale makes (1, -0.2,
        // 0) before rotation and position apply.
        Vec3 target = t.TransformPoint({c.uv.x - 0.5f, c.uv.y - 0.5f, 0});
        Vec3 origin = target + glm::normalize(front + c.tilt) * 6.f;
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(origin, target - origin, hit)) << c.uv.x << "," << c.uv.y;
        EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-4f);
        EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-4f);
        EXPECT_NEAR(glm::length(hit.point - target), 0, 1e-4f);
        EXPECT_NEAR(hit.distance, glm::length(target - origin), 1e-4f);
        EXPECT_GT(glm::dot(hit.normal, front), 0.999f);
        EXPECT_GE(hit.triangleIndex, 0);
    }
    // From behind the quad: its back face is not hit.
    Vec3 centre = t.position();
    // The ray starts 3 units behind the quad and is 10 long, so it does cross the plane: only the
    // facing can make it miss.
    EXPECT_FALSE(Physics::Raycast(centre - front * 3.f, front, 10.f, Layers::kDefaultRaycastMask,
                                  QueryTriggers::Collide));
}

TEST_F(RaycastTest, MeshColliderWithBadMeshIsReportedOnceAndIgnored) {
    auto mesh = Quad();
    // With four vertices the highest valid index is 3. The quad at z = 2 stands before the near
    // box, so a hit on "Near" shows that it was skipped.
    mesh->indices = {0, 1, 7};
    auto& broken = Object("Broken", {0, 0, 2});
    broken.AddComponent<MeshCollider>().mesh = mesh;
    // Capturing starts before the first query and spans two casts and two steps, which together
    // may log one line.
    log::Capture capture;
    EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}), "Near");
    EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}), "Near");
    Steps(2);
    int lines = 0;
    for (auto& l : capture.lines()) lines += l.text.find("outside its 4 vertices") != std::string::npos;
    EXPECT_EQ(lines, 1);
    // Fixed data (a new version) is picked up.
    mesh->indices = {0, 1, 2, 0, 2, 3};
    ++mesh->version;
    EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}), "Broken");
}

TEST_F(RaycastTest, RaysThatAreNotFiniteHitNothingAndSaySoOnce) {
    log::Capture capture;
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    // Each origin has its bad value on a different axis, and the direction is tried after the
    // loop.
    for (Vec3 origin : {Vec3(nan, 0, 0), Vec3(0, inf, 0), Vec3(0, 0, -inf)}) {
        EXPECT_EQ(HitName(origin, {0, 0, 1}), "none");
    }
    EXPECT_EQ(HitName({0, 0, 0}, {nan, 0, 1}), "none");
    int lines = 0;
    for (auto& l : capture.lines()) lines += l.text.find("not finite") != std::string::npos;
    EXPECT_EQ(lines, 1);  // once, not once a ray
}
