// Geometry of the primitives as triangle lists of positions (three floats a
// vertex; closed shapes counter-clockwise seen from outside). Unit shapes fit the cube
// [-0.5, 0.5]^3 and are sized by scaling; the capsule is built to its size, as
// scaling would squash its round ends. Any thread (constant data).
#pragma once

#include <vector>

namespace fw::meshes {

std::vector<float> Box();
std::vector<float> Sphere();    // diameter 1
std::vector<float> Cylinder();  // along Y, diameter 1, height 1
std::vector<float> Plane();     // XZ, facing +Y
// Along Y: total height `height` (at least the diameter), radius `radius`.
std::vector<float> Capsule(float radius, float height);

}  // namespace fw::meshes
