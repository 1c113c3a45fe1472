// The painting kit: strokes land where the sphere meets the mesh, shaped by
// radius, hardness, opacity and channel mask, and follow the object.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "tests/support/runtime_fixture.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/paint/paintable_texture.h"
#include "platform/paint/sphere_painter.h"
#include "platform/paint/paint_math.h"
#include "platform/paint/texel_sample.h"
#include "platform/paint/texel_stats.h"
#include "platform/render/extrude.h"
#include "platform/render/mesh_renderer.h"
#include "platform/runtime/runtime.h"

using namespace eng;

namespace {

// A 1 x 1 quad in the XY plane centred on the origin, u along x, v along y.
std::shared_ptr<Mesh> UnitQuad() {
    auto m = std::make_shared<Mesh>();
    m->positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    m->normals.assign(4, {0, 0, -1});
    m->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m->indices = {0, 2, 1, 0, 3, 2};
    return m;
}

constexpr Rgba8 kGrey{100, 100, 100, 255};

class PaintTest : public RuntimeTest {
protected:

    // An object with a quad, a grey 64 x 64 main texture and a paintable copy.
    PaintableTexture& MakeQuad(int resolution = 64, const std::string& name = "quad") {
        GameObject& go = rt->scene().CreateObject(name);
        auto& mr = go.AddComponent<MeshRenderer>();
        mr.mesh = UnitQuad();
        auto mat = std::make_shared<Material>();
        original = std::make_shared<Texture2D>(64, 64, kGrey);
        mat->SetMainTexture(original);
        mr.SetSharedMaterial(mat);
        auto& p = go.AddComponent<PaintableTexture>();
        p.resolution = resolution;
        EXPECT_TRUE(p.Prepare());
        return p;
    }
    // World position of texel (x, y) of a unit quad with an identity transform.
    static Vec3 TexelPos(int x, int y, int res) { return {(x + 0.5f) / res - 0.5f, (y + 0.5f) / res - 0.5f, 0}; }

    static PaintStroke Stroke(Vec3 c, float r, float hardness, Color color = Color::Red()) {
        PaintStroke s;
        s.center = c;
        s.radius = r;
        s.hardness = hardness;
        s.blend = PaintBlend::ReplaceCustom(color, nullptr);
        return s;
    }

    std::shared_ptr<Texture2D> original;
};

TEST_F(PaintTest, CopyReplacesTheInstanceTextureAndLeavesTheSharedOne) {
    PaintableTexture& p = MakeQuad(32);
    auto* mr = p.GetComponent<MeshRenderer>();
    ASSERT_TRUE(p.texture());
    EXPECT_EQ(p.texture()->width(), 32);
    EXPECT_EQ(mr->drawMaterial()->mainTexture(), p.texture());
    EXPECT_EQ(mr->sharedMaterial()->mainTexture(), original);
    EXPECT_EQ(p.texture()->GetPixel(5, 5), kGrey);
    EXPECT_EQ(p.texelMap().surfaceCount(), 32 * 32);
    p.Paint(Stroke({0, 0, 0}, 0.3f, 1));
    EXPECT_EQ(original->GetPixel(32, 32), kGrey);  // the asset is never painted
}

TEST_F(PaintTest, HardStrokePaintsExactlyWithinItsRadius) {
    PaintableTexture& p = MakeQuad();
    const Vec3 c{0.1f, -0.05f, 0.02f};
    const float r = 0.2f;
    int changed = p.Paint(Stroke(c, r, 1));
    int inside = 0, edge = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float d = glm::length(TexelPos(x, y, 64) - c);
            Rgba8 px = p.texture()->GetPixel(x, y);
            if (d < r - 1e-3f) {
                ++inside;
                EXPECT_EQ(px, (Rgba8{255, 0, 0, 255})) << x << "," << y;
            } else if (d > r + 1e-3f) {
                EXPECT_EQ(px, kGrey) << x << "," << y;
            } else {
                ++edge;
            }
        }
    EXPECT_GT(inside, 100);
    EXPECT_GE(changed, inside);
    EXPECT_LE(changed, inside + edge);
    // Far away: nothing at all.
    EXPECT_EQ(p.Paint(Stroke({0, 0, 0.5f}, 0.2f, 1)), 0);
}

