// Drawing on the machine's GL: shaders build, the sample scene looks as it
// should at known spots, and material switches show on screen.
#include <SDL.h>
#include <stb_image.h>

#include <cstdio>
#include <filesystem>

#include "gl_fixture.h"
#include "platform/anim/particle_effect.h"
#include "platform/core/transform.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/procedural.h"
#include "platform/ui/widgets.h"

using namespace eng;

namespace {

GameObject& AddCamera(Scene& s, Vec3 pos, Vec3 euler, Color top, Color bottom, float depth = 0) {
    GameObject& go = s.CreateObject("Camera");
    go.SetTag("MainCamera");
    go.transform().SetPosition(pos);
    go.transform().SetEulerAngles(euler);
    Camera& c = go.AddComponent<Camera>();
    c.backgroundTop = top;
    c.backgroundBottom = bottom;
    c.depth = depth;
    return go;
}

void AddLight(Scene& s, Vec3 euler = {50, -30, 0}) {
    GameObject& go = s.CreateObject("Light");
    go.transform().SetEulerAngles(euler);
    go.AddComponent<Light>();
}

std::shared_ptr<Material> Mat(const std::string& shader, Color c, BlendMode blend = BlendMode::Opaque) {
    auto m = std::make_shared<Material>(shader);
    m->SetColor(c);
    m->blend = blend;
    return m;
}

MeshRenderer& AddMesh(Scene& s, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, Vec3 pos,
                      Vec3 euler = {0, 0, 0}, Vec3 scale = {1, 1, 1}) {
    GameObject& go = s.CreateObject(mesh->name);
    go.transform().SetPosition(pos);
    go.transform().SetEulerAngles(euler);
    go.transform().SetLocalScale(scale);
    MeshRenderer& mr = go.AddComponent<MeshRenderer>();
    mr.mesh = std::move(mesh);
    mr.SetSharedMaterial(std::move(mat));
    return mr;
}

const Color kSkyTop{0.10f, 0.20f, 0.60f, 1}, kSkyBottom{0.10f, 0.20f, 0.60f, 1};

}  // namespace

TEST_F(GlTest, EveryShaderProgramCompilesAndLinks) {
    std::vector<std::string> failures = gl_->CompileAllShaders();
    for (const auto& f : failures) ADD_FAILURE() << f;
    EXPECT_TRUE(failures.empty());
}

TEST_F(GlTest, SampleSceneShowsALitRedBoxInFrontOfABlueBackground) {
    std::string err;
    ASSERT_TRUE(rt_->LoadScene("scenes/sample", err)) << err;
    Frame f = Draw(3);
    ASSERT_EQ(f.width, Screen::width());
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    GameObject* box = rt_->scene().Find("Red Box");
    ASSERT_NE(box, nullptr);

    Rgb centre = f.At(cam->WorldToScreenPoint(box->transform().position()));
    EXPECT_GT(centre.r, 140) << centre;
    EXPECT_LT(centre.g, 90) << centre;
    EXPECT_LT(centre.b, 90) << centre;
    // The box's faces are lit differently (front-left vs front-right).
    Rgb left = f.At(cam->WorldToScreenPoint(box->transform().TransformPoint({-0.3f, 0.1f, -0.5f})));
    Rgb right = f.At(cam->WorldToScreenPoint(box->transform().TransformPoint({0.5f, 0.1f, -0.3f})));
    EXPECT_GT(std::abs(left.r - right.r), 8) << left << " " << right;

    Rgb sky = f.At(f.width / 2, f.height - 4);
    EXPECT_GT(sky.b, sky.r + 60) << sky;
    EXPECT_GT(sky.b, 120) << sky;
    // The floor is light and neutral near the bottom of the screen.
    Rgb floor = f.At(f.width / 2, 6);
    EXPECT_GT(floor.r, 150) << floor;
    EXPECT_LT(std::abs(floor.r - floor.b), 60) << floor;

    // The screenshot holds the same pixels.
    std::string path = testing::TempDir() + "/gl_sample_shot.png";
    ASSERT_TRUE(gl_->SaveScreenshot(path));
    int w = 0, h = 0, n = 0;
    unsigned char* png = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, f.width);
    EXPECT_EQ(h, f.height);
    Vec3 sp = cam->WorldToScreenPoint(box->transform().position());
    int row = h - 1 - static_cast<int>(sp.y);
    const unsigned char* p = png + (static_cast<size_t>(row) * w + static_cast<int>(sp.x)) * 4;
    EXPECT_EQ(p[0], centre.r);
    EXPECT_EQ(p[1], centre.g);
    EXPECT_EQ(p[3], 255);
    stbi_image_free(png);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    std::filesystem::remove(path);

    const RenderStats& st = gl_->stats();
    EXPECT_GE(st.drawCalls, 4);  // sky, floor, pedestal, box (+ shadow casters)
    EXPECT_EQ(st.meshes, 3);
}

