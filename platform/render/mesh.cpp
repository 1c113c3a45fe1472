#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;

// Outward normal of a triangle that is counter-clockwise seen from outside,
// in our left-handed space.
Vec3 FaceNormal(const Vec3& a, const Vec3& b, const Vec3& c) {
    return glm::cross(c - a, b - a);
}

struct GridPoint {
    Vec3 p, n;
    std::optional<Vec2> uv;  // default: the grid's (u, v)
};

// Builds meshes vertex by vertex. Triangles are given with the normals the
// surface should have; the winding is fixed from them, so generators never
// have to reason about handedness.
class Builder {
  public:
    explicit Builder(std::string name) : mesh_(std::make_shared<Mesh>()) { mesh_->name = std::move(name); }

    uint32_t Vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
        mesh_->positions.push_back(p);
        float len = glm::length(n);
        mesh_->normals.push_back(len > 1e-12f ? n / len : Vec3{0, 1, 0});
        mesh_->uvs.push_back(uv);
        return static_cast<uint32_t>(mesh_->positions.size() - 1);
    }
    // Adds a triangle facing the side its vertex normals point to; drops degenerate ones.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const auto& P = mesh_->positions;
        const auto& N = mesh_->normals;
        Vec3 f = FaceNormal(P[a], P[b], P[c]);
        if (glm::dot(f, f) < 1e-14f) return;
        if (glm::dot(f, N[a] + N[b] + N[c]) < 0) std::swap(b, c);
        mesh_->indices.insert(mesh_->indices.end(), {a, b, c});
    }
    // Quad a-b-c-d around its edge, in either turning direction.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // A (cols+1) x (rows+1) vertex grid from `f(u, v)` -> GridPoint, u and v in 0..1.
    template <class F>
    void Grid(int cols, int rows, F&& f) {
        uint32_t base = static_cast<uint32_t>(mesh_->positions.size());
        for (int j = 0; j <= rows; ++j) {
            for (int i = 0; i <= cols; ++i) {
                float u = static_cast<float>(i) / cols, v = static_cast<float>(j) / rows;
                GridPoint g = f(u, v);
                Vertex(g.p, g.n, g.uv ? *g.uv : Vec2{u, v});
            }
        }
        auto at = [&](int i, int j) { return base + static_cast<uint32_t>(j * (cols + 1) + i); };
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < cols; ++i) Quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    }
    // A flat disc (cap) at height y facing `up` (+1 or -1) with planar uvs.
    void Disc(float radius, float y, float up, int segments) {
        Vec3 n{0, up, 0};
        uint32_t centre = Vertex({0, y, 0}, n, {0.5f, 0.5f});
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * kPi * i / segments;
            float x = std::sin(a), z = std::cos(a);
            uint32_t v = Vertex({x * radius, y, z * radius}, n, {0.5f + 0.5f * x, 0.5f + 0.5f * z});
            if (i > 0) Triangle(centre, v - 1, v);
        }
    }
    std::shared_ptr<Mesh> Done() { return std::move(mesh_); }

  private:
    std::shared_ptr<Mesh> mesh_;
};

int AtLeast(int v, int lo) {
    return v < lo ? lo : v;
}
float Positive(float v, float fallback) {
    return std::isfinite(v) && v > 0 ? v : fallback;
}

}  // namespace

Vec3 Mesh::boundsMin() const {
    if (positions.empty()) return Vec3(0);
    Vec3 m(std::numeric_limits<float>::max());
    for (const Vec3& p : positions) m = glm::min(m, p);
    return m;
}

Vec3 Mesh::boundsMax() const {
    if (positions.empty()) return Vec3(0);
    Vec3 m(std::numeric_limits<float>::lowest());
    for (const Vec3& p : positions) m = glm::max(m, p);
    return m;
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), Vec3(0));
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // Area-weighted: the unnormalised face normal.
        Vec3 f = FaceNormal(positions[a], positions[b], positions[c]);
        normals[a] += f;
        normals[b] += f;
        normals[c] += f;
    }
    for (Vec3& n : normals) {
        float len = glm::length(n);
        n = len > 1e-12f ? n / len : Vec3{0, 1, 0};
    }
    ++version;
}

