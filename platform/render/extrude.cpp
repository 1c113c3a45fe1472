/*
 * Turns a 2D outline into a solid mesh centred on z = 0, with optional rounded bevels.
 * ExtrudeOutline cleans the points, makes them counter-clockwise and triangulates them once; both
 * caps reuse those triangles, and the walls are strips between rings of inset points. Normals,
 * miters and triangles all index the cleaned list, so cleaning and reversal must come first. The
 * geometric tests rest on the sign of Cross2, positive for a left turn.
 */
#include "platform/render/extrude.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;

float Cross2(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    // Inclusive of the edges, for a counter-clockwise triangle.
    const float eps = -1e-9f;
    return Cross2(b - a, p - a) >= eps && Cross2(c - b, p - b) >= eps && Cross2(a - c, p - c) >= eps;
}

// d1 and d2 tell on which side of line ab the points c and d lie, d3 and d4 the same for a and b
// against cd. Strictly opposite signs in both pairs mean a true crossing.
bool SegmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    float d1 = Cross2(b - a, c - a), d2 = Cross2(b - a, d - a);
    float d3 = Cross2(d - c, a - c), d4 = Cross2(d - c, b - c);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    // Touching or overlapping (collinear) segments count as crossing too.
    auto on = [](Vec2 p, Vec2 q, Vec2 r, float cr) {
        return std::abs(cr) < 1e-12f && std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) &&
               std::min(p.y, q.y) <= r.y && r.y <= std::max(p.y, q.y);
    };
    return on(a, b, c, d1) || on(a, b, d, d2) || on(c, d, a, d3) || on(c, d, b, d4);
}

bool SelfCrossing(const std::vector<Vec2>& p) {
    size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            // Skip neighbouring edges (they share a point).
            if (j == i + 1 || (i == 0 && j == n - 1)) continue;
            if (SegmentsCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return true;
        }
    }
    return false;
}

}  // namespace

// Twice the enclosed area, positive for counter-clockwise order: the unit square (0,0), (1,0),
// (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2. An empty list gives 0.
float SignedArea2(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) a += Cross2(p[i], p[(i + 1) % n]);
    return a;
}

