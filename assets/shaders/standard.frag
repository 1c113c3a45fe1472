#version 300 es
// One directional light + ambient + soft rim; main colour x main texture;
// emission only with the _EMISSION keyword. Alpha is used when the material
// is transparent.
precision highp float;

#include "common.glsl"

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _EmissionColor;

in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_UV;
in vec2 v_UV0;
in vec4 v_ShadowPos;

out vec4 o_Color;

void main() {
    vec4 tex = texture(_MainTex, v_UV);
    vec4 albedo = _Color * tex;
    vec3 n = normalize(v_Normal) * (gl_FrontFacing ? 1.0 : -1.0);
    vec3 c = LitColor(albedo.rgb, n, v_WorldPos, ShadowTerm(v_ShadowPos));
#ifdef _EMISSION
    c += _EmissionColor.rgb;
#endif
    c = ApplyFog(Tonemap(c), v_WorldPos);
    o_Color = vec4(c, albedo.a);
}
