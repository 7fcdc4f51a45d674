// The vertices of the renderer's flat quads (screen images and labels, world
// sprites, particles and 3D labels), as its quad shaders read them.
#pragma once

#include <vector>

#include "platform/math.h"

namespace fw {

// A quad vertex: position, texture coordinate, point relative to the shape's centre.
struct QuadVertex {
  float x, y, z, u, v, sx, sy;
};

// Adds the two triangles of the rectangle (x0, y0)-(x1, y1) in a plane; `shape`
// gives the shape coordinates at the corners.
inline void AddRect(std::vector<QuadVertex>& out, float x0, float y0, float x1, float y1, float u0,
                    float v0, float u1, float v1, Vec2 shape0 = {}, Vec2 shape1 = {}) {
  QuadVertex a{x0, y0, 0, u0, v0, shape0.x, shape0.y}, b{x1, y0, 0, u1, v0, shape1.x, shape0.y},
      c{x1, y1, 0, u1, v1, shape1.x, shape1.y}, d{x0, y1, 0, u0, v1, shape0.x, shape1.y};
  out.insert(out.end(), {a, b, c, a, c, d});
}

}  // namespace fw
