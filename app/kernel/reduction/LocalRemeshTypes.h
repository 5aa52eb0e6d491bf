#pragma once
// The request block of the local remesh toolkit and the records its calculations fill: the
// triangles an edit would remove, each with the triangles that would replace it, rated by
// a triangle shape measure.
#include <array>
#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>
#include "kernel/geometry/MMPoint.h"
#include "kernel/geometry/shapes/TriangleGeometricQuality.h"
#include "kernel/mesh/elements/MStlElements.h"

enum LocalRemeshKind : int32_t {
    REMESH_EDGE_FLIP = 1,
    REMESH_POINT_MOVE = 2,
    REMESH_TRIANGLE_SPLIT = 3,
    REMESH_EDGE_SPLIT = 4,
    REMESH_TRIANGLE_COLLAPSE = 5,
    REMESH_EDGE_COLLAPSE = 6,
    REMESH_APEX_TO_LONGEST_EDGE = 7,
    REMESH_TRIANGLE_SUBDIVIDE4 = 8,
    REMESH_CAP_REMOVAL = 9,
    REMESH_LOCAL_SLICE = 10,
    REMESH_CORNER_RELOCATION = 11
};

struct LocalRemeshRequest {
    int32_t kind = REMESH_EDGE_FLIP;
    int32_t shapeMeasure = 3; // a triangle quality code
    // A point or a triangle by the kind; the kind decides which of the two is read.
    MStlPoint* pointA = nullptr;
    MStlTriangle* triangleA = nullptr;
    MStlPoint* pointB = nullptr;
    int32_t target[3] = {0, 0, 0}; // internal units
    uint8_t edgeIndex = 255;       // edge i runs from corner i to corner i+1; 255 none
    bool optimisePosition = false;
    double weight = 0.5;
    double angle = 2.792526803190927; // radians: the cap angle of kind 9 (160 degrees)
    int32_t aggregation = 0;          // 0 minimum, 1 maximum, 2 mean
    bool updateMesh = true;
    bool useDescent = true;
    int32_t startSubdivisions = 20;
};

using RemeshTriangle = std::array<MMPoint3d<double>, 3>;

struct ReplacementRecord;

struct RemovedTriangleRecord {
    ReplacementRecord* replacement = nullptr;
    MStlTriangle* triangle = nullptr;
    double value = 0.0;
    uint32_t colour = 0x80FFFFFFu;
};

struct ReplacementRecord {
    RemovedTriangleRecord* removed = nullptr;
    std::vector<RemeshTriangle> triangles;
    double value = 0.0;
};

// A new triangle of an edge flip with its rating.
struct NewTriangleRecord {
    RemeshTriangle corners;
    double value = 0.0;
};

// Owning lists: a calculation appends, the caller frees them with the lists.
using RemovedTriangleRecords = std::vector<std::unique_ptr<RemovedTriangleRecord>>;
using ReplacementRecords = std::vector<std::unique_ptr<ReplacementRecord>>;
using NewTriangleRecords = std::vector<NewTriangleRecord>;

struct LocalRemeshResult {
    double error = 0.0; // internal units
    double position[3] = {0.0, 0.0, 0.0};
};

// Combines the ratings of the triangles that replace one triangle: mode 0 the minimum,
// 1 the maximum, 2 the mean; other modes keep nothing.
class QualityAccumulator {
public:
    explicit QualityAccumulator(int32_t mode = 0) : m_mode(mode) { Reset(); }
    void SetMode(int32_t mode)
    {
        m_mode = mode;
        Reset();
    }
    int32_t GetMode() const { return m_mode; }
    void Add(double v)
    {
        if (m_mode == 0) {
            if (v < m_value)
                m_value = v;
        } else if (m_mode == 1) {
            if (v > m_value)
                m_value = v;
        } else if (m_mode == 2) {
            m_value += v;
            ++m_count;
        }
    }
    // The combined value, then the start state again.
    double TakeResult()
    {
        const double result = m_mode == 2 ? (m_count ? m_value / m_count : 0.0) : m_value;
        Reset();
        return result;
    }

private:
    void Reset()
    {
        m_count = 0;
        m_value = m_mode == 0 ? DBL_MAX : m_mode == 1 ? -DBL_MAX : 0.0;
    }
    int32_t m_mode;
    double m_value = 0.0;
    uint32_t m_count = 0;
};

// The corner opposite the longest edge (edge i from corner i to corner i+1; the first of
// equally long edges); corner 1 when all three edges have length 0.
uint8_t OppositeCornerOfLongestEdge(const MMPoint3d<double> p[3]);

inline MMPoint3d<double> PointPosition(const MStlPoint* p)
{
    return {double(p->x), double(p->y), double(p->z)};
}

// The positions of t's corners.
inline RemeshTriangle CornerPositions(const MStlTriangle* t)
{
    return {PointPosition(t->points[0]), PointPosition(t->points[1]), PointPosition(t->points[2])};
}

// The corner-only shape measure of the triangle a, b, c.
inline double CornerShape(int32_t code, const MMPoint3d<double>& a, const MMPoint3d<double>& b,
                          const MMPoint3d<double>& c)
{
    const double p0[3] = {a.x, a.y, a.z}, p1[3] = {b.x, b.y, b.z}, p2[3] = {c.x, c.y, c.z};
    return TriangleGeometricQuality(code, p0, p1, p2);
}

// The removed record of `source` and the replacement holding `triangles` with their mean
// rating of the code, linked and appended (the replacement only when its list is given).
void PushRecordPair(RemovedTriangleRecords& removed, ReplacementRecords* replacements, MStlTriangle* source,
                    const std::vector<RemeshTriangle>& triangles, int32_t code);

// Each coordinate truncated toward zero; false when one is NaN or outside int32 (the
// position cannot be a mesh point).
bool TruncatePosition(const MMPoint3d<double>& p, int32_t out[3]);
