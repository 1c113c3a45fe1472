/*
 * Turns GLSL files from one directory into linked GL programs, one per shader name and set of
 * keywords that its sources mention. Get answers a repeated request from resolved_; otherwise
 * Build narrows the keywords, looks in programs_ and, on a miss, expands includes, adds defines,
 * compiles, links and records uniform locations. Failures are cached as null, so a broken variant
 * is built and logged once. programs_ owns the programs and resolved_ only borrows them. Building
 * and destroying need a current GL context.
 */
#include "platform/gl/shader_library.h"

#include <fstream>
#include <sstream>

#include "platform/core/log.h"

namespace eng::glr {

namespace {

// In the order of enum U.
const char* kUniformNames[] = {
    "u_ViewProj",
    "u_ShadowMatrix",
    "u_ShadowNormalBias",
    "u_LightDir",
    "u_LightColor",
    "u_Ambient",
    "u_CameraPos",
    "u_SkyTop",
    "u_SkyBottom",
    "u_ShadowMap",
    "u_ShadowStrength",
    "u_ShadowTexel",
    "u_FogRange",
    "u_FogColor",
    "u_SkyStart",
    "u_Time",
    "u_ScreenSize",
    "u_LightViewProj",
    "u_Matrix",
    "u_Tex",
    "u_UseTexture",
    "u_Additive",
    "u_Shape",
};
// Checks the count only: two swapped names still compile, and Build would then store their
// locations under the wrong U.
static_assert(sizeof(kUniformNames) / sizeof(kUniformNames[0]) == static_cast<size_t>(U::Count));

// Keywords become #define names, so prefixes and double underscores that GLSL reserves are
// refused. FOG_2 passes; 2FOG and A__B do not.
bool IsIdentifier(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    if (s.rfind("GL_", 0) == 0 || s.rfind("gl_", 0) == 0 || s.find("__") != std::string::npos) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (i > 0 && c >= '0' && c <= '9');
        if (!ok) return false;
    }
    return true;
}

// The name is appended to the shader directory, so slashes and extra dots are refused: "../a.glsl"
// fails at its first dot. The size test must come first, because size() - 5 would wrap around on a
// shorter string.
bool IsIncludeName(const std::string& s) {
    if (s.size() < 6 || s.size() > 64 || s.substr(s.size() - 5) != ".glsl") return false;
    for (char c : s.substr(0, s.size() - 5))
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
    return true;
}

// Returns a shader object that the caller must delete, or 0 with `error` filled in.
GLuint Compile(GLenum stage, const std::string& src, const std::string& label, std::string& error) {
    GLuint s = glCreateShader(stage);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The reported length includes the terminating null and can be 0, hence at least one byte.
        // Appending through c_str() below stops at that null.
        std::string log(static_cast<size_t>(len > 1 ? len : 1), '\0');
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = label + ": compile failed: " + log.c_str();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Puts `#define`s right after the #version line and keeps line numbers of errors true.
std::string WithDefines(const std::string& src, const std::vector<std::string>& defines) {
    size_t eol = src.find('\n');
    if (eol == std::string::npos || defines.empty()) return src;
    std::string out = src.substr(0, eol + 1);
    for (const auto& d : defines) out += "#define " + d + " 1\n";
    out += "#line 2\n";
    out += src.substr(eol + 1);
    return out;
}

}  // namespace

// "unlit-additive" shares its files with "unlit" and differs by the ADDITIVE define and
// forceAdditive. The table is static, so pointers from Find stay valid.
const std::vector<ShaderInfo>& ShaderLibrary::Shaders() {
    static const std::vector<ShaderInfo> table = {
        {"standard", "standard.vert", "standard.frag", "", false, true},
        {"unlit", "unlit.vert", "unlit.frag", "", false, true},
        {"unlit-additive", "unlit.vert", "unlit.frag", "ADDITIVE", true, true},
        {"hologram", "hologram.vert", "hologram.frag", "", true, true},
        {"indent-surface", "standard.vert", "indent.frag", "", false, true},
        {"ui", "ui.vert", "ui.frag", "", false, true},
        {"sky", "sky.vert", "sky.frag", "", false, false},
        {"shadow", "shadow.vert", "shadow.frag", "", false, false},
        {"particle", "particle.vert", "particle.frag", "", false, false},
    };
    return table;
}

const ShaderInfo* ShaderLibrary::Find(const std::string& name) {
    for (const auto& s : Shaders())
        if (name == s.name) return &s;
    return nullptr;
}

ShaderLibrary::ShaderLibrary(std::string dir) : dir_(std::move(dir)) {}

// Failed builds leave null entries, hence the test of `p`. Program pointers handed out by Get die
// here.
ShaderLibrary::~ShaderLibrary() {
    for (auto& [k, p] : programs_)
        if (p && p->id) glDeleteProgram(p->id);
}

// Expands `file` into `out`, pasting includes recursively. Only the raw text is cached; expansion
// is repeated on each call. The depth limit also ends include cycles, with an error. After a
// failure `out` may hold part of the text.
bool ShaderLibrary::Source(const std::string& file, std::string& out, std::string& error, int depth) {
    if (depth > 4) {
        error = file + ": includes nest too deep";
        return false;
    }
    auto it = sources_.find(file);
    if (it == sources_.end()) {
        std::ifstream in(dir_ + "/" + file);
        if (!in) {
            error = dir_ + "/" + file + ": shader file not found";
            return false;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        it = sources_.emplace(file, ss.str()).first;
    }
    out.clear();
    // The stream works on its own copy, so nested calls may add to sources_ while this loop runs.
    std::istringstream lines(it->second);
    std::string line;
    while (std::getline(lines, line)) {
        size_t p = line.find_first_not_of(" \t");
        // Plain text matching, with no preprocessing: an include inside an inactive #if is still
        // expanded, a file included twice is pasted twice, and "# include" with a space goes
        // through to the GLSL compiler.
        if (p != std::string::npos && line.compare(p, 8, "#include") == 0) {
            // For `#include "noise.glsl"` the quotes are at 9 and 20, giving the 10 characters
            // from 10. A missing quote gives an empty name, which is rejected below.
            size_t q0 = line.find('"', p), q1 = q0 == std::string::npos ? q0 : line.find('"', q0 + 1);
            std::string name = q1 == std::string::npos ? "" : line.substr(q0 + 1, q1 - q0 - 1);
            if (!IsIncludeName(name)) {
                error = file + ": bad #include line: " + line;
                return false;
            }
            std::string inc;
            if (!Source(name, inc, error, depth + 1)) return false;
            out += inc + "\n";
            continue;
        }
        out += line + "\n";
    }
    return true;
}

// Drops keywords the expanded sources never mention, so requests differing only in those share a
// program. It is a substring search: FOG also counts where only FOG_RANGE appears, which costs at
// most an extra variant. A read error gives an empty list; Build then meets the same error and
// reports it.
std::vector<std::string> ShaderLibrary::UsedKeywords(const std::string& name,
                                                     const std::set<std::string>& keywords) {
    std::vector<std::string> used;
    const ShaderInfo* info = Find(name);
    if (!info || keywords.empty()) return used;
    std::string vs, fs, err;
    if (!Source(info->vert, vs, err) || !Source(info->frag, fs, err)) return used;
    for (const auto& k : keywords)
        if (IsIdentifier(k) && (vs.find(k) != std::string::npos || fs.find(k) != std::string::npos))
            used.push_back(k);
    return used;
}

Program* ShaderLibrary::Get(const std::string& name, const std::set<std::string>* keywords,
                            std::string* error) {
    const ShaderInfo* info = Find(name);
    if (!info) {
        if (error) *error = "unknown shader '" + name + "'";
        return nullptr;
    }
    // Fast path: this exact request was answered before.
    std::string asked = name;
    // Uses the keywords as asked, before filtering, so a hit reads no sources. The set is sorted,
    // so equal sets give equal strings.
    if (keywords)
        for (const auto& k : *keywords) asked += "|" + k;
    if (auto r = resolved_.find(asked); r != resolved_.end()) {
        if (!r->second && error) *error = name + ": failed to build (see the log)";
        return r->second;
    }
    Program* p = Build(*info, keywords, error);
    // Null is stored too, so a failed request is not retried.
    resolved_[asked] = p;
    return p;
}

Program* ShaderLibrary::Build(const ShaderInfo& shader, const std::set<std::string>* keywords,
                              std::string* error) {
    const ShaderInfo* info = &shader;
    const std::string name = info->name;
    std::vector<std::string> used = keywords ? UsedKeywords(name, *keywords) : std::vector<std::string>{};
    std::string key = name;
    // Different requests can meet here: if only FOG is mentioned, {FOG} and {FOG, X} both give
    // "name+FOG".
    for (const auto& k : used) key += "+" + k;
    auto found = programs_.find(key);
    if (found != programs_.end()) {
        if (!found->second && error) *error = key + ": failed to build (see the log)";
        return found->second.get();
    }

    std::string err;
    std::string vs, fs;
    // The table's own defines stay out of the key because the shader name already fixes them.
    std::vector<std::string> defines = used;
    std::istringstream extra(info->defines);
    for (std::string d; extra >> d;) defines.push_back(d);
    GLuint v = 0, f = 0, prog = 0;
    if (Source(info->vert, vs, err) && Source(info->frag, fs, err)) {
        v = Compile(GL_VERTEX_SHADER, WithDefines(vs, defines), key + " (" + info->vert + ")", err);
        if (v) f = Compile(GL_FRAGMENT_SHADER, WithDefines(fs, defines), key + " (" + info->frag + ")", err);
    }
    if (v && f) {
        prog = glCreateProgram();
        glAttachShader(prog, v);
        glAttachShader(prog, f);
        glLinkProgram(prog);
        GLint ok = 0;
        glGetProgramiv(prog, GL_LINK_STATUS, &ok);
        if (!ok) {
            GLint len = 0;
            glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
            std::string log(static_cast<size_t>(len > 1 ? len : 1), '\0');
            glGetProgramInfoLog(prog, len, nullptr, log.data());
            err = key + ": link failed: " + log.c_str();
            glDeleteProgram(prog);
            prog = 0;
        }
    }
    // Once linked, the program keeps its attached shaders alive until it is deleted itself. This
    // also frees a vertex shader whose fragment partner failed.
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    if (!prog) {
        log::Error("shader " + err);
        if (error) *error = err;
        programs_[key] = nullptr;
        return nullptr;
    }

    auto p = std::make_unique<Program>();
    p->id = prog;
    p->label = key;
    p->forceAdditive = info->forceAdditive;
    // glUniform1i writes to the program in use. A fresh build therefore changes the GL binding and
    // leaves it at 0, while a cache hit leaves it alone; callers must bind the result themselves.
    glUseProgram(prog);
    for (int i = 0; i < static_cast<int>(U::Count); ++i)
        p->u[i] = glGetUniformLocation(prog, kUniformNames[i]);
    if (p->loc(U::ShadowMap) >= 0) glUniform1i(p->loc(U::ShadowMap), kShadowUnit);
    if (p->loc(U::Tex) >= 0) glUniform1i(p->loc(U::Tex), 0);
    GLint count = 0;
    glGetProgramiv(prog, GL_ACTIVE_UNIFORMS, &count);
    int unit = 0;
    for (GLint i = 0; i < count; ++i) {
        char buf[128];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(prog, static_cast<GLuint>(i), sizeof(buf), &len, &size, &type, buf);
        std::string uname(buf, static_cast<size_t>(len));
        // What remains belongs to the material. Array uniforms are reported as "name[0]", so the
        // bracket test leaves them out.
        if (uname.rfind("u_", 0) == 0 || uname.find('[') != std::string::npos) continue;
        MaterialUniform mu;
        mu.name = uname;
        mu.type = type;
        mu.location = glGetUniformLocation(prog, buf);
        // Units follow the order of active uniforms and count samplers only: sampler, float,
        // sampler gives units 0 and 1. The program remembers the assignment, so drawing only has
        // to bind textures to those units.
        if (type == GL_SAMPLER_2D) {
            mu.unit = unit++;
            glUniform1i(mu.location, mu.unit);
        }
        p->material.push_back(mu);
    }
    glUseProgram(0);
    Program* raw = p.get();
    programs_[key] = std::move(p);
    return raw;
}

}  // namespace eng::glr