TEST_F(PaintTest, HardnessShapesTheEdge) {
    // Red channel read along a line from the centre, for a hard and a soft stroke.
    auto profile = [&](float hardness) {
        PaintableTexture& p = MakeQuad(64, "h" + std::to_string(hardness));
        p.Paint(Stroke({0, 0, 0}, 0.4f, hardness, Color::White()));
        std::vector<int> reds;
        for (int x = 32; x < 64; ++x) reds.push_back(p.texture()->GetPixel(x, 32).r);
        return reds;
    };
    auto hard = profile(1.f), half = profile(0.5f), soft = profile(0.f);
    // Texel 32 + k lies (k + 0.5) / 64 from the centre; radius 0.4 ~ 25.6 texels.
    const int at80 = 20;  // 0.32 from the centre, 80 % of the radius
    EXPECT_EQ(hard[at80], 255);
    EXPECT_GT(half[at80], 100);
    EXPECT_LT(half[at80], 255);
    EXPECT_LT(soft[at80], half[at80]);
    EXPECT_EQ(half[5], 255);   // inside the hard core
    EXPECT_EQ(soft[27], 100);  // beyond the radius
    for (size_t i = 1; i < soft.size(); ++i) EXPECT_LE(soft[i], soft[i - 1]);
    EXPECT_FLOAT_EQ(StrokeFalloff(0.2f, 0.4f, 0.5f), 1.f);
    EXPECT_FLOAT_EQ(StrokeFalloff(0.4f, 0.4f, 0.f), 0.f);
}

