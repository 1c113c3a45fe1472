#version 300 es
// A soft round sprite, a flat square, or a texture; additive or alpha-blended
// (chosen by the blend state, not here).
precision highp float;

uniform sampler2D u_Tex;
uniform int u_UseTexture;
uniform int u_Additive;
uniform int u_Shape;  // 0: soft round sprite, 1: crisp flat square (confetti)

in vec2 v_UV;
in vec4 v_Color;

out vec4 o_Color;

void main() {
    vec4 c = v_Color;
    if (u_UseTexture == 1) {
        c *= texture(u_Tex, v_UV);
    } else if (u_Shape == 0) {
        float r = length(v_UV * 2.0 - 1.0);
        c.a *= 1.0 - smoothstep(0.35, 1.0, r);
    }
    if (u_Additive == 1) o_Color = vec4(c.rgb * c.a, 1.0);
    else o_Color = c;
}
