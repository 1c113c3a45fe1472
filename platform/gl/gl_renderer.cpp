/*
 * Draws a scene through OpenGL ES: Gather turns the active objects into per-frame lists,
 * ShadowPass renders the casters' depth, CameraPass draws the world for each camera that will be
 * seen, and the UI and overlay go on top before Present. The passes share the gathered lists, one
 * buffer of instance matrices and a record of the bound program and material, so code that changes
 * GL state must restore it or reset that record. GlRenderer is a thin shell around Impl, and
 * Create must succeed before anything can be drawn.
 */
#include "platform/gl/gl_renderer.h"

#include <GLES3/gl3.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <array>
#include <map>
#include <set>

#include "platform/anim/particle_effect.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/asset_db.h"
#include "platform/gl/font_atlas.h"
#include "platform/gl/gl_resources.h"
#include "platform/gl/shader_library.h"
#include "platform/gl/window.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

namespace eng {

using namespace glr;

namespace {

using SteadyClock = std::chrono::steady_clock;

// A point p is on the inner side when dot(n, p) + d is not negative. Frustum::From makes n unit
// length, so that sum is a distance in world units.
struct Plane {
    Vec3 n;
    float d;
};

struct Frustum {
    Plane p[6];
    static Frustum From(const Mat4& m) {
        Frustum f;
        // glm stores columns first, so a row has to be picked from the four columns.
        auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
        // Clip space keeps -w <= x <= w. Written as w + x >= 0 and w - x >= 0, this gives row 3
        // plus or minus row 0, and likewise for y and z.
        Vec4 planes[6] = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                          row(3) - row(1), row(3) + row(2), row(3) - row(2)};
        for (int i = 0; i < 6; ++i) {
            float len = glm::length(Vec3(planes[i]));
            f.p[i] = {Vec3(planes[i]) / len, planes[i].w / len};
        }
        return f;
    }
    // Rejects a sphere only when it lies wholly outside one plane. A sphere near a corner may pass
    // although it is off screen, which costs a draw but does not lose a visible object.
    bool Sees(const Vec3& c, float r) const {
        for (const Plane& pl : p)
            if (glm::dot(pl.n, c) + pl.d < -r) return false;
        return true;
    }
};

// What the passes need to know about one mesh, filled by Gather. The pointers are borrowed from
// materials, caches and the shader library, and the list is rebuilt every frame. The field prog is
// the exception to write-once: each CameraPass sets it again for the objects it sees.
struct MeshDraw {
    const Material* mat;
    Program* prog;  // this pass's program: `base` or one of its shadow variants
    Program* base;  // the material's program
    const std::string* shader;
    GpuMesh* mesh;
    Mat4 model;
    glm::mat3 normal;  // inverse transpose of the model's 3x3
    Vec3 centre;
    float radius;
    BlendMode blend;
    int queue;
    bool castShadows;
    bool mirrored;
    bool doubleSided;
};

// One thing of the transparent pass: a mesh, a 3D text or a particle effect.
struct SortedItem {
    int queue;
    float distance;
    int kind;  // 0 mesh, 1 text, 2 particles
    size_t index;
};

// The initial values light the scene when it has no Light. In that case present stays false and
// ShadowPass draws nothing.
struct LightState {
    bool present = false;
    Vec3 towardLight{0.35f, 0.8f, -0.45f};
    Vec3 color{0.9f, 0.88f, 0.85f};
    Vec3 ambient{0.45f, 0.47f, 0.52f};
};

// Relies on TextAlign listing three columns per row: value 5 gives column 2 and row 1, which is
// middle right.
int AlignColumn(TextAlign a) {
    return static_cast<int>(a) % 3;
}  // 0 left, 1 centre, 2 right
int AlignRow(TextAlign a) {
    return static_cast<int>(a) / 3;
}  // 0 upper, 1 middle, 2 lower

Vec3 Rgb(const Color& c) {
    return {c.r, c.g, c.b};
}

}  // namespace

// Holds the GL objects, the caches and the state of the frame being drawn. The window is kept by
// reference and must outlive this object, and its GL context is needed when the destructor deletes
// the GL names.
struct GlRenderer::Impl {
    Impl(Window& w, const GlRendererSettings& s)
        : window(w), settings(s), shaders(data::AssetRoot() + "/shaders") {}
    // GL ignores the name 0 in these calls, so an Impl whose Init stopped half way can be
    // destroyed as well.
    ~Impl() {
        glDeleteTextures(1, &white);
        glDeleteTextures(1, &black);
        glDeleteTextures(2, font_tex);
        glDeleteVertexArrays(1, &empty_vao);
        glDeleteBuffers(1, &instance_vbo);
    }

    bool Init(std::string& error);
    void Render(Scene& scene);
    void Gather(Scene& scene);
    void ShadowPass();
    void CameraPass(const Camera& cam, bool first);
    // `behind`: drawn after the opaque meshes at the far plane, depth-tested,
    // so only the pixels nothing covers are shaded.
    void DrawSky(const Color& top, const Color& bottom, float start = 0, bool behind = false);
    void BindProgram(Program* p);
    // The variant of `d`'s program for this pass: no shadow lookups when
    // nothing casts (or the material asks), one tap for objects small on screen.
    Program* ShadowVariant(const MeshDraw& d, bool small);
    void SetBlend(BlendMode mode, bool forced_additive);
    // Draws `count` instances of `d`'s mesh whose matrices start at instance `first`.
    void DrawMesh(const MeshDraw& d, size_t first, int count);
    void AppendInstance(const MeshDraw& d);
    void UploadInstances();
    void BindInstances(const GpuMesh& m, size_t first, bool with_normals);
    void DrawText3D(const Text3D& t, const Mat4& model);
    void DrawParticles(const ParticleEffect& fx);
    void DrawUi(const Scene& scene);
    void DrawOverlay();
    // UI batching (screen pixels).
    void PushQuad(const Rect& r, const Vec4& uv, const Color& c, int kind, float radius, float z = 0);
    void PushGlyphs(const TextLayout& l, Vec2 origin, float scale, const Color& c);
    void FlushUi(GLuint texture);
    void Present();
    GLuint TextureFor(const std::shared_ptr<Texture2D>& t, GLuint fallback) {
        GLuint id = textures.Get(t, frame);
        return id ? id : fallback;
    }

    Window& window;
    GlRendererSettings settings;
    ShaderLibrary shaders;
    MeshCache meshes;
    TextureCache textures;
    FrameTargets targets;
    ShadowTarget shadow;
    std::unique_ptr<StreamBuffer> ui_buffer, particle_buffer;
    std::unique_ptr<FontAtlas> fonts[2];
    GLuint font_tex[2] = {0, 0};
    GLuint white = 0, black = 0, empty_vao = 0;
    // Per-instance model and normal matrices (25 floats each), refilled per pass.
    GLuint instance_vbo = 0;
    // Size of the instance buffer in bytes; it grows and is not reduced.
    size_t instance_capacity = 0;
    std::vector<float> instance_data;
    const Material* last_material = nullptr;  // its uniforms and textures are bound
    // Per material program: its one-tap and its shadowless variant (built on first use).
    std::map<Program*, std::array<Program*, 2>> shadow_variants;
    // What the shadow map shows (light, casters and their matrices), and what it was drawn from.
    std::vector<uint32_t> shadow_key, shadow_key_drawn;
    Material default_material;
    bool shadows_on = false;