namespace primitives {

std::shared_ptr<Mesh> Box(Vec3 size) {
    Builder b("Box");
    Vec3 h = glm::abs(size) * 0.5f;
    // Each face: normal, and two in-plane axes (u to the right, v up as seen from outside).
    struct Face {
        Vec3 n, u, v;
    };
    const Face faces[] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},   // front, towards a default camera
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},   // back
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},    // right
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  // left
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},    // top
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},  // bottom
    };
    for (const Face& f : faces) {
        Vec3 c = f.n * h, du = f.u * h, dv = f.v * h;
        uint32_t i0 = b.Vertex(c - du - dv, f.n, {0, 0});
        uint32_t i1 = b.Vertex(c + du - dv, f.n, {1, 0});
        uint32_t i2 = b.Vertex(c + du + dv, f.n, {1, 1});
        uint32_t i3 = b.Vertex(c - du + dv, f.n, {0, 1});
        b.Quad(i0, i1, i2, i3);
    }
    return b.Done();
}

std::shared_ptr<Mesh> Sphere(float radius, int segments, int rings) {
    radius = Positive(radius, 0.5f);
    segments = AtLeast(segments, 3);
    rings = AtLeast(rings, 2);
    Builder b("Sphere");
    b.Grid(segments, rings, [&](float u, float v) {
        float theta = u * 2 * kPi, phi = (v - 0.5f) * kPi;  // longitude, latitude
        Vec3 n{std::cos(phi) * std::sin(theta), std::sin(phi), std::cos(phi) * std::cos(theta)};
        return GridPoint{n * radius, n, {}};
    });
    return b.Done();
}

std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments) {
    radius = Positive(radius, 0.5f);
    height = Positive(height, 2.f);
    segments = AtLeast(segments, 3);
    Builder b("Cylinder");
    float h = height * 0.5f;
    b.Grid(segments, 1, [&](float u, float v) {
        float a = u * 2 * kPi;
        Vec3 n{std::sin(a), 0, std::cos(a)};
        return GridPoint{Vec3{n.x * radius, -h + v * height, n.z * radius}, n, {}};
    });
    b.Disc(radius, h, 1, segments);
    b.Disc(radius, -h, -1, segments);
    return b.Done();
}

std::shared_ptr<Mesh> Capsule(float radius, float height, int segments) {
    radius = Positive(radius, 0.5f);
    height = std::max(Positive(height, 2.f), 2 * radius);
    segments = AtLeast(segments, 3);
    Builder b("Capsule");
    const int cap_rings = std::max(2, segments / 4);
    const float body = height - 2 * radius;  // straight part
    const float arc = 0.5f * kPi * radius;
    const float total = 2 * arc + body;
    // Rows: bottom cap (cap_rings), body (1), top cap (cap_rings); v follows arc length.
    const int rows = 2 * cap_rings + 1;
    b.Grid(segments, rows, [&](float u, float v) {
        int row = static_cast<int>(std::lround(v * rows));
        float phi, centre, along;
        if (row <= cap_rings) {
            phi = -0.5f * kPi + 0.5f * kPi * row / cap_rings;
            centre = -body * 0.5f;
            along = (phi + 0.5f * kPi) * radius;
        } else {
            phi = 0.5f * kPi * (row - cap_rings - 1) / cap_rings;
            centre = body * 0.5f;
            along = arc + body + phi * radius;
        }
        float theta = u * 2 * kPi;
        Vec3 n{std::cos(phi) * std::sin(theta), std::sin(phi), std::cos(phi) * std::cos(theta)};
        return GridPoint{Vec3{0, centre, 0} + n * radius, n, Vec2{u, along / total}};
    });
    return b.Done();
}

std::shared_ptr<Mesh> Cone(float radius, float height, int segments) {
    radius = Positive(radius, 0.5f);
    height = Positive(height, 1.f);
    segments = AtLeast(segments, 3);
    Builder b("Cone");
    float h = height * 0.5f;
    // Side normal leans up by the slope; the tip row repeats per segment so
    // each wedge keeps its own normal.
    float slope = radius / height;
    b.Grid(segments, 1, [&](float u, float v) {
        float a = u * 2 * kPi;
        Vec3 dir{std::sin(a), 0, std::cos(a)};
        Vec3 n = glm::normalize(Vec3{dir.x, slope, dir.z});
        float r = radius * (1 - v);
        return GridPoint{Vec3{dir.x * r, -h + v * height, dir.z * r}, n, {}};
    });
    // The tip row collapses to one point: the degenerate half of each quad is
    // dropped and one triangle per wedge remains.
    b.Disc(radius, -h, -1, segments);
    return b.Done();
}