TEST_F(PaintTest, ChannelMaskOpacityAndTextureTarget) {
    struct Case {
        const char* name;
        Vec4 mask;
        float opacity;
        Rgba8 expect;  // at the centre, grey (100,100,100,255) painted towards (200,40,0,128)
    };
    const Case cases[] = {
        {"all", {1, 1, 1, 1}, 1.f, {200, 40, 0, 128}},
        {"red only", {1, 0, 0, 0}, 1.f, {200, 100, 100, 255}},
        {"alpha only", {0, 0, 0, 1}, 1.f, {100, 100, 100, 128}},
        {"half opacity", {1, 1, 1, 1}, 0.5f, {150, 70, 50, 192}},
    };
    for (const Case& c : cases) {
        PaintableTexture& p = MakeQuad(64, c.name);
        PaintStroke s = Stroke({0, 0, 0}, 0.2f, 1, Color(200 / 255.f, 40 / 255.f, 0, 128 / 255.f));
        s.blend.channelMask = c.mask;
        s.opacity = c.opacity;
        p.Paint(s);
        Rgba8 got = p.texture()->GetPixel(32, 32);
        EXPECT_NEAR(got.r, c.expect.r, 1) << c.name;
        EXPECT_NEAR(got.g, c.expect.g, 1) << c.name;
        EXPECT_NEAR(got.b, c.expect.b, 1) << c.name;
        EXPECT_NEAR(got.a, c.expect.a, 1) << c.name;
    }

    // Colour x texture at the texel's own coordinate: left half blue, right half yellow.
    auto tex = std::make_shared<Texture2D>(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) tex->SetPixel(x, y, x < 32 ? Rgba8{0, 0, 255, 255} : Rgba8{255, 255, 0, 255});
    PaintableTexture& p = MakeQuad(64, "textured");
    PaintStroke s = Stroke({0, 0, 0}, 0.45f, 1);
    s.blend = PaintBlend::ReplaceCustom(Color(1, 0.5f, 1, 1), tex);
    p.Paint(s);
    EXPECT_EQ(p.texture()->GetPixel(20, 32), (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(p.texture()->GetPixel(44, 32), (Rgba8{255, 128, 0, 255}));
    EXPECT_GT(ShareNearTexture(p, *tex, Color(1, 0.5f, 1, 1)), 0.5f);
    EXPECT_LT(ShareNearTexture(p, *tex, Color(1, 0.5f, 1, 1)), 0.7f);
}

TEST_F(PaintTest, StrokesFollowTheObjectAndMatchTheFullScan) {
    // Moved, turned and unevenly scaled: the grid finds the same texels as the full scan.
    PaintableTexture& a = MakeQuad(128, "grid");
    PaintableTexture& b = MakeQuad(128, "scan");
    for (PaintableTexture* p : {&a, &b}) {
        p->transform().SetPosition({3, 1, 2});
        p->transform().SetRotation(Euler(10, 35, 20));
        p->transform().SetLocalScale({2, 0.5f, 1});
    }
    const Vec3 world = a.transform().TransformPoint({0.2f, 0.3f, 0});
    const Vec3 strokes[] = {world, world + Vec3(0.3f, -0.2f, 0.05f), a.transform().position()};
    for (const Vec3& c : strokes) {
        PaintStroke s = Stroke(c, 0.25f, 0.3f, Color(0.2f, 0.9f, 0.4f, 1));
        s.opacity = 0.7f;
        EXPECT_EQ(a.Paint(s), b.PaintNaive(s));
    }
    for (int i = 0; i < 128 * 128; ++i) ASSERT_EQ(a.texture()->data()[i], b.texture()->data()[i]) << i;
    // The texel under the first stroke's centre (object point (0.2, 0.3)) was painted.
    int tx = static_cast<int>((0.2f + 0.5f) * 128), ty = static_cast<int>((0.3f + 0.5f) * 128);
    EXPECT_NE(a.texture()->GetPixel(tx, ty), kGrey);
    // A stroke where the quad used to be (at the origin) paints nothing now.
    EXPECT_EQ(a.Paint(Stroke({0, 0, 0}, 0.3f, 1)), 0);
}

TEST_F(PaintTest, PainterPaintsEachFrameOnlyWhileActiveAndEnabled) {
    PaintableTexture& p = MakeQuad(64);
    GameObject& tool = rt->scene().CreateObject("tool");
    auto& painter = tool.AddComponent<SpherePainter>();
    painter.radius = 0.15f;
    painter.hardness = 1;
    painter.SetBlendReplaceCustom(Color::White(), nullptr);
    tool.transform().SetPosition({-0.3f, 0, -0.05f});
    rt->Frame(1 / 60.f);
    EXPECT_GT(painter.lastChanged(), 0);
    EXPECT_EQ(p.texture()->GetPixel(13, 32), (Rgba8{255, 255, 255, 255}));

    painter.SetEnabled(false);
    tool.transform().SetPosition({0.3f, 0, 0});
    rt->Frame(1 / 60.f);
    EXPECT_EQ(p.texture()->GetPixel(51, 32), kGrey);
    painter.SetEnabled(true);
    tool.SetActive(false);
    rt->Frame(1 / 60.f);
    EXPECT_EQ(p.texture()->GetPixel(51, 32), kGrey);
    tool.SetActive(true);
    rt->Frame(1 / 60.f);
    EXPECT_EQ(p.texture()->GetPixel(51, 32), (Rgba8{255, 255, 255, 255}));
    // Painting the same place again changes nothing, and the texture is not touched.
    uint64_t v = p.texture()->version();
    rt->Frame(1 / 60.f);
    EXPECT_EQ(painter.lastChanged(), 0);
    EXPECT_EQ(p.texture()->version(), v);
    // A disabled paintable is not painted.
    p.SetEnabled(false);
    tool.transform().SetPosition({0, 0.3f, 0});
    rt->Frame(1 / 60.f);
    EXPECT_EQ(p.texture()->GetPixel(32, 51), kGrey);
}

TEST_F(PaintTest, SharesOfTexelsAndBadSetUp) {
    PaintableTexture& p = MakeQuad(64);
    EXPECT_FLOAT_EQ(ShareNearColor(p, ToColor(kGrey)), 1.f);
    p.Paint(Stroke({-0.25f, 0, 0}, 0.5f, 1, Color::Blue()));  // about the left half and more
    float blue = ShareNearColor(p, Color::Blue());
    EXPECT_GT(blue, 0.45f);
    EXPECT_LT(blue, 0.75f);
    EXPECT_NEAR(blue + ShareNearColor(p, ToColor(kGrey)), 1.f, 1e-6f);

    log::Capture cap;
    GameObject& bare = rt->scene().CreateObject("bare");
    auto& q = bare.AddComponent<PaintableTexture>();
    EXPECT_FALSE(q.Prepare());
    EXPECT_FALSE(q.Prepare());
    EXPECT_EQ(q.Paint(Stroke({0, 0, 0}, 1, 1)), 0);
    EXPECT_FLOAT_EQ(ShareNearColor(q, Color::White()), 0.f);
    int errors = 0;
    for (auto& l : cap.lines())
        if (l.level == LogLevel::Error && l.text.find("'bare'") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 1);
}

}  // namespace

TEST_F(PaintTest, AnObjectScaledToNothingIsNotPaintedAndSaysSoOnce) {
    PaintableTexture& p = MakeQuad(64);
    log::Capture capture;
    for (Vec3 scale : {Vec3(1, 0, 1), Vec3(0, 0, 0)}) {
        p.transform().SetLocalScale(scale);
        EXPECT_EQ(p.Paint(Stroke({0, 0, 0}, 0.3f, 1)), 0);
        EXPECT_EQ(p.Paint(Stroke({0, 0, 0}, 0.3f, 1)), 0);
    }
    p.transform().SetLocalScale({1, 1, 1});
    p.transform().SetLocalPosition({0, 0, 1e38f});
    EXPECT_EQ(p.Paint(Stroke({0, 0, 0}, 0.3f, 1)), 0);  // far away: nothing, and no walk off the grid
    int lines = 0;
    for (auto& l : capture.lines()) lines += l.text.find("cannot be inverted") != std::string::npos;
    EXPECT_EQ(lines, 1);
    p.transform().SetLocalPosition({0, 0, 0});
    EXPECT_GT(p.Paint(Stroke({0, 0, 0}, 0.3f, 1)), 0);  // a usable transform paints again
}

namespace {

// Bit-for-bit equality of two maps: the same texels, positions, order and grid.
void ExpectSameMap(const TexelMap& a, const TexelMap& b, const std::string& what) {
    ASSERT_EQ(a.texels().size(), b.texels().size()) << what;
    EXPECT_EQ(a.surfaceCount(), b.surfaceCount()) << what;
    ASSERT_EQ(a.cellCount(), b.cellCount()) << what;
    EXPECT_EQ(a.boundsMin(), b.boundsMin()) << what;
    EXPECT_EQ(a.boundsMax(), b.boundsMax()) << what;
    for (size_t c = 0; c <= a.cellCount() && a.cellCount() > 0; ++c)
        ASSERT_EQ(a.cellBegin(c), b.cellBegin(c)) << what << " cell " << c;
    for (size_t i = 0; i < a.texels().size(); ++i) {
        const TexelMap::Texel &p = a.texels()[i], &q = b.texels()[i];
        ASSERT_EQ(p.index, q.index) << what << " texel " << i;
        ASSERT_EQ(std::memcmp(&p.position, &q.position, sizeof(Vec3)), 0) << what << " texel " << i;
    }
}

// Triangles of every awkward kind: slivers far longer than wide, nearly
// horizontal edges, overlaps (the first one wins), corners on texel
// centres, coordinates outside 0..1, both windings, degenerate ones.
std::shared_ptr<Mesh> TriangleSoup() {
    auto m = std::make_shared<Mesh>();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-0.1f, 1.1f), z(-1.f, 1.f);
    auto tri = [&](Vec2 a, Vec2 b, Vec2 c) {
        const uint32_t base = static_cast<uint32_t>(m->positions.size());
        for (Vec2 t : {a, b, c}) {
            m->uvs.push_back(t);
            m->positions.push_back({t.x * 2 + z(rng) * 0.1f, t.y, z(rng)});
        }
        m->indices.insert(m->indices.end(), {base, base + 1, base + 2});
    };
    for (int i = 0; i < 60; ++i) tri({u(rng), u(rng)}, {u(rng), u(rng)}, {u(rng), u(rng)});
    for (int i = 0; i < 30; ++i) {  // slivers, either way round
        Vec2 a{u(rng), u(rng)}, d{u(rng) - 0.5f, u(rng) - 0.5f};
        Vec2 side = Vec2(-d.y, d.x) * 0.004f;
        if (i % 2) tri(a, a + d, a + d * 0.5f + side);
        else tri(a, a + d * 0.5f + side, a + d);
    }
    tri({0.1f, 0.5f}, {0.9f, 0.5001f}, {0.5f, 0.52f});          // nearly horizontal edges
    tri({0.5f / 64, 0.5f / 64}, {10.5f / 64, 0.5f / 64}, {0.5f / 64, 10.5f / 64});  // on texel centres at 64
    tri({0.2f, 0.2f}, {0.2f, 0.2f}, {0.6f, 0.3f});              // degenerate
    m->indices.insert(m->indices.end(), {0, 1, 99999});         // an index out of range is skipped
    m->normals.assign(m->positions.size(), {0, 0, -1});
    return m;
}

// A bent sheet of n x n quads with islands cut out, n large enough for more
// triangles than a two-byte texel tag can name.
std::shared_ptr<Mesh> BigSheet(int n) {
    auto m = std::make_shared<Mesh>();
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x) {
            const float u = static_cast<float>(x) / n, v = static_cast<float>(y) / n;
            m->uvs.push_back({u * 0.9f + 0.05f, v * 0.9f + 0.05f});
            m->positions.push_back({u, v, 0.2f * std::sin(u * 6.f) * v});
        }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if ((x / 9 + y / 7) % 5 == 0) continue;  // holes, so there is a gutter inside too
            const uint32_t i = static_cast<uint32_t>(y * (n + 1) + x), r = static_cast<uint32_t>(n + 1);
            m->indices.insert(m->indices.end(), {i, i + 1, i + r + 1, i, i + r + 1, i + r});
        }
    m->normals.assign(m->positions.size(), {0, 0, -1});
    return m;
}

}  // namespace

