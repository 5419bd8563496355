// Scene shader sources.
//
// Light is worked out in linear units: the colours of materials, the sun and the sky
// (given as seen on screen) are turned linear before they reach the shaders, and every
// pixel goes back to the screen through one tone curve (straight up to 0.7, then easing
// into white, so a lamp or the sun glints instead of clipping) and the screen's gamma.
// Patterns work their noise out instead of reading a texture, fading fine detail
// before it shrinks below a couple of pixels so distant ground stays calm.
//
// Lighting is a sun with soft 2x2-filtered shadows, a hemisphere ambient (brighter from
// above than from the ground), a Blinn-Phong highlight whose size
// follows the roughness and a rim reflection for metals and glossy paint. Surfaces get
// their detail from procedural patterns (surface_pattern.h) built on value noise;
// where the quality level allows, the patterns' bumps bend the normal. Fog uses
// the distance from the camera with the three FogParams modes, and beyond fog the far
// distance melts into the horizon's colour, so the ground never ends at a visible edge.
#include "platform/render/gl_scene_shaders.h"

#include <string>

namespace velmar::glsl {

// Shared by everything that is fogged. uFog: x density, y start, z end; uFogMode 0 is
// off, 1 linear, 2 exponential, 3 exponential squared. Every mode is worked out and the
// right one kept: on software OpenGL that is what a branch costs anyway.
#define VELMAR_FOG_GLSL                                                      \
    "uniform int uFogMode;\n"                                                \
    "uniform vec3 uFogColor;\n"                                              \
    "uniform vec3 uFog;\n"                                                   \
    "float fogVisibility(float d) {\n"                                       \
    "    float span = max(uFog.z - uFog.y, 1e-4);\n"                         \
    "    float linear = clamp((uFog.z - d) / span, 0.0, 1.0);\n"             \
    "    float k = uFog.x * d;\n"                                            \
    "    float e = exp2(-1.4427 * (uFogMode == 3 ? k * k : k));\n"           \
    "    return uFogMode == 0 ? 1.0 : (uFogMode == 1 ? linear : e);\n"       \
    "}\n"

// Cheap hashes and value noise, worked out rather than read from a texture (on
// software OpenGL a texture read costs more than a dozen sums): a pseudo-random number
// per lattice point, blended smoothly between them.
#define VELMAR_NOISE_GLSL                                                    \
    "float hash(vec2 p) {\n"                                                 \
    "    vec3 p3 = fract(vec3(p.xyx) * 0.1031);\n"                           \
    "    p3 += dot(p3, p3.yzx + 33.33);\n"                                   \
    "    return fract((p3.x + p3.y) * p3.z);\n"                              \
    "}\n"                                                                    \
    "float noise(vec2 p) {\n"                                                \
    "    vec2 i = floor(p), f = fract(p);\n"                                 \
    "    vec2 u = f * f * (3.0 - 2.0 * f);\n"                                \
    "    float a = hash(i), b = hash(i + vec2(1.0, 0.0));\n"                 \
    "    float c = hash(i + vec2(0.0, 1.0)), d = hash(i + vec2(1.0, 1.0));\n" \
    "    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);\n"                 \
    "}\n"

// From linear light to what the screen shows: straight up to 0.7, then easing into
// white, and the screen's gamma (2, a square root: far cheaper than a power).
#define VELMAR_SCREEN_GLSL                                                   \
    "uniform float uExposure;\n"                                             \
    "vec3 toScreen(vec3 linear) {\n"                                         \
    "    vec3 x = max(linear * uExposure, vec3(0.0));\n"                     \
    "    vec3 over = max(x - 0.7, vec3(0.0));\n"                             \
    "    return sqrt(min(x, vec3(0.7)) + over / (1.0 + over * 3.333));\n"    \
    "}\n"

const char* const kLitVertexBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
uniform vec3 uCameraPos;
uniform float uGrow;   // radians of view per unit of distance a surface swells by
out vec3 vWorld;
out vec3 vNormal;
#ifdef SHADOWS
out vec4 vLight;
#endif
#ifdef LOCAL
out vec3 vLocal;
out vec3 vLocalNormal;
#endif
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec3 n = uNormalMatrix * aNormal;
    float len = length(n);
    n = len > 0.0 ? n / len : vec3(0.0, 1.0, 0.0);
    // Thin things (chains) swell with distance so they keep a few pixels of width.
    if (uGrow > 0.0) world.xyz += n * uGrow * distance(world.xyz, uCameraPos);
    vWorld = world.xyz;
    vNormal = n;
#ifdef LOCAL
    vLocal = aPosition;
    vLocalNormal = aNormal;
#endif
#ifdef SHADOWS
    // Sampling the shadow map a little off the surface keeps lit faces free of acne.
    vLight = uLightViewProj * vec4(world.xyz + n * uNormalOffset, 1.0);
#endif
    gl_Position = uViewProj * world;
}
)";

