/*
 * Turns CPU-side meshes and textures into GL objects and owns the framebuffers and the vertex
 * buffer that frames are drawn with. Both caches key entries by object address and keep a weak
 * reference plus the uploaded version, so a lookup uploads only when the source is new or has
 * changed, and Collect frees the GL names of sources that are gone. The frame and shadow targets
 * are built by Ensure, which has to succeed before they are bound. Destructors delete GL names as
 * well, so the context must still be current when these objects die.
 */
#include "platform/gl/gl_resources.h"

#include <algorithm>
#include <utility>

#include "platform/core/log.h"

namespace eng::glr {

// ---------------------------------------------------------------- meshes

MeshCache::~MeshCache() {
    // An entry whose mesh never became drawable still has zero names here; the glDelete calls
    // ignore zero.
    for (auto& [k, g] : entries_) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
}

// Null comes back only for a null mesh. A mesh that could not be uploaded still yields an entry,
// with drawable false, so a caller has to test that flag before drawing. The entry holds the mesh
// weakly, and the returned pointer ends when Collect drops the entry.
GpuMesh* MeshCache::Get(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh) return nullptr;
    auto [it, fresh] = entries_.try_emplace(mesh.get());
    GpuMesh& g = it->second;
    // The same address may hold a new mesh once the old one is gone.
    bool same_source = !fresh && g.source.lock() == mesh;
    if (fresh || !same_source || g.version != mesh->version) {
        g.source = mesh;
        Upload(g, *mesh);
    }
    return &g;
}

// All checks run before the first GL call. An early return therefore leaves any older buffers in
// place, but with drawable false they no longer count as the mesh's geometry.
void MeshCache::Upload(GpuMesh& g, const Mesh& m) {
    // Recorded before anything can fail: a broken mesh is examined, and its error logged, once per
    // version instead of at each Get.
    g.version = m.version;
    g.drawable = false;
    const size_t n = m.positions.size();
    // A local copy, because the list may be filled in and trimmed below while the shared mesh must
    // stay as it is.
    std::vector<uint32_t> indices = m.indices;
    // Without indices, each run of three vertices is a triangle: 7 vertices give 0 1 2 and 3 4 5,
    // and vertex 6 is left out.
    if (indices.empty())
        for (size_t i = 0; i + 2 < n; i += 3)
            indices.insert(indices.end(), {uint32_t(i), uint32_t(i + 1), uint32_t(i + 2)});
    // Drops a trailing partial triangle, so 8 indices become 6.
    indices.resize(indices.size() / 3 * 3);
    if (n == 0 || indices.empty()) return;
    // Has to come before the normals are derived and before any draw, since both would use these
    // indices to reach into the vertex data.
    for (uint32_t i : indices) {
        if (i >= n) {
            log::Error("mesh '" + m.name + "': index " + std::to_string(i) + " is past its " +
                       std::to_string(n) + " vertices; not drawn");
            return;
        }
    }
    Mesh fixed;
    const std::vector<Vec3>* normals = &m.normals;
    if (m.normals.size() != n) {  // missing normals: derive them
        // The scratch mesh gets the completed index list, so a mesh that came without indices gets
        // normals too. The result must hold one normal per position, as the loop below reads n of
        // them.
        fixed.positions = m.positions;
        fixed.indices = indices;
        fixed.RecalculateNormals();
        normals = &fixed.normals;
    }
    std::vector<float> v;
    v.reserve(n * 8);
    for (size_t i = 0; i < n; ++i) {
        const Vec3& p = m.positions[i];
        const Vec3& nn = (*normals)[i];
        // Vertices beyond the end of a short or empty uv list get (0, 0).
        Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0);
        v.insert(v.end(), {p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y});
    }
    // The names are made once and refilled for later versions, or for a new mesh at the same
    // address.
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
    // The element buffer binding is part of the vertex array's state, so it is made while the
    // vertex array is bound, and the vertex array is unbound without clearing it first.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    // Eight floats make 32 bytes per vertex: position at byte 0, normal at 12, uv at 24. The
    // insert order above and the shader's locations 0, 1 and 2 must agree with this.
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(indices.size());
    g.boundsMin = m.boundsMin();
    g.boundsMax = m.boundsMax();
    g.drawable = true;
}