    // Frame state.
    uint64_t frame = 0;
    uint64_t pass = 0;
    bool has_frame = false;
    RenderStats stats;
    // The program in use, or null when unknown. Code that calls glUseProgram directly must set it
    // too, or BindProgram would skip a switch that is needed.
    Program* current = nullptr;
    std::vector<MeshDraw> draws;
    std::vector<std::pair<const Text3D*, Mat4>> texts;
    std::vector<const ParticleEffect*> effects;
    std::vector<const Camera*> cameras;
    std::vector<UiDrawItem> ui_items;
    // Fifteen floats per vertex: position 3, atlas coordinates 2, colour 4, offset from the centre
    // and half size 4, kind and radius 2. Drawn text in the world uses the same buffer as the UI.
    std::vector<float> ui_verts;
    // Nine floats per vertex: position 3, texture coordinates 2, colour 4.
    std::vector<float> particle_verts;
    LightState light;
    Mat4 shadow_matrix{1};
    float shadow_bias = 0.02f;
    float shadow_strength = 0;
    Mat4 view_proj{1};
    Vec3 camera_pos{0};
    Vec3 camera_right{1, 0, 0}, camera_up{0, 1, 0}, camera_forward{0, 0, 1};
    Vec3 fog_color{1};
    const Camera* camera = nullptr;
    SteadyClock::time_point last_frame{};
    // Negative until a measurement is handed in; the overlay then shows a dash.
    float physics_ms = -1;
    // Keys of problems already logged, so that a lasting fault does not fill the log every frame.
    std::set<std::string> warned;
};

// ---------------------------------------------------------------- set-up

bool GlRenderer::Impl::Init(std::string& error) {
    const uint8_t w4[4] = {255, 255, 255, 255}, b4[4] = {0, 0, 0, 255};
    // Single texels bound where a material or quad has no texture of its own, so a sampler always
    // has something defined to read.
    white = MakeTexture(1, 1, GL_RGBA, w4, false, false);
    black = MakeTexture(1, 1, GL_RGBA, b4, false, false);
    glGenVertexArrays(1, &empty_vao);
    glGenBuffers(1, &instance_vbo);
    // The numbers are floats per attribute and must keep the order in which PushQuad and
    // DrawParticles write their vertices.
    ui_buffer = std::make_unique<StreamBuffer>(std::vector<int>{3, 2, 4, 4, 2});
    particle_buffer = std::make_unique<StreamBuffer>(std::vector<int>{3, 2, 4});
    const char* paths[2] = {kDefaultFontPath, kDefaultBoldFontPath};
    // A missing font is logged and not fatal; drawing code has to check fonts[i] before using it.
    for (int i = 0; i < 2; ++i) {
        std::string err;
        fonts[i] = FontAtlas::Load(paths[i], err, 48.f);
        if (!fonts[i]) {
            log::Error("renderer: " + err + "; " +
                       (i == 0 ? "texts are not drawn" : "bold texts use the regular face"));
            continue;
        }
        font_tex[i] =
            MakeTexture(fonts[i]->width(), fonts[i]->height(), GL_RED, fonts[i]->pixels().data(), true, true);
    }
    // Requested now so that a broken shader folder fails creation and not the first frame.
    if (!shaders.Get("standard") || !shaders.Get("ui") || !shaders.Get("sky")) {
        error = "renderer: the basic shaders do not build (see the log; shader folder " + data::AssetRoot() +
                "/shaders)";
        return false;
    }
    if (!targets.Ensure(window.drawableWidth(), window.drawableHeight(), settings.msaaSamples, error))
        return false;
    // Evaluated left to right: the depth target is made only if shadows are wanted and their
    // shader builds. A size of 8192 is reduced to 4096. Failure turns shadows off and leaves the
    // renderer usable.
    shadows_on = settings.shadowMapSize > 0 && shaders.Get("shadow") &&
                 shadow.Ensure(std::clamp(settings.shadowMapSize, 256, 4096));
    last_frame = SteadyClock::now();
    return true;
}

// ---------------------------------------------------------------- frame

void GlRenderer::Impl::Render(Scene& scene) {
    auto t0 = SteadyClock::now();
    float frame_ms = std::chrono::duration<float, std::milli>(t0 - last_frame).count();
    last_frame = t0;
    ++frame;
    textures.uploadsThisFrame = 0;
    Screen::SetSize(window.drawableWidth(), window.drawableHeight());
    std::string err;
    // Asked every frame so that the targets follow the window's size. If they cannot be made, the
    // frame is skipped and the previous picture stays.
    if (!targets.Ensure(window.drawableWidth(), window.drawableHeight(), settings.msaaSamples, err)) {
        if (warned.insert("targets").second) log::Error(err);
        return;
    }
    stats.drawCalls = 0;
    stats.shadowMapKept = false;
    stats.triangles = 0;
    stats.meshes = 0;

    Gather(scene);

    // The baseline state for the frame. The passes return to it when they finish, and glClear also
    // obeys the depth and colour masks, so both must be open before the clears below.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    ShadowPass();

    targets.BindDraw();
    glClearColor(0, 0, 0, 1);
    glClearDepthf(1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Bound once for all cameras, after ShadowPass has finished with the map. Unit 0 is made
    // active again because the code that binds other textures expects it.
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadows_on ? shadow.depthTexture() : 0);
    glActiveTexture(GL_TEXTURE0);

    if (cameras.empty()) DrawSky({0.55f, 0.75f, 0.95f, 1}, {0.93f, 0.90f, 0.85f, 1});
    // Every camera draws the whole screen, and one that clears paints its sky
    // behind its meshes over all of it: the cameras below the last clearing one
    // would be drawn only to be covered, so the passes start there.
    size_t from = 0;
    // Clear flags of yes, no, yes, no give from = 2: the third and fourth camera are drawn and two
    // are counted as covered.
    for (size_t i = 0; i < cameras.size(); ++i)
        if (cameras[i]->clearColor) from = i;
    stats.camerasCovered = static_cast<int>(from);
    bool first = true;
    for (size_t i = from; i < cameras.size(); ++i) {
        CameraPass(*cameras[i], first);
        first = false;
    }
    DrawUi(scene);
    if (window.debugOverlay()) DrawOverlay();
    Present();
    has_frame = true;

    if (frame % 120 == 0) {
        meshes.Collect();
        textures.Collect();
    }
    float render_ms = std::chrono::duration<float, std::milli>(SteadyClock::now() - t0).count();
    // Moves a tenth of the way to each new value, so the display does not flicker: 16 followed by
    // 26 gives 17. The first value is taken whole.
    auto smooth = [](float& v, float x) { v = v <= 0 ? x : v + (x - v) * 0.1f; };
    // On the first frame the interval runs from Init, which is not a frame time, so it is left
    // out.
    if (frame > 1) smooth(stats.frameMs, frame_ms);
    // Updated after the overlay was drawn, so the overlay shows the timings of the frame before.
    // The measured span includes Present and its buffer swap.
    smooth(stats.renderMs, render_ms);
    stats.physicsMs = physics_ms;
    stats.cameras = static_cast<int>(cameras.size());
    stats.textureUploads = textures.uploadsThisFrame;
}