const char* const kLitFragmentBody = VELMAR_FOG_GLSL VELMAR_SCREEN_GLSL VELMAR_NOISE_GLSL R"(
in vec3 vWorld;
in vec3 vNormal;
#ifdef SHADOWS
in vec4 vLight;
#endif
#ifdef LOCAL
in vec3 vLocal;
in vec3 vLocalNormal;
#endif
uniform vec4 uColor;          // linear
uniform vec3 uEmission;       // linear
uniform float uMetallic;
uniform float uRoughness;
uniform vec3 uPatternColor;   // linear
uniform float uPatternScale;
uniform float uBump;          // metres of bump height; 0 = flat (or not on this level)
uniform float uPixelAngle;    // radians of view one pixel covers
uniform vec3 uCameraPos;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;
uniform vec3 uHazeColor;      // linear: the horizon the far distance melts into
uniform vec2 uHaze;           // distances where the haze starts and is complete
out vec4 fragColor;

#ifdef SHADOWS
float sunShadow() {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    // One compared read, filtered over the four texels round it.
    float s = texture(uShadowMap, p);
    // Fade out toward the edge of the mapped area instead of cutting off.
    vec2 edge = min(p.xy, 1.0 - p.xy);
    float fade = smoothstep(0.0, 0.06, min(edge.x, edge.y)) * step(p.z, 1.0);
    return mix(1.0, s, fade);
}

#endif

struct Surface {
    vec3 albedo;
    float metallic;
    float roughness;
    float height;   // 0..1, for the bumps
    vec3 emission;
};

#if PATTERN != 0
// How much of a detail `size` metres across still shows at `distance`: it fades out
// before it is smaller than about two pixels, so far surfaces never shimmer.
float detail(float size, float distance) {
    return clamp(size / (distance * uPixelAngle) * 0.5 - 0.5, 0.0, 1.0);
}

// A flat projection of the world for patterns laid on the ground or up a wall.
vec2 planar(vec3 p, vec3 n) {
    vec3 a = abs(n);
    if (a.y >= a.x && a.y >= a.z) return p.xz;
    return a.x > a.z ? p.zy : p.xy;
}

// A wave rising and falling once per unit, 0..1, for rings and layers.
float wave(float x) {
    return abs(fract(x) - 0.5) * 2.0;
}

