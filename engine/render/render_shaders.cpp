// The renderer's shader sources: lit meshes with shadows and fog, the shadow depth pass, and the
// effects (particles, billboards, lines).
#include "engine/render/render_shaders.h"

namespace grit::render::shaders {

// Holds the GLSL bodies that RenderSystem builds in pairs into its lit, shadow and effects
// programs. The lit and shadow vertex stages read the model matrix from four column attributes, 3
// to 6, while effects arrive already in world space. Uniform names must match the strings looked
// up in the RenderSystem constructor. In the lit vertex stage each normal component is divided by
// its squared axis scale before the matrix multiplies it: at x scale 2, x becomes 1/4 and then
// 1/2, as an inverse transpose would give.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aM0;
layout(location = 4) in vec4 aM1;
layout(location = 5) in vec4 aM2;
layout(location = 6) in vec4 aM3;
layout(location = 7) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uCameraPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadowPos;
out float vDist;
void main() {
    mat4 model = mat4(aM0, aM1, aM2, aM3);
    vec4 world = model * vec4(aPos, 1.0);
    mat3 m = mat3(model);
    // Exact for rotation-and-scale matrices, without an inverse per vertex.
    vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vNormal = m * (aNormal / max(s2, vec3(1e-8)));
    vUv = aUv;
    vColor = aColor;
    vShadowPos = uLightViewProj * world;
    vDist = length(world.xyz - uCameraPos);
    gl_Position = uViewProj * world;
}
)";

// lightVisibility() maps the light's clip space to 0..1 and treats points outside the map as lit.
// It averages four depth comparisons half a texel around the point, and the 0.0015 bias keeps a
// surface from shadowing itself. uLightDir is the way light travels, hence the minus sign. Fog is
// linear: with uFog (10, 60), a distance of 35 mixes in half the fog colour.
const char* const kLitFragment = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadowPos;
in float vDist;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform int uLit;
uniform int uShadows;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform int uFogOn;
out vec4 outColor;
float lightVisibility() {
    vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    float s = 0.0;
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            s += texture(uShadowMap, vec3(p.xy + (vec2(float(x), float(y)) - 0.5) * texel, p.z - 0.0015));
    return s * 0.25;
}
void main() {
    vec4 base = texture(uTexture, vUv) * vColor;
    vec3 c = base.rgb;
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        float d = max(dot(n, -uLightDir), 0.0);
        float vis = (uShadows == 1 && d > 0.0) ? lightVisibility() : 1.0;
        c = base.rgb * (uAmbient + uLightColor * d * vis);
    }
    if (uFogOn == 1) {
        float f = clamp((vDist - uFog.x) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);
        c = mix(c, uFogColor, f);
    }
    outColor = vec4(c, base.a);
}
)";

// The position must be computed as in kLitVertex, from the same attribute locations, or shadows
// would part from their meshes.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aM0;
layout(location = 4) in vec4 aM1;
layout(location = 5) in vec4 aM2;
layout(location = 6) in vec4 aM3;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * (mat4(aM0, aM1, aM2, aM3) * vec4(aPos, 1.0));
}
)";

// Only depth matters here; the colour goes nowhere, because buildShadowMap() sets the
// framebuffer's draw buffer to none.
const char* const kShadowFragment = R"(
out vec4 outColor;
void main() { outColor = vec4(1.0); }
)";

// There is no model matrix, so vertices must be given in world space. Locations 0 to 2 match the
// layout set on dynVao_.
const char* const kEffectsVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// r is 0 at the quad's centre and 1 at the middle of an edge. Alpha is full up to 0.55, half at
// 0.775 and zero from 1 on, which cuts off the corners.
const char* const kEffectsFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 outColor;
void main() {
    // Soft discs for particles; lines and flat quads carry uv (0.5, 0.5) and stay solid.
    float r = length(vUv - vec2(0.5)) * 2.0;
    float a = 1.0 - smoothstep(0.55, 1.0, r);
    outColor = vec4(vColor.rgb, vColor.a * a);
}
)";

}  // namespace grit::render::shaders
