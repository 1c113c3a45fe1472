// Generated meshes: well-formed, wound outwards, the right size; extruded outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/render/extrude.h"
#include "platform/core/scene.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/resolvers.h"

using namespace eng;

namespace {

// Checks meshes by measuring them: enclosed volume, bounds, and whether the winding agrees with
// the normals. Primitives built directly, primitives named by id and extruded outlines go through
// the same two helpers, so they are held to one winding convention. The triangulator is checked by
// itself in 2D, and the last test covers how a renderer component splits its own material off a
// shared one.
constexpr float kPi = 3.14159265f;

// Signed volume enclosed by the triangles; positive when they are
// counter-clockwise seen from outside (in our left-handed space).
float Volume(const Mesh& m) {
    // Each triangle forms a tetrahedron with the origin, and its signed volume is a sixth of the
    // triple product. For a closed mesh the parts outside the surface cancel, so the origin need
    // not lie inside. With a=(1,0,0), b=(0,0,1), c=(0,1,0), cross(c, b) is (1,0,0) and the term is
    // +1/6; swapping b and c would make it negative. The sum is kept in double to limit rounding
    // over many small terms.
    double v = 0;
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vec3 &a = m.positions[m.indices[t]], &b = m.positions[m.indices[t + 1]],
                   &c = m.positions[m.indices[t + 2]];
        v += glm::dot(a, glm::cross(c, b)) / 6.0;
    }
    return static_cast<float>(v);
}

// Every triangle faces the way its vertex normals point; sizes line up.
void ExpectWellFormed(const Mesh& m) {
    // Adds the mesh name to each failure below. A failed ASSERT leaves only this helper, so the
    // calling test carries on.
    SCOPED_TRACE(m.name);
    ASSERT_FALSE(m.positions.empty());
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.uvs.size(), m.positions.size());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    int wrong = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        // Indices are checked before they are used to read positions.
        for (int k = 0; k < 3; ++k) ASSERT_LT(m.indices[t + k], m.positions.size());
        const Vec3 &a = m.positions[m.indices[t]], &b = m.positions[m.indices[t + 1]],
                   &c = m.positions[m.indices[t + 2]];
        // Uses the same vertex order as Volume, so both agree on which side is outside. Only the
        // sign matters here, so the vector is not normalised; a triangle without area gives 0 and
        // is counted as wrong.
        Vec3 face = glm::cross(c - a, b - a);
        // The sum of the three normals stands for the whole triangle, as smooth vertices may each
        // lean away from the flat face.
        Vec3 n = m.normals[m.indices[t]] + m.normals[m.indices[t + 1]] + m.normals[m.indices[t + 2]];
        if (glm::dot(face, n) <= 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    for (const Vec3& n : m.normals) EXPECT_NEAR(glm::length(n), 1.f, 1e-4f);
    for (const Vec2& uv : m.uvs) {
        EXPECT_GE(uv.x, -1e-4f);
        EXPECT_LE(uv.x, 1 + 1e-4f);
        EXPECT_GE(uv.y, -1e-4f);
        EXPECT_LE(uv.y, 1 + 1e-4f);
    }
}

}  // namespace

