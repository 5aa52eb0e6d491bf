#pragma once
// The point mappings and element copies through which the pattern filler moves meshes: a
// unit cell is stretched, snapped to its box, assembled into neighbourhood variants and
// placed cell by cell, each time as a copy through the mesh cloner with a point mapping.
#include <cstdint>

#include "kernel/mesh/core/MStlCloner.h"

class MStlBase;

// A cloner point mapping that works on one point at a time.
class PatternPointProcessor : public MStlCloner::Transformation {
public:
    struct Point {
        int32_t x, y, z;
    };
    void Transform(int32_t& x, int32_t& y, int32_t& z) override;
    virtual Point& Process(Point& out, const Point& in) = 0;
};

// (trunc(x sx) + tx, trunc(y sy) + ty, trunc(z sz) + tz): each product truncated toward zero
// before the integer translation is added. A result beyond 32 bits saturates.
class PatternAffineProcessor : public PatternPointProcessor {
public:
    PatternAffineProcessor(const double scale[3], const int32_t translation[3]);
    Point& Process(Point& out, const Point& in) override;

private:
    double m_scale[3];
    int32_t m_translation[3];
};

// A coordinate less than 5 units from a face of the box is moved onto it, the minimum face
// first, then the maximum face with the value the first test left.
class PatternBoundaryProcessor : public PatternPointProcessor {
public:
    static constexpr int32_t kSnapDistance = 5;
    // Minimum x, y, z, then maximum x, y, z.
    explicit PatternBoundaryProcessor(const int32_t box[6]);
    Point& Process(Point& out, const Point& in) override;

private:
    int32_t m_box[6];
};

// Every triangle of the source, in its order, into the target's main surface (merge) or the
// surface the cloner maps to its own; each copy makes its own points in the target.
void CopyPatternSurfaces(MStlBase* source, MStlCloner& cloner, bool merge);
// Every edge of every graph of the source, graph by graph, into the target's first graph
// (merge) or the graph the cloner maps to its own.
void CopyPatternGraphs(MStlCloner& cloner, MStlBase* source, bool merge);
