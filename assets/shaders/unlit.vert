#version 300 es
// Unlit surfaces: colour x texture (also unlit-additive).
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in mat4 a_Model;         // per instance: object to world

uniform mat4 u_ViewProj;
uniform vec4 _MainTex_ST;

out vec2 v_UV;

void main() {
    v_UV = a_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = u_ViewProj * a_Model * vec4(a_Position, 1.0);
}