// Walks the scene once and files each enabled component of an active object into one list, so that
// the passes need not search the scene again. World matrices and bounds are computed here and
// shared by the shadow pass and the cameras. The lists hold plain pointers into the scene and are
// valid for this frame.
void GlRenderer::Impl::Gather(Scene& scene) {
    draws.clear();
    texts.clear();
    effects.clear();
    cameras.clear();
    light = LightState{};
    int objects = 0;
    for (GameObject* go : scene.objects()) {
        if (go->destroying() || !go->activeInHierarchy()) continue;
        ++objects;
        for (const auto& comp : go->components()) {
            Component* c = comp.get();
            if (c->destroying() || !c->enabled()) continue;
            if (auto* mr = dynamic_cast<MeshRenderer*>(c)) {
                if (!mr->mesh) continue;
                GpuMesh* gm = meshes.Get(mr->mesh);
                if (!gm || !gm->drawable) continue;
                const Material* mat = mr->drawMaterial();
                if (!mat) mat = &default_material;
                const std::string* shader = &mat->shader;
                const ShaderInfo* info = ShaderLibrary::Find(*shader);
                // Static because MeshDraw keeps a pointer to the shader name beyond this loop.
                static const std::string kStandard = "standard";
                if (!info || !info->forMaterials) {
                    if (warned.insert("shader:" + *shader).second)
                        log::Warning("renderer: unknown shader '" + *shader + "' (material '" + mat->name +
                                     "'); drawing it with 'standard'");
                    shader = &kStandard;
                }
                Program* prog = shaders.Get(*shader, &mat->keywords());
                // A shader that does not build is replaced by the standard one; if that is missing
                // too, the mesh is left out.
                if (!prog) prog = shaders.Get(kStandard);
                if (!prog) continue;
                MeshDraw d;
                d.mat = mat;
                d.prog = prog;
                d.base = prog;
                d.shader = shader;
                d.mesh = gm;
                d.model = go->transform().localToWorldMatrix();
                glm::mat3 m3(d.model);
                // The inverse transpose keeps normals perpendicular under uneven scale: a scale of
                // (2, 1, 1) multiplies them by (0.5, 1, 1).
                d.normal = glm::transpose(glm::inverse(m3));
                // The longest column is the largest stretch along an axis, so a scale of (1, 3, 2)
                // triples the radius.
                float scale = std::max({glm::length(m3[0]), glm::length(m3[1]), glm::length(m3[2])});
                Vec3 local_centre = (gm->boundsMin + gm->boundsMax) * 0.5f;
                d.centre = Vec3(d.model * Vec4(local_centre, 1));
                // Half the box diagonal encloses the mesh around its centre. The small addition
                // keeps a flat or tiny mesh from having no extent at all.
                d.radius = glm::length(gm->boundsMax - gm->boundsMin) * 0.5f * scale + 1e-3f;
                // A shader that must add its light overrides the blend mode written in the
                // material.
                d.blend = prog->forceAdditive ? BlendMode::Additive : mat->blend;
                d.queue = mat->renderQueue;
                d.castShadows = mr->castShadows && d.blend == BlendMode::Opaque;
                // A negative determinant, as with a scale of (-1, 1, 1), reverses the triangles'
                // winding. DrawMesh then swaps the front face, or culling would remove the visible
                // side.
                d.mirrored = glm::determinant(m3) < 0;
                d.doubleSided = mat->GetFloat("_DoubleSided") > 0.5f;
                draws.push_back(d);
            } else if (auto* cam = dynamic_cast<Camera*>(c)) {
                cameras.push_back(cam);
            } else if (auto* l = dynamic_cast<Light*>(c)) {
                // The first enabled light in scene order is used and later ones are ignored.
                if (!light.present) {
                    light.present = true;
                    Vec3 f = go->transform().forward();
                    float len = glm::length(f);
                    // A forward vector of no length cannot be divided by its length, so the light
                    // then comes from straight above.
                    light.towardLight = len > 1e-6f ? -f / len : Vec3{0, 1, 0};
                    light.color = Rgb(l->color) * l->intensity;
                    light.ambient = Rgb(l->ambient);
                }
            } else if (auto* t = dynamic_cast<Text3D*>(c)) {
                if (!t->text.empty() && t->color.a > 0)
                    texts.push_back({t, go->transform().localToWorldMatrix()});
            } else if (auto* fx = dynamic_cast<ParticleEffect*>(c)) {
                if (fx->particleCount() > 0) effects.push_back(fx);
            }
        }
    }
    stats.objects = objects;
    // Lower depth is drawn first. Creation order settles ties, so cameras of equal depth do not
    // swap places between frames.
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->creationOrder() < b->creationOrder();
    });
}

// Fits an orthographic box around the casters as the light sees them, then draws their depth with
// one instanced call per mesh. It leaves shadow_matrix, shadow_bias and shadow_strength for
// BindProgram. A strength of 0, set first and kept on the early returns for no light or no
// casters, makes ShadowVariant choose programs without shadow lookups.
void GlRenderer::Impl::ShadowPass() {
    shadow_strength = 0;
    if (!shadows_on || !light.present) return;
    // Fit the light's box around the casters (ground-sized objects excluded:
    // they receive, and would spread the map thin).
    Vec3 lo(1e30f), hi(-1e30f);
    int casters = 0;
    for (const MeshDraw& d : draws) {
        if (!d.castShadows || d.radius > 25.f) continue;
        lo = glm::min(lo, d.centre - Vec3(d.radius));
        hi = glm::max(hi, d.centre + Vec3(d.radius));
        ++casters;
    }
    if (casters == 0) return;
    Vec3 centre = (lo + hi) * 0.5f;
    // Half the box diagonal plus a margin, so that the eye placed further out stands clear of the
    // casters.
    float reach = glm::length(hi - lo) * 0.5f + 0.5f;
    Vec3 dir = -light.towardLight;  // the way light travels
    // lookAt needs an up vector that is not parallel to the view direction. For light that falls
    // almost vertically the y axis would be, so z is used.
    Vec3 up = std::abs(dir.y) > 0.95f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    Vec3 eye = centre - dir * (reach + 20.f);
    Mat4 view = glm::lookAt(eye, centre, up);
    Vec3 vmin(1e30f), vmax(-1e30f);
    // Measured again in the light's own axes. This box is what the map covers, and a tighter fit
    // gives more texels per object.
    for (const MeshDraw& d : draws) {
        if (!d.castShadows || d.radius > 25.f) continue;
        Vec3 v = Vec3(view * Vec4(d.centre, 1));
        vmin = glm::min(vmin, v - Vec3(d.radius));
        vmax = glm::max(vmax, v + Vec3(d.radius));
    }
    // The view looks along -z, so the closest caster lies at -vmax.z: a vmax.z of -18.5 puts the
    // near plane at 17.5. It is kept at 0.05 or more.
    float near_plane = std::max(0.05f, -vmax.z - 1.f);
    float far_plane = -vmin.z + 200.f;  // receivers lie beyond the casters
    Mat4 proj = glm::ortho(vmin.x, vmax.x, vmin.y, vmax.y, near_plane, far_plane);
    Mat4 light_vp = proj * view;
    // Maps clip coordinates to texture coordinates by halving and then adding a half, so -1
    // becomes 0 and 1 becomes 1.
    const Mat4 bias = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
    shadow_matrix = bias * light_vp;
    // World size of one shadow texel: a box 20 units wide on a 2048 map gives about 0.0098 and a
    // bias of about 0.0146. A wider box has coarser texels and so needs a larger offset.
    float texel = std::max(vmax.x - vmin.x, vmax.y - vmin.y) / static_cast<float>(shadow.size());
    shadow_bias = texel * 1.5f;
    shadow_strength = 0.62f;

    Program* p = shaders.Get("shadow");
    if (!p) return;
    // Casters grouped by mesh: one instanced draw per mesh.
    Frustum fr = Frustum::From(light_vp);
    std::vector<size_t> casters_in_view;
    for (size_t i = 0; i < draws.size(); ++i)
        if (draws[i].castShadows && fr.Sees(draws[i].centre, draws[i].radius)) casters_in_view.push_back(i);
    // Puts equal meshes side by side; the order of the addresses has no other meaning. Instances
    // are appended in this same order, which the draw loop below counts on.
    std::sort(casters_in_view.begin(), casters_in_view.end(),
              [&](size_t a, size_t b) { return draws[a].mesh < draws[b].mesh; });
    instance_data.clear();
    for (size_t i : casters_in_view) AppendInstance(draws[i]);
    // The map of the last frame still holds when the same meshes (same
    // versions) stand where they stood under the same light: a still scene
    // pays for its shadows once.
    shadow_key.clear();
    // Appends raw bytes as 32-bit words and fills the rest of the last word with zeros, so 5 bytes
    // take 2 words and equal input gives equal keys.
    auto word = [&](const void* bytes, size_t n) {
        size_t at = shadow_key.size();
        shadow_key.resize(at + (n + 3) / 4, 0);
        std::memcpy(shadow_key.data() + at, bytes, n);
    };
    word(glm::value_ptr(light_vp), sizeof(float) * 16);
    // If the depth texture has been made anew, its contents are gone, so its name belongs to the
    // key.
    GLuint map_id = shadow.depthTexture();
    word(&map_id, sizeof(map_id));
    for (size_t i : casters_in_view) {
        const GpuMesh* m = draws[i].mesh;
        word(&m, sizeof(m));
        // A mesh changed in place keeps its address, and the version tells the two states apart.
        word(&m->version, sizeof(m->version));
    }
    word(instance_data.data(), instance_data.size() * sizeof(float));
    // Returning here is enough: matrix, bias and strength are already set for this frame, and the
    // depth texture still holds the picture.
    if (shadow_key == shadow_key_drawn) {
        stats.shadowMapKept = true;
        return;
    }
    shadow_key_drawn = shadow_key;
    shadow.Bind();
    glClear(GL_DEPTH_BUFFER_BIT);
    // Without culling, both sides of thin, open and mirrored meshes write depth.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth a little away from the light, so that a surface does not shadow
    // itself in speckles.
    glPolygonOffset(1.5f, 3.f);
    glUseProgram(p->id);
    current = p;
    glUniformMatrix4fv(p->loc(U::LightViewProj), 1, GL_FALSE, glm::value_ptr(light_vp));
    UploadInstances();
    // Position i in the sorted list is also the instance number. Meshes A, A, B give a draw of two
    // instances from 0 and a draw of one from 2.
    for (size_t i = 0; i < casters_in_view.size();) {
        size_t j = i + 1;
        while (j < casters_in_view.size() && draws[casters_in_view[j]].mesh == draws[casters_in_view[i]].mesh)
            ++j;
        const GpuMesh& m = *draws[casters_in_view[i]].mesh;
        BindInstances(m, i, false);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(j - i));
        ++stats.drawCalls;
        stats.triangles += m.indexCount / 3 * static_cast<int>(j - i);
        i = j;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
}