TEST(TexelMapBake, GivesTheSameMapAsTestingEveryTexelOfEachTrianglesBox) {
    std::string err;
    // A concave outline with a bevel, laid out like a weapon (front and back apart).
    ExtrudeSettings es;
    es.depth = 0.12f;
    es.bevel = 0.02f;
    es.separateBackUvs = true;
    es.keepAspect = true;
    auto slab = ExtrudeOutline({{0, 0}, {2.2f, 0}, {2.2f, 0.3f}, {1.2f, 0.3f}, {1.0f, 0.55f}, {0.4f, 0.55f},
                                {0.3f, 0.3f}, {0, 0.25f}},
                               es, &err);
    ASSERT_TRUE(slab) << err;
    auto soup = TriangleSoup();
    auto quad = UnitQuad();
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
        int w, h;
    } cases[] = {{"slab 1024", slab, 1024, 1024}, {"slab 333x200", slab, 333, 200}, {"soup 64", soup, 64, 64},
                 {"soup 517x130", soup, 517, 130}, {"soup 1", soup, 1, 1}, {"quad 16", quad, 16, 16},
                 {"quad 65x63", quad, 65, 63}, {"sheet of 40 k triangles", BigSheet(150), 300, 300}};
    ASSERT_GT(BigSheet(150)->triangleCount(), 32767u);
    for (const Case& c : cases) {
        TexelMap fast, plain;
        fast.Bake(*c.mesh, c.w, c.h);
        plain.BakeBruteForce(*c.mesh, c.w, c.h);
        EXPECT_FALSE(plain.empty()) << c.name;
        ExpectSameMap(fast, plain, c.name);
    }
}