Surface pattern(vec3 base, vec3 n, float distance) {
    Surface s = Surface(base, uMetallic, uRoughness, 0.5, vec3(0.0));
    vec3 p = vWorld;
    vec2 uv = planar(p, n);
    float scale = max(uPatternScale, 1e-3);
#if PATTERN == 1  // asphalt
    float blotch = noise(uv * 0.35);
    float grain = mix(0.5, hash(floor(uv * 60.0)), detail(0.017, distance));
    s.albedo = base * (0.82 + 0.3 * blotch) * (0.86 + 0.28 * grain);
    s.albedo += vec3(0.06) * smoothstep(0.9, 0.97, grain);
    // Tracks worn by tyres: two a lane, darker and smoother.
    float lane = fract(vLocal.x / scale);
    float track = 1.0 - smoothstep(0.05, 0.12, abs(fract(lane * 2.0) - 0.5) - 0.16);
    track *= 0.6 + 0.4 * blotch;
    s.albedo *= 1.0 - 0.22 * track;
    s.roughness = mix(s.roughness, s.roughness * 0.7, track);
    s.height = grain;
#elif PATTERN == 2  // grass
    float patch = smoothstep(0.25, 0.75, noise(uv * 0.12 / scale));
    float tuft = mix(0.5, noise(uv * 1.7 / scale), detail(0.6 * scale, distance));
    float blade = mix(0.5, hash(floor(uv * 22.0 / scale)), detail(0.045 * scale, distance));
    s.albedo = mix(base, uPatternColor, patch) * (0.78 + 0.32 * tuft) * (0.88 + 0.24 * blade);
    s.height = blade * 0.7 + tuft * 0.3;
#elif PATTERN == 3  // concrete slabs
    vec2 cell = fract(uv / scale);
    vec2 edge = min(cell, 1.0 - cell) * scale;
    float joint = (1.0 - smoothstep(0.01, 0.03, min(edge.x, edge.y))) * detail(0.04, distance);
    float stain = noise(uv * 0.25);
    float speck = mix(0.5, hash(floor(uv * 40.0)), detail(0.025, distance));
    s.albedo = base * (0.85 + 0.25 * stain) * (0.92 + 0.16 * speck) * (1.0 - 0.45 * joint);
    s.height = speck * 0.5 + (1.0 - joint) * 0.5;
#elif PATTERN == 4  // gravel
    vec2 q = uv * 3.0 / scale;
    float lump = noise(q);
    float stone = smoothstep(0.42, 0.72, lump);
    float pick = hash(floor(q * 1.7));
    float show = detail(0.3 * scale, distance);
    s.albedo = mix(base, mix(uPatternColor, base, pick) * (0.55 + 0.55 * stone), show);
    s.height = stone;
#elif PATTERN == 5  // dirt
    float clod = smoothstep(0.3, 0.7, noise(uv * 0.5 / scale));
    float grain = mix(0.5, hash(floor(uv * 12.0 / scale)), detail(0.08 * scale, distance));
    float pebble = smoothstep(0.93, 0.98, grain);
    s.albedo = mix(base, uPatternColor, clod) * (0.85 + 0.25 * grain) + vec3(0.05) * pebble;
    s.height = grain;
#elif PATTERN == 6  // rock in layers
    float warp = noise(uv * 0.2);
    float band = wave(p.y / scale + warp * 0.9);
    float grain = mix(0.5, noise(uv * 2.5), detail(0.4, distance));
    s.albedo = mix(base, uPatternColor, band * 0.7) * (0.75 + 0.4 * grain);
    s.height = grain * 0.6 + band * 0.4;
#elif PATTERN == 7  // wood
    vec3 l = vLocal / scale;
    float warp = noise(vec2(l.x + l.z, l.y * 0.3) * 2.0);
    float ring = wave(length(l.xz) * 9.0 + warp * 1.5);
    float grain = mix(0.5, hash(floor(vec2((l.x + l.z) * 60.0, l.y * 4.0))), detail(0.01, distance));
    s.albedo = base * (0.72 + 0.28 * ring) * (0.9 + 0.2 * grain);
    s.height = ring * 0.7 + grain * 0.3;
#elif PATTERN == 8  // brushed metal
    float streak = mix(0.5, noise(vec2(uv.x * 40.0, uv.y * 1.5) / scale), detail(0.03 * scale, distance));
    float scratch = smoothstep(0.985, 1.0, hash(floor(uv * 30.0 / scale)));
    s.albedo = base * (0.88 + 0.18 * streak) + vec3(0.08) * scratch;
    s.roughness = clamp(uRoughness + 0.15 * (streak - 0.5), 0.02, 1.0);
    s.height = streak;
#elif PATTERN == 9  // rubber
    float grain = mix(0.5, hash(floor(uv * 80.0)), detail(0.012, distance));
    s.albedo = base * (0.9 + 0.15 * grain);
    s.height = grain;
#elif PATTERN == 10  // a wheel: rim on the sides, tread round the band
    float r = length(vLocal.yz) / scale;
    float angle = atan(vLocal.y, vLocal.z);
    bool sideFace = abs(vLocalNormal.x) > 0.6;
    if (sideFace && r < 0.66) {
        float spokes = cos(angle * 5.0);
        bool hole = r > 0.22 && r < 0.56 && spokes < -0.25;
        s.albedo = hole ? base * 0.25 : uPatternColor * (r < 0.12 ? 0.7 : 1.0);
        s.metallic = hole ? 0.0 : 0.85;
        s.roughness = hole ? 0.9 : 0.25;
        s.height = hole ? 0.0 : (r > 0.58 ? 0.4 : 1.0);
    } else if (sideFace) {
        s.albedo = base * (r > 0.93 ? 0.8 : 1.0);
        s.height = 0.5;
    } else {
        float tread = step(0.72, fract(angle * 30.0 / 6.2832 + step(0.0, vLocal.x) * 0.5));
        s.albedo = base * (1.0 - 0.5 * tread);
        s.height = 1.0 - tread;
    }
#elif PATTERN == 11  // facade: floors of windows
    float wall = 0.88 + 0.22 * noise(uv * 0.4);
    if (abs(n.y) > 0.7) {
        s.albedo = base * (0.8 + 0.3 * wall);
    } else {
        float across = abs(n.x) > abs(n.z) ? p.z : p.x;
        vec2 cell = vec2(across / scale, p.y / 3.3);
        vec2 f = fract(cell);
        vec2 id = floor(cell);
        bool window = id.y >= 1.0 && f.x > 0.18 && f.x < 0.82 && f.y > 0.28 && f.y < 0.84;
        if (window) {
            float pick = hash(id);
            s.albedo = uPatternColor * (0.7 + 0.6 * pick);
            s.metallic = 0.4;
            s.roughness = 0.08;
            s.height = 0.0;
            s.emission = pick > 0.86 ? uPatternColor * 0.6 + vec3(0.05, 0.04, 0.02) : vec3(0.0);
        } else {
            s.albedo = base * wall * (id.y < 1.0 ? 0.8 : 1.0);
            s.height = 1.0;
        }
    }
#elif PATTERN == 12  // number plate
    if (abs(vLocalNormal.z) > 0.5) {
        vec2 q = vLocal.xy;
        bool border = abs(q.x) > 0.245 || abs(q.y) > 0.048;
        float slot = floor((q.x + 0.21) / 0.06);
        vec2 c = vec2(fract((q.x + 0.21) / 0.06), (q.y + 0.035) / 0.07);
        bool inText = q.x > -0.21 && q.x < 0.21 && c.y > 0.0 && c.y < 1.0 && c.x > 0.15 && c.x < 0.85;
        float b = floor(hash(vec2(slot, 7.0)) * 128.0);
        // Seven strokes of a character, each on or off by the slot's bits.
        bool top = c.y > 0.85, mid = abs(c.y - 0.5) < 0.08, bottom = c.y < 0.15;
        bool left = c.x < 0.3, right = c.x > 0.7;
        bool stroke = (top && mod(b, 2.0) >= 1.0) || (mid && mod(floor(b / 2.0), 2.0) >= 1.0) ||
                      (bottom && mod(floor(b / 4.0), 2.0) >= 1.0) ||
                      (left && c.y > 0.5 && mod(floor(b / 8.0), 2.0) >= 1.0) ||
                      (left && c.y <= 0.5 && mod(floor(b / 16.0), 2.0) >= 1.0) ||
                      (right && c.y > 0.5 && mod(floor(b / 32.0), 2.0) < 1.0) ||
                      (right && c.y <= 0.5 && mod(floor(b / 64.0), 2.0) < 1.0);
        if (border || (inText && stroke)) s.albedo = uPatternColor;
    }
#elif PATTERN == 13  // grille
    float slat = step(0.5, fract(vLocal.y / scale));
    s.albedo = base * (0.45 + 0.9 * slat);
    s.height = slat;
#elif PATTERN == 14  // warning stripes
    float band = step(0.5, fract((uv.x + uv.y) / scale));
    s.albedo = mix(base, uPatternColor, band);
    s.height = band;
#endif
    return s;
}
#endif

