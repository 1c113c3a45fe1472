#version 300 es
// Kinds (v_Params.x):
//   0 image: texture x colour
//   1 glyph: signed-distance text (red channel, edge at 0.5), crisp at any size
//   2 dot: a round disc filling the quad (joystick)
//   3 panel: a rounded rectangle (radius v_Params.y), texture x colour
//   4 shadow: a soft rounded shadow (blur v_Params.y)
//   5 button: a rounded rectangle with a soft top-to-bottom sheen and a darker lip
precision highp float;

uniform sampler2D u_Tex;

in vec2 v_UV;
in vec4 v_Color;
in vec4 v_Local;
in vec2 v_Params;

out vec4 o_Color;

float RoundBox(vec2 p, vec2 half_size, float r) {
    vec2 q = abs(p) - half_size + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
    int kind = int(v_Params.x + 0.5);
    if (kind == 1) {
        float d = texture(u_Tex, v_UV).r;
        float w = max(fwidth(d) * 0.7, 1e-4);
        float a = smoothstep(0.5 - w, 0.5 + w, d);
        o_Color = vec4(v_Color.rgb, v_Color.a * a);
        return;
    }
    if (kind == 2) {
        float r = length(v_Local.xy) / max(v_Local.z, 1e-3);
        float w = max(fwidth(r), 1e-4);
        float ring = smoothstep(0.80 - w, 0.80, r) * 0.35;  // a brighter rim
        vec3 c = v_Color.rgb + ring;
        o_Color = vec4(c, v_Color.a * (1.0 - smoothstep(1.0 - w * 1.5, 1.0, r)));
        return;
    }
    if (kind == 4) {
        float blur = max(v_Params.y, 1.0);
        float d = RoundBox(v_Local.xy, v_Local.zw - vec2(blur), blur);
        o_Color = vec4(v_Color.rgb, v_Color.a * (1.0 - smoothstep(-blur, blur, d)));
        return;
    }
    vec4 c = v_Color * texture(u_Tex, v_UV);
    if (kind == 3 || kind == 5) {
        float d = RoundBox(v_Local.xy, v_Local.zw, v_Params.y);
        c.a *= clamp(0.5 - d, 0.0, 1.0);
        if (kind == 5) {
            float t = v_Local.y / max(v_Local.w, 1.0);  // -1 bottom .. 1 top
            c.rgb *= mix(0.90, 1.08, t * 0.5 + 0.5);
            float lip = 1.0 - smoothstep(0.0, 3.0, v_Local.y + v_Local.w);  // bottom edge
            c.rgb *= 1.0 - 0.18 * lip;
        }
    }
    o_Color = c;
}