// Covers the screen with one triangle. The empty vertex array feeds no attributes, so the vertex
// shader has to place the corners by itself. Depth is not written, so whatever is drawn later is
// not hidden by the sky.
void GlRenderer::Impl::DrawSky(const Color& top, const Color& bottom, float start, bool behind) {
    Program* p = shaders.Get("sky");
    if (!p) return;
    glUseProgram(p->id);
    current = p;
    Vec3 t = Rgb(top), b = Rgb(bottom);
    glUniform3fv(p->loc(U::SkyTop), 1, &t[0]);
    glUniform3fv(p->loc(U::SkyBottom), 1, &b[0]);
    glUniform2f(p->loc(U::ScreenSize), static_cast<float>(targets.width()),
                static_cast<float>(targets.height()));
    glUniform1f(p->loc(U::SkyStart), start);
    // The depth function set in Render is less-or-equal, so a sky at the far plane still passes
    // where the buffer holds the cleared value of 1. Without the test it paints over everything.
    if (behind)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

// Switches program if needed and sets the values shared by a whole camera pass. The camera,
// view_proj and fog colour must be set beforehand, which CameraPass does.
void GlRenderer::Impl::BindProgram(Program* p) {
    if (current != p) {
        glUseProgram(p->id);
        current = p;
    }
    // The stamp holds the pass in which this program last received its shared values, so they are
    // sent once per program and pass. CameraPass raises the pass number, which makes every stamp
    // out of date.
    if (p->stamp == pass) return;
    p->stamp = pass;
    const Camera& cam = *camera;
    auto v3 = [&](U u, const Vec3& v) {
        // The location is negative when the program does not use the uniform.
        if (p->loc(u) >= 0) glUniform3fv(p->loc(u), 1, &v[0]);
    };
    if (p->loc(U::ViewProj) >= 0)
        glUniformMatrix4fv(p->loc(U::ViewProj), 1, GL_FALSE, glm::value_ptr(view_proj));
    if (p->loc(U::ShadowMatrix) >= 0)
        glUniformMatrix4fv(p->loc(U::ShadowMatrix), 1, GL_FALSE, glm::value_ptr(shadow_matrix));
    v3(U::CameraPos, camera_pos);
    v3(U::LightDir, light.towardLight);
    v3(U::LightColor, light.color);
    v3(U::Ambient, light.ambient);
    v3(U::SkyTop, Rgb(cam.backgroundTop));
    v3(U::SkyBottom, Rgb(cam.backgroundBottom));
    if (p->loc(U::ShadowStrength) >= 0) glUniform1f(p->loc(U::ShadowStrength), shadow_strength);
    if (p->loc(U::ShadowNormalBias) >= 0) glUniform1f(p->loc(U::ShadowNormalBias), shadow_bias);
    if (p->loc(U::ShadowTexel) >= 0) {
        // The size is raised to at least 1 because there may be no shadow map, and dividing by 0
        // must be avoided.
        float t = 1.f / static_cast<float>(std::max(1, shadow.size()));
        glUniform2f(p->loc(U::ShadowTexel), t, t);
    }
    if (p->loc(U::FogRange) >= 0) {
        // Fog ends at the far plane or at 80 units, whichever is nearer, and begins at a fifth of
        // that: a far plane of 100 gives 16 to 80.
        float end = std::min(cam.farClipPlane, 80.f);
        glUniform2f(p->loc(U::FogRange), end * 0.2f, end);
    }
    v3(U::FogColor, fog_color);
    if (p->loc(U::Time) >= 0) glUniform1f(p->loc(U::Time), Time::time());
    if (p->loc(U::ScreenSize) >= 0)
        glUniform2f(p->loc(U::ScreenSize), static_cast<float>(targets.width()),
                    static_cast<float>(targets.height()));
}

// Gives the base program when filtered shadows are wanted. Otherwise it looks up a pair stored
// under that program: slot 0 takes one tap, slot 1 takes none. Having no shadows at all wins over
// being small on screen.
Program* GlRenderer::Impl::ShadowVariant(const MeshDraw& d, bool small) {
    const bool off = shadow_strength <= 0;
    if (!off && !small) return d.base;
    auto it = shadow_variants.find(d.base);
    if (it == shadow_variants.end()) {
        std::array<Program*, 2> v{};
        const char* names[2] = {"_SHADOWS_HARD", "_RECEIVE_SHADOWS_OFF"};
        for (int k = 0; k < 2; ++k) {
            // A copy, because the material's own keyword set must not gain the extra name.
            std::set<std::string> keywords = d.mat->keywords();
            keywords.insert(names[k]);
            v[k] = shaders.Get(*d.shader, &keywords);
            // A variant that does not build is stored as the base program, so the build is not
            // tried again for every object and frame.
            if (!v[k]) v[k] = d.base;
        }
        it = shadow_variants.emplace(d.base, v).first;
    }
    return it->second[off ? 1 : 0];
}

// Opaque drawing writes depth. The blended modes only test it, so surfaces behind a transparent
// one can still show through. With forced_additive the shader's colour is added as it is,
// otherwise it is weighted by alpha: 0.8 at alpha 0.5 adds 0.8 or 0.4.
void GlRenderer::Impl::SetBlend(BlendMode mode, bool forced_additive) {
    if (mode == BlendMode::Opaque) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        return;
    }
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    // Destination alpha stays 1 (the frame is opaque, also in screenshots).
    if (mode == BlendMode::Transparent)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    else if (forced_additive)
        glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
}

// Writes 16 model floats and 9 normal floats, so instance_data.size() / 25 is the number of the
// next instance. The attribute offsets in BindInstances follow this layout.
void GlRenderer::Impl::AppendInstance(const MeshDraw& d) {
    const float* m = glm::value_ptr(d.model);
    const float* n = glm::value_ptr(d.normal);
    instance_data.insert(instance_data.end(), m, m + 16);
    instance_data.insert(instance_data.end(), n, n + 9);
}

void GlRenderer::Impl::UploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
    // Room for at least one instance, so the buffer is not created with zero bytes.
    size_t bytes = std::max<size_t>(instance_data.size(), 25) * sizeof(float);
    // Doubling avoids a new size for each small increase: with 1000 bytes held and 1200 needed, it
    // becomes 2000.
    if (bytes > instance_capacity) instance_capacity = std::max(bytes, instance_capacity * 2);
    // Orphan the previous storage (the last pass may still read it), then fill.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_capacity), nullptr, GL_STREAM_DRAW);
    if (!instance_data.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instance_data.size() * sizeof(float)),
                        instance_data.data());
}

