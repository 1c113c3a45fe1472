// GPU copies of meshes and textures, render targets and streamed vertex
// buffers. Internal to platform/gl.
#pragma once

#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace eng::glr {

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    uint64_t version = 0;
    std::weak_ptr<Mesh> source;
    Vec3 boundsMin{0}, boundsMax{0};
    bool drawable = false;  // false: empty or broken data (nothing is drawn)
};

// Keyed by the CPU mesh; an entry whose mesh is gone is freed by Collect().
class MeshCache {
  public:
    ~MeshCache();
    // The uploaded mesh (uploads on first use and when the version moved).
    GpuMesh* Get(const std::shared_ptr<Mesh>& mesh);
    void Collect();
    size_t size() const { return entries_.size(); }

  private:
    void Upload(GpuMesh& g, const Mesh& m);
    std::unordered_map<const Mesh*, GpuMesh> entries_;
};

struct GpuTexture {
    GLuint id = 0;
    uint64_t version = 0;
    int width = 0, height = 0;
    std::weak_ptr<Texture2D> source;
    uint64_t lastUploadFrame = 0;
    uint64_t lastUseFrame = 0;
    int recentUploads = 0;  // consecutive frames with an upload: such textures skip mipmaps
    bool mipmapped = false;
};

class TextureCache {
  public:
    ~TextureCache();
    // The GL texture of `t` (uploaded when new or when its version moved), or 0.
    GLuint Get(const std::shared_ptr<Texture2D>& t, uint64_t frame);
    // Frees the GL copies of textures that are gone or were not drawn in the
    // last kIdleFrames frames.
    void Collect();
    int uploadsThisFrame = 0;
    static constexpr uint64_t kIdleFrames = 600;

  private:
    uint64_t frame_ = 0;  // the latest frame seen
    std::unordered_map<const Texture2D*, GpuTexture> entries_;
};

// A texture made from raw pixels (fallback colours, glyph atlases).
GLuint MakeTexture(int w, int h, GLenum format, const void* pixels, bool linear, bool mipmaps);

// The colour target the scene is drawn into (multisampled when possible) and
// the single-sample copy it resolves to (read back for screenshots).
class FrameTargets {
  public:
    ~FrameTargets();
    // (Re)creates for this size; false when the driver refuses every option.
    bool Ensure(int w, int h, int samples, std::string& error);
    void BindDraw() const;
    // Resolves the multisampled target into the single-sample one.
    void Resolve() const;
    GLuint resolveFbo() const { return resolve_fbo_; }
    int width() const { return w_; }
    int height() const { return h_; }
    int samples() const { return samples_; }

  private:
    void Release();
    int w_ = 0, h_ = 0, samples_ = 0, asked_ = -1;
    GLuint msaa_fbo_ = 0, msaa_color_ = 0, msaa_depth_ = 0;
    GLuint resolve_fbo_ = 0, resolve_color_ = 0, resolve_depth_ = 0;
};

class ShadowTarget {
  public:
    ~ShadowTarget();
    bool Ensure(int size);
    void Bind() const;
    GLuint depthTexture() const { return depth_; }
    int size() const { return size_; }

  private:
    int size_ = 0;
    GLuint fbo_ = 0, depth_ = 0;
};

// A vertex buffer refilled every draw (UI, particles, 3D text).
class StreamBuffer {
  public:
    // `layout`: floats per attribute, attribute i at location i.
    explicit StreamBuffer(std::vector<int> layout);
    ~StreamBuffer();
    // Uploads `floats` and binds the vertex array for drawing.
    void Upload(const std::vector<float>& floats);
    int floatsPerVertex() const { return stride_; }

  private:
    GLuint vao_ = 0, vbo_ = 0;
    int stride_ = 0;
    size_t capacity_ = 0;
};

}  // namespace eng::glr