TEST_F(GlTest, ObjectsCastShadowsOnTheFloor) {
    Scene& s = NewScene();
    AddCamera(s, {0, 3, -5}, {30, 0, 0}, kSkyTop, kSkyBottom);
    AddLight(s, {60, 90, 0});  // from the left, falling to the right
    auto floor_mat = Mat("standard", {0.9f, 0.9f, 0.9f, 1});
    MeshRenderer& floor = AddMesh(s, primitives::Plane({20, 20}), floor_mat, {0, 0, 0});
    floor.castShadows = false;
    AddMesh(s, primitives::Box(), Mat("standard", {0.2f, 0.6f, 0.3f, 1}), {0, 0.5f, 0});
    Frame f = Draw();
    ASSERT_TRUE(gl_->shadowsEnabled());
    Camera* cam = Camera::main();
    Rgb shade = f.At(cam->WorldToScreenPoint({0.85f, 0, 0}));
    Rgb open = f.At(cam->WorldToScreenPoint({-1.6f, 0, 0}));
    EXPECT_LT(shade.sum() + 60, open.sum()) << shade << " vs " << open;
}

// The shadow map is drawn again only when what it shows changed: a still
// scene keeps it (same pixels), a moved caster takes its shadow along.
TEST_F(GlTest, ShadowMapIsKeptWhileStillAndFollowsAMovedCaster) {
    Scene& s = NewScene();
    AddCamera(s, {0, 3, -5}, {30, 0, 0}, kSkyTop, kSkyBottom);
    AddLight(s, {60, 90, 0});
    MeshRenderer& floor = AddMesh(s, primitives::Plane({20, 20}), Mat("standard", {0.9f, 0.9f, 0.9f, 1}), {0, 0, 0});
    floor.castShadows = false;
    MeshRenderer& box = AddMesh(s, primitives::Box(), Mat("standard", {0.2f, 0.6f, 0.3f, 1}), {0, 0.5f, 0});
    Frame first = Draw();
    Frame still = Draw();
    EXPECT_TRUE(gl_->stats().shadowMapKept);
    EXPECT_EQ(still.Differing(first, 0), 0);
    Camera* cam = Camera::main();
    const Vec3 spot{0.85f, 0, 0};  // in the box's shadow
    box.transform().SetPosition({-2.5f, 0.5f, 0});
    Frame moved = Draw(1);
    EXPECT_FALSE(gl_->stats().shadowMapKept);
    EXPECT_GT(moved.At(cam->WorldToScreenPoint(spot)).sum(), still.At(cam->WorldToScreenPoint(spot)).sum() + 60);
}