TEST(Mesh, PrimitivesAreClosedOutwardAndSized) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<Mesh>()> make;
        float volume, tolerance;
        Vec3 extent;  // boundsMax - boundsMin
    };
    // Volumes come from the formulas for the smooth solids. The capsule's height of 2 includes its
    // caps, so at radius 0.5 the straight part is 1 long and the caps add one full sphere. The
    // torus spans 2 * (0.5 + 0.15) = 1.3 across and 2 * 0.15 = 0.3 in height.
    const Case cases[] = {
        {"box",
         [] {
             return primitives::Box({1, 2, 3});
         },
         6.f,
         1e-4f,
         {1, 2, 3}},
        {"sphere", [] { return primitives::Sphere(0.5f, 48, 32); }, 4.f / 3 * kPi * 0.125f, 0.02f, {1, 1, 1}},
        {"cylinder", [] { return primitives::Cylinder(0.5f, 2.f, 64); }, kPi * 0.25f * 2, 0.01f, {1, 2, 1}},
        {"capsule",
         [] { return primitives::Capsule(0.5f, 2.f, 48); },
         kPi * 0.25f * 1 + 4.f / 3 * kPi * 0.125f,
         0.04f,
         {1, 2, 1}},
        {"cone", [] { return primitives::Cone(0.5f, 1.f, 64); }, kPi * 0.25f / 3, 0.01f, {1, 1, 1}},
        {"torus",
         [] { return primitives::Torus(0.5f, 0.15f, 64, 32); },
         2 * kPi * kPi * 0.5f * 0.0225f,
         0.01f,
         {1.3f, 0.3f, 1.3f}},
        {"roundedbox",
         [] {
             // With a radius of 0.1 the inner box has sides of 1 - 2 * 0.1 = 0.8, so the terms
             // below are 0.512 + 0.384 + 0.0754 + 0.0042, about 0.976.
             return primitives::RoundedBox({1, 1, 1}, 0.1f, 4);
         },
         // Steiner: inner box + faces x r + edges x pi r^2 / 4 + a sphere of r
         0.512f + 6 * 0.64f * 0.1f + kPi * 12 * 0.8f / 4 * 0.01f + 4.f / 3 * kPi * 0.001f,
         0.01f,
         {1, 1, 1}},
    };
    for (const Case& c : cases) {
        auto m = c.make();
        ExpectWellFormed(*m);
        // The tolerance is a fraction of the volume, since flat facets only approximate a curved
        // solid: 2% of the sphere's 0.5236 allows about 0.0105. The extra 1e-4 covers rounding.
        EXPECT_NEAR(Volume(*m), c.volume, c.volume * c.tolerance + 1e-4f) << c.name;
        Vec3 e = m->boundsMax() - m->boundsMin();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(e[i], c.extent[i], 1e-3f) << c.name << " axis " << i;
        Vec3 mid = (m->boundsMax() + m->boundsMin()) * 0.5f;
        EXPECT_LT(glm::length(mid), 1e-3f) << c.name << " is centred";
    }
}

TEST(Mesh, FlatPrimitivesFaceTheirDocumentedWay) {
    auto plane = primitives::Plane({4, 2}, 3);
    ExpectWellFormed(*plane);
    // Three subdivisions give 3 x 3 cells of two triangles each.
    EXPECT_EQ(plane->triangleCount(), 18u);
    for (const Vec3& n : plane->normals) EXPECT_EQ(n, Vec3(0, 1, 0));
    auto quad = primitives::Quad({2, 1});
    ExpectWellFormed(*quad);
    // RecalculateNormals agrees with the winding: a quad faces -Z.
    quad->RecalculateNormals();
    for (const Vec3& n : quad->normals) EXPECT_NEAR(n.z, -1.f, 1e-6f);
    EXPECT_EQ(quad->boundsMax() - quad->boundsMin(), Vec3(2, 1, 0));
}

TEST(Mesh, BadSizesFallBackInsteadOfBreaking) {
    // Negative, NaN, zero and too small arguments must still give a mesh; the results are
    // dereferenced at once, so a null return would crash the test.
    ExpectWellFormed(*primitives::Sphere(-1, 1, 1));
    ExpectWellFormed(*primitives::Cylinder(NAN, 0, 2));
    ExpectWellFormed(*primitives::RoundedBox({1, 1, 1}, 5.f, 100));  // corner clamped to half the size
    // With no vertices the bounds must read as zero, and recalculating normals must neither fail
    // nor add any.
    Mesh empty;
    EXPECT_EQ(empty.boundsMin(), Vec3(0));
    empty.RecalculateNormals();
    EXPECT_TRUE(empty.normals.empty());
}

TEST(Mesh, IdsNameSizedPrimitives) {
    std::string err;
    // Sizes are read in x, y, z order, so the middle number is the height.
    auto box = ResolveMeshId("primitive/box/1x0.2x3", err);
    ASSERT_TRUE(box) << err;
    EXPECT_NEAR((box->boundsMax() - box->boundsMin()).y, 0.2f, 1e-5f);
    // Accepted forms run from the bare name, through sizes, to sizes followed by detail counts:
    // the torus takes two sizes, then optionally two counts.
    for (const char* id :
         {"primitive/box", "primitive/box/2", "primitive/sphere/0.25x12", "primitive/cylinder",
          "primitive/capsule/0.3x1.5", "primitive/cone/1x2", "primitive/plane/5x5x4", "primitive/quad/2x1",
          "primitive/torus/1x0.2", "primitive/torus/1x0.2x16x8", "primitive/roundedbox/1x2x1x0.2",
          "primitive/roundedbox/1x2x1x0.2x1"}) {
        auto m = ResolveMeshId(id, err);
        ASSERT_TRUE(m) << id << ": " << err;
        ExpectWellFormed(*m);
    }
    // Refused forms include an unknown shape, too few or too many numbers, negative or non-numeric
    // sizes, NaN, and counts of zero or 1000.
    for (const char* id :
         {"primitive/teapot", "primitive/box/1x2", "primitive/box/-1x1x1", "primitive/box/axbxc",
          "primitive/sphere/1x1000", "primitive/box/1e9", "meshes/gun", "primitive/box/nanx1x1",
          "primitive/torus/1x0.2x0x8", "primitive/torus/1x0.2x16x8x2", "primitive/roundedbox/1x1x1x0.1x0",
          "primitive/roundedbox/1x1x1x0.1x2x2"}) {
        // Cleared for each id, so that a message left by the previous one cannot pass for this
        // one's reason.
        err.clear();
        EXPECT_FALSE(ResolveMeshId(id, err)) << id;
        EXPECT_FALSE(err.empty()) << id;
    }
}