TEST(TexelSample, EqualsTheBilinearSampleAtEveryTexelCentre) {
    std::mt19937 rng(3);
    struct Case {
        int sw, sh, w, h;
    } cases[] = {{512, 512, 1024, 1024}, {64, 64, 37, 37}, {5, 3, 300, 7}, {1, 1, 16, 16}, {100, 40, 64, 256}};
    for (const Case& c : cases) {
        Texture2D src(c.sw, c.sh), dst(c.w, c.h);
        // Noise with flat patches (the shortcut for four equal neighbours).
        for (int y = 0; y < c.sh; ++y)
            for (int x = 0; x < c.sw; ++x) {
                const bool flat = (x / 8 + y / 8) % 3 == 0;
                const uint32_t v = flat ? 0x80c040ffu : rng();
                src.SetPixel(x, y, {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                                    static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
            }
        ResampleAtTexelCentres(src, dst);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const Rgba8 want = ToRgba8(src.Sample({(x + 0.5f) / c.w, (y + 0.5f) / c.h}));
                ASSERT_EQ(SampleAtTexelCentre(src, x, y, c.w, c.h), want) << c.sw << "->" << c.w << " " << x << "," << y;
                ASSERT_EQ(dst.GetPixel(x, y), want) << c.sw << "->" << c.w << " " << x << "," << y;
            }
    }
}

TEST_F(PaintTest, CellsSkippedAsDoneGiveTheSamePixelsAndSharesAsTheFullScan) {
    // Two painters taking turns with different targets over the same place,
    // pixels written behind the painter's back, soft and masked strokes: the
    // grid (which passes over cells it knows are done) must match the full
    // scan texel for texel after every step, and so must the shares.
    PaintableTexture& a = MakeQuad(128, "grid");
    PaintableTexture& b = MakeQuad(128, "scan");
    auto skin = std::make_shared<Texture2D>(48, 40);
    std::mt19937 rng(11);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x) {
            const uint32_t v = rng();
            skin->SetPixel(x, y, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16), 255});
        }
    auto clean = std::make_shared<Texture2D>(16, 16, Rgba8{230, 230, 220, 255});
    const Color tint(1, 0.6f, 0.8f, 1);
    auto compare = [&](const std::string& step) {
        for (int i = 0; i < 128 * 128; ++i) ASSERT_EQ(a.texture()->data()[i], b.texture()->data()[i]) << step << " texel " << i;
        EXPECT_EQ(ShareNearTexture(a, *skin, tint, 0.f), ShareNearTexture(b, *skin, tint, 0.f)) << step;
        EXPECT_EQ(ShareNearTexture(a, *clean, Color::White(), 0.f), ShareNearTexture(b, *clean, Color::White(), 0.f)) << step;
    };
    auto sweep = [&](const PaintBlend& blend, float radius, float opacity, Vec4 mask, int strokes, float phase) {
        for (int i = 0; i < strokes; ++i) {
            const float t = static_cast<float>(i) / strokes;
            PaintStroke s = Stroke({-0.45f + 0.9f * t, 0.3f * std::sin(t * 9 + phase), -0.05f}, radius, 0.65f);
            s.blend = blend;
            s.blend.channelMask = mask;
            s.opacity = opacity;
            ASSERT_EQ(a.Paint(s), b.PaintNaive(s)) << i;
        }
    };
    const PaintBlend sponge = PaintBlend::ReplaceCustom(Color::White(), clean);
    const PaintBlend spray = PaintBlend::ReplaceCustom(tint, skin);
    const PaintBlend plain = PaintBlend::ReplaceCustom(Color(0.1f, 0.2f, 0.9f, 1), nullptr);
    const Vec4 all{1, 1, 1, 1};
    for (int round = 0; round < 3; ++round) sweep(sponge, 0.2f, 1, all, 40, 0);  // cells become done
    compare("sponge");
    EXPECT_GT(ShareNearTexture(a, *clean, Color::White(), 0.f), 0.3f);
    sweep(spray, 0.25f, 1, all, 30, 1);
    compare("spray over the sponge");
    sweep(sponge, 0.2f, 1, all, 40, 0);  // cells done for the sponge were painted over: not skipped
    compare("sponge again");
    for (int y = 40; y < 80; ++y)  // pixels written outside the painter, then touched
        for (int x = 0; x < 128; ++x)
            for (PaintableTexture* p : {&a, &b}) p->texture()->SetPixel(x, y, kGrey);
    a.texture()->Touch();
    b.texture()->Touch();
    sweep(sponge, 0.2f, 1, all, 40, 0);
    compare("sponge after an outside write");
    sweep(plain, 0.15f, 0.5f, all, 25, 2);
    sweep(plain, 0.15f, 1, {1, 0, 0.5f, 1}, 25, 3);
    sweep(spray, 0.3f, 0.8f, all, 25, 4);
    compare("soft, masked and plain strokes");
    skin->SetPixel(3, 3, {1, 2, 3, 255});  // a changed source: its samples are taken again
    skin->Touch();
    sweep(spray, 0.3f, 1, all, 25, 4);
    compare("changed skin");
}