TEST_F(GlTest, EmissionShowsOnlyWithTheKeyword) {
    Scene& s = NewScene();
    AddCamera(s, {0, 0, -4}, {0, 0, 0}, kSkyTop, kSkyBottom);
    AddLight(s);
    auto mat = Mat("standard", {0.25f, 0.25f, 0.28f, 1});
    mat->SetColor("_EmissionColor", {1.0f, 0.35f, 0.0f, 1});
    MeshRenderer& barrel = AddMesh(s, primitives::Cylinder(0.6f, 2.f), mat, {0, 0, 0});
    Frame off = Draw();
    barrel.material().EnableKeyword("_EMISSION");
    Frame on = Draw();
    Rgb a = off.At(off.width / 2, off.height / 2), b = on.At(on.width / 2, on.height / 2);
    EXPECT_GT(b.r, a.r + 80) << a << " -> " << b;
    EXPECT_GT(b.g, a.g + 20) << a << " -> " << b;
    // Keyword on with a black emission colour: as if off.
    barrel.material().SetColor("_EmissionColor", Color::Black());
    Frame black = Draw();
    Rgb c = black.At(black.width / 2, black.height / 2);
    EXPECT_NEAR(c.r, a.r, 3);
}

TEST_F(GlTest, HologramAddsLightOnWhatIsBehind) {
    Scene& s = NewScene();
    AddCamera(s, {0, 0, -4}, {0, 0, 0}, kSkyTop, kSkyBottom);
    AddLight(s);
    AddMesh(s, primitives::Quad({20, 20}), Mat("unlit", {0.30f, 0.25f, 0.20f, 1}), {0, 0, 3});
    Frame behind = Draw();
    auto holo = Mat("hologram", {0.2f, 0.8f, 1.0f, 1});
    holo->SetFloat("_GlowIntensity", 1.5f);
    AddMesh(s, primitives::Sphere(1.f), holo, {0, 0, 0});
    Frame with = Draw();
    int brighter = 0;
    for (int y = with.height / 2 - 40; y <= with.height / 2 + 40; y += 8) {
        for (int x = with.width / 2 - 40; x <= with.width / 2 + 40; x += 8) {
            Rgb p = behind.At(x, y), q = with.At(x, y);
            // Additive: never darker than the background in any channel.
            EXPECT_GE(q.r, p.r - 1);
            EXPECT_GE(q.g, p.g - 1);
            EXPECT_GE(q.b, p.b - 1);
            if (q.sum() > p.sum() + 20) ++brighter;
        }
    }
    EXPECT_GT(brighter, 20);
    // More glow makes the rim brighter.
    Vec3 rim = Camera::main()->WorldToScreenPoint({0.93f, 0, 0});
    Rgb before = with.At(rim);
    holo->SetFloat("_GlowIntensity", 4.f);
    Frame glow = Draw();
    EXPECT_GT(glow.At(rim).sum(), before.sum() + 30) << before << " -> " << glow.At(rim);
}

TEST_F(GlTest, HologramBodyGlowsWithItsGlowAndAGlitchTearsIt) {
    Scene& s = NewScene();
    AddCamera(s, {0, 0, -4}, {0, 0, 0}, kSkyTop, kSkyBottom);
    AddLight(s);
    AddMesh(s, primitives::Quad({20, 20}), Mat("unlit", {0.1f, 0.1f, 0.12f, 1}), {0, 0, 3});
    auto holo = Mat("hologram", {0.3f, 0.85f, 1.0f, 0.85f});
    holo->SetFloat("_GlowIntensity", 0.1f);
    AddMesh(s, primitives::Quad({2, 2}), holo, {0, 0, 0});
    // Sums over the face (square to the camera: no rim there, the body alone).
    auto faceSum = [](const Frame& f) {
        long sum = 0;
        for (int y = f.height / 2 - 60; y <= f.height / 2 + 60; y += 4)
            for (int x = f.width / 2 - 60; x <= f.width / 2 + 60; x += 4) sum += f.At(x, y).sum();
        return sum;
    };
    const Frame dim = Draw();
    holo->SetFloat("_GlowIntensity", 0.8f);
    const Frame bright = Draw();
    EXPECT_GT(faceSum(bright), faceSum(dim) * 3 / 2);
    // A glitch of the size the game uses (0.07..0.1) changes the picture far
    // more than the scan lines' own motion between two frames does.
    auto changed = [](const Frame& a, const Frame& b) {
        int n = 0;
        for (int y = 0; y < a.height; y += 4)
            for (int x = 0; x < a.width; x += 4)
                if (std::abs(a.At(x, y).sum() - b.At(x, y).sum()) > 30) ++n;
        return n;
    };
    const Frame steady = Draw();
    holo->SetFloat("_GlitchIntensity", 0.1f);
    const Frame glitched = Draw();
    EXPECT_GT(changed(glitched, steady), 2 * changed(steady, bright) + 50);
}

