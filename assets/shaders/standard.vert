#version 300 es
// Lit surfaces (also used by indent-surface).
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;

uniform mat4 u_Model;
uniform mat4 u_ViewProj;
uniform mat3 u_NormalMatrix;
uniform mat4 u_ShadowMatrix;
uniform float u_ShadowNormalBias;
uniform vec4 _MainTex_ST;  // tiling xy, offset zw

out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
out vec2 v_UV0;
out vec4 v_ShadowPos;

void main() {
    vec4 world = u_Model * vec4(a_Position, 1.0);
    vec3 n = normalize(u_NormalMatrix * a_Normal);
    v_WorldPos = world.xyz;
    v_Normal = n;
    v_UV0 = a_UV;
    v_UV = a_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    v_ShadowPos = u_ShadowMatrix * vec4(world.xyz + n * u_ShadowNormalBias, 1.0);
    gl_Position = u_ViewProj * world;
}
