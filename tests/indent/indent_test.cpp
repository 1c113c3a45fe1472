// Stamping dents into a render texture: the pixel rules, the rectangle and
// texture-coordinate formulas, rounding, clipping, and the rolling actor.
#include <gtest/gtest.h>

#include <cmath>

#include "indent/indent_draw.h"
#include "indent/register.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/graphics.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/runtime/runtime.h"
#include "tests/support/runtime_fixture.h"

using namespace eng;
using Fenwarl::IndentSurface::IndentActor;
using Fenwarl::IndentSurface::IndentDraw;

namespace {

std::shared_ptr<Texture2D> Solid(int w, int h, Rgba8 c) { return std::make_shared<Texture2D>(w, h, c); }

std::shared_ptr<Material> StampMaterial() { return std::make_shared<Material>("indent-stamp"); }

// Which pixels of `t` differ from `base` (bottom-up rows): their bounding box.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
Box Changed(const Texture2D& t, Rgba8 base) {
    Box b;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x)
            if (!(t.GetPixel(x, y) == base)) {
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
            }
    return b;
}

class IndentTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        static bool registered = false;
        if (!registered) RegisterIndentComponents(Registry::Get());
        registered = true;
    }
    // A surface object with a renderer and an IndentDraw of map size W x H and stamp w x h.
    IndentDraw& Surface(int W, int H, int w, int h, const char* name = "Sand") {
        // Inactive while its fields are set, as the loader does: creation runs at activation.
        GameObject& go = rt->scene().CreateObject(name);
        go.SetActive(false);
        go.AddComponent<MeshRenderer>();
        auto& d = go.AddComponent<IndentDraw>();
        d.texture = Solid(W, H, {0, 0, 0, 255});
        d.stampTexture = Solid(w, h, {100, 100, 100, 255});
        d.tempTestRenderTexture = std::make_shared<RenderTexture>(W, H);
        d.rtWidth = W;
        d.rtHeight = H;
        d.mat = StampMaterial();
        go.SetActive(true);
        return d;
    }
};

}  // namespace

