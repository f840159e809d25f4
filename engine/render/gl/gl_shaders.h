// GLSL 3.30 sources of the GL backend's programs.
#pragma once

namespace engine::gl {

// Shared by every surface and the terrain (both stages): the sky gradient (reflections), light
// and fog.
inline constexpr const char* kCommon = R"(
uniform vec3 uCameraPos;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform int uFogMode;      // 0 off, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 uFogColor;
uniform vec3 uFogParams;   // start, end, density

vec3 skyGradient(vec3 d) {
  float y = d.y;
  if (y >= 0.0) return mix(uHorizon, uZenith, pow(y, 0.55));
  return mix(uHorizon, uGround, pow(min(-y * 3.0, 1.0), 0.6));
}

float fogFactor(vec3 worldPos) {
  float d = length(worldPos - uCameraPos);
  if (uFogMode == 1) return clamp((uFogParams.y - d) / (uFogParams.y - uFogParams.x), 0.0, 1.0);
  if (uFogMode == 2) return exp(-uFogParams.z * d);
  if (uFogMode == 3) { float k = uFogParams.z * d; return exp(-k * k); }
  return 1.0;
}

// Soft hemisphere ambient plus a warm wrapped sun.
vec3 diffuseLight(vec3 n) {
  float ndl = max(dot(n, uToSun), 0.0);
  float sky = 0.5 + 0.5 * n.y;
  vec3 ambient = uAmbient * mix(0.7, 1.1, sky);
  return ambient + uSunColor * ndl;
}
)";

// Surface programs are built per shader mode (MODE, see kSurfaceFragment) and lighting: with
// VERTEX_LIT (the low preset) the sun, the sky's reflection and the fog are worked out per
// vertex, and the fragments only blend them: a software rasteriser pays per pixel.
inline constexpr const char* kSurfaceVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec2 aUv;
layout(location = 8) in mat4 aModel;
uniform mat4 uViewProjection;
uniform vec4 uMainST;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
out vec2 vLocalUv;
out vec4 vClip;
out vec3 vVertexLight;  // the sun per vertex, for passes without per-pixel lights
#ifdef VERTEX_LIT
out vec4 vSheen;  // the sky seen in the surface (rgb) and the fresnel term (a)
out float vFog;
#endif
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vWorldPos = world.xyz;
  vNormal = transpose(inverse(mat3(aModel))) * aNormal;
  vec3 n = normalize(vNormal);
  vVertexLight = diffuseLight(n);
#ifdef VERTEX_LIT
  vec3 v = normalize(uCameraPos - world.xyz);
  vSheen = vec4(skyGradient(reflect(-v, n)), 0.04 + 0.96 * pow(1.0 - max(dot(n, v), 0.0), 5.0));
  vFog = fogFactor(world.xyz);
#endif
  vColor = aColor;
  vUv = aUv * uMainST.xy + uMainST.zw;
  vLocalUv = aUv;
  gl_Position = uViewProjection * world;
  vClip = gl_Position;
}
)";

// MODE has to be defined ahead of this source; as uMode is a constant, each program keeps a single
// branch. Gloss sets the highlight's exponent as a power of two: 0.2 gives exp2(3) = 8, scaled by
// (8 + 8) / 32 = 0.5, so tighter highlights are also brighter. Fresnel runs from 0.04 face on to 1
// at grazing angles, which makes glass more opaque towards its edges. Back faces turn their normal
// only in the per-pixel path. Fog fades additive particles to black, since blending them towards
// the fog colour would add that colour to the picture.
inline constexpr const char* kSurfaceFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in vec2 vLocalUv;
in vec4 vClip;
in vec3 vVertexLight;
#ifdef VERTEX_LIT
in vec4 vSheen;
in float vFog;
#endif
const int uMode = MODE;  // 0 lit, 1 paint, 2 glass, 3 unlit, 4 vertex colour, 5 particle, 6 additive particle, 7 mirror
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform sampler2D uReflectionTex;
uniform float uGloss;
uniform float uSpecular;
uniform float uReflection;
uniform float uUseFog;
uniform int uPixelLights;
out vec4 fragColor;
void main() {
  vec4 base = uColor * texture(uMainTex, vUv);
  if (uMode <= 1) base.rgb *= vColor.rgb;  // lit and paint take vertex colours (white when a mesh has none)
  vec3 color;
  float alpha = base.a;
  if (uMode >= 3 && uMode <= 6) {
    if (uMode >= 4) { base *= vColor; alpha = base.a; }
    // Particles with a ground fade carry (unused, ground height, fade height) as their normal.
    if (uMode >= 5 && vNormal.z > 0.0) alpha *= clamp((vWorldPos.y - vNormal.y) / vNormal.z, 0.0, 1.0);
    color = base.rgb;
  } else {
#ifdef VERTEX_LIT
    vec3 light = vVertexLight;
    float specular = 0.0;
    float fresnel = vSheen.a;
    vec3 reflected = vSheen.rgb;
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCameraPos - vWorldPos);
    vec3 h = normalize(uToSun + v);
    float ndl = max(dot(n, uToSun), 0.0);
    float power = exp2(uGloss * 10.0 + 1.0);
    float specular = pow(max(dot(n, h), 0.0), power) * uSpecular * (power + 8.0) / 32.0 * ndl;
    vec3 light = diffuseLight(n);
    if (uPixelLights == 0) { light = vVertexLight; specular = 0.0; }
    float fresnel = 0.04 + 0.96 * pow(1.0 - max(dot(n, v), 0.0), 5.0);
    vec3 reflected = skyGradient(reflect(-v, n));
#endif
    if (uMode == 2) {
      color = base.rgb * light * 0.5 + reflected * uReflection * mix(0.25, 1.0, fresnel) + uSunColor * specular;
      alpha = mix(base.a, 1.0, fresnel);
    } else if (uMode == 7) {
      // The reflection camera drew what this camera sees mirrored, pixel for pixel.
      vec3 mirrored = texture(uReflectionTex, vClip.xy / vClip.w * 0.5 + 0.5).rgb * uColor.rgb;
      color = mix(base.rgb * light, mirrored, uReflection * mix(0.75, 1.0, fresnel)) + uSunColor * specular;
      alpha = 1.0;
    } else {
      color = base.rgb * light + uSunColor * specular;
      if (uMode == 1) color = mix(color, reflected, uReflection * mix(0.35, 1.0, fresnel));
    }
  }
  if (uUseFog > 0.5) {
#ifdef VERTEX_LIT
    float f = vFog;
#else
    float f = fogFactor(vWorldPos);
#endif
    color = uMode == 6 ? color * f : mix(uFogColor, color, f);
  }
  fragColor = vec4(color, alpha);
}
)";

