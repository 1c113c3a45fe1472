#include "platform/gl/glyph_sdf.h"

#include <math.h>

#include <algorithm>

// Every expression that decides a byte is written as the library writes it
// (C maths: float operands, double-precision library calls), so the result
// is byte for byte the library's; tests/gl/font_test.cpp compares the two.
// What changes is which edges are looked at: see Bake below.

namespace eng::glr {
namespace {

float CubeRoot(float x) {
    if (x < 0) return -static_cast<float>(::pow(static_cast<double>(-x), static_cast<double>(1.0f / 3.0f)));
    return static_cast<float>(::pow(static_cast<double>(x), static_cast<double>(1.0f / 3.0f)));
}

// x^3 + a*x^2 + b*x + c = 0
int SolveCubic(float a, float b, float c, float* r) {
    float s = -a / 3;
    float p = b - a * a / 3;
    float q = a * (2 * a * a - 9 * b) / 27 + c;
    float p3 = p * p * p;
    float d = q * q + 4 * p3 / 27;
    if (d >= 0) {
        float z = static_cast<float>(::sqrt(static_cast<double>(d)));
        float u = (-q + z) / 2;
        float v = (-q - z) / 2;
        u = CubeRoot(u);
        v = CubeRoot(v);
        r[0] = s + u + v;
        return 1;
    }
    float u = static_cast<float>(::sqrt(static_cast<double>(-p / 3)));
    float v = static_cast<float>(::acos(-::sqrt(static_cast<double>(-27 / p3)) * static_cast<double>(q) / 2)) / 3;
    float m = static_cast<float>(::cos(static_cast<double>(v)));
    float n = static_cast<float>(::cos(static_cast<double>(v) - 3.141592 / 2)) * 1.732050808f;
    r[0] = s + u * 2 * m;
    r[1] = s - u * (m + n);
    r[2] = s - u * (m - n);
    return 3;
}

// One crossing of a row's ray (from -infinity to the pixel) with the
// outline, as far as it depends on the row alone.
struct Crossing {
    float after;   // the pixel's x must be above this (the edge's left end)
    bool curve;    // line: also x_inter < x; curve: the hits below
    float x_inter;  // line
    int dir;        // line
    int hits = 0;   // curve: ((q0x - x) + a[k]) + b[k] < 0 counts dir_k
    float q0x = 0, a[2] = {0, 0}, b[2] = {0, 0};
    int dirs[2] = {0, 0};
};

// The library's crossing test for a row at glyph-space y (already nudged
// off the vertices), split into what the row fixes.
void RowCrossings(float y, int nverts, const stbtt_vertex* verts, std::vector<Crossing>& out) {
    out.clear();
    auto line = [&](int x0, int y0, int x1, int y1) {
        if (y > std::min(y0, y1) && y < std::max(y0, y1)) {
            Crossing c;
            c.curve = false;
            c.after = static_cast<float>(std::min(x0, x1));
            c.x_inter = (y - y0) / (y1 - y0) * (x1 - x0) + x0;
            c.dir = (y0 < y1) ? 1 : -1;
            out.push_back(c);
        }
    };
    for (int i = 0; i < nverts; ++i) {
        if (verts[i].type == STBTT_vline) {
            line(verts[i - 1].x, verts[i - 1].y, verts[i].x, verts[i].y);
        } else if (verts[i].type == STBTT_vcurve) {
            int x0 = verts[i - 1].x, y0 = verts[i - 1].y;
            int x1 = verts[i].cx, y1 = verts[i].cy;
            int x2 = verts[i].x, y2 = verts[i].y;
            int ax = std::min(x0, std::min(x1, x2)), ay = std::min(y0, std::min(y1, y2));
            int by = std::max(y0, std::max(y1, y2));
            if (!(y > ay && y < by)) continue;
            const float q0[2] = {static_cast<float>(x0), static_cast<float>(y0)};
            const float q1[2] = {static_cast<float>(x1), static_cast<float>(y1)};
            const float q2[2] = {static_cast<float>(x2), static_cast<float>(y2)};
            if ((q0[0] == q1[0] && q0[1] == q1[1]) || (q1[0] == q2[0] && q1[1] == q2[1])) {
                // Only counted when x > ax as well: the line's own left end is never left of ax.
                const size_t before = out.size();
                line(verts[i - 1].x, verts[i - 1].y, verts[i].x, verts[i].y);
                if (out.size() > before) out.back().after = std::max(out.back().after, static_cast<float>(ax));
                continue;
            }
            // The ray is (1, 0): its perpendicular reads y, its direction x.
            float q0perp = q0[1], q1perp = q1[1], q2perp = q2[1];
            float roperp = y;
            float a = q0perp - 2 * q1perp + q2perp;
            float b = q1perp - q0perp;
            float c = q0perp - roperp;
            float s0 = 0., s1 = 0.;
            int num_s = 0;
            if (a != 0.0) {
                float discr = b * b - a * c;
                if (discr > 0.0) {
                    float rcpna = -1 / a;
                    float d = static_cast<float>(::sqrt(static_cast<double>(discr)));
                    s0 = (b + d) * rcpna;
                    s1 = (b - d) * rcpna;
                    if (s0 >= 0.0 && s0 <= 1.0) num_s = 1;
                    if (d > 0.0 && s1 >= 0.0 && s1 <= 1.0) {
                        if (num_s == 0) s0 = s1;
                        ++num_s;
                    }
                }
            } else {
                s0 = c / (-2 * b);
                if (s0 >= 0.0 && s0 <= 1.0) num_s = 1;
            }
            if (num_s == 0) continue;
            Crossing cr;
            cr.curve = true;
            cr.after = static_cast<float>(ax);
            cr.q0x = q0[0];
            float q10d = q1[0] - q0[0];
            float q20d = q2[0] - q0[0];
            const float s[2] = {s0, s1};
            cr.hits = std::min(num_s, 2);
            for (int k = 0; k < cr.hits; ++k) {
                cr.a[k] = s[k] * (2.0f - 2.0f * s[k]) * q10d;
                cr.b[k] = s[k] * s[k] * q20d;
                cr.dirs[k] = (a * s[k] + b) < 0 ? -1 : 1;
            }
            out.push_back(cr);
        }
    }
}

int Winding(float x, const std::vector<Crossing>& row) {
    int w = 0;
    for (const Crossing& c : row) {
        if (!(x > c.after)) continue;
        if (!c.curve) {
            if (c.x_inter < x) w += c.dir;
            continue;
        }
        const float q0rd = c.q0x - x;
        for (int k = 0; k < c.hits; ++k)
            if (q0rd + c.a[k] + c.b[k] < 0) w += c.dirs[k];
    }
    return w;
}

// One edge of the outline in pixel space (y down), as the library scales it.
struct Edge {
    int type;
    float x0, y0, x1, y1, cx, cy;   // line: (x0,y0)-(x1,y1); curve: x0 -> control -> x1 (the library's x2)
    float pre;                      // the library's precomputed factor
    float min_x, min_y, max_x, max_y;  // box around the edge (the curve's hull)
};

}  // namespace

bool BakeGlyphSdf(const stbtt_fontinfo& info, float scale, int glyph, int padding, unsigned char onedge_value,
                  float pixel_dist_scale, GlyphSdf& out) {
    const float scale_x = scale;
    float scale_y = scale;
    int ix0, iy0, ix1, iy1;
    if (scale == 0) return false;
    stbtt_GetGlyphBitmapBoxSubpixel(&info, glyph, scale, scale, 0.0f, 0.0f, &ix0, &iy0, &ix1, &iy1);
    if (ix0 == ix1 || iy0 == iy1) return false;
    ix0 -= padding;
    iy0 -= padding;
    ix1 += padding;
    iy1 += padding;
    const int w = ix1 - ix0, h = iy1 - iy0;
    out.width = w;
    out.height = h;
    out.xoff = ix0;
    out.yoff = iy0;
    out.pixels.assign(static_cast<size_t>(w) * h, 0);
    scale_y = -scale_y;  // y down

    stbtt_vertex* verts = nullptr;
    const int num_verts = stbtt_GetGlyphShape(&info, glyph, &verts);

    std::vector<Edge> edges;
    std::vector<int> edge_of(static_cast<size_t>(std::max(num_verts, 0)), -1);
    for (int i = 0, j = num_verts - 1; i < num_verts; j = i++) {
        Edge e{};
        e.type = verts[i].type;
        if (verts[i].type == STBTT_vline) {
            float x0 = verts[i].x * scale_x, y0 = verts[i].y * scale_y;
            float x1 = verts[j].x * scale_x, y1 = verts[j].y * scale_y;
            float dist = static_cast<float>(::sqrt(static_cast<double>((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0))));
            e.pre = (dist == 0) ? 0.0f : 1.0f / dist;
            if (e.pre == 0.0f || i == 0) continue;  // the library skips these lines
            e.x0 = x0, e.y0 = y0;
            e.x1 = verts[i - 1].x * scale_x, e.y1 = verts[i - 1].y * scale_y;
            e.min_x = std::min(e.x0, e.x1), e.max_x = std::max(e.x0, e.x1);
            e.min_y = std::min(e.y0, e.y1), e.max_y = std::max(e.y0, e.y1);
        } else if (verts[i].type == STBTT_vcurve) {
            float x2 = verts[j].x * scale_x, y2 = verts[j].y * scale_y;
            float x1 = verts[i].cx * scale_x, y1 = verts[i].cy * scale_y;
            float x0 = verts[i].x * scale_x, y0 = verts[i].y * scale_y;
            float bx = x0 - 2 * x1 + x2, by = y0 - 2 * y1 + y2;
            float len2 = bx * bx + by * by;
            e.pre = len2 != 0.0f ? 1.0f / (bx * bx + by * by) : 0.0f;
            if (i == 0) continue;
            e.x0 = x0, e.y0 = y0;
            e.cx = x1, e.cy = y1;
            e.x1 = verts[i - 1].x * scale_x, e.y1 = verts[i - 1].y * scale_y;
            e.min_x = std::min(std::min(e.x0, e.cx), e.x1), e.max_x = std::max(std::max(e.x0, e.cx), e.x1);
            e.min_y = std::min(std::min(e.y0, e.cy), e.y1), e.max_y = std::max(std::max(e.y0, e.cy), e.y1);
        } else {
            continue;
        }
        edge_of[static_cast<size_t>(i)] = static_cast<int>(edges.size());
        edges.push_back(e);
    }

    // Farther than `cap` from the outline, every byte is clamped to 0 or 255,
    // so no distance beyond it needs working out. Edges are skipped while a
    // pixel is more than the distance found so far (plus a margin far above
    // rounding) outside their box: they cannot come closer.
    const float cap =
        (std::max(255.f - onedge_value, static_cast<float>(onedge_value)) + 1.f) / pixel_dist_scale + 1.f;
    constexpr float kMargin = 1.f;
    // The distance to the outline changes by at most one per pixel step, so
    // the pixel to the left and the one above bound it too (with a margin
    // far above rounding): a pixel near the outline looks only at the edges
    // about as near as that.
    constexpr float kStep = 1.05f;
    std::vector<float> above(static_cast<size_t>(w), cap);
    std::vector<Crossing> crossings;
    // Edges near each tile of a row, in outline order.
    constexpr int kTile = 8;
    const int tiles = (w + kTile - 1) / kTile;
    std::vector<std::vector<int>> near(static_cast<size_t>(tiles));
    for (int y = iy0; y < iy1; ++y) {
        const float sy = static_cast<float>(y) + 0.5f;
        float y_gspace = sy / scale_y;
        // The library keeps the ray off the outline's vertices.
        float y_frac = static_cast<float>(::fmod(static_cast<double>(y_gspace), 1.0));
        if (y_frac < 0.01f)
            y_gspace += 0.01f;
        else if (y_frac > 0.99f)
            y_gspace -= 0.01f;
        RowCrossings(y_gspace, num_verts, verts, crossings);
        for (auto& list : near) list.clear();
        for (size_t k = 0; k < edges.size(); ++k) {
            const Edge& e = edges[k];
            if (!(sy >= e.min_y - cap - kMargin && sy <= e.max_y + cap + kMargin)) continue;
            for (int t = 0; t < tiles; ++t) {
                const float t0 = static_cast<float>(ix0 + t * kTile) + 0.5f, t1 = t0 + (kTile - 1);
                if (t1 >= e.min_x - cap - kMargin && t0 <= e.max_x + cap + kMargin)
                    near[static_cast<size_t>(t)].push_back(static_cast<int>(k));
            }
        }

        float left = cap;
        for (int x = ix0; x < ix1; ++x) {
            float min_dist = std::min(std::min(999999.0f, cap), std::min(left, above[static_cast<size_t>(x - ix0)]) + kStep);
            const float sx = static_cast<float>(x) + 0.5f;
            const float x_gspace = sx / scale_x;
            const int winding = Winding(x_gspace, crossings);
            for (int k : near[static_cast<size_t>((x - ix0) / kTile)]) {
                const Edge& e = edges[static_cast<size_t>(k)];
                // Skipped when the pixel is farther than that from the edge's box.
                const float gx = std::max(std::max(e.min_x - sx, sx - e.max_x), 0.f);
                const float gy = std::max(std::max(e.min_y - sy, sy - e.max_y), 0.f);
                const float reach = min_dist + kMargin;
                if (gx * gx + gy * gy > reach * reach) continue;
                const float x0 = e.x0, y0 = e.y0;
                if (e.type == STBTT_vline) {
                    const float x1 = e.x1, y1 = e.y1;
                    float dist, dist2 = (x0 - sx) * (x0 - sx) + (y0 - sy) * (y0 - sy);
                    if (dist2 < min_dist * min_dist) min_dist = static_cast<float>(::sqrt(static_cast<double>(dist2)));
                    dist = static_cast<float>(::fabs(static_cast<double>((x1 - x0) * (y0 - sy) - (y1 - y0) * (x0 - sx)))) *
                           e.pre;
                    if (dist < min_dist) {
                        float dx = x1 - x0, dy = y1 - y0;
                        float px = x0 - sx, py = y0 - sy;
                        float t = -(px * dx + py * dy) / (dx * dx + dy * dy);
                        if (t >= 0.0f && t <= 1.0f) min_dist = dist;
                    }
                } else {
                    const float x2 = e.x1, y2 = e.y1;
                    const float x1 = e.cx, y1 = e.cy;
                    const float box_x0 = std::min(std::min(x0, x1), x2);
                    const float box_y0 = std::min(std::min(y0, y1), y2);
                    const float box_x1 = std::max(std::max(x0, x1), x2);
                    const float box_y1 = std::max(std::max(y0, y1), y2);
                    if (!(sx > box_x0 - min_dist && sx < box_x1 + min_dist && sy > box_y0 - min_dist &&
                          sy < box_y1 + min_dist))
                        continue;
                    int num = 0;
                    float ax = x1 - x0, ay = y1 - y0;
                    float bx = x0 - 2 * x1 + x2, by = y0 - 2 * y1 + y2;
                    float mx = x0 - sx, my = y0 - sy;
                    float res[3] = {0.f, 0.f, 0.f};
                    float px, py, t, it, dist2;
                    float a_inv = e.pre;
                    if (a_inv == 0.0) {  // a quadratic, or a line
                        float a = 3 * (ax * bx + ay * by);
                        float b = 2 * (ax * ax + ay * ay) + (mx * bx + my * by);
                        float c = mx * ax + my * ay;
                        if (a == 0.0) {
                            if (b != 0.0) res[num++] = -c / b;
                        } else {
                            float discriminant = b * b - 4 * a * c;
                            if (discriminant < 0) {
                                num = 0;
                            } else {
                                float root = static_cast<float>(::sqrt(static_cast<double>(discriminant)));
                                res[0] = (-b - root) / (2 * a);
                                res[1] = (-b + root) / (2 * a);
                                num = 2;
                            }
                        }
                    } else {
                        float b = 3 * (ax * bx + ay * by) * a_inv;
                        float c = (2 * (ax * ax + ay * ay) + (mx * bx + my * by)) * a_inv;
                        float d = (mx * ax + my * ay) * a_inv;
                        num = SolveCubic(b, c, d, res);
                    }
                    dist2 = (x0 - sx) * (x0 - sx) + (y0 - sy) * (y0 - sy);
                    if (dist2 < min_dist * min_dist) min_dist = static_cast<float>(::sqrt(static_cast<double>(dist2)));
                    for (int r = 0; r < 3; ++r) {
                        if (num > r && res[r] >= 0.0f && res[r] <= 1.0f) {
                            t = res[r], it = 1.0f - t;
                            px = it * it * x0 + 2 * t * it * x1 + t * t * x2;
                            py = it * it * y0 + 2 * t * it * y1 + t * t * y2;
                            dist2 = (px - sx) * (px - sx) + (py - sy) * (py - sy);
                            if (dist2 < min_dist * min_dist)
                                min_dist = static_cast<float>(::sqrt(static_cast<double>(dist2)));
                        }
                    }
                }
            }
            left = above[static_cast<size_t>(x - ix0)] = min_dist;
            if (winding == 0) min_dist = -min_dist;  // outside: negative
            float val = onedge_value + pixel_dist_scale * min_dist;
            if (val < 0)
                val = 0;
            else if (val > 255)
                val = 255;
            out.pixels[static_cast<size_t>(y - iy0) * w + (x - ix0)] = static_cast<unsigned char>(val);
        }
    }
    stbtt_FreeShape(&info, verts);
    return true;
}

}  // namespace eng::glr
