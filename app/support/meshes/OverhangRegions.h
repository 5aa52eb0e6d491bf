#pragma once
// The overhang regions of a mesh in its current placement: the connected areas of
// triangles facing down within an angle of straight down, which need support when built;
// and the hanging low points, corners below all their neighbours that no such area holds.
#include <cstdint>
#include <vector>

class MStlBase;
struct MStlPoint;
struct MStlTriangle;

// The number of overhang regions at the angle (degrees): triangles whose normal's z is
// below -cos(angle) (strictly), joined across edges that have exactly one other triangle,
// running the edge the opposite way. Reads the mesh; each triangle's scratch byte is left
// 1 on the triangles of a counted region and 0 elsewhere. -1 for a mesh that is not in
// standard storage (its triangles cannot be walked), or for an angle that is not a number.
int CountOverhangRegions(MStlBase& mesh, float angle);

// What the support search looks for. A triangle resting on the floor (every corner at most
// `floorTolerance` above `floorZ`) stands on it and needs nothing; `excluded` triangles
// (those that already have a support) are never taken.
struct OverhangSearch {
    float angle = 45.0f;
    bool hasFloor = false;
    int32_t floorZ = 0;
    int32_t floorTolerance = 0;
    std::vector<const MStlTriangle*> excluded;
};

struct OverhangFindings {
    // Each region's triangles, regions in the order of their first triangle in the mesh.
    std::vector<std::vector<MStlTriangle*>> regions;
    // Corners strictly lower than every corner they share a triangle with, above the floor,
    // on no region and no excluded triangle: a downward tip hangs there unsupported.
    std::vector<MStlPoint*> minima;
};

// The regions and hanging low points with the rules of CountOverhangRegions. False (nothing
// found) for a mesh that is not in standard storage or an angle that is not a number. The
// triangles' scratch byte is used and left 0. The triangles are judged on all cores.
bool FindOverhangs(MStlBase& mesh, const OverhangSearch& search, OverhangFindings& found);