// With CHEAP_GROUND (the low preset) the ground has no detail texture, and its light and fog are
// worked out per vertex.
inline constexpr const char* kTerrainVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 4) in vec2 aUv;
layout(location = 8) in mat4 aModel;
uniform mat4 uViewProjection;
uniform vec4 uColor;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
#ifdef CHEAP_GROUND
out vec3 vLight;
out float vFog;
#endif
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vWorldPos = world.xyz;
  vNormal = mat3(aModel) * aNormal;
#ifdef CHEAP_GROUND
  vLight = uColor.rgb * diffuseLight(normalize(vNormal));
  vFog = fogFactor(world.xyz);
#endif
  vUv = aUv;
  gl_Position = uViewProjection * world;
}
)";

// Layers are tiled by world x and z, not by the mesh's UVs, so a tile of 8 repeats every 8 metres
// and the textures must wrap. Dividing by the weight sum keeps brightness even where the splat
// does not add up to one: weights of 0.5 and 0.3 count as 0.625 and 0.375. The 1e-3 floor turns an
// empty splat black instead of dividing by zero. In the cheap path vLight already contains uColor,
// so multiplying by it again would tint twice. Tile sizes must not be zero.
inline constexpr const char* kTerrainFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
#ifdef CHEAP_GROUND
in vec3 vLight;
in float vFog;
#endif
uniform sampler2D uSplat;
uniform sampler2D uLayer0;
uniform sampler2D uLayer1;
uniform sampler2D uLayer2;
uniform sampler2D uLayer3;
uniform sampler2D uDetail;
uniform vec4 uTiles;       // metres per repeat of each layer
uniform float uDetailTile;
uniform vec4 uColor;
uniform vec3 uLayerColors[4];  // CHEAP_GROUND: each layer's mean colour
out vec4 fragColor;
void main() {
  vec4 w = texture(uSplat, vUv);
  float total = max(w.r + w.g + w.b + w.a, 1e-3);
  vec2 p = vWorldPos.xz;
#ifdef CHEAP_GROUND
  // Two reads a pixel instead of five: the layers' mean colours by the weights, the grain from
  // the detail texture.
  vec3 albedo = (uLayerColors[0] * w.r + uLayerColors[1] * w.g + uLayerColors[2] * w.b + uLayerColors[3] * w.a) / total;
  albedo *= mix(0.75, 1.25, texture(uDetail, p / uDetailTile).r);
  fragColor = vec4(mix(uFogColor, albedo * vLight, vFog), 1.0);
#else
  vec3 albedo = (texture(uLayer0, p / uTiles.x).rgb * w.r + texture(uLayer1, p / uTiles.y).rgb * w.g +
                 texture(uLayer2, p / uTiles.z).rgb * w.b + texture(uLayer3, p / uTiles.w).rgb * w.a) / total;
  float detail = texture(uDetail, p / uDetailTile).r;
  albedo *= mix(0.8, 1.2, detail);
  vec3 n = normalize(vNormal);
  vec3 color = albedo * uColor.rgb * diffuseLight(n);
  color = mix(uFogColor, color, fogFactor(vWorldPos));
  fragColor = vec4(color, 1.0);
#endif
}
)";

