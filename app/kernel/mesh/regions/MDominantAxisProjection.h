#pragma once
// Maps points into a frame whose third axis is a direction: an exact axis permutation
// for the six axis directions (modes 0-5), a rotation for any unit direction (mode 6).
#include <cstdint>

struct MStlTriangle;

struct MDominantAxisProjection {
    double x = 0, y = 0, z = 0;
    double rx = 0, ry = 0, rz = 0;
    double scratch = 0;
    // 0 -Z, 1 +Z, 2 -Y, 3 +Y, 4 -X, 5 +X, 6 rotation
    int32_t mode = 1;
    double nx = 0, ny = 0, nz = 1;
    double nxy = 0;

    void SetFromTriangleNormal(const MStlTriangle* t);
    void SetFromDirection(const double v[3]);
    // Rotation mode for a unit direction.
    void SetRotation(double dx, double dy, double dz);
    bool FacesDirection(const MStlTriangle* t) const;
    void Project();
    void Unproject();
};
