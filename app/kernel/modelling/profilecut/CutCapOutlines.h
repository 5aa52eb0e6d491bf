#pragma once
// The outlines of one cut face before it is ear-clipped: rings of points in the wall's plane
// (x along the wall, y the height), each standing for a mesh point, the material on the
// right (outer rings clockwise, holes anticlockwise). Holes are cut away by a vertical line
// through their middle, and rings too long for the ear clipper are cut in halves, so that
// the pieces have no holes and a bounded number of points. A cut through a ring's side makes
// a mesh point there; the caller splits the mesh edge under it, so that the faces beside the
// cap use the point too.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct MStlPoint;

struct CapVertex {
    double x = 0, y = 0;
    MStlPoint* point = nullptr;
    uint32_t id = 0; // unique among the outlines' vertices
};
using CapRing = std::vector<CapVertex>;

class CutCapOutlines {
public:
    // The mesh point where a cut line crosses the ring's side from `from` to `to`, at the
    // fraction `r` of it.
    using CrossingPoint = std::function<MStlPoint*(MStlPoint* from, MStlPoint* to, double r)>;

    explicit CutCapOutlines(CrossingPoint crossing) : m_crossing(std::move(crossing)) {}

    void AddRing(const std::vector<CapVertex>& ring);
    // Drops rings of fewer than three points, then cuts every ring at the middle abscissa
    // of each hole, in ascending order: the pieces have no holes.
    void SplitAtHoles();
    // Cuts rings of more than `limit` points in halves across the longer side of their box
    // until none is longer, or until a cut would divide nothing.
    void LimitPoints(size_t limit);
    // Cuts every ring along the line x = value (axis 0) or y = value (axis 1), so that
    // rings sharing a side that the line crosses both take the crossing; false when nothing
    // was divided (or, with `watch`, when that ring was not).
    bool SplitAt(int axis, double value, size_t watch = SIZE_MAX);

    const std::vector<CapRing>& Rings() const { return m_rings; }
    // Trapezoid sum: positive for a clockwise ring.
    static double Area(const CapRing& ring);

private:
    struct Crossing {
        uint32_t id;
        double along; // the other coordinate, on the line
        const MStlPoint* point;
    };
    CapVertex Copy(const CapVertex& v) { return {v.x, v.y, v.point, m_nextId++}; }
    size_t Find(const CapRing& ring, uint32_t id) const;

    struct Box {
        double lo[2], hi[2];
    };
    static Box BoxOf(const CapRing& ring);

    CrossingPoint m_crossing;
    std::vector<CapRing> m_rings;
    // Each ring's box, so that a cut looks only at the rings it passes through.
    std::vector<Box> m_boxes;
    uint32_t m_nextId = 0;
};