// The sky: one triangle over the screen. The view ray is linear across the screen, so the
// vertices work it out. With CHEAP_SKY (the low preset) the clouds are read from a texture of
// the same noise instead of being worked out per pixel, and the sun's powers are products.
inline constexpr const char* kSkyVertex = R"(
uniform mat4 uInverseViewProjection;
out vec3 vRay;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
  vec4 near = uInverseViewProjection * vec4(p, -1.0, 1.0);
  vRay = far.xyz / far.w - near.xyz / near.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// s is the cosine of the angle to the sun, so uSunDisk must have unit length. The cheap products
// match the powers: 128 + 128 + 128 + 16 = 400 and 8 + 4 = 12. A uSunSize of 0.03 puts the disk's
// soft edge between 0.9994 and 0.99955; zero skips disk, glow and halo. Clouds lie on a flat layer
// overhead: the 0.12 keeps the division finite at the horizon, where cover also fades to nothing.
// The octave weights add up to 1, so with uClouds at 0.25 noise shows only above 0.75.
inline constexpr const char* kSkyFragment = R"(
in vec3 vRay;
uniform vec3 uSunDisk;     // towards the sun
uniform vec3 uSunTint;
uniform float uSunSize;
uniform float uClouds;
uniform vec3 uCloudColor;
uniform sampler2D uCloudTex;  // CHEAP_SKY: the three octaves of noise() over 16 x 16 of its cells
out vec4 fragColor;

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1, 0)), u.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), u.x), u.y);
}
void main() {
  vec3 d = normalize(vRay);
  vec3 color = skyGradient(d);
  float s = max(dot(d, uSunDisk), 0.0);
#ifdef CHEAP_SKY
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16, s64 = s32 * s32, s128 = s64 * s64;
  float glow = s128 * s128 * s128 * s16, halo = s8 * s4, around = s4;
#else
  float glow = pow(s, 400.0), halo = pow(s, 12.0);
#endif
  if (uSunSize > 0.0) {
    float disk = smoothstep(1.0 - uSunSize * 0.02, 1.0 - uSunSize * 0.015, s);
    color += uSunTint * (glow * 0.5 + halo * 0.18) + uSunTint * disk;
  }
  if (uClouds > 0.0 && d.y > 0.0) {
    vec2 q = d.xz / (d.y + 0.12) * 1.6;
#ifdef CHEAP_SKY
    float c = texture(uCloudTex, q / 16.0).r;
#else
    float c = noise(q) * 0.55 + noise(q * 2.3 + 7.1) * 0.3 + noise(q * 5.1 + 3.3) * 0.15;
#endif
    float cover = smoothstep(1.0 - uClouds, 1.15 - uClouds * 0.5, c) * smoothstep(0.0, 0.25, d.y);
#ifndef CHEAP_SKY
    float around = pow(s, 4.0);
#endif
    vec3 cloud = uCloudColor * (0.85 + 0.25 * around);
    color = mix(color, cloud, cover * 0.9);
  }
  fragColor = vec4(color, 1.0);
}
)";

// Positions arrive in the units of uScreen with y pointing down, and clip space has y pointing up,
// hence the subtraction in y. On a 1280 x 720 screen (0, 0) becomes (-1, 1), and (640, 180)
// becomes (0, 0.5). Both components of uScreen must be non-zero. Depth is constant, so overlapping
// elements are not sorted by it and draw order has to decide.
inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// The texture multiplies the vertex colour in all four channels, so a plain coloured shape needs a
// white texel to come out in its own colour. Alpha is passed on without being multiplied into the
// colour, which the blend state has to allow for.
inline constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// No matrix is applied: corners must already be in normalised device coordinates, with any
// correction for the screen's aspect ratio made before upload. aLocal is the corner's place within
// its own sprite, measured from the centre, and its interpolated length gives the fragment stage
// the distance to fade by.
inline constexpr const char* kFlareVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec4 aColor;
out vec2 vLocal;
out vec4 vColor;
void main() {
  vLocal = aLocal;
  vColor = aColor;
  gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";

// Brightness falls from full at the sprite's centre to zero at a local radius of 1; halfway out it
// is 0.5 to the power 2.2, about 0.22. The corners of a quad reaching (1, 1) lie at 1.41, where
// the max() keeps the base of pow() from going negative, which GLSL leaves undefined. Vertex alpha
// is folded into the colour and the output alpha is fixed at 1, so black pixels vanish only under
// additive blending.
inline constexpr const char* kFlareFragment = R"(
in vec2 vLocal;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r = length(vLocal);
  float glow = pow(max(1.0 - r, 0.0), 2.2);
  fragColor = vec4(vColor.rgb * glow * vColor.a, 1.0);
}
)";

}  // namespace engine::gl
