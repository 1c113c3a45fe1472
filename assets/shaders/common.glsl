// Lighting shared by the lit shaders: one directional light, a hemisphere
// ambient, a soft rim, a soft shadow map and distance fog toward the sky.
uniform vec3 u_LightDir;       // unit vector from surfaces towards the light
uniform vec3 u_LightColor;     // colour x intensity
uniform vec3 u_Ambient;
uniform vec3 u_CameraPos;
uniform vec3 u_SkyTop;
uniform vec3 u_SkyBottom;
uniform highp sampler2DShadow u_ShadowMap;
uniform float u_ShadowStrength;  // 0 = no shadow
uniform vec2 u_ShadowTexel;      // 1 / shadow map size
uniform vec2 u_FogRange;         // start, end (world units); start >= end = no fog
uniform vec3 u_FogColor;         // the sky's colour where the horizon crosses the screen

// Variants (the renderer picks them per draw; a material may ask for them by
// keyword): _RECEIVE_SHADOWS_OFF no shadow at all, _SHADOWS_HARD one tap (the
// hardware's 2x2 filter only) for objects small on screen.
float ShadowTerm(vec4 shadowPos) {
#ifdef _RECEIVE_SHADOWS_OFF
    return 1.0;
#else
    if (u_ShadowStrength <= 0.0) return 1.0;
    vec3 p = shadowPos.xyz / shadowPos.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
#ifdef _SHADOWS_HARD
    float s = texture(u_ShadowMap, p);
#else
    // Four taps on a rotated grid, each filtered 2x2 by the hardware: soft
    // edges at less than half the cost of a 3x3 kernel.
    vec2 t = u_ShadowTexel;
    float s = texture(u_ShadowMap, vec3(p.xy + vec2(-0.6, -1.4) * t, p.z));
    s += texture(u_ShadowMap, vec3(p.xy + vec2(1.4, -0.6) * t, p.z));
    s += texture(u_ShadowMap, vec3(p.xy + vec2(0.6, 1.4) * t, p.z));
    s += texture(u_ShadowMap, vec3(p.xy + vec2(-1.4, 0.6) * t, p.z));
    s *= 0.25;
#endif
    return mix(1.0, s, u_ShadowStrength);
#endif
}

vec3 AmbientTerm(vec3 n) {
    // Brighter from above, tinted a little by the sky.
    float up = n.y * 0.5 + 0.5;
    vec3 sky = mix(u_SkyBottom, u_SkyTop, 0.5);
    return u_Ambient * mix(0.72, 1.08, up) + sky * 0.06 * up;
}

// Casual-game lighting: wrapped diffuse, a small highlight and a soft rim.
vec3 LitColor(vec3 albedo, vec3 n, vec3 worldPos, float shadow) {
    vec3 v = normalize(u_CameraPos - worldPos);
    vec3 l = u_LightDir;
    float ndl = dot(n, l);
    float diff = clamp((ndl + 0.3) / 1.3, 0.0, 1.0);
    diff *= mix(1.0, shadow, clamp(ndl * 4.0 + 0.5, 0.0, 1.0));
    vec3 h = normalize(l + v);
    // Powers by multiplication (x^40, x^3): exp/log per pixel cost more.
    float s1 = max(dot(n, h), 0.0);
    float s5 = s1 * s1;
    s5 = s5 * s5 * s1;
    float s10 = s5 * s5;
    float s20 = s10 * s10;
    float specular = s20 * s20 * 0.22 * shadow * step(0.0, ndl);
    float r1 = 1.0 - max(dot(n, v), 0.0);
    float rim = r1 * r1 * r1 * 0.28;
    vec3 c = albedo * (AmbientTerm(n) * mix(0.8, 1.0, shadow) + u_LightColor * diff);
    c += u_LightColor * specular;
    c += (u_SkyTop * 0.6 + u_LightColor * 0.4) * rim * (0.5 + 0.5 * shadow);
    return c;
}

vec3 ApplyFog(vec3 c, vec3 worldPos) {
    if (u_FogRange.x >= u_FogRange.y) return c;
    float d = distance(worldPos, u_CameraPos);
    float f = smoothstep(u_FogRange.x, u_FogRange.y, d);
    return mix(c, u_FogColor, f);
}

// Keeps mid-tones as they are and rolls bright light off softly, so sunlit
// white surfaces keep their texture instead of clipping.
vec3 Tonemap(vec3 c) {
    const float knee = 0.72;
    vec3 over = max(c - knee, 0.0);
    vec3 rolled = knee + (1.0 - knee) * (1.0 - exp(-over / (1.0 - knee)));
    return mix(c, rolled, step(knee, c));
}
