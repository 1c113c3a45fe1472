#version 300 es
// unlit: colour x texture, blended as the material says.
// unlit-additive (ADDITIVE defined): added onto what is behind, scaled by alpha.
precision highp float;

uniform vec4 _Color;
uniform sampler2D _MainTex;

in vec2 v_UV;
out vec4 o_Color;

void main() {
    vec4 c = _Color * texture(_MainTex, v_UV);
#ifdef ADDITIVE
    o_Color = vec4(max(c.rgb, vec3(0.0)) * c.a, 1.0);
#else
    o_Color = c;
#endif
}