std::shared_ptr<Mesh> Plane(Vec2 size, int subdivisions) {
    subdivisions = std::clamp(subdivisions, 1, 512);
    Vec2 s = glm::abs(size);
    Builder b("Plane");
    b.Grid(subdivisions, subdivisions, [&](float u, float v) {
        return GridPoint{Vec3{(u - 0.5f) * s.x, 0, (v - 0.5f) * s.y}, Vec3{0, 1, 0}, {}};
    });
    return b.Done();
}

std::shared_ptr<Mesh> Quad(Vec2 size) {
    Vec2 s = glm::abs(size);
    Builder b("Quad");
    b.Grid(1, 1, [&](float u, float v) {
        return GridPoint{Vec3{(u - 0.5f) * s.x, (v - 0.5f) * s.y, 0}, Vec3{0, 0, -1}, {}};
    });
    return b.Done();
}

std::shared_ptr<Mesh> Torus(float radius, float tube, int segments, int sides) {
    radius = Positive(radius, 0.5f);
    tube = Positive(tube, 0.15f);
    segments = AtLeast(segments, 3);
    sides = AtLeast(sides, 3);
    Builder b("Torus");
    b.Grid(segments, sides, [&](float u, float v) {
        float a = u * 2 * kPi, t = v * 2 * kPi;
        Vec3 ring{std::sin(a), 0, std::cos(a)};
        Vec3 n = ring * std::cos(t) + Vec3{0, std::sin(t), 0};
        return GridPoint{ring * radius + n * tube, n, {}};
    });
    return b.Done();
}

std::shared_ptr<Mesh> RoundedBox(Vec3 size, float corner, int steps) {
    Vec3 h = glm::abs(size) * 0.5f;
    float min_half = std::min({h.x, h.y, h.z});
    corner = std::clamp(std::isfinite(corner) ? corner : 0.f, 0.f, min_half);
    steps = std::clamp(steps, 0, 32);
    if (corner <= 1e-6f || steps == 0) {
        auto m = Box(size);
        m->name = "RoundedBox";
        return m;
    }
    Builder b("RoundedBox");
    Vec3 inner = h - Vec3(corner);
    // Sample offsets along one face axis (-1..1 of the half size): the rounded
    // band gets `steps` cuts at even angles, the flat middle none.
    auto samples = [&](float in) {
        std::vector<float> s;
        for (int k = 0; k <= steps; ++k) {
            float a = 0.25f * kPi * (1 - static_cast<float>(k) / steps);  // 45 deg .. 0
            s.push_back(-in - corner * std::tan(a));
        }
        std::vector<float> out = s;
        if (in > 1e-6f)
            out.push_back(in);  // flat part
        else
            out.back() = 0.f;
        for (int k = steps - 1; k >= 0; --k) out.push_back(-s[static_cast<size_t>(k)]);
        return out;
    };
    struct Face {
        int axis;  // 0 x, 1 y, 2 z
        float sign;
        int ua, va;  // the face's in-plane axes
    };
    const Face faces[] = {{2, -1, 0, 1}, {2, 1, 0, 1}, {0, 1, 2, 1},
                          {0, -1, 2, 1}, {1, 1, 0, 2}, {1, -1, 0, 2}};
    for (const Face& f : faces) {
        std::vector<float> us = samples(inner[f.ua]);
        std::vector<float> vs = samples(inner[f.va]);
        int cols = static_cast<int>(us.size()) - 1, rows = static_cast<int>(vs.size()) - 1;
        b.Grid(cols, rows, [&](float u, float v) {
            int i = static_cast<int>(std::lround(u * cols)), j = static_cast<int>(std::lround(v * rows));
            Vec3 p(0);
            p[f.axis] = f.sign * h[f.axis];
            p[f.ua] = us[static_cast<size_t>(i)];
            p[f.va] = vs[static_cast<size_t>(j)];
            Vec3 c = glm::clamp(p, -inner, inner);
            Vec3 n = glm::normalize(p - c);
            Vec3 pos = c + n * corner;
            Vec2 uv{(pos[f.ua] / h[f.ua]) * 0.5f + 0.5f, (pos[f.va] / h[f.va]) * 0.5f + 0.5f};
            if (f.sign > 0 && f.axis == 2) uv.x = 1 - uv.x;  // back face reads left-to-right from outside
            if (f.sign < 0 && f.axis == 0) uv.x = 1 - uv.x;
            if (f.sign < 0 && f.axis == 1) uv.y = 1 - uv.y;
            return GridPoint{pos, n, uv};
        });
    }
    return b.Done();
}

}  // namespace primitives
}  // namespace eng
