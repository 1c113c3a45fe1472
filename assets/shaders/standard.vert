#version 300 es
// Lit surfaces (also used by indent-surface).
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in mat4 a_Model;         // per instance: object to world
layout(location = 7) in mat3 a_NormalMatrix;  // per instance: inverse transpose of a_Model

uniform mat4 u_ViewProj;
uniform mat4 u_ShadowMatrix;
uniform float u_ShadowNormalBias;
uniform vec4 _MainTex_ST;  // tiling xy, offset zw

out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
out vec2 v_UV0;
out vec4 v_ShadowPos;

void main() {
    vec4 world = a_Model * vec4(a_Position, 1.0);
    vec3 n = normalize(a_NormalMatrix * a_Normal);
    v_WorldPos = world.xyz;
    v_Normal = n;
    v_UV0 = a_UV;
    v_UV = a_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    v_ShadowPos = u_ShadowMatrix * vec4(world.xyz + n * u_ShadowNormalBias, 1.0);
    gl_Position = u_ViewProj * world;
}