// The weak reference tells when the last owner has let go of a mesh. Until this runs, the buffers
// of a dead mesh stay allocated.
void MeshCache::Collect() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------- textures

namespace {

// Uploads `pixels` as level 0 and, with `mipmaps`, the rest of the chain,
// each level a 2x2 box average of the one above made here. (Software
// drivers make glGenerateMipmap a shader compile plus a draw per level,
// which costs more than the texture itself.) `sub` refills levels that
// already have this size.
void UploadLevels(GLenum internal, GLenum format, int channels, int w, int h, const uint8_t* pixels, bool sub,
                  bool mipmaps) {
    // Refilling with glTexSubImage2D keeps the existing storage, while glTexImage2D defines the
    // level's size and format anew.
    auto upload = [&](int level, int lw, int lh, const uint8_t* px) {
        if (sub)
            glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, lw, lh, format, GL_UNSIGNED_BYTE, px);
        else
            glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(internal), lw, lh, 0, format, GL_UNSIGNED_BYTE,
                         px);
    };
    upload(0, w, h, pixels);
    if (!mipmaps) return;
    // Each level is computed from the one before it, so only two buffers are needed and they swap
    // roles after each upload.
    std::vector<uint8_t> above(pixels, pixels + static_cast<size_t>(w) * h * channels), level;
    int level_index = 0;
    // The chain has to reach 1x1 for the texture to be complete under a mipmap filter. A 4x2 image
    // gives levels 2x1 and 1x1.
    while (w > 1 || h > 1) {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        level.resize(static_cast<size_t>(nw) * nh * channels);
        for (int y = 0; y < nh; ++y) {
            // Clamping matters once one side has shrunk to 1: with h = 1 both rows are row 0, so
            // the average is taken over two distinct texels, each counted twice.
            const size_t r0 = static_cast<size_t>(std::min(2 * y, h - 1)) * w;
            const size_t r1 = static_cast<size_t>(std::min(2 * y + 1, h - 1)) * w;
            for (int x = 0; x < nw; ++x) {
                const size_t c0 = static_cast<size_t>(std::min(2 * x, w - 1));
                const size_t c1 = static_cast<size_t>(std::min(2 * x + 1, w - 1));
                for (int k = 0; k < channels; ++k) {
                    const unsigned sum = above[(r0 + c0) * channels + k] + above[(r0 + c1) * channels + k] +
                                         above[(r1 + c0) * channels + k] + above[(r1 + c1) * channels + k];
                    // Adding 2 rounds to nearest instead of down: 1 + 2 + 2 + 2 = 7 gives 9 / 4 =
                    // 2. Four times 255 gives 1022 / 4 = 255, so the result fits a byte.
                    level[(static_cast<size_t>(y) * nw + x) * channels + k] = static_cast<uint8_t>((sum + 2) / 4);
                }
            }
        }
        upload(++level_index, nw, nh, level.data());
        above.swap(level);
        w = nw;
        h = nh;
    }
}

}  // namespace

// Makes a standalone texture that the caller owns and must delete; it is left bound on the active
// unit. GL_RED takes one byte per pixel, and other formats are handled as four.
GLuint MakeTexture(int w, int h, GLenum format, const void* pixels, bool linear, bool mipmaps) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Single-channel rows are tightly packed. With GL's default alignment of 4, a row 5 bytes wide
    // would be read as 8 and the image would skew.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum internal = format == GL_RED ? GL_R8 : GL_RGBA8;
    // Null pixels only reserve level 0, because averaging the smaller levels has to read them.
    UploadLevels(internal, format, format == GL_RED ? 1 : 4, w, h, static_cast<const uint8_t*>(pixels), false,
                 mipmaps && pixels);
    GLint mag = linear ? GL_LINEAR : GL_NEAREST;
    GLint min = mipmaps ? GL_LINEAR_MIPMAP_LINEAR : mag;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

TextureCache::~TextureCache() {
    for (auto& [k, t] : entries_) glDeleteTextures(1, &t.id);
}

