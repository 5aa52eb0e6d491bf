#pragma once
// The directions a drafted cavity's wall takes at a point of its border: each wall that
// is steeper than the draft angle is tilted by the angle, away from the pull; where two
// drafted walls meet, their common line, or at a very sharp corner three directions (the
// two walls' and one between them) so that the drafted walls close round the corner.
#include <cstdint>
#include <vector>

struct MtlDraftVector {
    double x = 0, y = 0, z = 0;
};

struct MtlDraftParameters {
    bool upward = false; // the draft runs towards +Z (the upper half)
    bool wallSide = false;
    int mode = 1; // 1: walls rising where upward equals wallSide are drafted, 2: the others
    double angle = 0; // degrees, 0..60
    float sinAngle = 0;
};

// |angle| held at 60 degrees at most.
MtlDraftParameters DraftParameters(bool upward, bool wallSide, double angle);
// A triangle within the draft angle of vertical that is not horizontal.
bool IsDraftWall(const MtlDraftParameters& p, float nx, float ny, float nz);

// The wall normal tilted by the draft angle from its XY part (nx, ny): unit length, its Z
// negative when drafting upwards; false for a zero XY part.
bool DraftWallNormal(const MtlDraftParameters& p, double nx, double ny, MtlDraftVector& n);
// The direction down (or up) the drafted wall of normal n.
MtlDraftVector WallDirection(const MtlDraftParameters& p, const MtlDraftVector& n);

// The directions at a border point whose walls before and after it (normals nA, nB) are
// both drafted; `toNext` the XY step to the next border point, `turn` the pseudo-angle
// (0..4) from the previous point to the next. One direction, or three in the order wall
// A, corner, wall B.
std::vector<MtlDraftVector> CornerDirections(const MtlDraftParameters& p, const MtlDraftVector& nA,
                                             const MtlDraftVector& nB, double toNextX, double toNextY, double turn);
