#version 300 es
// indent-surface: the main texture, pressed in where _Indentmap is stamped
// (red channel: 0 = untouched, 1 = deepest). A dent is darker inside and lit
// on its far wall, like a stamp in soft metal.
precision highp float;

#include "common.glsl"

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _Indentmap;
uniform float _IndentDepth;  // world units at full depth; 0 = the default (0.03)

in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
in vec2 v_UV0;
in vec4 v_ShadowPos;

out vec4 o_Color;

// Bump mapping without tangents (screen-space derivatives of position and height).
vec3 PerturbNormal(vec3 n, vec3 pos, float height) {
    vec3 dpx = dFdx(pos);
    vec3 dpy = dFdy(pos);
    float dhx = dFdx(height);
    float dhy = dFdy(height);
    vec3 r1 = cross(dpy, n);
    vec3 r2 = cross(n, dpx);
    float det = dot(dpx, r1);
    vec3 grad = sign(det) * (dhx * r1 + dhy * r2);
    return normalize(abs(det) * n - grad);
}

void main() {
    vec4 albedo = _Color * texture(_MainTex, v_UV);
    float d = clamp(texture(_Indentmap, v_UV0).r, 0.0, 1.0);
    float depth = _IndentDepth > 0.0 ? _IndentDepth : 0.03;
    vec3 n = normalize(v_Normal) * (gl_FrontFacing ? 1.0 : -1.0);
    n = PerturbNormal(n, v_WorldPos, -d * depth);
    albedo.rgb *= 1.0 - 0.45 * d;
    vec3 c = LitColor(albedo.rgb, n, v_WorldPos, ShadowTerm(v_ShadowPos));
    c = ApplyFog(Tonemap(c), v_WorldPos);
    o_Color = vec4(c, albedo.a);
}
