/*
 * Turns asset ids into meshes, textures and render targets, and decodes image bytes. Each resolver
 * checks the shape of the id before it makes or opens anything, and answers bad input with nullptr
 * and a sentence in the error string. Texture ids take one of two paths: generator ids go to the
 * procedural module, while file ids are checked, read whole into memory and passed to the decoder,
 * whose reason is joined to the file path. The last function hands the three resolvers to the
 * asset catalogue, keyed by asset type.
 */
#include "platform/render/resolvers.h"

#include <stb_image.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/core/assets.h"
#include "platform/data/asset_db.h"
#include "platform/render/procedural.h"

namespace eng {

namespace {

// 64 MiB, which also keeps the decoder's casts of a byte count to int in range.
constexpr size_t kMaxImageBytes = 64u << 20;
constexpr int kMaxImageSide = 8192;

// "1x0.2x3" -> {1, 0.2, 3}; false when a part is not a finite number.
bool ParseNumbers(const std::string& s, std::vector<float>& out) {
    out.clear();
    size_t start = 0;
    // The test is <= so that a trailing x still yields one last, empty part: in "1x" start becomes
    // 2, equal to the size, and the string is refused. An empty string is refused the same way.
    while (start <= s.size()) {
        size_t x = s.find('x', start);
        std::string part = s.substr(start, x == std::string::npos ? std::string::npos : x - start);
        // strtof rather than from_chars: not every standard library has the float overload yet.
        char* end = nullptr;
        // strtof skips leading white space, so a part that starts with it is not parsed at all;
        // end then stays null and the next test refuses it.
        float v = part.empty() || std::isspace(static_cast<unsigned char>(part[0])) ? 0.f
                                                                                  : std::strtof(part.c_str(), &end);
        // strtof must use up the whole part, so "2m" fails. It also accepts "inf" and "nan", which
        // isfinite turns away.
        if (part.empty() || end != part.c_str() + part.size() || !std::isfinite(v)) return false;
        out.push_back(v);
        if (x == std::string::npos) break;
        start = x + 1;
    }
    return true;
}

}  // namespace

std::shared_ptr<Mesh> ResolveMeshId(const std::string& id, std::string& error) {
    const std::string prefix = "primitive/";
    if (id.rfind(prefix, 0) != 0) {
        error = "unknown mesh '" + id + "' (meshes are primitive/<kind>, such as primitive/box)";
        return nullptr;
    }
    std::string rest = id.substr(prefix.size());
    std::string kind = rest.substr(0, rest.find('/'));
    std::vector<float> n;
    // A bare trailing slash, as in "primitive/box/", passes on an empty string and is an error,
    // not a request for the defaults.
    if (rest.size() > kind.size()) {
        if (!ParseNumbers(rest.substr(kind.size() + 1), n)) {
            error = "mesh '" + id + "': the sizes after '" + kind +
                    "/' must be numbers joined by x, like 1x0.5x2";
            return nullptr;
        }
    }
    // The first size_count numbers are lengths in (0, 1000]; those after them are counts in
    // 1..256. Fewer numbers than max_count pass, since arg and count fill the gaps with defaults.
    auto sizes_ok = [&](size_t max_count, size_t size_count) {
        if (n.size() > max_count) return false;
        for (size_t i = 0; i < n.size(); ++i) {
            if (i < size_count && !(n[i] > 0 && n[i] <= 1000)) return false;
            if (i >= size_count && !(n[i] >= 1 && n[i] <= 256)) return false;
        }
        return true;
    };
    auto arg = [&](size_t i, float fallback) { return i < n.size() ? n[i] : fallback; };
    // A fractional count is cut, so 8.7 becomes 8; sizes_ok has already made sure it is at least
    // 1.
    auto count = [&](size_t i, int fallback) { return i < n.size() ? static_cast<int>(n[i]) : fallback; };
    std::shared_ptr<Mesh> m;
    bool ok = true;
    if (kind == "box") {
        // One number makes a cube and three give each side; two are refused.
        ok = sizes_ok(3, 3) && (n.empty() || n.size() == 1 || n.size() == 3);
        if (ok) m = primitives::Box(n.size() == 1 ? Vec3(n[0]) : Vec3{arg(0, 1), arg(1, 1), arg(2, 1)});
    } else if (kind == "sphere") {
        ok = sizes_ok(2, 1);
        // The third argument is two thirds of the second, so 24 gives 16; a count of 1 would give
        // 0, hence the floor of 2.
        if (ok) m = primitives::Sphere(arg(0, 0.5f), count(1, 24), std::max(2, count(1, 24) * 2 / 3));
    } else if (kind == "cylinder") {
        ok = sizes_ok(3, 2);
        if (ok) m = primitives::Cylinder(arg(0, 0.5f), arg(1, 2.f), count(2, 24));
    } else if (kind == "capsule") {
        ok = sizes_ok(3, 2);
        if (ok) m = primitives::Capsule(arg(0, 0.5f), arg(1, 2.f), count(2, 24));
    } else if (kind == "cone") {
        ok = sizes_ok(3, 2);
        if (ok) m = primitives::Cone(arg(0, 0.5f), arg(1, 1.f), count(2, 24));
    } else if (kind == "plane") {
        ok = sizes_ok(3, 2);
        if (ok) m = primitives::Plane({arg(0, 10), arg(1, 10)}, count(2, 1));
    } else if (kind == "quad") {
        ok = sizes_ok(2, 2);
        if (ok) m = primitives::Quad({arg(0, 1), arg(1, 1)});
    } else if (kind == "torus") {
        ok = sizes_ok(4, 2);
        if (ok) m = primitives::Torus(arg(0, 0.5f), arg(1, 0.15f), count(2, 32), count(3, 16));
    } else if (kind == "roundedbox") {
        // One or two numbers are refused: the box takes all three sides or none.
        ok = sizes_ok(5, 4) && (n.empty() || n.size() >= 3);
        if (ok) m = primitives::RoundedBox({arg(0, 1), arg(1, 1), arg(2, 1)}, arg(3, 0.1f), count(4, 3));
    } else {
        error = "unknown mesh '" + id +
                "' (primitive kinds: box, sphere, cylinder, capsule, cone, plane, quad, torus, roundedbox)";
        return nullptr;
    }
    if (!ok) {
        error = "mesh '" + id + "': wrong sizes for a " + kind + " (see platform/render/resolvers.h)";
        return nullptr;
    }
    m->name = id;
    return m;
}

std::shared_ptr<Texture2D> DecodeImage(const unsigned char* bytes, size_t size, std::string& error) {
    if (!bytes || size == 0 || size > kMaxImageBytes) {
        error = "empty or oversized image";
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    // Only the image information is read here, so the side limit applies before the full decode
    // allocates pixels: 8192 x 8192 at 4 bytes each is already 256 MiB.
    if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels)) {
        error = std::string("not a readable image (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
        error = "image is " + std::to_string(w) + "x" + std::to_string(h) + ", larger than " +
                std::to_string(kMaxImageSide) + " on a side";
        return nullptr;
    }
    // The final 4 asks for RGBA whatever the file holds. The row copy relies on it, as one Rgba8
    // is 4 bytes.
    unsigned char* px = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
    if (!px) {
        error = std::string("image could not be decoded (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    auto t = std::make_shared<Texture2D>(w, h);
    for (int y = 0; y < h; ++y)  // files store the top row first; ours is the bottom row
        std::memcpy(t->data() + static_cast<size_t>(h - 1 - y) * w, px + static_cast<size_t>(y) * w * 4,
                    static_cast<size_t>(w) * 4);
    stbi_image_free(px);
    return t;
}

std::shared_ptr<Texture2D> ResolveTextureId(const std::string& id, std::string& error) {
    if (procedural::Handles(id)) return procedural::Make(id, error);
    // Must come before the path is built, because the id becomes part of a file name.
    if (!data::IsValidId(id)) {
        error = "'" + id + "' is not a valid texture id";
        return nullptr;
    }
    if (id.rfind("textures/", 0) != 0) {
        error = "unknown texture '" + id + "' (textures are tex/... generators or textures/<name> PNG files)";
        return nullptr;
    }
    std::string path = data::AssetRoot() + "/" + id + ".png";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": no such texture file";
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    in.seekg(0, std::ios::end);
    // tellg gives -1 on failure, so the test for len <= 0 catches that as well as an empty file.
    std::streamoff len = in.tellg();
    if (len <= 0 || static_cast<size_t>(len) > kMaxImageBytes) {
        error = path + ": empty or larger than 64 MB";
        return nullptr;
    }
    bytes.resize(static_cast<size_t>(len));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), len);
    if (!in) {
        error = path + ": read failed";
        return nullptr;
    }
    std::string why;
    auto t = DecodeImage(bytes.data(), bytes.size(), why);
    if (!t) {
        error = path + ": " + why;
        return nullptr;
    }
    t->name = id;
    return t;
}

// "rendertexture/<name>/<W>x<H>": one shared target per id, its size in the id.
std::shared_ptr<RenderTexture> ResolveRenderTextureId(const std::string& id, std::string& error) {
    const std::string prefix = "rendertexture/";
    const size_t slash = id.rfind('/');
    int w = 0, h = 0;
    char x = 0, extra = 0;
    // The prefix test comes first because it guarantees a slash, which makes slash + 1 a valid
    // offset. The test against prefix.size() refuses a missing or empty name. sscanf must fill
    // exactly three values: "640x480" does, "640x" fills two, and "640x480a" fills four through
    // extra.
    if (id.rfind(prefix, 0) != 0 || slash <= prefix.size() ||
        std::sscanf(id.c_str() + slash + 1, "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 1 || h < 1 ||
        w > kMaxImageSide || h > kMaxImageSide) {
        error = "'" + id + "' is not a render texture id (rendertexture/<name>/<W>x<H>, sides 1.." +
                std::to_string(kMaxImageSide) + ")";
        return nullptr;
    }
    auto t = std::make_shared<RenderTexture>(w, h);
    t->name = id;
    return t;
}

void InstallRenderResolvers() {
    Assets::SetResolver<Mesh>(ResolveMeshId);
    Assets::SetResolver<Texture2D>(ResolveTextureId);
    Assets::SetResolver<RenderTexture>(ResolveRenderTextureId);
}

}  // namespace eng