TEST_F(GlTest, SharedMeshesDrawTogetherEachInItsPlace) {
    Scene& s = NewScene();
    AddCamera(s, {0, 0, -12}, {0, 0, 0}, kSkyTop, kSkyBottom);
    AddLight(s, {30, 20, 0});
    auto mesh = primitives::Box({0.5f, 0.5f, 0.5f});
    auto red = Mat("standard", {0.9f, 0.1f, 0.1f, 1});
    std::vector<Vec3> spots;
    for (int i = 0; i < 12; ++i) {
        Vec3 p{-2.75f + 0.5f * i, (i % 3 - 1) * 1.2f, 0};
        // Every third box is mirrored (negative scale): it must still face outwards.
        AddMesh(s, mesh, red, p, {0, 0, 0}, i % 3 == 0 ? Vec3{-1, 1, 1} : Vec3{1, 1, 1});
        spots.push_back(p);
    }
    // A quad shows one side only: mirrored, it must still be seen from the front.
    AddMesh(s, primitives::Quad({0.8f, 0.8f}), red, {0, 2.6f, 0}, {0, 0, 0}, {-1, 1, 1});
    spots.push_back({0, 2.6f, 0});
    Frame f = Draw();
    for (const Vec3& p : spots) {
        Rgb c = f.At(Camera::main()->WorldToScreenPoint(p));
        EXPECT_GT(c.r, 150) << c << " at " << ToString(p);
        EXPECT_LT(c.g, 80) << c << " at " << ToString(p);
    }
    EXPECT_EQ(gl_->stats().meshes, 13);
    // Sky, two shadow draws (box, quad), three main draws (plain and mirrored boxes, the quad).
    EXPECT_LE(gl_->stats().drawCalls, 6);
}

TEST_F(GlTest, TransparentDrawsOverOpaqueBackToFront) {
    Scene& s = NewScene();
    AddCamera(s, {0, 0, -4}, {0, 0, 0}, kSkyTop, kSkyBottom);
    AddLight(s);
    AddMesh(s, primitives::Quad({20, 20}), Mat("unlit", {1, 0, 0, 1}), {0, 0, 4});
    // Created near-first so draw order by creation would be wrong.
    AddMesh(s, primitives::Quad({2, 2}), Mat("unlit", {0, 0, 1, 0.5f}, BlendMode::Transparent), {0, 0, 1});
    AddMesh(s, primitives::Quad({2, 2}), Mat("unlit", {0, 1, 0, 0.5f}, BlendMode::Transparent), {0, 0, 2});
    Frame f = Draw();
    Rgb c = f.At(f.width / 2, f.height / 2);
    // red, then green over it, then blue nearest: blue weighs most.
    EXPECT_NEAR(c.b, 128, 6) << c;
    EXPECT_NEAR(c.g, 64, 6) << c;
    EXPECT_NEAR(c.r, 64, 6) << c;
}