#if PATTERN != 0
#ifdef BUMPS
// The normal bent by the pattern's height, from how the height and the position change
// across the pixel (no tangents needed).
vec3 bumped(vec3 n, float height) {
    vec3 dpdx = dFdx(vWorld), dpdy = dFdy(vWorld);
    float dhdx = dFdx(height) * uBump, dhdy = dFdy(height) * uBump;
    vec3 r1 = cross(dpdy, n), r2 = cross(n, dpdx);
    float det = dot(dpdx, r1);
    if (abs(det) < 1e-12) return n;
    vec3 gradient = sign(det) * (dhdx * r1 + dhdy * r2);
    return normalize(abs(det) * n - gradient);
}
#endif
#endif

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toCamera = uCameraPos - vWorld;
    float distance = length(toCamera);
    vec3 v = toCamera / max(distance, 1e-4);

#if PATTERN != 0
    Surface s = pattern(uColor.rgb, n, distance);
#ifdef BUMPS
    n = bumped(n, s.height);
#endif
#else
    Surface s = Surface(uColor.rgb, uMetallic, uRoughness, 0.5, vec3(0.0));
#endif

    float ndl = max(dot(n, uToSun), 0.0);
#ifdef SHADOWS
    float shadow = ndl > 0.0 ? sunShadow() : 1.0;