// Selects the starting instance by moving the attribute pointers, because the draw call itself has
// no such parameter in OpenGL ES 3.0. With a stride of 100 bytes, first = 2 starts the model
// matrices at byte 200 and the normal matrices at 264.
void GlRenderer::Impl::BindInstances(const GpuMesh& m, size_t first, bool with_normals) {
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
    const GLsizei stride = 25 * sizeof(float);
    const uintptr_t base = first * stride;
    for (GLuint i = 0; i < 4; ++i) {  // a_Model: locations 3..6
        glEnableVertexAttribArray(3 + i);
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + i * 16));
        // A divisor of 1 advances the matrix once per instance and not once per vertex.
        glVertexAttribDivisor(3 + i, 1);
    }
    for (GLuint i = 0; i < 3; ++i) {  // a_NormalMatrix: locations 7..9
        if (with_normals) {
            glEnableVertexAttribArray(7 + i);
            glVertexAttribPointer(7 + i, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(base + 64 + i * 12));
            glVertexAttribDivisor(7 + i, 1);
        } else {
            // The vertex array remembers enabled attributes, so those left on by a camera pass
            // must be turned off for the shadow pass.
            glDisableVertexAttribArray(7 + i);
        }
    }
}

// Draws instances that UploadInstances has already sent, all with the material and face state of
// d. The caller has to make sure that the instances share these, as the runs in CameraPass do.
// Blending is set by the caller too.
void GlRenderer::Impl::DrawMesh(const MeshDraw& d, size_t first, int count) {
    Program* p = d.prog;
    // Uniform values belong to a program, so after a switch the material must be sent again even
    // if it is the same one.
    if (current != p) last_material = nullptr;
    BindProgram(p);
    const Material& m = *d.mat;
    if (last_material != &m) {
        last_material = &m;
        // Goes by the uniforms the program really has, not by the values in the material, so
        // surplus values in a material cost nothing.
        for (const MaterialUniform& u : p->material) {
            switch (u.type) {
                case GL_FLOAT:
                    glUniform1f(u.location, m.GetFloat(u.name));
                    break;
                case GL_INT:
                case GL_BOOL:
                    glUniform1i(u.location, static_cast<int>(m.GetFloat(u.name)));
                    break;
                case GL_FLOAT_VEC3:
                case GL_FLOAT_VEC4: {
                    Vec4 v;
                    // A vector value is preferred over a colour. "_Color" is asked of the material
                    // even when it is not set, names ending in "_ST" default to (1, 1, 0, 0), and
                    // the rest default to zero.
                    if (m.vectors().count(u.name))
                        v = m.GetVector(u.name);
                    else if (m.colors().count(u.name) || u.name == "_Color")
                        v = m.GetColor(u.name).vec4();
                    else if (u.name.size() > 3 && u.name.compare(u.name.size() - 3, 3, "_ST") == 0)
                        v = {1, 1, 0, 0};
                    else
                        v = Vec4(0);
                    if (u.type == GL_FLOAT_VEC3)
                        glUniform3f(u.location, v.x, v.y, v.z);
                    else
                        glUniform4f(u.location, v.x, v.y, v.z, v.w);
                    break;
                }
                case GL_SAMPLER_2D: {
                    // A missing "_Indentmap" reads black; other missing textures read white.
                    GLuint fallback = u.name == "_Indentmap" ? black : white;
                    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
                    glBindTexture(GL_TEXTURE_2D, TextureFor(m.GetTexture(u.name), fallback));
                    glActiveTexture(GL_TEXTURE0);
                    break;
                }
                default:
                    break;
            }
        }
    }
    if (d.doubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    glFrontFace(d.mirrored ? GL_CW : GL_CCW);
    BindInstances(*d.mesh, first, true);
    glDrawElementsInstanced(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr, count);
    ++stats.drawCalls;
    stats.meshes += count;
    stats.triangles += d.mesh->indexCount / 3 * count;
}

// Draws one camera's view in a fixed order: opaque meshes, then the sky behind them, then the
// blended things from back to front. All matrices are sorted and uploaded before the first draw,
// because the draws only refer to positions in that one buffer.
void GlRenderer::Impl::CameraPass(const Camera& cam, bool first) {
    ++pass;
    camera = &cam;
    view_proj = cam.projectionMatrix() * cam.viewMatrix();
    const Transform& t = cam.transform();
    camera_pos = t.position();
    camera_right = t.right();
    camera_up = t.up();
    camera_forward = t.forward();
    // The sky's gradient starts at the horizon (no lower than the bottom of
    // the screen, no higher than 60% up), and far surfaces fade into the sky
    // colour found there, so the ground meets the background without a seam.
    float horizon = 0;
    {
        Vec3 flat{camera_forward.x, 0, camera_forward.z};
        // Looking straight up or down leaves no horizontal direction to normalise, and the horizon
        // then stays at 0.
        if (glm::length(flat) > 1e-3f) {
            // A point far ahead at the camera's own height stands for the horizon. Its screen
            // height becomes a share of the screen, with 0 at the bottom.
            Vec3 far_point = camera_pos + glm::normalize(flat) * 1000.f;
            horizon = cam.WorldToScreenPoint(far_point).y / static_cast<float>(targets.height());
        }
    }
    float sky_start = std::clamp(horizon, 0.f, 0.6f);
    // How far up the gradient the horizon lies. At 0.5 the gradient starts right there and the
    // result is 0, the bottom colour. At 0.8 it starts at 0.6, which gives 0.2 / 0.4 = 0.5,
    // halfway between the colours.
    float up = Clamp01((horizon - sky_start) / (1 - sky_start));
    up = up * up * (3 - 2 * up);  // the sky shader's smoothstep
    fog_color = glm::mix(Rgb(cam.backgroundBottom), Rgb(cam.backgroundTop), up);
    // Depth from an earlier camera must not hide this one's objects. The colours stay, so a camera
    // that does not clear is laid over the picture beneath.
    glClear(GL_DEPTH_BUFFER_BIT);
    // The first camera drawn gets a sky even if it does not ask to clear, since nothing lies
    // beneath it yet.
    const bool sky = cam.clearColor || first;
    Frustum fr = Frustum::From(view_proj);

    // Opaque, grouped by program and material.
    std::vector<size_t> opaque;
    std::vector<SortedItem> sorted;
    // An object whose bounds span less than this share of the screen's
    // half-height gets the one-tap shadow: its filtered edge would be a pixel.
    constexpr float kSmallOnScreen = 0.08f;
    // For a perspective camera this is one over the tangent of half the vertical field of view, so
    // radius * focal / depth is a share of the half-height. Radius 0.5, focal 1.7 and depth 20
    // give about 0.04, which counts as small.
    const float focal = cam.projectionMatrix()[1][1];
    for (size_t i = 0; i < draws.size(); ++i) {
        MeshDraw& d = draws[i];
        if (!fr.Sees(d.centre, d.radius)) continue;
        // Held at the near plane or beyond, because the centre of a large object may lie beside or
        // behind the camera and would make the division fail or turn negative.
        float depth = std::max(glm::dot(d.centre - camera_pos, camera_forward), cam.nearClipPlane);
        d.prog = ShadowVariant(d, d.radius * focal / depth < kSmallOnScreen);
        if (d.blend == BlendMode::Opaque)
            opaque.push_back(i);
        else
            sorted.push_back({d.queue, glm::dot(d.centre - camera_pos, camera_forward), 0, i});
    }
    // Must compare the same fields as same_run below, or equal draws would not end up side by side
    // and would be split into more calls. Comparing addresses serves grouping only.
    std::sort(opaque.begin(), opaque.end(), [&](size_t a, size_t b) {
        const MeshDraw &x = draws[a], &y = draws[b];
        if (x.queue != y.queue) return x.queue < y.queue;
        if (x.prog != y.prog) return x.prog < y.prog;
        if (x.mat != y.mat) return x.mat < y.mat;
        if (x.mesh != y.mesh) return x.mesh < y.mesh;
        if (x.mirrored != y.mirrored) return x.mirrored < y.mirrored;
        return x.doubleSided < y.doubleSided;
    });
    // Transparent, additive, 3D texts and particles: back to front.
    for (size_t i = 0; i < texts.size(); ++i) {
        // The fourth column of the matrix is the text's origin, which stands for the whole text
        // when sorting.
        Vec3 c = Vec3(texts[i].second[3]);
        // Texts and particles use queue 0, so they mix by distance with meshes of queue 0, while a
        // mesh with a higher queue comes after them.
        sorted.push_back({0, glm::dot(c - camera_pos, camera_forward), 1, i});
    }
    for (size_t i = 0; i < effects.size(); ++i) {
        Vec3 c = effects[i]->transform().position();
        sorted.push_back({0, glm::dot(c - camera_pos, camera_forward), 2, i});
    }
    // Queue first, then the farthest first, because a blended surface needs everything behind it
    // to be drawn already.
    std::stable_sort(sorted.begin(), sorted.end(), [](const SortedItem& a, const SortedItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        return a.distance > b.distance;
    });
    // Opaque runs of the same program, material, mesh and face state are one
    // instanced draw; runs go nearest first so hidden pixels are not shaded.
    struct Run {
        size_t begin, end;
        float nearest;
        int queue;
    };
    std::vector<Run> runs;
    auto same_run = [&](const MeshDraw& a, const MeshDraw& b) {
        return a.queue == b.queue && a.prog == b.prog && a.mat == b.mat && a.mesh == b.mesh &&
               a.mirrored == b.mirrored && a.doubleSided == b.doubleSided;
    };
    for (size_t i = 0; i < opaque.size();) {
        size_t j = i;
        float nearest = 1e30f;
        while (j < opaque.size() && same_run(draws[opaque[j]], draws[opaque[i]])) {
            const MeshDraw& d = draws[opaque[j]];
            // Uses the front of the bounding sphere, so a large object close to the camera counts
            // as near even if its centre is far away.
            nearest = std::min(nearest, glm::dot(d.centre - camera_pos, camera_forward) - d.radius);
            ++j;
        }
        runs.push_back({i, j, nearest, draws[opaque[i]].queue});
        i = j;
    }
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        return a.nearest < b.nearest;
    });
    // One upload of every matrix this pass draws: opaque runs first, in order.
    instance_data.clear();
    std::vector<size_t> run_first(runs.size());
    for (size_t r = 0; r < runs.size(); ++r) {
        // Runs of 3 and 2 objects get the first instances 0 and 3, and the first blended mesh then
        // gets 5.
        run_first[r] = instance_data.size() / 25;
        for (size_t i = runs[r].begin; i < runs[r].end; ++i) AppendInstance(draws[opaque[i]]);
    }
    std::vector<size_t> sorted_first(sorted.size(), 0);
    for (size_t k = 0; k < sorted.size(); ++k) {
        // Texts and particles have no instance matrix; their entry stays 0 and is not read.
        if (sorted[k].kind != 0) continue;
        sorted_first[k] = instance_data.size() / 25;
        AppendInstance(draws[sorted[k].index]);
    }
    UploadInstances();
    // Nothing of the previous pass is relied on, so the first mesh sends its material again.
    last_material = nullptr;

    SetBlend(BlendMode::Opaque, false);
    // The first member stands for its run, since all members share program, material, mesh and
    // face state.
    for (size_t r = 0; r < runs.size(); ++r)
        DrawMesh(draws[opaque[runs[r].begin]], run_first[r], static_cast<int>(runs[r].end - runs[r].begin));
    // The sky fills what the opaque meshes left, before anything blends over it.
    if (sky) {
        // The last mesh may have been a mirrored one and left the winding reversed.
        glFrontFace(GL_CCW);
        DrawSky(cam.backgroundTop, cam.backgroundBottom, sky_start, true);
        last_material = nullptr;
    }
    // Drawn one at a time: joining equal meshes into one call could break the back-to-front order.
    for (size_t k = 0; k < sorted.size(); ++k) {
        const SortedItem& s = sorted[k];
        if (s.kind == 0) {
            const MeshDraw& d = draws[s.index];
            SetBlend(d.blend, d.prog->forceAdditive);
            DrawMesh(d, sorted_first[k], 1);
        } else if (s.kind == 1) {
            DrawText3D(*texts[s.index].first, texts[s.index].second);
            // Text and particles bind their own texture to unit 0, so the next mesh must bind its
            // textures again even if its material has not changed.
            last_material = nullptr;
        } else {
            DrawParticles(*effects[s.index]);
            last_material = nullptr;
        }
    }
    SetBlend(BlendMode::Opaque, false);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
}

