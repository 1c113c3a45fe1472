#version 300 es
// Hologram: while _GlitchIntensity > 0 (0.1 = a full glitch), bands of the
// object jump sideways, a few at a time, changing 18 times a second.
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in mat4 a_Model;         // per instance: object to world
layout(location = 7) in mat3 a_NormalMatrix;  // per instance: inverse transpose of a_Model

uniform mat4 u_ViewProj;
uniform float u_Time;
uniform float _GlitchIntensity;
uniform vec4 _MainTex_ST;

out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_UV;
out float v_Glitch;

float Hash(float x) { return fract(sin(x * 91.3458) * 47453.5453); }

void main() {
    vec4 world = a_Model * vec4(a_Position, 1.0);
    float g = clamp(_GlitchIntensity * 10.0, 0.0, 2.0);
    float tick = floor(u_Time * 18.0);
    float band = floor(world.y * 24.0);
    float on = step(0.7, Hash(band * 1.7 + tick));  // about a third of the bands per tick
    float shift = (Hash(band + tick * 3.1) - 0.5) * 0.09 * g * on;
    world.x += shift;
    v_Glitch = on * g;
    v_WorldPos = world.xyz;
    v_Normal = normalize(a_NormalMatrix * a_Normal);
    v_UV = a_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = u_ViewProj * world;
}