#else
    float shadow = 1.0;
#endif
    vec3 diffuse = s.albedo * (1.0 - 0.75 * s.metallic);
    // Hemisphere ambient: full from the sky, a little less on walls, least from below.
    vec3 ambient = uAmbient * (0.85 + 0.25 * n.y);

    // The highlight's power, x^n, by Schlick's x / (n - n x + x): one division where a
    // power would cost a logarithm and an exponential.
    float shininess = exp2(mix(10.0, 1.5, s.roughness));
    vec3 f0 = mix(vec3(0.04), s.albedo, s.metallic);
    vec3 h = normalize(uToSun + v);
    float ndh = max(dot(n, h), 0.0);
    float highlight = ndh / (shininess - shininess * ndh + ndh) * min((shininess + 2.0) / 8.0, 24.0);
    vec3 specular = f0 * highlight * ndl;

    float facing = 1.0 - max(dot(n, v), 0.0);
    float facing2 = facing * facing;
    vec3 fresnel = f0 + (1.0 - f0) * (facing2 * facing2 * facing);
    vec3 rim = fresnel * uAmbient * (1.0 - s.roughness) * 0.6;

    vec3 colour = diffuse * (ambient + uSunColor * ndl * shadow) + specular * uSunColor * shadow
                  + rim + uEmission + s.emission;
    colour = mix(uFogColor, colour, fogVisibility(distance));
    colour = mix(uHazeColor, colour, 1.0 - smoothstep(uHaze.x, uHaze.y, distance));
    fragColor = vec4(toScreen(colour), uColor.a);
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

// One triangle covering the screen at the far plane, drawn after the opaque items so
// only the pixels they left are shaded. Each corner carries the view ray through it
// (rays run linearly across the screen), so a pixel only normalises its ray to shade
// the sky by elevation, with the sun and a layer of clouds. Powers are built from
// multiplications: on software OpenGL a pow() costs more than the rest of the sky.
const char* const kSkyVertex = R"(#version 330 core
uniform vec3 uRayRight;    // the view ray's change across the screen, per unit of x and y
uniform vec3 uRayUp;
uniform vec3 uRayForward;  // the ray through the middle of the screen
out vec3 vRay;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vRay = uRayForward + uRayRight * p.x + uRayUp * p.y;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragmentBody = VELMAR_SCREEN_GLSL VELMAR_NOISE_GLSL R"(
in vec3 vRay;
uniform vec3 uHorizon;      // linear
uniform vec3 uZenith;
uniform vec3 uGround;
uniform vec3 uToSun;
uniform vec3 uSunGlow;
uniform float uClouds;      // cover, 0..1
uniform vec3 uCloudColor;   // linear
uniform float uTime;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vRay);
    float e = dir.y;
    vec3 colour = e >= 0.0 ? mix(uHorizon, uZenith, sqrt(e))
                           : mix(uHorizon, uGround, sqrt(min(-e * 4.0, 1.0)));
    float s = max(dot(dir, uToSun), 0.0);
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
#ifdef CLOUDS
    // A layer of cloud overhead, drifting slowly, thinning toward the horizon.
    vec2 uv = dir.xz / (max(e, 0.0) + 0.08) * 0.06 + vec2(uTime * 0.0015, uTime * 0.0006);
#ifdef FINE
    float c = noise(uv * 6.0) * 0.7 + noise(uv * 17.0 + 0.31) * 0.3;
#else
    float c = noise(uv * 6.0);
#endif
    float cover = smoothstep(1.0 - uClouds - 0.08, 1.0 - uClouds + 0.22, c);
    cover *= smoothstep(0.0, 0.18, e);
    float lit = 0.72 + 0.28 * smoothstep(0.4, 0.9, c) + 0.35 * s8;
    colour = mix(colour, uCloudColor * lit, cover * 0.92);
    float clear = 1.0 - cover * 0.85;
#else
    float clear = 1.0;
#endif
    float disc = smoothstep(0.99935, 0.9998, s) * 3.0;
    colour += uSunGlow * clear * (disc + s16 * s8 * 0.18) * step(-0.02, e);
    fragColor = vec4(toScreen(colour), 1.0);
}
)";

