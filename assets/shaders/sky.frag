#version 300 es
// The camera's background: a soft vertical gradient from the horizon up
// (the bottom colour below it), a gentle glow near the top, a little dither
// against banding.
precision highp float;

uniform vec3 u_SkyTop;
uniform vec3 u_SkyBottom;
uniform vec2 u_ScreenSize;
uniform float u_SkyStart;  // screen height (0..1) where the gradient leaves the bottom colour: the horizon

in vec2 v_UV;
out vec4 o_Color;

void main() {
    float t = smoothstep(0.0, 1.0, clamp((v_UV.y - u_SkyStart) / (1.0 - u_SkyStart), 0.0, 1.0));
    vec3 c = mix(u_SkyBottom, u_SkyTop, t);
    vec2 q = (v_UV - vec2(0.5, 0.78)) * vec2(u_ScreenSize.x / u_ScreenSize.y, 1.0);
    c += (1.0 - smoothstep(0.0, 0.75, length(q))) * 0.06;
    float vignette = smoothstep(1.25, 0.35, length((v_UV - 0.5) * vec2(1.0, 1.2)));
    c *= mix(0.9, 1.0, vignette);
    float dither = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453) - 0.5;
    o_Color = vec4(c + dither / 255.0, 1.0);
}
