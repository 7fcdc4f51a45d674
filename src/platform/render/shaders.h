// The renderer's GLSL ES 3.00 shaders. World shaders end in Colorize(), the
// post-processing tint; since it is linear in the colour, applying it per
// object equals applying it to the finished world image, blending included.
// Any thread (constant text).
#pragma once

namespace fw::shaders {

constexpr const char* kColorize = R"(
uniform vec4 uTint;  // colorize: rgb, and alpha as the amount
vec3 Colorize(vec3 c) {
  float grey = dot(c, vec3(0.299, 0.587, 0.114));
  return mix(c, grey * uTint.rgb, uTint.a);
}
)";

// Lit primitives. Normals come from the screen-space derivatives of the world
// position, which shades every triangle flat and lights planes from both sides.
constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec3 vWorld;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  gl_Position = uViewProj * world;
}
)";

constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uLightDir;    // toward the light
uniform vec3 uSkyLight;    // ambient from above
uniform vec3 uGroundLight; // ambient from below
uniform vec3 uSunLight;
uniform vec3 uEye;
uniform float uLit;  // 0: the plain colour (outlines)
out vec4 fragColor;
void main() {
  vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
  if (dot(n, uEye - vWorld) < 0.0) n = -n;
  vec3 ambient = mix(uGroundLight, uSkyLight, n.y * 0.5 + 0.5);
  vec3 light = mix(vec3(1.0), ambient + uSunLight * max(dot(n, uLightDir), 0.0), uLit);
  fragColor = vec4(Colorize(uColor.rgb * light), uColor.a);
}
)";

// Textured quads: screen images (pixel space) and world sprites. vShape is the
// point relative to the shape's centre, in the units of uHalfSize and uRadius.
constexpr const char* kQuadVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aShape;
uniform mat4 uMvp;
out vec2 vUv;
out vec2 vShape;
void main() {
  vUv = aUv;
  vShape = aShape;
  gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

constexpr const char* kShapeFragment = R"(
in vec2 vUv;
in vec2 vShape;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec2 uHalfSize;
uniform float uRadius;
uniform float uRadialFill;  // clockwise from twelve o'clock; 1 or more shows all
out vec4 fragColor;
const float kTau = 6.2831853;
void main() {
  vec4 c = texture(uTex, vUv) * uColor;
  if (uRadius > 0.0) {
    vec2 q = abs(vShape) - (uHalfSize - vec2(uRadius));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - uRadius;
    c.a *= clamp(0.5 - d / max(fwidth(d), 1e-4), 0.0, 1.0);
  }
  if (uRadialFill < 1.0) {
    float turn = fract(atan(vShape.x, vShape.y) / kTau + 1.0);
    if (turn > uRadialFill) discard;
  }
  if (c.a <= 0.0) discard;
  fragColor = vec4(Colorize(c.rgb), c.a);
}
)";

// Text from the signed-distance atlas (128 on the glyph's edge).
constexpr const char* kTextFragment = R"(
in vec2 vUv;
in vec2 vShape;
uniform sampler2D uTex;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
  float d = texture(uTex, vUv).r;
  float w = max(fwidth(d), 1e-3) * 0.75;
  float a = smoothstep(0.5 - w, 0.5 + w, d) * uColor.a;
  if (a <= 0.0) discard;
  fragColor = vec4(Colorize(uColor.rgb), a);
}
)";

// The sky: a full-screen triangle with a vertical gradient, at the far plane so
// that under a world it fills only what nothing opaque covers.
constexpr const char* kSkyVertex = R"(#version 300 es
out float vHeight;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vHeight = p.y * 0.5 + 0.5;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(
in float vHeight;
uniform vec4 uTop;
uniform vec4 uBottom;
out vec4 fragColor;
void main() {
  fragColor = vec4(Colorize(mix(uBottom.rgb, uTop.rgb, clamp(vHeight, 0.0, 1.0))), 1.0);
}
)";

// Fragment shaders start with this, then kColorize, then their body.
constexpr const char* kFragmentHeader = "#version 300 es\nprecision highp float;\n";

}  // namespace fw::shaders