TEST_F(GlTest, ChangedTexturePixelsReachTheScreen) {
    Scene& s = NewScene();
    AddCamera(s, {0, 0, -4}, {0, 0, 0}, kSkyTop, kSkyBottom);
    auto tex = std::make_shared<Texture2D>(8, 8, Rgba8{255, 0, 0, 255});
    auto mat = Mat("unlit", Color::White());
    mat->SetMainTexture(tex);
    AddMesh(s, primitives::Quad({3, 3}), mat, {0, 0, 0});
    Frame a = Draw();
    EXPECT_GT(a.At(a.width / 2, a.height / 2).r, 240);
    tex->Fill({0, 255, 0, 255});  // bumps the version
    Frame b = Draw();
    Rgb c = b.At(b.width / 2, b.height / 2);
    EXPECT_GT(c.g, 240) << c;
    EXPECT_LT(c.r, 10) << c;
}

TEST_F(GlTest, IndentMapDarkensAndDentsWhereStamped) {
    Scene& s = NewScene();
    AddCamera(s, {0, 3, 0}, {90, 0, 0}, kSkyTop, kSkyBottom);  // looking down, +X to the right
    AddLight(s, {40, -90, 0});                                 // light comes from +X
    // A round, cone-shaped dent in the middle of the plate.
    auto indent = std::make_shared<Texture2D>(128, 128, Rgba8{0, 0, 0, 255});
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            float r = std::hypot(x - 63.5f, y - 63.5f) / 40.f;
            uint8_t v = static_cast<uint8_t>(std::max(0.f, 1 - r) * 255);
            indent->SetPixel(x, y, {v, v, v, 255});
        }
    auto mat = Mat("indent-surface", {0.8f, 0.8f, 0.8f, 1});
    mat->SetTexture("_Indentmap", indent);
    mat->SetFloat("_IndentDepth", 0.3f);
    AddMesh(s, primitives::Plane({4, 4}), mat, {0, 0, 0});
    Frame f = Draw();
    Camera* cam = Camera::main();
    Rgb centre = f.At(cam->WorldToScreenPoint({0, 0, 0}));
    Rgb outside = f.At(cam->WorldToScreenPoint({1.6f, 0, 0}));
    EXPECT_LT(centre.sum() + 60, outside.sum()) << centre << " vs " << outside;
    // The dent's wall on the -X side faces the light, the +X wall faces away.
    Rgb lit_wall = f.At(cam->WorldToScreenPoint({-0.6f, 0, 0}));
    Rgb dark_wall = f.At(cam->WorldToScreenPoint({0.6f, 0, 0}));
    EXPECT_GT(lit_wall.sum(), dark_wall.sum() + 30) << lit_wall << " vs " << dark_wall;
}

TEST_F(GlTest, ScreenAndWorldTextDrawGlyphs) {
    Scene& s = NewScene();
    AddCamera(s, {0, 0, -4}, {0, 0, 0}, kSkyTop, kSkyBottom);
    Frame empty = Draw();

    GameObject& canvas = s.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& label = s.CreateObject("Label", &canvas.transform());
    UIRect& r = label.AddComponent<UIRect>();
    r.anchorMin = {0, 0.75f};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};
    Text& t = label.AddComponent<Text>();
    t.text = "Tiny Armory";
    t.color = Color::White();
    t.fontSize = 120;
    Frame ui = Draw();
    int changed_top = 0, changed_bottom = 0;
    for (int y = 0; y < ui.height; ++y)
        for (int x = 0; x < ui.width; ++x) {
            bool d = std::abs(ui.At(x, y).sum() - empty.At(x, y).sum()) > 60;
            (y > ui.height * 3 / 4 ? changed_top : changed_bottom) += d;
        }
    EXPECT_GT(changed_top, 200);  // glyph pixels where the text sits
    EXPECT_EQ(changed_bottom, 0);

    label.SetActive(false);
    GameObject& sign = s.CreateObject("Sign");
    sign.AddComponent<Text3D>().text = "42";
    sign.GetComponent<Text3D>()->size = 1.f;
    Frame world = Draw();
    EXPECT_GT(world.Differing(empty, 40), 200);
}

