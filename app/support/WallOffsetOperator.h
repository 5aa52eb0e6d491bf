#pragma once
// Offset geometry around a part's near-vertical faces: each face whose normal leans less
// than the angle from the horizontal is swept outward along its horizontal normal by the
// x distance into a closed slab, whose upper corners are raised by the z distance. Walls
// cut against it keep that distance from the part's sides.
#include <memory>

class MStlBase;

class WallOffsetOperator {
public:
    WallOffsetOperator() = default;

    double angle = 2.0;
    double distanceX = 10000.0;
    double distanceY = 3000.0;
    double distanceZ = 1000.0;
    // A distance along the faces and two option bytes: kept for callers that set them, the
    // slabs do not depend on them.
    unsigned char option0 = 0;
    unsigned char option1 = 0;

    // The slabs of the source's faces, as a new mesh (empty without any such face or with
    // a distance of 0).
    std::unique_ptr<MStlBase> Run(MStlBase& source) const;
};
