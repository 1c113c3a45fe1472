#version 300 es
// Hologram: additive; fresnel glow scaled by _GlowIntensity, moving scan
// lines, colour split and flicker scaled by _GlitchIntensity.
precision highp float;

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _GlowIntensity;
uniform float _GlitchIntensity;
uniform vec3 u_CameraPos;
uniform float u_Time;

in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
in float v_Glitch;

out vec4 o_Color;

float Hash(float x) { return fract(sin(x * 12.9898) * 43758.5453); }

void main() {
    vec3 n = normalize(v_Normal);
    vec3 v = normalize(u_CameraPos - v_WorldPos);
    float fresnel = pow(1.0 - abs(dot(n, v)), 2.0);
    vec4 tex = texture(_MainTex, v_UV);
    vec3 base = _Color.rgb * tex.rgb;
    float scan = 0.72 + 0.28 * sin(v_WorldPos.y * 70.0 - u_Time * 5.0);
    float sweep = smoothstep(0.0, 0.06, abs(fract(v_WorldPos.y * 0.6 - u_Time * 0.35) - 0.5) - 0.44);
    vec3 c = base * (0.3 + 0.25 * sweep) * scan + _Color.rgb * fresnel * _GlowIntensity * 0.6;
    // Glitch: split the channels and flicker.
    float g = clamp(_GlitchIntensity, 0.0, 4.0);
    float flicker = 1.0 - g * 0.35 * Hash(floor(u_Time * 24.0));
    c = vec3(c.r * (1.0 + 0.6 * v_Glitch), c.g * (1.0 - 0.3 * v_Glitch), c.b * (1.0 + 0.8 * v_Glitch)) * flicker;
    o_Color = vec4(max(c, vec3(0.0)) * _Color.a * tex.a, 1.0);
}
