#pragma once
// The base of everything that traces or grows regions of triangles and keeps the
// region's border as closed contours over mesh points.
#include <cstdint>
#include "kernel/mesh/containers/M3dBorder.h"

struct MStlPoint;

// Border point flag byte 0 bits.
enum : uint8_t {
    STL_BORDER_POINT_REMOVED = 0x01 // the point has left its contour (zero-area removal)
};

// State byte of a border point.
enum : uint8_t {
    STL_BORDER_STATE_OPEN = 0,
    STL_BORDER_STATE_NO_TRIANGLE = 2 // the outgoing edge has no usable triangle across it
};

struct MStlBorderPointData {
    MStlPoint* point = nullptr;
    uint8_t flags[2] = {0, 0};
    uint8_t state = STL_BORDER_STATE_OPEN;
    uint32_t spare = 0;
};

using MStlBorderPoint = M3dBorderPoint<double, MStlBorderPointData>;
using MStlBorderContour = M3dBorderContour<double, MStlBorderPointData, MStlBorderPoint>;

class MStlBorder : public M3dBorder<double, MStlBorderPointData, MStlBorderContour>, public ISAXReference {
public:
    MStlBorder() = default;
    // Deep copies: the contours and their points are the border's own, the mesh points of
    // their payloads are shared. Assignment empties the border first.
    MStlBorder(const MStlBorder& other) : M3dBorder(), ISAXReference() { CopyFrom(other); }
    MStlBorder& operator=(const MStlBorder& other)
    {
        CopyFrom(other);
        return *this;
    }
    ~MStlBorder() override;

    // Moves every contour of `other`, in order, to the end of this border.
    void TakeContours(MStlBorder& other);
    // Unlinks the contour when it is here; deletes it when asked.
    void RemoveContour(MStlBorderContour* contour, bool deleteIt);
    uint32_t CountPoints() const;
};