TEST(Mesh, IdsWithACountTradeTrianglesForSmoothness) {
    // Small props ask for fewer segments; the count after the sizes is the detail.
    struct Case {
        const char *coarse, *fine;
    };
    // Each pair has the same sizes; the fine id leaves out the count and gets the default detail.
    for (Case c : {Case{"primitive/sphere/0.1x8", "primitive/sphere/0.1"},
                   Case{"primitive/capsule/0.1x0.5x8", "primitive/capsule/0.1x0.5"},
                   Case{"primitive/cylinder/0.1x0.5x8", "primitive/cylinder/0.1x0.5"},
                   Case{"primitive/cone/0.1x0.5x8", "primitive/cone/0.1x0.5"},
                   Case{"primitive/torus/0.2x0.02x16x6", "primitive/torus/0.2x0.02"},
                   Case{"primitive/roundedbox/1x1x1x0.1x1", "primitive/roundedbox/1x1x1x0.1"}}) {
        std::string err;
        auto coarse = ResolveMeshId(c.coarse, err), fine = ResolveMeshId(c.fine, err);
        ASSERT_TRUE(coarse && fine) << c.coarse << ": " << err;
        ExpectWellFormed(*coarse);
        // The coarse mesh must have fewer than half the indices, not just a few less.
        EXPECT_LT(coarse->indices.size() * 2, fine->indices.size()) << c.coarse;
        // The same shape: the coarse one spans the same box.
        EXPECT_NEAR(glm::length(coarse->boundsMax() - fine->boundsMax()), 0.f, 0.02f) << c.coarse;
    }
}

TEST(Extrude, SlabHasTheOutlinesAreaTimesDepth) {
    // An L shape (concave), given clockwise on purpose.
    std::vector<Vec2> l = {{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}};
    ExtrudeSettings s;
    s.depth = 0.5f;
    // Without a bevel the solid is an exact prism, so its volume can be compared closely.
    s.bevel = 0;
    std::string err;
    auto m = ExtrudeOutline(l, s, &err);
    ASSERT_TRUE(m) << err;
    ExpectWellFormed(*m);
    // The outline is a 2 by 2 square less a 1 by 1 notch, area 3, so a depth of 0.5 gives 1.5.
    EXPECT_NEAR(Volume(*m), 3.f * 0.5f, 1e-4f);
    // The depth is split evenly about z = 0.
    EXPECT_NEAR(m->boundsMin().z, -0.25f, 1e-6f);
    EXPECT_NEAR(m->boundsMax().z, 0.25f, 1e-6f);

    // A bevel rounds the rim off: a little less volume, same footprint.
    s.bevel = 0.05f;
    s.bevelSteps = 4;
    auto b = ExtrudeOutline(l, s, &err);
    ASSERT_TRUE(b) << err;
    ExpectWellFormed(*b);
    EXPECT_LT(Volume(*b), 1.5f);
    EXPECT_GT(Volume(*b), 1.5f * 0.9f);
    EXPECT_NEAR(b->boundsMax().x, 2.f, 1e-5f);
    // Front face (facing -Z) is planar-mapped over the bounding box.
    bool corner_seen = false;
    for (size_t i = 0; i < b->positions.size(); ++i) {
        // The normal test leaves out the side walls and the slanted bevel, and the position test
        // keeps only vertices at the front plane z = -0.25.
        if (b->normals[i].z < -0.999f && b->positions[i].z < -0.2499f) {
            // The outline spans 0 to 2 on both axes, so a vertex at x = 1 maps to u = 0.5.
            EXPECT_NEAR(b->uvs[i].x, b->positions[i].x / 2.f, 1e-5f);
            EXPECT_NEAR(b->uvs[i].y, b->positions[i].y / 2.f, 1e-5f);
            corner_seen = true;
        }
    }
    // Without this the loop would also pass if no vertex had matched the front face.
    EXPECT_TRUE(corner_seen);
}