// Camera-facing streaks, one instance per particle: a capsule from the particle back
// along its trail (a round spot when it has none). Bright, saturated colours (sparks,
// glitter) glow additively; the rest (smoke, dust) blend over what is behind. Both go
// out premultiplied, so one draw with (ONE, ONE_MINUS_SRC_ALPHA) does either.
const char* const kParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;   // x across, y along: -1 the tail end, 1 the head
layout(location = 1) in vec4 aCentreSize;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec3 aTrail;
uniform mat4 uView;
uniform mat4 uProjection;
out vec2 vCoord;      // across, along; in radii, the head's centre at (0, 0)
out float vLength;    // the streak's length in radii
out vec4 vColor;
out float vAdditive;
out float vDistance;
void main() {
    vec3 head = (uView * vec4(aCentreSize.xyz, 1.0)).xyz;
    vec3 tail = (uView * vec4(aCentreSize.xyz + aTrail, 1.0)).xyz;
    float radius = max(aCentreSize.w * 0.5, 1e-5);
    vec2 axis = head.xy - tail.xy;
    float len = length(axis);
    vec2 along = len > 1e-5 ? axis / len : vec2(0.0, 1.0);
    vec2 across = vec2(-along.y, along.x);
    vec3 base = aCorner.y > 0.0 ? head : tail;
    vec3 p = base;
    p.xy += across * aCorner.x * radius + along * aCorner.y * radius;
    vLength = len / radius;
    vCoord = vec2(aCorner.x, aCorner.y > 0.0 ? 1.0 : -1.0 - vLength);
    vColor = aColor;
    float hi = max(max(aColor.r, aColor.g), aColor.b);
    float lo = min(min(aColor.r, aColor.g), aColor.b);
    float saturation = hi > 0.0 ? (hi - lo) / hi : 0.0;
    // Partly additive at most, so sparks keep their colour against a bright sky too.
    vAdditive = 0.7 * max(smoothstep(0.45, 0.75, hi) * smoothstep(0.2, 0.45, saturation),
                          smoothstep(0.9, 1.0, lo));  // white-hot sparks glow too
    vDistance = length(head);
    gl_Position = uProjection * vec4(p, 1.0);
}
)";

const char* const kParticleFragment = "#version 330 core\n" VELMAR_FOG_GLSL R"(
in vec2 vCoord;
in float vLength;
in vec4 vColor;
in float vAdditive;
in float vDistance;
out vec4 fragColor;
void main() {
    float nearest = clamp(vCoord.y, -vLength, 0.0);
    float r = length(vec2(vCoord.x, vCoord.y - nearest));
    if (r >= 1.0) discard;
    float soft = 1.0 - smoothstep(0.0, 1.0, r);
    // Brightest at the head, fading along the trail.
    float trail = vLength > 0.0 ? 1.0 + nearest / (vLength + 1.0) : 1.0;
    float a = vColor.a * soft * soft * trail;
    float visibility = fogVisibility(vDistance);
    vec3 lit = vColor.rgb * (1.0 + vAdditive * 0.25 * (1.0 - r));
    vec3 blended = mix(uFogColor, lit, visibility);
    vec3 rgb = mix(blended, lit * visibility, vAdditive) * a;
    fragColor = vec4(rgb, a * (1.0 - vAdditive));
}
)";

// How far each pixel moved since the last frame, for motion blur: the object's and the
// camera's motion together, in screen units packed into 0..1 (red, green), and how far
// the pixel is, packed into 16 bits (blue, alpha) so the blur can tell near from far.
const char* const kVelocityVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModelViewProj;
uniform mat4 uPreviousModelViewProj;
out vec4 vNow;
out vec4 vBefore;
void main() {
    vNow = uModelViewProj * vec4(aPosition, 1.0);
    vBefore = uPreviousModelViewProj * vec4(aPosition, 1.0);
    gl_Position = vNow;
}
)";

const char* const kVelocityFragment = R"(#version 330 core
in vec4 vNow;
in vec4 vBefore;
uniform float uRange;   // the longest motion kept, in screen units (0..1 across)
uniform float uFar;
out vec4 fragColor;
void main() {
    vec2 now = vNow.xy / vNow.w, before = vBefore.xy / max(vBefore.w, 1e-4);
    vec2 moved = (now - before) * 0.5;
    if (vBefore.w <= 0.0) moved = vec2(0.0);
    float depth = clamp(log2(1.0 + max(vNow.w, 0.0)) / log2(1.0 + uFar), 0.0, 1.0);
    float high = floor(depth * 255.0) / 255.0;
    float low = fract(depth * 255.0);
    fragColor = vec4(clamp(moved / uRange, -1.0, 1.0) * 0.5 + 0.5, high, low);
}
)";

