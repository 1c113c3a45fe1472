// Triangle meshes on the CPU. The GL backend uploads a mesh once and again
// only when its version moves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace eng {

struct Mesh {
    static constexpr const char* kAssetKind = "mesh";

    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;        // texture coordinates, v counted from the bottom
    std::vector<uint32_t> indices;  // triangles, counter-clockwise seen from outside
    uint64_t version = 1;          // bump after editing

    size_t triangleCount() const { return indices.size() / 3; }
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;
    void RecalculateNormals();
};

// Generated primitives, centred on the origin, one unit across unless said.
namespace primitives {
std::shared_ptr<Mesh> Box(Vec3 size = {1, 1, 1});
std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.f, int segments = 24);  // along Y
std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.f, int segments = 24);   // along Y
std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1.f, int segments = 24);      // tip at +Y
std::shared_ptr<Mesh> Plane(Vec2 size = {10, 10}, int subdivisions = 1);                      // XZ, facing +Y
std::shared_ptr<Mesh> Quad(Vec2 size = {1, 1});                                              // XY, facing -Z (towards a default camera)
std::shared_ptr<Mesh> Torus(float radius = 0.5f, float tube = 0.15f, int segments = 32, int sides = 16);
std::shared_ptr<Mesh> RoundedBox(Vec3 size = {1, 1, 1}, float corner = 0.1f, int steps = 3);
}  // namespace primitives

}  // namespace eng