TEST(Extrude, SeparateBackUvsSplitTheTexture) {
    std::vector<Vec2> tri = {{0, 0}, {1, 0}, {0.5f, 1}};
    ExtrudeSettings s;
    s.separateBackUvs = true;
    auto m = ExtrudeOutline(tri, s);
    ASSERT_TRUE(m);
    // The front (negative z) must stay in the left half of the texture and the back in the right
    // half. Vertices at z = 0 belong to neither and are skipped.
    for (size_t i = 0; i < m->positions.size(); ++i) {
        if (m->positions[i].z < -1e-6f) {
            EXPECT_LE(m->uvs[i].x, 0.5f + 1e-5f);
        } else if (m->positions[i].z > 1e-6f) {
            EXPECT_GE(m->uvs[i].x, 0.5f - 1e-5f);
        }
    }
}

TEST(Extrude, RefusesUnusableOutlines) {
    const std::vector<std::vector<Vec2>> bad = {
        {},
        {{0, 0}, {1, 1}},
        {{0, 0}, {1, 0}, {2, 0}},          // no area
        {{0, 0}, {1, 1}, {1, 0}, {0, 1}},  // bow tie: crosses itself
        {{0, 0}, {1, 0}, {NAN, 1}},
        {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
    };
    for (const auto& o : bad) {
        std::string err;
        EXPECT_FALSE(ExtrudeOutline(o, {}, &err));
        EXPECT_NE(err.find("extruded outline"), std::string::npos);
    }
    // The outline used with it is a valid triangle, so only the zero depth can be the cause of the
    // refusal.
    ExtrudeSettings flat;
    flat.depth = 0;
    std::string err;
    EXPECT_FALSE(ExtrudeOutline({{0, 0}, {1, 0}, {0, 1}}, flat, &err));
    // A closed outline (last point repeats the first) is accepted.
    EXPECT_TRUE(ExtrudeOutline({{0, 0}, {1, 0}, {1, 1}, {0, 0}}));
}

TEST(Extrude, TriangulationCoversConcavePolygons) {
    // A comb: many reflex corners.
    std::vector<Vec2> comb = {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1},
                              {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    std::vector<uint32_t> t = TriangulatePolygon(comb);
    // A simple polygon of n points splits into n - 2 triangles: 12 points give 10 triangles, 30
    // indices.
    ASSERT_EQ(t.size(), (comb.size() - 2) * 3);
    float area = 0;
    for (size_t i = 0; i < t.size(); i += 3) {
        Vec2 a = comb[t[i]], b = comb[t[i + 1]], c = comb[t[i + 2]];
        // Twice the signed area; positive means the triangle turns counter-clockwise, like the
        // comb itself.
        float cr = (b - a).x * (c - a).y - (b - a).y * (c - a).x;
        EXPECT_GT(cr, 0);
        area += cr * 0.5f;
    }
    // The comb is 5 by 3 less two gaps of 1 by 2, so 11. SignedArea2 returns twice the area, hence
    // the half.
    EXPECT_NEAR(area, SignedArea2(comb) * 0.5f, 1e-4f);
}

TEST(MeshRendererMaterial, InstanceOutlivesAReplacedMaterial) {
    eng::Scene scene;
    auto& go = scene.CreateObject("slot");
    auto* mr = &go.AddComponent<eng::MeshRenderer>();
    auto holo = std::make_shared<eng::Material>("hologram");
    holo->SetFloat("_GlowIntensity", 0.5f);
    mr->SetSharedMaterial(holo);
    // Holding this shared_ptr is what lets the instance outlive its replacement in the renderer.
    std::shared_ptr<eng::Material> inst = mr->materialInstance();
    ASSERT_TRUE(inst);
    EXPECT_EQ(inst.get(), &mr->material());  // one instance, made once
    EXPECT_NE(inst.get(), holo.get());
    // The instance starts with the values of the material it was made from.
    EXPECT_EQ(inst->GetFloat("_GlowIntensity"), 0.5f);
    // A new material: the renderer draws it; the old instance is still usable.
    auto real = std::make_shared<eng::Material>("standard");
    mr->SetSharedMaterial(real);
    // No instance of the new material has been asked for yet, so the shared one is drawn directly.
    EXPECT_EQ(mr->drawMaterial(), real.get());
    inst->SetFloat("_GlowIntensity", 0.1f);
    EXPECT_EQ(inst->GetFloat("_GlowIntensity"), 0.1f);
    // Asking again makes an instance of the new material instead of handing back the old one.
    EXPECT_NE(mr->materialInstance().get(), inst.get());
    EXPECT_EQ(holo->GetFloat("_GlowIntensity"), 0.5f);  // the shared asset is never touched
}