// Returns 0 for a null texture. An upload leaves the texture bound on the active unit, but a hit
// binds nothing, so the caller has to bind the returned name itself.
GLuint TextureCache::Get(const std::shared_ptr<Texture2D>& t, uint64_t frame) {
    if (!t) return 0;
    frame_ = std::max(frame_, frame);
    auto [it, fresh] = entries_.try_emplace(t.get());
    GpuTexture& g = it->second;
    // Set before the early return, so that drawing an unchanged texture also counts as use and
    // keeps Collect from dropping it.
    g.lastUseFrame = frame;
    bool same_source = !fresh && g.source.lock() == t;
    if (!fresh && same_source && g.version == t->version()) return g.id;

    // Textures that change frame after frame (painting) skip mipmaps: they
    // are seen up close and regenerating the chain every frame costs.
    if (same_source && g.lastUploadFrame + 1 >= frame)
        ++g.recentUploads;
    else
        g.recentUploads = 0;
    // Uploads in frames 10, 11 and 12 give counts 0, 1 and 2, so the third goes without mipmaps.
    // After a pause, an upload in frame 20 resets the count and the mipmaps come back.
    bool mipmaps = g.recentUploads < 2;
    // A change of mipmap mode counts as a resize too: the minifying filter has to change with it,
    // and levels that were never made cannot be refilled.
    bool resize =
        fresh || !same_source || g.width != t->width() || g.height != t->height() || g.mipmapped != mipmaps;
    if (!g.id) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const Rgba8* pixels = std::as_const(*t).data();  // read only: a deferred texture stays one
    if (resize) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    UploadLevels(GL_RGBA8, GL_RGBA, 4, t->width(), t->height(), reinterpret_cast<const uint8_t*>(pixels), !resize,
                 mipmaps);
    g.mipmapped = mipmaps;
    g.width = t->width();
    g.height = t->height();
    g.version = t->version();
    g.source = t;
    g.lastUploadFrame = frame;
    ++uploadsThisFrame;
    // The GL copy is the one drawn; a texture that can make its pixels again
    // needs no CPU copy until something reads it.
    t->ReleasePixels();
    return g.id;
}

// Idle time is measured against the highest frame number passed to Get, not against a clock.
void TextureCache::Collect() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Gone, or not drawn for a while (a level played before): the driver's
        // copy goes; drawn again, the texture uploads again, the same.
        if (it->second.source.expired() || it->second.lastUseFrame + kIdleFrames < frame_) {
            glDeleteTextures(1, &it->second.id);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------- frame targets

FrameTargets::~FrameTargets() {
    Release();
}

// Works on a half-built set as well, since zero names are ignored. Clearing resolve_fbo_ is what
// makes the next Ensure rebuild.
void FrameTargets::Release() {
    GLuint fbos[] = {msaa_fbo_, resolve_fbo_};
    GLuint rbs[] = {msaa_color_, msaa_depth_, resolve_color_, resolve_depth_};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(4, rbs);
    msaa_fbo_ = resolve_fbo_ = msaa_color_ = msaa_depth_ = resolve_color_ = resolve_depth_ = 0;
    w_ = h_ = samples_ = 0;
}

bool FrameTargets::Ensure(int w, int h, int samples, std::string& error) {
    // Compares the requested sample count, not the one in use. If 8 is asked and the driver caps
    // it at 4, comparing with samples_ would rebuild the targets at each call.
    if (w == w_ && h == h_ && samples == asked_ && resolve_fbo_) return true;
    Release();
    asked_ = samples;
    GLint max_samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    int s = std::min(samples, static_cast<int>(max_samples));
    auto make_rb = [&](GLenum fmt, int ns) {
        GLuint rb = 0;
        glGenRenderbuffers(1, &rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        if (ns > 1)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, ns, fmt, w, h);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, fmt, w, h);
        return rb;
    };
    // The single-sample target, always there (screenshots read it).
    glGenFramebuffers(1, &resolve_fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolve_fbo_);
    resolve_color_ = make_rb(GL_RGBA8, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolve_color_);
    resolve_depth_ = make_rb(GL_DEPTH24_STENCIL8, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, resolve_depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "renderer: the driver refused a " + std::to_string(w) + "x" + std::to_string(h) +
                " colour target";
        Release();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    if (s > 1) {
        glGenFramebuffers(1, &msaa_fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo_);
        msaa_color_ = make_rb(GL_RGBA8, s);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_color_);
        msaa_depth_ = make_rb(GL_DEPTH24_STENCIL8, s);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msaa_depth_);
        // Losing multisampling is not an error: with msaa_fbo_ back at 0, BindDraw draws straight
        // into the single-sample target and Resolve does nothing.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log::Warning("renderer: no " + std::to_string(s) + "x multisampling here; drawing without it");
            glDeleteFramebuffers(1, &msaa_fbo_);
            GLuint rbs[] = {msaa_color_, msaa_depth_};
            glDeleteRenderbuffers(2, rbs);
            msaa_fbo_ = msaa_color_ = msaa_depth_ = 0;
            s = 0;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    w_ = w;
    h_ = h;
    samples_ = s > 1 ? s : 0;
    return true;
}

