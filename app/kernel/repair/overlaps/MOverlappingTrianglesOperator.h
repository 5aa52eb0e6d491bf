#pragma once
// Decides whether two triangles of a mesh lie on each other: nearly parallel (or nearly
// anti-parallel), overlapping when seen along their common normal, and closer than a
// distance where they overlap. The inside/outside decisions are exact: they are made on
// integer corners in a rotated frame. One operator serves one thread; it allocates nothing
// per pair.
#include <cstdint>

#include "kernel/mesh/elements/MStlOperand.h"

class MStlBase;
struct MStlTriangle;

class MOverlappingTrianglesOperator : public MStlBaseOperator {
public:
    enum : uint32_t {
        FACE_TO_FACE = 1, // anti-parallel pairs
        FACE_TO_BACK = 2  // parallel pairs
    };

    MOverlappingTrianglesOperator() = default;
    // The parameters of a prototype; the working members start empty.
    MOverlappingTrianglesOperator(const MOverlappingTrianglesOperator& prototype);
    MOverlappingTrianglesOperator& operator=(const MOverlappingTrianglesOperator&) = delete;

    // True when triangleA and triangleB overlap within the tolerances.
    bool Run() override;
    // The same test on corners given directly (x, y, z of corner 0, 1, 2), for callers that
    // keep the corners of many triangles together.
    bool RunOnCorners(const int32_t a[9], const int32_t b[9]);

    MStlBase* mesh = nullptr;
    uint32_t faceMode = 0;
    double distance = 0.0;
    double cosAngle = 0.0;
    const MStlTriangle* triangleA = nullptr;
    const MStlTriangle* triangleB = nullptr;

    // Working members, meaningful only during one Run.
    double planeA[4] = {0, 0, 0, 0};
    double planeB[4] = {0, 0, 0, 0};
    double commonPlane[4] = {0, 0, 0, 0};
    struct Frame {
        double a = 0, b = 0, c = 1, r = 0;
        // 0 turned by (a, b, c, r), 1 identity, 2 half turn about x.
        int kind = 1;
        void Apply(const double p[3], double out[3]) const;
    } frame;
    // Rotated corners, truncated toward zero: a rotated coordinate can exceed 32 bits.
    int64_t corners[6][3] = {};
    double framePlanes[2][4] = {};
    // [t][k][e]: corner k of the other triangle against edge e of triangle t.
    int8_t sides[2][3][3] = {};
    __int128 sideValues[2][3][3] = {};
    int8_t orientation[2] = {0, 0};

private:
    bool ComputePlanes(const int32_t* const c[2]);
    void ComputeFrame();
    void TransformCorners(const int32_t* const c[2]);
    bool TestOverlap();
    bool EdgesCrossNear(int i, int j) const;
};