TEST_F(GlTest, ParticlesAndCamerasInDepthOrder) {
    Scene& s = NewScene();
    GameObject& low = AddCamera(s, {0, 0, -4}, {0, 0, 0}, kSkyTop, kSkyBottom);
    Frame sky = Draw();
    GameObject& fx_go = s.CreateObject("Sparks");
    ParticleEffect& fx = fx_go.AddComponent<ParticleEffect>();
    fx.additive = true;
    fx.speed = 0.5f;
    fx.spread = 180;
    fx.lifetime = 5;
    fx.startSize = fx.endSize = 0.4f;
    fx.startColor = fx.endColor = Color(1, 0.8f, 0.3f, 1);
    fx.Emit(40);
    Frame sparks = Draw();
    EXPECT_GT(sparks.Differing(sky, 20), 100);

    // A second camera above with its own background covers the first...
    GameObject& top = AddCamera(s, {0, 0, -4}, {0, 0, 0}, {0.9f, 0.1f, 0.1f, 1}, {0.9f, 0.1f, 0.1f, 1}, 5);
    Frame covered = Draw();
    Rgb c = covered.At(5, 5);
    EXPECT_GT(c.r, 200) << c;
    // ...so the lower one is not drawn at all, and the frame is the one the top
    // camera draws alone.
    EXPECT_EQ(gl_->stats().camerasCovered, 1);
    fx.Stop(true);
    Frame covered_still = Draw();
    low.SetActive(false);
    EXPECT_EQ(Draw().Differing(covered_still, 0), 0);
    low.SetActive(true);
    fx.Emit(40);
    // ...unless it does not clear: then the lower camera's sky shows through.
    top.GetComponent<Camera>()->clearColor = false;
    Frame layered = Draw();
    EXPECT_EQ(gl_->stats().camerasCovered, 0);
    Rgb l = layered.At(5, 5);
    EXPECT_LT(l.r, 60) << l;
    EXPECT_GT(l.b, 120) << l;
}

TEST_F(GlTest, NothingToSaveBeforeTheFirstFrame) {
    EXPECT_FALSE(gl_->SaveScreenshot(testing::TempDir() + "/never.png"));
}

TEST_F(GlTest, WindowKeysToggleTheOverlayAndQuit) {
    Scene& s = NewScene();
    AddCamera(s, {0, 0, -4}, {0, 0, 0}, kSkyTop, kSkyBottom);
    Frame plain = Draw();
    auto key = [](SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
    };
    key(SDLK_F1);
    EXPECT_TRUE(window_->PumpEvents());
    EXPECT_TRUE(window_->debugOverlay());
    Frame overlay = Draw();
    // The overlay sits at the top; the lower half of the screen is untouched.
    int top = 0, bottom = 0;
    for (int y = 0; y < overlay.height; ++y)
        for (int x = 0; x < overlay.width; ++x) {
            bool d = std::abs(overlay.At(x, y).sum() - plain.At(x, y).sum()) > 30;
            (y > overlay.height / 2 ? top : bottom) += d;
        }
    EXPECT_GT(top, 500);
    EXPECT_EQ(bottom, 0);
    key(SDLK_ESCAPE);
    EXPECT_FALSE(window_->PumpEvents());
    EXPECT_TRUE(window_->quitRequested());
}

TEST_F(GlTest, ResizingTheWindowResizesTheFrame) {
    Scene& s = NewScene();
    AddCamera(s, {0, 0, -4}, {0, 0, 0}, kSkyTop, kSkyBottom);
    Draw();
    SDL_SetWindowSize(window_->sdlWindow(), 200, 320);
    for (int i = 0; i < 50 && window_->drawableWidth() != 200; ++i) {  // X11 reports it asynchronously
        SDL_Delay(5);
        window_->PumpEvents();
    }
    Frame f = Draw();
    EXPECT_EQ(f.width, window_->drawableWidth());
    EXPECT_EQ(f.height, window_->drawableHeight());
    EXPECT_EQ(Screen::width(), f.width);
    EXPECT_EQ(Screen::height(), f.height);
    EXPECT_EQ(f.width, 200);
    EXPECT_EQ(f.height, 320);
}
