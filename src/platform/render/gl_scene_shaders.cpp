// Scene shader sources. Lighting is a sun with soft 2x2-filtered shadows, a hemisphere
// ambient (brighter from above than from the ground), a Blinn-Phong highlight whose
// size follows the roughness, and a rim reflection for metals and glossy paint. Fog
// uses the distance from the camera with the three FogParams modes.
#include "platform/render/gl_scene_shaders.h"

namespace velmar::glsl {

// Shared by everything that is fogged. uFog: x density, y start, z end; uFogMode 0 is
// off, 1 linear, 2 exponential, 3 exponential squared.
#define VELMAR_FOG_GLSL                                                      \
    "uniform int uFogMode;\n"                                                \
    "uniform vec3 uFogColor;\n"                                              \
    "uniform vec3 uFog;\n"                                                   \
    "float fogVisibility(float d) {\n"                                       \
    "    if (uFogMode == 1) {\n"                                             \
    "        float span = max(uFog.z - uFog.y, 1e-4);\n"                     \
    "        return clamp((uFog.z - d) / span, 0.0, 1.0);\n"                 \
    "    }\n"                                                                \
    "    if (uFogMode == 2) return exp(-uFog.x * d);\n"                      \
    "    if (uFogMode == 3) { float k = uFog.x * d; return exp(-k * k); }\n" \
    "    return 1.0;\n"                                                      \
    "}\n"

// World-space position and normal go on to the fragment stage, and vLight stays undivided so that
// the divide by w happens per pixel. A zero-length normal becomes straight up, because dividing by
// its length would give NaN and spoil the whole triangle. The normal is unit length before the
// shadow offset is added, so uNormalOffset is a distance in world units whatever the model's
// scale.
const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vLight;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec3 n = uNormalMatrix * aNormal;
    float len = length(n);
    n = len > 0.0 ? n / len : vec3(0.0, 1.0, 0.0);
    vWorld = world.xyz;
    vNormal = n;
    // Sampling the shadow map a little off the surface keeps lit faces free of acne.
    vLight = uLightViewProj * vec4(world.xyz + n * uNormalOffset, 1.0);
    gl_Position = uViewProj * world;
}
)";

// #version must come first, so it sits in its own literal ahead of the fog macro, which could not
// expand inside a raw string. Shadow dims only the two sun terms; ambient, rim and emission stay,
// and points outside the map count as lit. Roughness 0 gives shininess 1024 and roughness 1 about
// 2.8; the highlight's gain grows with shininess but stops at 24, where 1024 would give 128.
// Ambient runs from 1.1 facing up to 0.6 facing down. Fog comes last, so emission fades too, while
// alpha is left unfogged. uToSun must be unit length.
const char* const kLitFragment = "#version 330 core\n" VELMAR_FOG_GLSL R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vLight;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uMetallic;
uniform float uRoughness;
uniform vec3 uCameraPos;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;
out vec4 fragColor;

float sunShadow() {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Four bilinear-compared taps: a 2x2 filter over a 3x3 texel footprint.
    float s = texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, p.z));
    // Fade out toward the edge of the mapped area instead of cutting off.
    vec2 edge = min(p.xy, 1.0 - p.xy);
    float fade = smoothstep(0.0, 0.06, min(edge.x, edge.y));
    return mix(1.0, s * 0.25, fade);
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toCamera = uCameraPos - vWorld;
    float distance = length(toCamera);
    vec3 v = toCamera / max(distance, 1e-4);
    vec3 base = uColor.rgb;

    float ndl = max(dot(n, uToSun), 0.0);
    float shadow = (uShadows == 1 && ndl > 0.0) ? sunShadow() : 1.0;
    vec3 diffuse = base * (1.0 - 0.75 * uMetallic);
    // Hemisphere ambient: full from the sky, a little less on walls, least from below.
    vec3 ambient = uAmbient * (0.85 + 0.25 * n.y);

    float shininess = exp2(mix(10.0, 1.5, uRoughness));
    vec3 f0 = mix(vec3(0.04), base, uMetallic);
    vec3 h = normalize(uToSun + v);
    float highlight = pow(max(dot(n, h), 0.0), shininess) * min((shininess + 2.0) / 8.0, 24.0);
    vec3 specular = f0 * highlight * ndl;

    float facing = 1.0 - max(dot(n, v), 0.0);
    vec3 fresnel = f0 + (1.0 - f0) * pow(facing, 5.0);
    vec3 rim = fresnel * uAmbient * (1.0 - uRoughness) * 0.6;

    vec3 colour = diffuse * (ambient + uSunColor * ndl * shadow) + specular * uSunColor * shadow
                  + rim + uEmission;
    colour = mix(uFogColor, colour, fogVisibility(distance));
    fragColor = vec4(colour, uColor.a);
}
)";

