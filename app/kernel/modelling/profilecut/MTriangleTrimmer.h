#pragma once
// Replaces one mesh triangle by the pieces into which straight cut segments divide it.
// The caller hands each segment once, directed so that the material of side 0 lies on its
// right seen from the triangle's front; side 1 takes the same segments reversed. Each side
// is traced into closed regions, which are ear-clipped into triangles of the side's class,
// in the triangle's surface and with its colour and attributes.
//
// Segment ends are mesh points found or inserted by the caller, so neighbouring triangles
// that met the same wall share them; an end on the triangle's outline carries its side and
// its fraction along that side, which orders the ends exactly enough for the walk round the
// outline.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class MStlBase;
struct MStlPoint;
struct MStlTriangle;

struct MTrimEnd {
    MStlPoint* point = nullptr;
    // The side holding the end (side k runs from corner k to corner k + 1; a corner is
    // side k at fraction 0), or -1 strictly inside the triangle.
    int8_t side = -1;
    long double along = 0;
};

class MTriangleTrimmer {
public:
    // The cut class written into the pieces of side 0 and of side 1.
    uint8_t sideClass[2] = {0x02, 0x04};
    // Bit 0: a region could not be closed and was dropped.
    uint32_t errors = 0;

    struct Piece {
        MStlTriangle* triangle;
        int side;
    };
    // The triangles the last Trim made.
    std::vector<Piece> pieces;

    // Starts on a triangle: no segments.
    void Begin(MStlTriangle* triangle);
    // The end at corner k (0, 1 or 2) of the current triangle.
    MTrimEnd Corner(int k) const;
    // Stores a segment; false (nothing stored) for one of zero length or one stored before.
    bool AddSegment(MTrimEnd start, MTrimEnd end);
    size_t SegmentCount() const { return m_segments.size(); }
    // Adds the pieces of both sides to the triangle's mesh (the triangle itself stays for
    // the caller to delete); true when either side traced a region. When a region had to
    // be dropped and the pieces no longer cover the triangle, none is kept and the answer
    // is false: the triangle stays as it is.
    bool Trim();

private:
    struct Segment {
        MTrimEnd start, end;
    };
    struct Frame;
    bool TraceSide(int side, const Frame& frame);
    bool PiecesCover() const;

    MStlTriangle* m_triangle = nullptr;
    std::vector<Segment> m_segments;
};

// The ear clipper's triangles of one flat region, whose points were rounded to the grid off
// the region's plane: a sliver that is a good ear in the plane can stand across it, turned
// over, and cross the triangles beside it. Each triangle facing `facing` (a unit normal of
// the plane, either way) by less than about 60 degrees swaps a side it shares with another
// of them wherever both new triangles still turn the region's way in the plane and face
// better than the worse of the two old ones. Every swap raises the pair's worst facing, so
// the passes end; triangles that turn no way in the plane are left as they are.
void UntipFlatTriangles(std::vector<std::array<MStlPoint*, 3>>& triangles,
                        const std::function<std::pair<double, double>(const MStlPoint*)>& inPlane,
                        const double facing[3]);
