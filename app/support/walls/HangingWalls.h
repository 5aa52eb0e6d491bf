#pragma once
// Walls that end a given length below their surface instead of on the platform, and the
// band of quads that keeps walls away from the border of a reinforced line surface: the
// obstacle meshes both add to a rebuild, and the floor stretches beyond the border.
#include <cstdint>
#include <memory>
#include <vector>
#include "support/AngledTransformation.h"
#include "support/ObstacleSets.h"

class MStlBase;

// The surface moved down by the length it was built for, with its triangle records; the
// key is the length (-1 never built) and the angulation it was bent with.
struct LoweredSurface {
    std::unique_ptr<MStlBase> mesh;
    ObstacleCache contexts;
    int32_t length = -1;
    AngledTransformation angulation;
    uint64_t revision = 0;
};

// The band of quads along a surface border and its triangle records; width 0 never built.
struct BorderBand {
    std::unique_ptr<MStlBase> mesh;
    ObstacleCache contexts;
    int32_t width = 0;
    uint64_t revision = 0;
};

// A stretch along a plane (t from 0 at its start to 1 at its end) where the surface
// border gives the floor, at the border's heights.
struct FloorInterval {
    double t0 = 0.0, z0 = 0.0, t1 = 0.0, z1 = 0.0;
};
// Adds one interval to a sorted list of disjoint intervals, joining it with the interval
// it starts in or overlaps and with the one after that.
void MergeFloorInterval(std::vector<FloorInterval>& list, const FloorInterval& interval);