// Position uses location 0 as in the lit shader, so the same vertex arrays serve both passes.
// uLightModel has to equal the lit pass's uLightViewProj times uModel, or the stored depths would
// not line up with those sunShadow() compares.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uLightModel;
void main() { gl_Position = uLightModel * vec4(aPosition, 1.0); }
)";

// The shadow framebuffer has no colour attachment, and depth is written without any shader output.
// The empty stage is still needed because OpenGL ES does not link a program without a fragment
// shader.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// One triangle covering the screen; the fragment shader turns each pixel back into a
// view direction to shade the sky by elevation.
const char* const kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Subtracting the unprojected near point from the far one cancels the camera's position and leaves
// the view direction, so e is the sine of the elevation. Both gradients start at uHorizon, so no
// seam shows at e = 0, and choosing by sign keeps pow() away from negative bases, where it is
// undefined. Halfway up (e = 0.5) the sky is already 66% zenith colour; the ground colour is
// complete at e = -0.25, about 14 degrees down. The high power draws the sun's disc, the low one
// its halo, and step() cuts both just below the horizon.
const char* const kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProj;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uGround;
uniform vec3 uToSun;
uniform vec3 uSunGlow;
out vec4 fragColor;
void main() {
    vec4 nearPoint = uInverseViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 farPoint = uInverseViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    float e = dir.y;
    vec3 colour = e >= 0.0 ? mix(uHorizon, uZenith, pow(e, 0.6))
                           : mix(uHorizon, uGround, pow(min(-e * 4.0, 1.0), 0.7));
    float s = max(dot(dir, uToSun), 0.0);
    colour += uSunGlow * (pow(s, 900.0) * 3.0 + pow(s, 24.0) * 0.18) * step(-0.02, e);
    fragColor = vec4(colour, 1.0);
}
)";

// Camera-facing quads, one instance per particle. Bright, saturated colours (sparks,
// glitter) glow additively; the rest (smoke, dust) blend over what is behind. Both go
// out premultiplied, so one draw with (ONE, ONE_MINUS_SRC_ALPHA) does either.
const char* const kParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uView;
uniform mat4 uProjection;
out vec2 vCorner;
out vec4 vColor;
out float vAdditive;
out float vDistance;
void main() {
    vec4 centre = uView * vec4(aCentreSize.xyz, 1.0);
    centre.xy += aCorner * aCentreSize.w * 0.5;
    vCorner = aCorner;
    vColor = aColor;
    float hi = max(max(aColor.r, aColor.g), aColor.b);
    float lo = min(min(aColor.r, aColor.g), aColor.b);
    float saturation = hi > 0.0 ? (hi - lo) / hi : 0.0;
    vAdditive = smoothstep(0.45, 0.75, hi) * smoothstep(0.2, 0.45, saturation);
    vDistance = length(centre.xyz);
    gl_Position = uProjection * centre;
}
)";

// The quad is trimmed to a disc whose opacity falls to a quarter at half the radius (soft = 0.5,
// squared). With vAdditive at 1 the output alpha is 0, so the blend keeps all of the background
// and adds rgb to it; at 0 it is ordinary premultiplied blending. Fog therefore works in two ways:
// blended particles turn toward uFogColor, while additive ones fade to black, since adding the fog
// colour would brighten the fog behind them.
const char* const kParticleFragment = "#version 330 core\n" VELMAR_FOG_GLSL R"(
in vec2 vCorner;
in vec4 vColor;
in float vAdditive;
in float vDistance;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    if (r >= 1.0) discard;
    float soft = 1.0 - smoothstep(0.0, 1.0, r);
    float a = vColor.a * soft * soft;
    float visibility = fogVisibility(vDistance);
    vec3 lit = vColor.rgb * (1.0 + vAdditive * 0.25 * (1.0 - r));
    vec3 blended = mix(uFogColor, lit, visibility);
    vec3 rgb = mix(blended, lit * visibility, vAdditive) * a;
    fragColor = vec4(rgb, a * (1.0 - vAdditive));
}
)";

// Needs no vertex data: drawing three vertices gives clip corners (-1,-1), (3,-1) and (-1,3), one
// triangle that covers the screen without a diagonal seam. vUv runs from 0 to 2 over it, which is
// exactly 0 to 1 across the visible part, so the image is copied unflipped.
const char* const kCopyVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The image's own alpha is ignored, since lit surfaces write their colour's alpha there and it
// says nothing about coverage. uAlpha alone sets the weight, and rgb is not multiplied by it, so
// blending must use straight alpha: 0.3 would lay 30% of the image over 70% of the target.
const char* const kCopyFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uImage;
uniform float uAlpha;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uImage, vUv).rgb, uAlpha); }
)";

#undef VELMAR_FOG_GLSL

}  // namespace velmar::glsl