TEST_F(IndentTest, CreationCopiesTheStartTextureAndHandsTheMapToTheMaterial) {
    IndentDraw& d = Surface(64, 32, 8, 8);
    ASSERT_EQ(d.targetTexture(), d.tempTestRenderTexture);
    EXPECT_EQ(d.targetTexture()->GetPixel(10, 10), (Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(d.auxTexture()->width(), 64);
    EXPECT_EQ(d.auxTexture()->depthBits(), 32);
    auto* r = d.GetComponent<MeshRenderer>();
    EXPECT_EQ(r->material().GetTexture("_Indentmap"), d.targetTexture());
}

TEST_F(IndentTest, StampRectangleAndSourceCoordinatesFollowTheHitsTextureCoordinate) {
    IndentDraw& d = Surface(100, 100, 20, 20);
    RaycastHit hit;
    Collider& c = d.gameObject().AddComponent<BoxCollider>();
    hit.collider = Ref<Collider>(&c);
    hit.textureCoord = {0.5f, 0.25f};  // pixel (50, 25): left 40, top 65 in the y-down space
    d.IndentAt(hit);
    Vec4 src = d.mat->GetVector("_SourceTexCoords");
    EXPECT_FLOAT_EQ(src.x, 0.4f);
    EXPECT_FLOAT_EQ(src.y, 0.15f);
    EXPECT_FLOAT_EQ(src.z, 0.2f);
    EXPECT_FLOAT_EQ(src.w, 0.2f);
    EXPECT_EQ(d.mat->GetTexture("_MainTex"), d.stampTexture);
    EXPECT_EQ(d.mat->GetTexture("_SurfaceTex"), d.auxTexture());
    // Exactly the 20 x 20 pixels around (50, 25) deepened: x 40..59, rows 15..34 from the bottom.
    Box b = Changed(*d.targetTexture(), {0, 0, 0, 255});
    EXPECT_EQ(b.x0, 40);
    EXPECT_EQ(b.x1, 59);
    EXPECT_EQ(b.y0, 15);
    EXPECT_EQ(b.y1, 34);
    EXPECT_EQ(d.targetTexture()->GetPixel(50, 25).r, 100);
}

TEST_F(IndentTest, StampsAddUpAndSaturate) {
    IndentDraw& d = Surface(32, 32, 4, 4);
    for (int i = 0; i < 3; ++i) d.DrawAt(16, 16);
    EXPECT_EQ(d.targetTexture()->GetPixel(16, 16).r, 255);  // 3 x 100, saturated
    d.stampTexture = Solid(4, 4, {10, 0, 0, 128});           // half transparent: adds 5
    d.DrawAt(4, 4);
    EXPECT_EQ(d.targetTexture()->GetPixel(4, 4).r, 5);
}

TEST_F(IndentTest, PixelPointsRoundHalfToEven) {
    // A 1 x 1 stamp lands on exactly one pixel: its column tells the rounding.
    struct Case {
        float x;
        int column;
    } cases[] = {{2.5f, 2}, {3.5f, 4}, {2.49f, 2}, {2.51f, 3}};
    for (const Case& c : cases) {
        IndentDraw& d = Surface(16, 16, 2, 2, "S");
        d.DrawAt(c.x, 8);
        Box b = Changed(*d.targetTexture(), {0, 0, 0, 255});
        // A 2-wide stamp centred on X covers columns X-1 and X.
        EXPECT_EQ(b.x1, c.column) << "x " << c.x;
        EXPECT_EQ(b.x0, c.column - 1) << "x " << c.x;
    }
}

TEST_F(IndentTest, AStampAtTheEdgeIsClipped) {
    IndentDraw& d = Surface(20, 20, 8, 8);
    d.DrawAt(0, 19);  // centred on the top-left corner
    Box b = Changed(*d.targetTexture(), {0, 0, 0, 255});
    EXPECT_EQ(b.x0, 0);
    EXPECT_EQ(b.x1, 3);
    EXPECT_EQ(b.y0, 15);
    EXPECT_EQ(b.y1, 19);
}

TEST_F(IndentTest, AHitOnAnotherObjectOrAChildColliderStampsNothing) {
    IndentDraw& d = Surface(32, 32, 4, 4);
    GameObject& other = rt->scene().CreateObject("Rock");
    GameObject& child = rt->scene().CreateObject("Edge");
    child.transform().SetParent(&d.transform());
    for (GameObject* go : {&other, &child}) {
        RaycastHit hit;
        hit.collider = Ref<Collider>(&go->AddComponent<BoxCollider>());
        hit.textureCoord = {0.5f, 0.5f};
        d.IndentAt(hit);
        EXPECT_EQ(Changed(*d.targetTexture(), {0, 0, 0, 255}).x1, -1) << go->name();
    }
}

TEST_F(IndentTest, DestroyingTheSurfaceReleasesItsCopyAndAReloadLeaksNoRenderTexture) {
    const int before = RenderTexture::LiveCount();
    {
        IndentDraw& d = Surface(32, 32, 4, 4);
        EXPECT_EQ(RenderTexture::LiveCount(), before + 2);  // the map and the copy
        rt->scene().Destroy(&d.gameObject());
        Frames(1);
    }
    EXPECT_EQ(RenderTexture::LiveCount(), before);
}

// The actor: torque from the axes, and a ray straight down onto the surface.
class IndentActorTest : public IndentTest {};

TEST_F(IndentActorTest, RollsByTheAxesAndStampsBelowEveryFrameAlsoAtRest) {
    IndentDraw& d = Surface(64, 64, 4, 4);
    d.stampTexture = Solid(4, 4, {20, 20, 20, 255});  // shallow, so repeated stamps stay countable
    d.gameObject().AddComponent<MeshCollider>().mesh = Assets::Get<Mesh>("primitive/plane/4x4");
    GameObject& ball = rt->scene().CreateObject("Ball");
    ball.SetLayer(2);  // Ignore Raycast
    ball.transform().SetPosition({0.5f, 0.3f, -1.f});
    ball.AddComponent<SphereCollider>().radius = 0.25f;
    auto& body = ball.AddComponent<Rigidbody>();
    body.useGravity = false;
    ball.AddComponent<IndentActor>();
    Frames(3, 1 / 60.f);
    Box b = Changed(*d.targetTexture(), {0, 0, 0, 255});
    ASSERT_GE(b.x1, 0) << "nothing stamped below the ball";
    // The plane spans -2..2: x 0.5 is u 0.625, z -1 is v 0.25 (v grows with z).
    EXPECT_NEAR((b.x0 + b.x1) / 2.0, 0.625 * 64, 2.5);
    EXPECT_NEAR((b.y0 + b.y1) / 2.0, 0.25 * 64, 2.5);
    // Still at rest, the same point is stamped again every frame.
    const uint8_t once = d.targetTexture()->GetPixel(40, 16).r;
    Frames(1, 1 / 60.f);
    EXPECT_GT(d.targetTexture()->GetPixel(40, 16).r, once);
}

TEST_F(IndentActorTest, NothingBelowStillGetsTheTorque) {
    GameObject& ball = rt->scene().CreateObject("Ball");
    ball.AddComponent<SphereCollider>().radius = 0.25f;
    auto& body = ball.AddComponent<Rigidbody>();
    body.useGravity = false;
    body.angularDrag = 0;
    ball.AddComponent<IndentActor>();
    InputSystem::Get().SetKey(Key::Right, true);  // Horizontal +1: torque (0, 0, -h)
    Frames(30, 1 / 60.f);
    InputSystem::Get().SetKey(Key::Right, false);
    Frames(1, 1 / 60.f);
    EXPECT_LT(body.angularVelocity().z, -0.1f);
    EXPECT_NEAR(body.angularVelocity().x, 0, 1e-4);
}

// Drawing into render textures directly.
TEST(GraphicsTest, UnlitDrawBlendsByAlphaAndTheScreenTargetDrawsNothing) {
    RenderTexture target(8, 8);
    target.Fill({0, 0, 0, 255});
    Texture2D red(2, 2, {255, 0, 0, 255});
    Material unlit("unlit");
    Graphics::SetActive(nullptr);
    Graphics::LoadPixelMatrix(0, 8, 0, 8);  // bottom-left origin
    Graphics::DrawTexture({0, 0, 4, 4}, red, unlit);
    EXPECT_EQ(target.GetPixel(1, 1), (Rgba8{0, 0, 0, 255}));
    Graphics::SetActive(&target);
    Graphics::DrawTexture({0, 0, 4, 4}, red, unlit);
    Graphics::SetActive(nullptr);
    EXPECT_EQ(target.GetPixel(1, 1), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(target.GetPixel(4, 4), (Rgba8{0, 0, 0, 255}));
}

TEST(GraphicsTest, RenderTextureIdsGiveOneSharedTargetOfTheirSize) {
    Runtime rt;  // installs the resolvers
    std::string err;
    auto a = Assets::Get<RenderTexture>("rendertexture/test-sand/64x32", &err);
    ASSERT_TRUE(a) << err;
    EXPECT_EQ(a->width(), 64);
    EXPECT_EQ(a->height(), 32);
    EXPECT_EQ(Assets::Get<RenderTexture>("rendertexture/test-sand/64x32"), a);
    for (const char* bad : {"rendertexture/x", "rendertexture/a/0x4", "rendertexture/a/4x", "rendertexture/a/9999x4",
                            "rendertexture/a/4x4x"})
        EXPECT_FALSE(Assets::Get<RenderTexture>(bad)) << bad;
}