// Contact shadows: the ground under a car body darkens where the sky's light cannot
// reach it. A box round the body's footprint is drawn; each of its pixels finds the
// surface already drawn there from the depth, and the nearer that surface lies under
// the body, the darker it turns. What is not under the body (the body itself, the
// sky) keeps its colour.
const char* const kContactVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModelViewProj;
void main() { gl_Position = uModelViewProj * vec4(aPosition, 1.0); }
)";

const char* const kContactFragment = R"(#version 330 core
uniform sampler2D uDepth;
uniform mat4 uInverseViewProj;
uniform vec2 uTargetSize;
uniform vec3 uCentre;   // the body's box: centre, axes and half sizes
uniform mat3 uAxes;
uniform vec3 uHalf;
out vec4 fragColor;
void main() {
    vec2 uv = gl_FragCoord.xy / uTargetSize;
    float depth = texture(uDepth, uv).r;
    if (depth >= 1.0) discard;
    vec4 world = uInverseViewProj * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    vec3 local = (world.xyz / world.w - uCentre) * uAxes;
    vec2 outside = max(abs(local.xz) - uHalf.xz, 0.0);
    float reach = 1.0 - smoothstep(0.0, 1.0, length(outside));
    // Under the body only, and fading a metre or so below it.
    float below = smoothstep(-uHalf.y * 0.4, -uHalf.y * 0.9, local.y) *
                  (1.0 - smoothstep(uHalf.y + 0.4, uHalf.y + 1.4, -local.y));
    fragColor = vec4(0.0, 0.0, 0.0, 0.7 * reach * below);
}
)";

const char* const kScreenVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Motion blur: each pixel averaged along the way things moved round it, a streak in
// place of a double image. A nearer sample adds to the streak when its own motion
// reaches this pixel (a moving thing smears over what is behind it); a farther one when
// this pixel's motion reaches it. So what moves with the camera (the car it follows)
// stays sharp, and the world rushing past it streaks.
const char* const kBlurFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uImage;
uniform sampler2D uVelocity;
uniform float uRange;
uniform float uAmount;   // the share of the frame's motion the streak covers
out vec4 fragColor;
vec2 motionOf(vec4 t) { return (t.rg * 2.0 - 1.0) * uRange * uAmount; }
float depthOf(vec4 t) { return t.b + t.a / 255.0; }
void main() {
    vec4 centre = texture(uVelocity, vUv);
    vec2 own = motionOf(centre);
    float near = depthOf(centre);
    // The strongest motion round about: a still pixel beside a moving thing streaks too.
    vec2 motion = own;
    float reach = uRange * uAmount * 0.5;
    for (int i = 0; i < 8; ++i) {
        float a = float(i) * 0.7854;
        vec2 offset = vec2(cos(a), sin(a)) * reach * (i % 2 == 0 ? 1.0 : 0.5);
        vec2 m = motionOf(texture(uVelocity, vUv + offset));
        if (dot(m, m) > dot(motion, motion)) motion = m;
    }
    vec3 colour = texture(uImage, vUv).rgb;
    if (dot(motion, motion) < 1e-6) {
        fragColor = vec4(colour, 1.0);
        return;
    }
    vec3 sum = colour;
    float weight = 1.0;
    float ownReach = length(own) * 0.5 + 1e-4;
    for (int i = 0; i < 10; ++i) {
        float t = (float(i) + 0.5) / 10.0 - 0.5;
        vec2 uv = vUv + motion * t;
        vec4 s = texture(uVelocity, uv);
        float along = length(motion * t);
        bool nearer = depthOf(s) < near - 0.004;
        float w = nearer ? step(along, length(motionOf(s)) * 0.5 + 1e-4) : step(along, ownReach);
        sum += texture(uImage, uv).rgb * w;
        weight += w;
    }
    fragColor = vec4(sum / weight, 1.0);
}
)";

// The finished picture onto the output: edge smoothing (FXAA) where the level has no
// multisampling, a little sharpening when the scene was drawn smaller than the screen,
// a soft vignette, and the slow-motion look: colours drained toward a cool grey with
// darker corners.
const char* const kFinishFragmentBody = R"(
in vec2 vUv;
uniform sampler2D uImage;
uniform vec2 uTexel;       // one texel of uImage
uniform float uSharpen;
uniform float uVignette;
uniform float uSlowMotion; // 0..1
out vec4 fragColor;

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 at(vec2 uv) { return texture(uImage, uv).rgb; }

