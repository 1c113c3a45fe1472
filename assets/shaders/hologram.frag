#version 300 es
// Hologram: additive. Fine scan lines crawl upwards and a bright band sweeps
// the object; the body and the fresnel rim both glow with _GlowIntensity
// (0.1 dim .. 1 bright; more is allowed). _GlitchIntensity (0.07..0.1 is a
// normal glitch, 0 none) splits the colour channels, tears bands out of the
// picture and flickers it; the vertex shader shifts those bands sideways.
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
    float glow = max(_GlowIntensity, 0.0);
    // A glitch of 0.1 is a full-strength one.
    float g = clamp(_GlitchIntensity * 10.0, 0.0, 2.0);

    float scan = 0.68 + 0.32 * sin(v_WorldPos.y * 260.0 - u_Time * 9.0);
    float sweep = smoothstep(0.0, 0.05, abs(fract(v_WorldPos.y * 0.9 - u_Time * 0.45) - 0.5) - 0.44);
    vec3 body = base * (0.16 + 0.5 * glow) * scan * (1.0 + 0.9 * sweep);
    vec3 rim = _Color.rgb * fresnel * (0.35 + 0.9 * glow);
    vec3 c = body + rim;

    // Glitch: colour split in the torn bands, a few bands dropped, flicker.
    float tick = floor(u_Time * 24.0);
    float band = floor(v_WorldPos.y * 40.0);
    float drop = step(1.0 - 0.25 * g, Hash(band * 3.7 + tick));
    float flicker = 1.0 - 0.45 * g * Hash(tick);
    vec3 split = vec3(1.0 + 0.9 * v_Glitch, 1.0 - 0.5 * v_Glitch, 1.0 + 1.2 * v_Glitch);
    c = c * split * flicker * (1.0 - 0.8 * drop);
    o_Color = vec4(max(c, vec3(0.0)) * _Color.a * tex.a, 1.0);
}