// ---------------------------------------------------------------- text, particles

void GlRenderer::Impl::DrawText3D(const Text3D& t, const Mat4& model) {
    // Bold falls back to the regular face when the bold font did not load. Font and texture are
    // chosen by the same test so that they belong together.
    const FontAtlas* font = fonts[t.bold && fonts[1] ? 1 : 0].get();
    GLuint tex = font_tex[t.bold && fonts[1] ? 1 : 0];
    if (!font || t.size <= 0) return;
    TextLayout l = font->Layout(t.text, t.size, AlignColumn(t.alignment) - 1);
    int row = AlignRow(t.alignment);
    // The layout has the first baseline at 0. With bounds from -12 to 8, upper shifts by -8,
    // middle by 2 and lower by 12, which puts the top, the middle or the bottom at the object's
    // origin.
    float dy = row == 0 ? -l.max.y : row == 1 ? -(l.min.y + l.max.y) * 0.5f : -l.min.y;
    ui_verts.clear();
    PushGlyphs(l, {0, dy}, 1.f, t.color);
    Program* p = shaders.Get("ui");
    if (!p || ui_verts.empty()) return;
    glUseProgram(p->id);
    current = p;
    // Layout units are the object's local units here, so the text turns and scales with its
    // transform. The UI shader is reused with this matrix in place of the screen's.
    Mat4 m = view_proj * model;
    glUniformMatrix4fv(p->loc(U::Matrix), 1, GL_FALSE, glm::value_ptr(m));
    SetBlend(BlendMode::Transparent, false);
    // The text is one flat layer, and without culling it can be seen from behind as well.
    glDisable(GL_CULL_FACE);
    FlushUi(tex);
    glEnable(GL_CULL_FACE);
}

// Builds a camera-facing square for each particle on the CPU and draws the effect with a single
// call. Sorting and placing both use world positions: particles simulated in local space go
// through the effect's matrix first, the others are used as they are.
void GlRenderer::Impl::DrawParticles(const ParticleEffect& fx) {
    Program* p = shaders.Get("particle");
    if (!p) return;
    const auto& ps = fx.particles();
    Mat4 model = fx.transform().localToWorldMatrix();
    bool confetti = fx.preset == "confetti";
    // Alpha-blended particles are drawn far to near.
    std::vector<std::pair<float, size_t>> order;
    order.reserve(ps.size());
    for (size_t i = 0; i < ps.size(); ++i) {
        Vec3 w = fx.worldSpace ? ps[i].position : Vec3(model * Vec4(ps[i].position, 1));
        order.push_back({glm::dot(w - camera_pos, camera_forward), i});
    }
    // Adding gives the same sum in any order, so additive effects skip the sort.
    if (!fx.additive)
        std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
    particle_verts.clear();
    particle_verts.reserve(ps.size() * 6 * 9);
    for (auto& [dist, i] : order) {
        const Particle& q = ps[i];
        // Centres closer than the near plane are left out, along with particles that have no size
        // or no opacity.
        if (dist < camera->nearClipPlane || q.size <= 0 || q.color.a <= 0) continue;
        Vec3 c = fx.worldSpace ? q.position : Vec3(model * Vec4(q.position, 1));
        float h = q.size * 0.5f;
        Vec3 r = camera_right * h, u = camera_up * h;
        if (confetti) {
            // Spinning, fluttering paper squares.
            float phase = std::fmod(q.lifetime * 7919.f + q.tint.r * 13.f, 6.2831853f);
            float a = q.age * 5.f + phase;
            // The height factor swings between 0.25 and 1, so a turning piece grows narrow but
            // does not disappear. The phase, taken from the particle's own values, keeps the
            // pieces from moving in step.
            float flutter = 0.25f + 0.75f * std::abs(std::cos(q.age * 7.f + phase * 2.f));
            Vec3 rr = camera_right * std::cos(a) + camera_up * std::sin(a);
            Vec3 uu = -camera_right * std::sin(a) + camera_up * std::cos(a);
            r = rr * h;
            u = uu * h * flutter;
        }
        // Corners run counter-clockwise from the lower left, and the six indices split the square
        // into two triangles that share a diagonal.
        Vec3 corners[4] = {c - r - u, c + r - u, c + r + u, c - r + u};
        Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        int tri[6] = {0, 1, 2, 0, 2, 3};
        for (int k : tri)
            particle_verts.insert(particle_verts.end(),
                                  {corners[k].x, corners[k].y, corners[k].z, uvs[k].x, uvs[k].y, q.color.r,
                                   q.color.g, q.color.b, q.color.a});
    }
    if (particle_verts.empty()) return;
    glUseProgram(p->id);
    current = p;
    glUniformMatrix4fv(p->loc(U::ViewProj), 1, GL_FALSE, glm::value_ptr(view_proj));
    glUniform1i(p->loc(U::UseTexture), 0);
    glUniform1i(p->loc(U::Additive), fx.additive ? 1 : 0);
    glUniform1i(p->loc(U::Shape), confetti ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, white);
    // The second argument matters in additive mode only, where the shader's output is added
    // without a further alpha factor.
    SetBlend(fx.additive ? BlendMode::Additive : BlendMode::Transparent, true);
    glDisable(GL_CULL_FACE);
    particle_buffer->Upload(particle_verts);
    // Nine floats make one vertex, so this is six vertices for each particle kept.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particle_verts.size() / 9));
    ++stats.drawCalls;
    glEnable(GL_CULL_FACE);
}