#ifdef SMOOTH
// Edge smoothing on five exact reads (the pixel and its four neighbours; an exact read
// costs software OpenGL far less than a filtered one). Where the colour bends sharply
// across the pixel, along a row or a column, an edge runs through it, and the pixel
// takes in half of its two neighbours across that edge: the stairs along the edge turn
// into a ramp.
vec3 smoothed() {
    ivec2 c = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(uImage, 0) - 1;
    vec3 m = texelFetch(uImage, c, 0).rgb;
    vec3 e = texelFetch(uImage, min(c + ivec2(1, 0), last), 0).rgb;
    vec3 w = texelFetch(uImage, max(c - ivec2(1, 0), ivec2(0)), 0).rgb;
    vec3 n = texelFetch(uImage, min(c + ivec2(0, 1), last), 0).rgb;
    vec3 s = texelFetch(uImage, max(c - ivec2(0, 1), ivec2(0)), 0).rgb;
    // How sharply the colour bends across the pixel, each way (all three channels: an
    // edge between two colours of one brightness is an edge too).
    float across = dot(abs(e + w - 2.0 * m), vec3(1.0));
    float up = dot(abs(n + s - 2.0 * m), vec3(1.0));
    vec3 blend = across > up ? (e + w) * 0.5 : (n + s) * 0.5;
    return mix(m, blend, smoothstep(0.08, 0.5, max(across, up)) * 0.5);
}
#endif

void main() {
#ifdef SMOOTH
    vec3 c = smoothed();
#else
    vec3 c = at(vUv);
#endif
#ifdef SHARPEN
    vec3 around = at(vUv + vec2(uTexel.x, 0.0)) + at(vUv - vec2(uTexel.x, 0.0)) +
                  at(vUv + vec2(0.0, uTexel.y)) + at(vUv - vec2(0.0, uTexel.y));
    c = max(c + uSharpen * (c - around * 0.25), vec3(0.0));
#endif
    float grey = luma(c);
    c = mix(c, vec3(grey) * vec3(0.9, 0.97, 1.1), 0.75 * uSlowMotion);
    c = mix(c, c * c * (3.0 - 2.0 * c), 0.35 * uSlowMotion);  // a touch more contrast
    vec2 d = vUv - 0.5;
    float corner = smoothstep(0.12, 0.55, dot(d, d) * 2.0);
    c *= 1.0 - (uVignette + 0.45 * uSlowMotion) * corner;
    fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

#undef VELMAR_FOG_GLSL
#undef VELMAR_SCREEN_GLSL
#undef VELMAR_NOISE_GLSL

namespace {
std::string variant(const char* body, const std::string& defines) {
    return std::string("#version 330 core\n") + defines + body;
}

// What a lit variant is built with: its pattern, and whether it needs the object's own
// coordinates (patterns laid on the object rather than on the world).
std::string litDefines(int pattern, bool bumps, bool shadows) {
    std::string d = "#define PATTERN " + std::to_string(pattern) + "\n";
    static const int kLocal[] = {1, 7, 10, 12, 13};  // asphalt, wood, tyre, plate, grille
    for (int p : kLocal) {
        if (p == pattern) d += "#define LOCAL\n";
    }
    if (bumps) d += "#define BUMPS\n";
    if (shadows) d += "#define SHADOWS\n";
    return d;
}
}  // namespace

std::string litVertex(int pattern, bool bumps, bool shadows) {
    return variant(kLitVertexBody, litDefines(pattern, bumps, shadows));
}

std::string litFragment(int pattern, bool bumps, bool shadows) {
    return variant(kLitFragmentBody, litDefines(pattern, bumps, shadows));
}

std::string skyFragment(bool clouds, bool fine) {
    return variant(kSkyFragmentBody, std::string(clouds ? "#define CLOUDS\n" : "") +
                                         (fine ? "#define FINE\n" : ""));
}

std::string finishFragment(bool smooth, bool sharpen) {
    return variant(kFinishFragmentBody, std::string(smooth ? "#define SMOOTH\n" : "") +
                                            (sharpen ? "#define SHARPEN\n" : ""));
}

}  // namespace velmar::glsl
