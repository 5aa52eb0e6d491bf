#pragma once
// Maps points into the frame of a plane's normal (a, b, c): kind 6, the only kind there is,
// turns the frame so that its third axis runs along the normal; with l = sqrt(a² + b²)
// given by the caller, x' = (x·b − y·a)/l, y' = (x·a + y·b)·c/l − z·l, z' = a·x + b·y + c·z.
// A normal along the z axis (l = 0) leaves the point as it is, or turns it half round the
// y axis (x and z negated) when it points down. For a unit normal the frame is right-handed,
// so a ring that runs clockwise seen from the normal's side runs clockwise in x', y'.
#include <cstdint>

struct MPlaneFrameProjection {
    static constexpr int32_t KIND_NORMAL_FRAME = 6;

    MPlaneFrameProjection(int32_t kind, double a, double b, double c, double l) : kind(kind), a(a), b(b), c(c), l(l) {}

    // Kinds other than 6 leave the point unchanged.
    void Map(double& x, double& y, double& z) const;

    int32_t kind;
    double a, b, c, l;
};

// The kind-6 map itself, shared with the axis projection's rotation mode.
void MapIntoNormalFrame(double& x, double& y, double& z, double a, double b, double c, double l);