// Ear clipping: cuts off convex corners that contain no other vertex until three are left. Indices
// refer to the polygon as passed, and the result is empty when it has under 3 points, crosses
// itself or has no area. In the unit square corner 0 goes first as (3, 0, 1), leaving (1, 2, 3).
std::vector<uint32_t> TriangulatePolygon(const std::vector<Vec2>& polygon) {
    std::vector<uint32_t> out;
    size_t n = polygon.size();
    if (n < 3 || SelfCrossing(polygon)) return out;
    float area = SignedArea2(polygon);
    if (!(std::abs(area) > 1e-12f)) return out;
    std::vector<uint32_t> v(n);
    // A clockwise polygon is walked backwards, so the turn and InTriangle tests can assume
    // counter-clockwise order and the triangles come out that way.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint32_t>(area > 0 ? i : n - 1 - i);
    auto P = [&](uint32_t i) { return polygon[i]; };
    size_t guard = 0;
    while (v.size() > 3 && guard++ < n * n + 16) {
        bool clipped = false;
        for (size_t i = 0; i < v.size(); ++i) {
            uint32_t ia = v[(i + v.size() - 1) % v.size()], ib = v[i], ic = v[(i + 1) % v.size()];
            Vec2 a = P(ia), b = P(ib), c = P(ic);
            float turn = Cross2(b - a, c - b);
            if (std::abs(turn) <= 1e-12f) {  // collinear: drop the middle point
                v.erase(v.begin() + static_cast<long>(i));
                clipped = true;
                break;
            }
            if (turn < 0) continue;  // reflex
            bool ear = true;
            for (uint32_t k : v) {
                if (k == ia || k == ib || k == ic) continue;
                Vec2 q = P(k);
                if (q == a || q == b || q == c) continue;
                if (InTriangle(q, a, b, c)) {
                    ear = false;
                    break;
                }
            }
            if (!ear) continue;
            out.insert(out.end(), {ia, ib, ic});
            v.erase(v.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        // No corner could be cut: the partial triangles are discarded, and ExtrudeOutline treats
        // the empty result as a failure.
        if (!clipped) return {};
    }
    if (v.size() == 3) {
        Vec2 a = P(v[0]), b = P(v[1]), c = P(v[2]);
        if (std::abs(Cross2(b - a, c - b)) > 1e-12f) out.insert(out.end(), {v[0], v[1], v[2]});
    }
    return out;
}

std::shared_ptr<Mesh> ExtrudeOutline(const std::vector<Vec2>& input, const ExtrudeSettings& s,
                                     std::string* error) {
    auto fail = [&](const std::string& msg) -> std::shared_ptr<Mesh> {
        if (error) *error = "extruded outline: " + msg;
        return nullptr;
    };
    if (!(s.depth > 0) || !std::isfinite(s.depth)) return fail("depth must be a positive number");
    // Clean the outline: finite points, no repeats, not closed.
    std::vector<Vec2> pts;
    for (Vec2 p : input) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return fail("a point is not a finite number");
        if (!pts.empty() && glm::distance(pts.back(), p) < 1e-6f) continue;
        pts.push_back(p);
    }
    while (pts.size() > 1 && glm::distance(pts.front(), pts.back()) < 1e-6f) pts.pop_back();
    if (pts.size() < 3) return fail("needs at least 3 distinct points");
    float area = SignedArea2(pts);
    if (std::abs(area) < 1e-10f) return fail("encloses no area");
    if (area < 0) std::reverse(pts.begin(), pts.end());  // counter-clockwise from here on
    std::vector<uint32_t> tris = TriangulatePolygon(pts);
    if (tris.empty()) return fail("crosses itself");

    const size_t n = pts.size();
    const float half = s.depth * 0.5f;
    // Capped at half the depth, where the front and back bevels meet at z = 0; a non-finite bevel
    // counts as none.
    const float bevel = std::clamp(std::isfinite(s.bevel) ? s.bevel : 0.f, 0.f, half);
    const int steps = bevel > 0 ? std::clamp(s.bevelSteps, 1, 16) : 0;
    const float crease_cos = std::cos(std::clamp(s.creaseAngle, 0.f, 180.f) * kPi / 180.f);

    // Edge normals (outward, to the right of each edge of a CCW outline),
    // vertex normals and inward miters.
    std::vector<Vec2> edge_n(n), vert_n(n), miter(n);
    std::vector<bool> smooth(n);
    for (size_t i = 0; i < n; ++i) {
        Vec2 d = glm::normalize(pts[(i + 1) % n] - pts[i]);
        edge_n[i] = {d.y, -d.x};
    }
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = edge_n[(i + n - 1) % n], b = edge_n[i];
        Vec2 m = a + b;
        float len = glm::length(m);
        Vec2 dir = len > 1e-6f ? m / len : b;
        vert_n[i] = dir;
        float c = std::max(glm::dot(dir, b), 0.35f);  // limits the miter on spikes
        // Dividing by the cosine of half the turn keeps inset edges parallel to the originals at
        // the full offset. A square corner has c = 0.707 and a miter 1.41 long; the 0.35 floor
        // stops it at about 2.86.
        miter[i] = dir / c;
        smooth[i] = glm::dot(a, b) >= crease_cos;
    }

    Vec2 lo = pts[0], hi = pts[0];
    for (Vec2 p : pts) lo = glm::min(lo, p), hi = glm::max(hi, p);
    Vec2 span = glm::max(hi - lo, Vec2(1e-6f));
    if (s.keepAspect) span = Vec2(std::max(span.x, span.y));
    // Maps the outline's bounding box to 0..1; with keepAspect a 2 by 1 outline fills u 0..1 but v
    // only 0..0.5. Separate back UVs squeeze the front into u 0..0.5 and the back into 0.5..1.
    auto planar = [&](Vec2 p, bool back) {
        Vec2 uv = (p - lo) / span;
        if (s.separateBackUvs) uv.x = back ? 0.5f + 0.5f * uv.x : 0.5f * uv.x;
        return uv;
    };

    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Extruded";
    auto vertex = [&](Vec3 p, Vec3 nrm, Vec2 uv) {
        mesh->positions.push_back(p);
        mesh->normals.push_back(glm::normalize(nrm));
        mesh->uvs.push_back(uv);
        return static_cast<uint32_t>(mesh->positions.size() - 1);
    };
    // Drops slivers and picks the winding from the vertex normals, so callers may pass corners in
    // either order: the back cap reuses the front's triangles and gets flipped here.
    auto triangle = [&](uint32_t a, uint32_t b, uint32_t c) {
        const auto& P = mesh->positions;
        Vec3 f = glm::cross(P[c] - P[a], P[b] - P[a]);  // outward for CCW seen from outside
        if (glm::dot(f, f) < 1e-16f) return;
        const auto& N = mesh->normals;
        if (glm::dot(f, N[a] + N[b] + N[c]) < 0) std::swap(b, c);
        mesh->indices.insert(mesh->indices.end(), {a, b, c});
    };

    // Rings across the edge, from the front face round to the back face.
    struct Ring {
        float inset, z, nz, nxy;  // inward offset, depth, normal's z and in-plane parts
        bool back;
    };
    std::vector<Ring> front_half, back_half;
    if (steps == 0) {
        front_half = {{0, -half, 0, 1, false}, {0, 0, 0, 1, false}};
    } else {
        // A quarter circle from the cap (inset = bevel, normal along -z) to the wall (inset 0,
        // normal sideways). With depth 2, bevel 0.5 and one step these rings sit at z = -1 and
        // -0.5, and the push after the loop adds z = 0.
        for (int k = 0; k <= steps; ++k) {
            float a = 0.5f * kPi * k / steps;
            front_half.push_back({bevel * (1 - std::sin(a)), -half + bevel * (1 - std::cos(a)), -std::cos(a),
                                  std::sin(a), false});
        }
        front_half.push_back({0, 0, 0, 1, false});
    }
    // Mirrored in reverse order, so the rings still run from low to high z. The ring at z = 0 is
    // in both halves because its front and back UVs may differ.
    for (auto it = front_half.rbegin(); it != front_half.rend(); ++it)
        back_half.push_back({it->inset, -it->z, -it->nz, it->nxy, true});

    auto inset_point = [&](size_t i, float inset) { return pts[i] - miter[i] * inset; };

    // Front and back caps on the innermost ring.
    const float cap_inset = front_half.front().inset;
    for (int side = 0; side < 2; ++side) {
        bool back = side == 1;
        float z = back ? half : -half;
        uint32_t base = static_cast<uint32_t>(mesh->positions.size());
        for (size_t i = 0; i < n; ++i) {
            Vec2 p = inset_point(i, cap_inset);
            vertex({p.x, p.y, z}, {0, 0, back ? 1.f : -1.f}, planar(p, back));
        }
        for (size_t t = 0; t + 2 < tris.size(); t += 3)
            triangle(base + tris[t], base + tris[t + 1], base + tris[t + 2]);
    }

    // Sides: one strip per outline edge so creased corners keep hard normals.
    for (const std::vector<Ring>* rings : {&front_half, &back_half}) {
        for (size_t e = 0; e < n; ++e) {
            size_t i0 = e, i1 = (e + 1) % n;
            // A smooth corner takes the averaged normal, as the neighbouring strip does, so
            // shading runs across it; a creased one keeps this edge's own normal.
            Vec2 n0 = smooth[i0] ? vert_n[i0] : edge_n[e];
            Vec2 n1 = smooth[i1] ? vert_n[i1] : edge_n[e];
            uint32_t prev0 = 0, prev1 = 0;
            for (size_t r = 0; r < rings->size(); ++r) {
                const Ring& g = (*rings)[r];
                Vec2 p0 = inset_point(i0, g.inset), p1 = inset_point(i1, g.inset);
                uint32_t v0 =
                    vertex({p0.x, p0.y, g.z}, {n0.x * g.nxy, n0.y * g.nxy, g.nz}, planar(p0, g.back));
                uint32_t v1 =
                    vertex({p1.x, p1.y, g.z}, {n1.x * g.nxy, n1.y * g.nxy, g.nz}, planar(p1, g.back));
                if (r > 0) {
                    triangle(prev0, prev1, v1);
                    triangle(prev0, v1, v0);
                }
                prev0 = v0;
                prev1 = v1;
            }
        }
    }
    return mesh;
}

}  // namespace eng