// ---------------------------------------------------------------- UI

void GlRenderer::Impl::PushQuad(const Rect& r, const Vec4& uv, const Color& c, int kind, float radius,
                                float z) {
    Vec2 half = r.size * 0.5f;
    Vec2 corner[4] = {r.min, {r.min.x + r.size.x, r.min.y}, r.min + r.size, {r.min.x, r.min.y + r.size.y}};
    // The uv vector holds the values for r.min in x and y and those for the opposite corner in z
    // and w.
    Vec2 tc[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
    // Offsets from the centre together with the half size tell the shader how far a pixel is from
    // the edge, which rounded corners and soft shadows need. All vertices of a quad carry the same
    // half size, kind and radius, so quads of different shapes can share one draw call.
    Vec2 local[4] = {-half, {half.x, -half.y}, half, {-half.x, half.y}};
    int tri[6] = {0, 1, 2, 0, 2, 3};
    for (int k : tri)
        ui_verts.insert(ui_verts.end(),
                        {corner[k].x, corner[k].y, z, tc[k].x, tc[k].y, c.r, c.g, c.b, c.a, local[k].x,
                         local[k].y, half.x, half.y, static_cast<float>(kind), radius});
}

void GlRenderer::Impl::PushGlyphs(const TextLayout& l, Vec2 origin, float scale, const Color& c) {
    for (const GlyphQuad& q : l.quads) {
        Rect r{origin + q.min * scale, (q.max - q.min) * scale};
        // Atlas rows run downwards: the quad's top takes uvMin.y.
        PushQuad(r, {q.uvMin.x, q.uvMax.y, q.uvMax.x, q.uvMin.y}, c, 1, 0);
    }
}

// Draws the collected quads with one texture and empties the list. Program, matrix and blending
// must already be set by the caller. An empty list costs nothing, so it may be called freely at a
// change of texture.
void GlRenderer::Impl::FlushUi(GLuint texture) {
    if (ui_verts.empty()) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture ? texture : white);
    ui_buffer->Upload(ui_verts);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ui_verts.size() / 15));
    ++stats.drawCalls;
    ui_verts.clear();
}