void FrameTargets::BindDraw() const {
    glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo_ ? msaa_fbo_ : resolve_fbo_);
    glViewport(0, 0, w_, h_);
}

// Afterwards the read binding is still the multisampled buffer, so reading pixels needs
// resolve_fbo_ bound for reading first. Without multisampling the bindings stay untouched.
void FrameTargets::Resolve() const {
    if (!msaa_fbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_fbo_);
    // Both colour buffers share size and format, which a multisample blit demands. Depth is not
    // carried over.
    glBlitFramebuffer(0, 0, w_, h_, 0, 0, w_, h_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// ---------------------------------------------------------------- shadow map

ShadowTarget::~ShadowTarget() {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &depth_);
}

// Returns whether shadows can be drawn. A change of size replaces both objects, so the earlier
// map's contents and texture name are gone.
bool ShadowTarget::Ensure(int size) {
    if (size == size_ && fbo_) return true;
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &depth_);
    fbo_ = depth_ = 0;
    size_ = size;
    glGenTextures(1, &depth_);
    glBindTexture(GL_TEXTURE_2D, depth_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling returns a comparison instead of a depth: lit where the reference is less than or
    // equal to the stored depth. Linear filtering then blends neighbouring comparison results,
    // which softens the edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    // The target has no colour attachment, so colour output and reading are turned off for this
    // framebuffer.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        log::Warning("renderer: no depth texture target here; shadows are off");
        glDeleteFramebuffers(1, &fbo_);
        fbo_ = 0;
    }
    // Cleared to "lit everywhere" so samplers never read garbage.
    if (ok) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glClearDepthf(1.f);
        glClear(GL_DEPTH_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    return ok;
}

void ShadowTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size_, size_);
}

// ---------------------------------------------------------------- streamed vertices

StreamBuffer::StreamBuffer(std::vector<int> layout) {
    // The layout lists floats per attribute, and the position in the list is the shader location.
    // {3, 4, 2} gives a stride of 9 floats, or 36 bytes, with offsets 0, 12 and 28. The stride has
    // to be summed first because each attribute pointer needs it.
    for (int n : layout) stride_ += n;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    int offset = 0;
    for (size_t i = 0; i < layout.size(); ++i) {
        glEnableVertexAttribArray(static_cast<GLuint>(i));
        glVertexAttribPointer(static_cast<GLuint>(i), layout[i], GL_FLOAT, GL_FALSE,
                              static_cast<GLsizei>(stride_ * sizeof(float)),
                              reinterpret_cast<void*>(static_cast<uintptr_t>(offset) * sizeof(float)));
        offset += layout[i];
    }
    glBindVertexArray(0);
}

StreamBuffer::~StreamBuffer() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
}

// Replaces the whole contents and leaves the vertex array bound, ready for the draw. The attribute
// pointers refer to the buffer's name, so they survive the new storage.
void StreamBuffer::Upload(const std::vector<float>& floats) {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    size_t bytes = floats.size() * sizeof(float);
    if (bytes > capacity_) {
        // At least doubling keeps growth rare: with 1000 bytes held, 1200 needed gives 2000, and
        // 5000 needed gives 5000.
        capacity_ = std::max(bytes, capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    } else {
        // Orphan the old storage so the driver need not wait for the last draw.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), floats.data());
}

}  // namespace eng::glr