TEST(PaintMath, FourChannelStepEqualsTheOneChannelStepForEveryValue) {
    // Every pair of old and target values, at weights from the smallest step to a full one.
    for (int w : {1, 2, 37, 128, 200, 255, 256})
        for (int from = 0; from < 256; ++from)
            for (int to = 0; to < 256; ++to) {
                const uint8_t f = static_cast<uint8_t>(from), t = static_cast<uint8_t>(to);
                const uint8_t want = paint_math::Towards(f, t, w);
                const Rgba8 got = paint_math::Towards4({f, t, f, 255}, {t, f, t, 0}, w);
                ASSERT_EQ(got.r, want) << from << " " << to << " " << w;
                ASSERT_EQ(got.g, paint_math::Towards(t, f, w));
                ASSERT_EQ(got.b, want);
                ASSERT_EQ(got.a, paint_math::Towards(255, 0, w));
                if (from != to) {
                    ASSERT_NE(want, f);  // never stalls short of the target
                }
            }
}

TEST_F(PaintTest, ASoftStrokeMovesEachTexelByItsFalloffAndNoMore) {
    // The stroke worked out texel by texel the plain way: strength from
    // StrokeFalloff at the texel's mapped position, one rounded 8-bit step
    // per channel. Two overlapping soft strokes, so the second starts from
    // partly painted texels.
    PaintableTexture& p = MakeQuad(96);
    std::vector<Rgba8> want(p.texture()->data(), p.texture()->data() + 96 * 96);
    const Color color(0.9f, 0.2f, 0.6f, 1);
    const Rgba8 target = ToRgba8(color);
    for (Vec3 c : {Vec3(0.05f, -0.1f, -0.12f), Vec3(-0.1f, 0.05f, -0.1f)}) {
        PaintStroke s = Stroke(c, 0.3f, 0.3f, color);
        s.opacity = 0.7f;
        for (const TexelMap::Texel& t : p.texelMap().texels()) {
            const Vec3 d = t.position - c;
            const float dist2 = glm::dot(d, d);
            if (dist2 >= s.radius * s.radius) continue;
            const float strength = StrokeFalloff(std::sqrt(dist2), s.radius, s.hardness) * s.opacity;
            if (strength <= 0) continue;
            Rgba8& px = want[t.index & TexelMap::kIndexMask];
            if (strength >= 1.f) {
                px = target;
                continue;
            }
            const int w = static_cast<int>(strength * 256.f + 0.5f);
            px = {paint_math::Towards(px.r, target.r, w), paint_math::Towards(px.g, target.g, w),
                  paint_math::Towards(px.b, target.b, w), paint_math::Towards(px.a, target.a, w)};
        }
        EXPECT_GT(p.Paint(s), 0);
        int partial = 0;
        for (int i = 0; i < 96 * 96; ++i) {
            ASSERT_EQ(p.texture()->data()[i], want[i]) << "texel " << i;
            partial += want[i] != target && want[i] != kGrey;
        }
        EXPECT_GT(partial, 100);  // the soft edge really is between the two
    }
}