// Draws the UI items in list order, later ones over earlier ones, without depth. Neighbouring
// items with the same texture share a draw call; the list is not sorted to get longer batches,
// since that would change what covers what.
void GlRenderer::Impl::DrawUi(const Scene& scene) {
    Ui::BuildDrawList(scene, ui_items);
    if (ui_items.empty()) return;
    Program* p = shaders.Get("ui");
    if (!p) return;
    const float W = static_cast<float>(targets.width()), H = static_cast<float>(targets.height());
    // A 1080 x 1920 window gives 2. The smaller ratio is taken so that sizes suit the tighter
    // direction.
    const float s = std::min(W / 540.f, H / 960.f);  // one "design pixel" at the default window size
    glUseProgram(p->id);
    current = p;
    // One unit is one pixel, with the origin in the lower left corner and y pointing up.
    Mat4 ortho = glm::ortho(0.f, W, 0.f, H, -1.f, 1.f);
    glUniformMatrix4fv(p->loc(U::Matrix), 1, GL_FALSE, glm::value_ptr(ortho));
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    SetBlend(BlendMode::Transparent, false);
    ui_verts.clear();
    GLuint batch_tex = white;
    // The waiting quads belong to the old texture and must be drawn before the switch.
    auto use = [&](GLuint tex) {
        if (tex != batch_tex) {
            FlushUi(batch_tex);
            batch_tex = tex;
        }
    };
    for (const UiDrawItem& it : ui_items) {
        if (it.color.a <= 0 || it.rect.size.x <= 0 || it.rect.size.y <= 0) continue;
        switch (it.kind) {
            case UiDrawItem::Kind::Image: {
                std::shared_ptr<Texture2D> tex;
                // The item has a plain pointer, while TextureFor takes shared ownership, so the
                // shared pointer is fetched from the Image. It is used only if it is still the
                // same texture; otherwise the item is drawn as a plain panel.
                if (it.texture && it.object)
                    if (const Image* img = it.object->GetComponent<Image>();
                        img && img->texture.get() == it.texture)
                        tex = img->texture;
                if (tex) {
                    use(TextureFor(tex, white));
                    PushQuad(it.rect, it.uv, it.color, 0, 0);
                    break;
                }
                use(white);
                // Plain panels and buttons get soft rounded corners, unless
                // they run to the screen's edge (backdrops, bars).
                const Rect& r = it.rect;
                // Half a pixel of tolerance lets a panel that ends at the border after rounding
                // still count as touching it.
                bool edge =
                    r.min.x <= 0.5f || r.min.y <= 0.5f || r.max().x >= W - 0.5f || r.max().y >= H - 0.5f;
                if (edge) {
                    PushQuad(r, it.uv, it.color, 0, 0);
                    break;
                }
                // A panel of 200 x 40 at scale 1 gets min(12, 18) = 12; larger panels stop at 18
                // design pixels.
                float radius = std::min(std::min(r.size.x, r.size.y) * 0.3f, 18.f * s);
                bool button = it.object && it.object->GetComponent<Button>() != nullptr;
                if (button) {
                    float blur = 7.f * s;
                    // The shadow is larger by blur in each direction and moved mostly downwards:
                    // with a blur of 7 it sticks out 3.5 at each side, 6.3 below and 0.7 above.
                    Rect sh{r.min + Vec2(-blur * 0.5f, -blur * 0.9f), r.size + Vec2(blur)};
                    // Pushed before the button so that it lies underneath, and faded with the
                    // button's own opacity.
                    PushQuad(sh, it.uv, Color(0.05f, 0.08f, 0.15f, 0.28f * it.color.a), 4, blur);
                }
                PushQuad(r, it.uv, it.color, button ? 5 : 3, radius);
                break;
            }
            case UiDrawItem::Kind::Text: {
                const Text* t = it.text;
                if (!t || it.fontPixels <= 0) break;
                int face = t->bold && fonts[1] ? 1 : 0;
                if (!fonts[face]) break;
                use(font_tex[face]);
                int col = AlignColumn(t->alignment), row = AlignRow(t->alignment);
                TextLayout l = fonts[face]->Layout(t->text, it.fontPixels, col - 1);
                // The layout is aligned about x = 0, so moving that zero to the left edge, centre
                // or right edge of the rectangle is enough.
                float x = col == 0 ? it.rect.min.x : col == 1 ? it.rect.center().x : it.rect.max().x;
                // The bounds turn the wanted edge into a baseline: for the upper row the top of
                // the block meets the top of the rectangle.
                float y = row == 0   ? it.rect.max().y - l.max.y
                          : row == 1 ? it.rect.center().y - (l.min.y + l.max.y) * 0.5f
                                     : it.rect.min.y - l.min.y;
                // Whole-pixel baselines keep small text sharp.
                PushGlyphs(l, {std::round(x), std::round(y)}, 1.f, it.color);
                break;
            }
            case UiDrawItem::Kind::JoystickBackground:
            case UiDrawItem::Kind::JoystickHandle:
                use(white);
                PushQuad(it.rect, {0, 0, 1, 1}, it.color, 2, 0);
                break;
        }
    }
    // The last batch has no later texture change to trigger it.
    FlushUi(batch_tex);
    SetBlend(BlendMode::Opaque, false);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

// Prints the figures over the finished picture. Draw calls and triangles are those of this frame
// up to this point, without the overlay's own; the averaged times come from the frame before.
void GlRenderer::Impl::DrawOverlay() {
    Program* p = shaders.Get("ui");
    if (!p || !fonts[0]) return;
    const float W = static_cast<float>(targets.width()), H = static_cast<float>(targets.height());
    // Not below 1, so the text stays readable in a small window.
    const float s = std::max(1.f, std::min(W / 540.f, H / 960.f));
    char buf[256];
    std::vector<std::string> lines;
    // Derived from the averaged frame time, and 0 until there is one: 16 ms gives 62.5.
    float fps = stats.frameMs > 0 ? 1000.f / stats.frameMs : 0;
    std::snprintf(buf, sizeof(buf), "%.1f fps   frame %.2f ms", fps, stats.frameMs);
    lines.push_back(buf);
    if (stats.physicsMs >= 0)
        std::snprintf(buf, sizeof(buf), "render %.2f ms   physics %.2f ms", stats.renderMs, stats.physicsMs);
    else
        std::snprintf(buf, sizeof(buf), "render %.2f ms   physics -", stats.renderMs);
    lines.push_back(buf);
    std::snprintf(buf, sizeof(buf), "objects %d   meshes %d   cameras %d", stats.objects, stats.meshes,
                  stats.cameras);
    lines.push_back(buf);
    std::snprintf(buf, sizeof(buf), "draw calls %d   triangles %d   uploads %d", stats.drawCalls, stats.triangles,
                  stats.textureUploads);
    lines.push_back(buf);
    std::snprintf(buf, sizeof(buf), "%dx%d  msaa %dx  %s", targets.width(), targets.height(),
                  targets.samples(), shadows_on ? "shadows" : "no shadows");
    lines.push_back(buf);
    std::string text;
    for (auto& l : lines) text += (text.empty() ? "" : "\n") + l;
    float size = 17.f * s;
    TextLayout l = fonts[0]->Layout(text, size, -1);
    float pad = 8.f * s;
    // The layout's top is l.max.y above its first baseline, so subtracting it places the top of
    // the text two paddings below the screen's top edge.
    Vec2 origin{std::round(pad * 2), std::round(H - pad * 2 - l.max.y)};
    glUseProgram(p->id);
    current = p;
    Mat4 ortho = glm::ortho(0.f, W, 0.f, H, -1.f, 1.f);
    glUniformMatrix4fv(p->loc(U::Matrix), 1, GL_FALSE, glm::value_ptr(ortho));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    SetBlend(BlendMode::Transparent, false);
    ui_verts.clear();
    Rect back{origin + l.min - Vec2(pad), (l.max - l.min) + Vec2(2 * pad)};
    PushQuad(back, {0, 0, 1, 1}, Color(0.05f, 0.07f, 0.1f, 0.72f), 3, 8.f * s);
    // Panel and text need different textures, so they take two calls, with the panel first so that
    // it lies below.
    FlushUi(white);
    PushGlyphs(l, origin, 1.f, Color(0.85f, 1.f, 0.75f, 1));
    FlushUi(font_tex[0]);
    SetBlend(BlendMode::Opaque, false);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

// Resolves the samples into a plain image even when nothing is shown on the window, because
// ReadPixels takes its picture from there.
void GlRenderer::Impl::Present() {
    targets.Resolve();
    if (settings.present) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, targets.resolveFbo());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        int w = targets.width(), h = targets.height();
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        window.SwapBuffers();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Forgets the bound program, so the next frame binds its own whatever other code has done with
    // GL in between.
    current = nullptr;
}

// ---------------------------------------------------------------- public face

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, as the unique_ptr requires.
GlRenderer::~GlRenderer() = default;

// On failure the half-built Impl is destroyed on return, which releases its GL objects, and the
// caller gets null with the reason in error.
std::unique_ptr<GlRenderer> GlRenderer::Create(Window& window, std::string& error,
                                               const GlRendererSettings& s) {
    auto impl = std::make_unique<Impl>(window, s);
    if (!impl->Init(error)) return nullptr;
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

void GlRenderer::Render(Scene& scene) {
    impl_->Render(scene);
}
int GlRenderer::drawCalls() const {
    return impl_->stats.drawCalls;
}
const RenderStats& GlRenderer::stats() const {
    return impl_->stats;
}
// Only stores the value; it reaches the stats at the end of the next Render and the overlay one
// frame later.
void GlRenderer::SetPhysicsStepMs(float ms) {
    impl_->physics_ms = ms;
}
int GlRenderer::msaaSamples() const {
    return impl_->targets.samples();
}
bool GlRenderer::shadowsEnabled() const {
    return impl_->shadows_on;
}

// Asks for every listed shader without keywords, and for the standard one with emission too, and
// collects the messages of those that fail. An empty result means that these all built. Other
// keyword combinations are not tried.
std::vector<std::string> GlRenderer::CompileAllShaders() {
    std::vector<std::string> failures;
    for (const ShaderInfo& s : ShaderLibrary::Shaders()) {
        std::string err;
        if (!impl_->shaders.Get(s.name, nullptr, &err)) failures.push_back(err);
    }
    std::set<std::string> emission{"_EMISSION"};
    std::string err;
    if (!impl_->shaders.Get("standard", &emission, &err)) failures.push_back(err);
    return failures;
}

// Returns RGBA bytes of the last finished frame, top row first. Before the first frame the result
// is empty and both sizes are 0.
std::vector<uint8_t> GlRenderer::ReadPixels(int& width, int& height) const {
    width = height = 0;
    if (!impl_->has_frame) return {};
    width = impl_->targets.width();
    height = impl_->targets.height();
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->targets.resolveFbo());
    // Rows are packed without padding, matching the size of px.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows start at the bottom; callers get the top row first.
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from the outside in: with 5 rows, 0 and 4 change places, then 1 and 3, and the
    // middle one stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = px.data() + static_cast<size_t>(y) * row;
        uint8_t* b = px.data() + static_cast<size_t>(height - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    // Every fourth byte is alpha; setting it makes the picture opaque whatever the target holds.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return px;
}

// Writes to a temporary name beside the target and renames it at the end, so a failed write does
// not leave a broken picture under the final name. The temporary file is removed on either
// failure.
bool GlRenderer::SaveScreenshot(const std::string& png_path) {
    int w = 0, h = 0;
    std::vector<uint8_t> px = ReadPixels(w, h);
    if (px.empty()) {
        log::Error("screenshot: nothing has been rendered yet");
        return false;
    }
    std::string tmp = png_path + ".part";
    if (!stbi_write_png(tmp.c_str(), w, h, 4, px.data(), w * 4)) {
        log::Error("screenshot: cannot write " + tmp);
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), png_path.c_str()) != 0) {
        log::Error("screenshot: cannot move " + tmp + " to " + png_path);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

std::unique_ptr<Renderer> CreateGlRenderer(Window& window, std::string& error) {
    return GlRenderer::Create(window, error);
}

}  // namespace eng
