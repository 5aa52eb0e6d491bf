#pragma once
// The slicer: cuts the triangles that cross one level, links the cut segments through the
// mesh's adjacency into polylines and hands each one to a target; and the graph slicer, which
// clips the mesh's graph edges to a Z range. One algorithm for every source
// (MSliceSources.h) and target (MSliceTargets.h); standard and compact meshes differ only in
// how corners and the triangles around a point are found.
//
// A point lies above the level when its Z is strictly greater, below otherwise. An edge from
// its lower end P to its upper end Q meets the level at t = (Z - P.z) / (Q.z - P.z) rounded
// to float, x = (Q.x - P.x) t + P.x and y likewise rounded to float, from the same P and Q
// whichever triangle asks, so both triangles of an edge give bit-identical points and a
// closed polyline repeats its first point exactly. Polylines that bound no area (a level
// through a lowest vertex or edge) are not handed on. Every crossing triangle is entered through
// the edge that runs from its lower to its upper corner in its own order, so a consistently
// oriented mesh gives outer boundaries clockwise seen from above and holes counter-clockwise.
//
// Side and visited bytes live in the slicer, by point and triangle index (mask indices of a
// standard mesh), so slicers never disturb each other's runs on one mesh: runs of distinct
// slicers and sources may overlap once each has made its first run after the mesh's last
// change (that one may build fans, sweeps and cache states).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/storage/MStlCompact.h"
#include "slicing/slicer/MSliceSources.h"
#include "slicing/slicer/MSliceTargets.h"

class ISliceOperator {
public:
    virtual ~ISliceOperator() = default;
    // One level: 1 without a source (nothing happens), else the target's final result (0).
    virtual int Run(bool clearTarget) = 0;
};

// Triangles and points of a standard mesh (pointers; keys are mask indices).
class MSliceStandardTopology {
public:
    using Triangle = MStlTriangle*;
    using Point = MStlPoint*;
    static constexpr Triangle NONE = nullptr;

    template <class Source>
    bool Prepare(const Source& source)
    {
        m_mesh = source.GetMesh();
        if (!m_mesh)
            return false;
        if (!m_mesh->GetKeepFans())
            m_mesh->SetKeepFans(true);
        return true;
    }
    uint32_t GetPointKeyCount() const { return m_mesh->GetMasks().Points().GetCount(); }
    uint32_t GetTriangleKeyCount() const { return m_mesh->GetMasks().Triangles().GetCount(); }
    static uint32_t Key(const MStlPoint* p) { return p->index; }
    static uint32_t Key(const MStlTriangle* t) { return t->index; }
    static Point Corner(Triangle t, int k) { return t->points[k]; }
    // f(triangle) for the triangles around p in their stored order until f answers true.
    template <class F>
    static void VisitAround(Point p, F&& f)
    {
        for (uint32_t i = 0; i < p->fanCount; ++i)
            if (f(p->fan[i]))
                return;
    }

private:
    MStlBase* m_mesh = nullptr;
};

// Triangles and points of a compact mesh (indices), the point-to-triangle index made when
// missing.
class MSliceCompactTopology {
public:
    using Triangle = uint32_t;
    using Point = uint32_t;
    static constexpr Triangle NONE = UINT32_MAX;

    template <class Source>
    bool Prepare(const Source& source)
    {
        m_compact = source.GetCompact();
        if (!m_compact)
            return false;
        if (!m_compact->HasFans())
            m_compact->SetFans(true);
        return true;
    }
    uint32_t GetPointKeyCount() const { return m_compact->GetPointCount(); }
    uint32_t GetTriangleKeyCount() const { return m_compact->GetTriangleCount(); }
    static uint32_t Key(uint32_t i) { return i; }
    Point Corner(Triangle t, int k) const { return m_compact->GetTriangle(t).corners[k]; }
    template <class F>
    void VisitAround(Point p, F&& f) const
    {
        uint32_t first, last;
        m_compact->GetFanRange(p, first, last);
        for (uint32_t i = first; i < last; ++i)
            if (f(m_compact->GetFanTriangle(i)))
                return;
    }

private:
    MStlCompact* m_compact = nullptr;
};

// The triangle slicer over a topology. Made once, bound to a target, a medium and a source
// (none owned), run once per level; its buffers are reused.
template <class Topology, class Source, class Target, class Medium, class Coord>
class MSliceTriangleSlicer : public ISliceOperator {
public:
    using Triangle = typename Topology::Triangle;
    using Point = typename Topology::Point;

    MSliceTriangleSlicer(Target* target = nullptr, Medium* medium = nullptr, Source* source = nullptr)
        : m_target(target), m_medium(medium), m_source(source)
    {
    }

    void SetTarget(Target* target) { m_target = target; }
    void SetMedium(Medium* medium) { m_medium = medium; }
    void SetSource(Source* source) { m_source = source; }
    // Polylines the last run handed to the target.
    uint32_t GetPolylineCount() const { return m_polylines; }

    int Run(bool clearTarget) override;

private:
    struct QueuedPoint {
        Coord x, y, z;
    };

    bool Above(Point p) const { return m_above[Topology::Key(p)] != 0; }
    uint8_t& Visited(Triangle t) { return m_visited[Topology::Key(t)]; }
    void Classify(int32_t level);
    void Trace(Triangle start);
    // The unvisited triangle across the edge (lower, upper) in the walk's direction, and its
    // third corner; NONE when there is none.
    Triangle Step(Point lower, Point upper, bool forward, Point& third);
    QueuedPoint Intersect(Point lower, Point upper) const;
    // The traced polyline only touches the level (through a lowest vertex, along a lowest
    // edge or a fold): a closed one of zero area, an open one that never moves. Targets get
    // nothing of it.
    bool BoundsNothing(bool closed) const;

    Target* m_target;
    Medium* m_medium;
    Source* m_source;
    Topology m_topology;
    int32_t m_level = 0;
    uint32_t m_polylines = 0;
    std::vector<Triangle> m_crossing;
    std::vector<uint8_t> m_above;
    std::vector<uint8_t> m_visited;
    // The polyline being traced: points pushed at the front (in reverse) and at the back.
    std::vector<QueuedPoint> m_front;
    std::vector<QueuedPoint> m_back;
};

template <class Source, class Target, class Medium, class Coord>
class MStlOperatorSlicerTemplate : public MSliceTriangleSlicer<MSliceStandardTopology, Source, Target, Medium, Coord> {
public:
    using MSliceTriangleSlicer<MSliceStandardTopology, Source, Target, Medium, Coord>::MSliceTriangleSlicer;
};

template <class Source, class Target, class Medium, class Coord>
class MStlCompactOperatorSlicerTemplate
    : public MSliceTriangleSlicer<MSliceCompactTopology, Source, Target, Medium, Coord> {
public:
    using MSliceTriangleSlicer<MSliceCompactTopology, Source, Target, Medium, Coord>::MSliceTriangleSlicer;
};

// Graph edges clipped to the medium's [lower Z, upper Z): rising edges from lower to upper,
// falling edges likewise with their ends exchanged, level edges kept inside the range. With
// lower = upper = level only edges reaching the level pass, both ends on the crossing point.
template <class Target, class Source, class Medium, class Coord>
class MStlOperatorGraphSlicerTemplate : public ISliceOperator {
public:
    struct Segment {
        Coord first[3];
        Coord second[3];
        MStlGraphEdge* edge;
    };

    MStlOperatorGraphSlicerTemplate(Target* target = nullptr, Medium* medium = nullptr, Source* source = nullptr)
        : m_target(target), m_medium(medium), m_source(source)
    {
    }

    void SetTarget(Target* target) { m_target = target; }
    void SetMedium(Medium* medium) { m_medium = medium; }
    void SetSource(Source* source) { m_source = source; }
    const std::vector<Segment>& GetSegments() const { return m_segments; }

    int Run(bool clearTarget) override;
    // False when the segment lies outside the range; else its ends clipped to it.
    static bool Clip(Segment& s, int32_t lowerZ, int32_t upperZ);

private:
    Target* m_target;
    Medium* m_medium;
    Source* m_source;
    std::vector<Segment> m_segments;
};

// ---- the triangle slicer ----

template <class Topology, class Source, class Target, class Medium, class Coord>
int MSliceTriangleSlicer<Topology, Source, Target, Medium, Coord>::Run(bool clearTarget)
{
    if (!m_source)
        return 1;
    m_level = m_medium->level;
    m_source->Advance(m_level, m_level);
    Classify(m_level);
    if (clearTarget)
        m_target->Clear();
    m_polylines = 0;
    for (Triangle t : m_crossing)
        if (!Visited(t))
            Trace(t);
    return m_target->Finish();
}

template <class Topology, class Source, class Target, class Medium, class Coord>
void MSliceTriangleSlicer<Topology, Source, Target, Medium, Coord>::Classify(int32_t level)
{
    m_crossing.clear();
    if (!m_topology.Prepare(*m_source))
        return;
    if (m_above.size() < m_topology.GetPointKeyCount())
        m_above.resize(m_topology.GetPointKeyCount());
    if (m_visited.size() < m_topology.GetTriangleKeyCount())
        m_visited.resize(m_topology.GetTriangleKeyCount());
    // One pass: a candidate's corners are read once; only the corners of crossing
    // triangles get a side, as the walk never leaves the crossing triangles.
    m_source->ForEachCandidate([this, level](Triangle t) {
        Point k[3];
        bool above[3];
        for (int i = 0; i < 3; ++i) {
            k[i] = m_topology.Corner(t, i);
            int32_t c[3];
            m_source->Read(k[i], c);
            above[i] = c[2] > level;
        }
        if (above[0] == above[1] && above[1] == above[2]) {
            Visited(t) = 1;
        } else {
            Visited(t) = 0;
            for (int i = 0; i < 3; ++i)
                m_above[Topology::Key(k[i])] = above[i] ? 1 : 0;
            m_crossing.push_back(t);
        }
    });
}

template <class Topology, class Source, class Target, class Medium, class Coord>
bool MSliceTriangleSlicer<Topology, Source, Target, Medium, Coord>::BoundsNothing(bool closed) const
{
    // Judged on the integers the targets store.
    MSliceOrientationSum sum;
    bool first = true, moves = false;
    int32_t x0 = 0, y0 = 0;
    auto visit = [&](const QueuedPoint& q) {
        const int32_t x = SliceCoordinate(float(q.x)), y = SliceCoordinate(float(q.y));
        if (first) {
            x0 = x;
            y0 = y;
            first = false;
        }
        moves = moves || x != x0 || y != y0;
        sum.Add(x, y);
    };
    for (auto it = m_front.rbegin(); it != m_front.rend(); ++it)
        visit(*it);
    for (const QueuedPoint& q : m_back)
        visit(q);
    return closed ? sum.Sign() == 0 : !moves;
}

template <class Topology, class Source, class Target, class Medium, class Coord>
typename MSliceTriangleSlicer<Topology, Source, Target, Medium, Coord>::QueuedPoint
MSliceTriangleSlicer<Topology, Source, Target, Medium, Coord>::Intersect(Point lower, Point upper) const
{
    int32_t p[3], q[3];
    m_source->Read(lower, p);
    m_source->Read(upper, q);
    // Integer differences in 64 bits; every product rounded on its own (no contraction).
    const float t = float(double(int64_t(m_level) - p[2]) / double(int64_t(q[2]) - p[2]));
    QueuedPoint r;
    r.x = Coord(double(int64_t(q[0]) - p[0]) * double(t) + double(p[0]));
    r.y = Coord(double(int64_t(q[1]) - p[1]) * double(t) + double(p[1]));
    r.z = Coord(m_level);
    return r;
}

template <class Topology, class Source, class Target, class Medium, class Coord>
typename MSliceTriangleSlicer<Topology, Source, Target, Medium, Coord>::Triangle
MSliceTriangleSlicer<Topology, Source, Target, Medium, Coord>::Step(Point lower, Point upper, bool forward,
                                                                    Point& third)
{
    Triangle found = Topology::NONE;
    m_topology.VisitAround(lower, [&](Triangle n) {
        for (int j = 0; j < 3; ++j) {
            if (m_topology.Corner(n, j) != lower ||
                m_topology.Corner(n, forward ? (j + 1) % 3 : (j + 2) % 3) != upper || Visited(n))
                continue;
            found = n;
            third = m_topology.Corner(n, forward ? (j + 2) % 3 : (j + 1) % 3);
            return true;
        }
        return false;
    });
    return found;
}

template <class Topology, class Source, class Target, class Medium, class Coord>
void MSliceTriangleSlicer<Topology, Source, Target, Medium, Coord>::Trace(Triangle start)
{
    m_front.clear();
    m_back.clear();
    Visited(start) = 1;
    Point k[3];
    for (int i = 0; i < 3; ++i)
        k[i] = m_topology.Corner(start, i);
    int i = 0;
    while (i < 2 && !(!Above(k[i]) && Above(k[(i + 1) % 3])))
        ++i;
    const Point entryLower = k[i], entryUpper = k[(i + 1) % 3], w = k[(i + 2) % 3];
    Point lower = Above(w) ? entryLower : w;
    Point upper = Above(w) ? w : entryUpper;
    ++m_polylines;
    m_back.push_back(Intersect(entryLower, entryUpper));
    m_back.push_back(Intersect(lower, upper));
    Point third;
    for (Triangle n = Step(lower, upper, true, third); n != Topology::NONE; n = Step(lower, upper, true, third)) {
        Visited(n) = 1;
        (Above(third) ? upper : lower) = third;
        m_back.push_back(Intersect(lower, upper));
    }
    const bool closed = lower == entryLower && upper == entryUpper;
    if (!closed) {
        lower = entryLower;
        upper = entryUpper;
        for (Triangle n = Step(lower, upper, false, third); n != Topology::NONE;
             n = Step(lower, upper, false, third)) {
            Visited(n) = 1;
            (Above(third) ? upper : lower) = third;
            m_front.push_back(Intersect(lower, upper));
        }
    }
    if (BoundsNothing(closed)) {
        --m_polylines;
        return;
    }
    m_target->BeginPolyline(closed, uint32_t(m_front.size() + m_back.size()));
    for (auto it = m_front.rbegin(); it != m_front.rend(); ++it)
        m_target->AddPoint(it->x, it->y);
    for (const QueuedPoint& q : m_back)
        m_target->AddPoint(q.x, q.y);
    m_target->EndPolyline(closed);
}

// ---- the graph slicer ----

template <class Target, class Source, class Medium, class Coord>
int MStlOperatorGraphSlicerTemplate<Target, Source, Medium, Coord>::Run(bool clearTarget)
{
    if (!m_source)
        return 1;
    m_segments.clear();
    if (clearTarget)
        m_target->Clear();
    const int32_t lowerZ = m_medium->lowerZ, upperZ = m_medium->upperZ;
    if (MStlBase* mesh = m_source->GetMesh())
        VisitStlGraphEdges(mesh->GetGraphFeature(), [&](MStlGraphEdge* e) {
            Segment s;
            s.edge = e;
            m_source->ReadFloat(e->first, s.first);
            m_source->ReadFloat(e->second, s.second);
            if (Clip(s, lowerZ, upperZ))
                m_segments.push_back(s);
        });
    // What the target held before stays: only a clear the caller asked for empties it.
    if (!m_segments.empty()) {
        m_target->BeginBlock(uint32_t(m_segments.size()));
        for (const Segment& s : m_segments)
            m_target->WriteSegment(s.first, s.second);
    }
    return m_target->Finish();
}

template <class Target, class Source, class Medium, class Coord>
bool MStlOperatorGraphSlicerTemplate<Target, Source, Medium, Coord>::Clip(Segment& s, int32_t lowerZ, int32_t upperZ)
{
    // The point of start -> end at z (t rounded to float), its Z set exactly, into `out`.
    auto at = [](const Coord* start, const Coord* end, int32_t z, Coord* out) {
        const Coord t = Coord((double(z) - double(start[2])) / (double(end[2]) - double(start[2])));
        Coord p[3];
        for (int k = 0; k < 2; ++k)
            p[k] = Coord(double(start[k]) + (double(end[k]) - double(start[k])) * double(t));
        p[2] = Coord(z);
        std::copy(p, p + 3, out);
    };
    const double z1 = s.first[2], z2 = s.second[2], lower = lowerZ, upper = upperZ;
    if (z2 > z1) {
        if (z2 < lower || z1 >= upper)
            return false;
        if (z1 < lower)
            at(s.first, s.second, lowerZ, s.first);
        if (z2 > upper)
            at(s.first, s.second, upperZ, s.second);
        return true;
    }
    if (z2 < z1) {
        if (z1 < lower || z2 >= upper)
            return false;
        if (z2 < lower)
            at(s.second, s.first, lowerZ, s.second);
        if (z1 > upper)
            at(s.second, s.first, upperZ, s.first);
        return true;
    }
    return lower <= z1 && z1 < upper;
}

// The instances the program uses, compiled once in MStlOperatorSlicer.cpp.
#define CORVAN_SLICER_INSTANCES(X) \
    X(MSliceStandardTopology, MStlOperatorSlicerTemplate, MSliceSourceStlStandardZOptimized, MSliceTargetM2DSlice) \
    X(MSliceStandardTopology, MStlOperatorSlicerTemplate, MSliceSourceStlStandardTransformedZOptimized, MSliceTargetM2DSlice) \
    X(MSliceCompactTopology, MStlCompactOperatorSlicerTemplate, MSliceSourceStlCompact, MSliceTargetM2DSlice) \
    X(MSliceCompactTopology, MStlCompactOperatorSlicerTemplate, MSliceSourceStlCompactTransformed, MSliceTargetM2DSlice) \
    X(MSliceStandardTopology, MStlOperatorSlicerTemplate, MSliceSourceStlStandard, MSliceTargetLayer) \
    X(MSliceStandardTopology, MStlOperatorSlicerTemplate, MSliceSourceStlStandardTransformed, MSliceTargetLayer) \
    X(MSliceCompactTopology, MStlCompactOperatorSlicerTemplate, MSliceSourceStlCompact, MSliceTargetLayer) \
    X(MSliceCompactTopology, MStlCompactOperatorSlicerTemplate, MSliceSourceStlCompactTransformed, MSliceTargetLayer) \
    X(MSliceStandardTopology, MStlOperatorSlicerTemplate, MSliceSourceStlStandard, MSliceTargetContourLayer) \
    X(MSliceStandardTopology, MStlOperatorSlicerTemplate, MSliceSourceStlStandardTransformed, MSliceTargetContourLayer) \
    X(MSliceCompactTopology, MStlCompactOperatorSlicerTemplate, MSliceSourceStlCompact, MSliceTargetContourLayer) \
    X(MSliceCompactTopology, MStlCompactOperatorSlicerTemplate, MSliceSourceStlCompactTransformed, MSliceTargetContourLayer)

#define CORVAN_SLICER_EXTERN(topology, slicer, source, target) \
    extern template class MSliceTriangleSlicer<topology, source, target, MSliceMediumZ, float>; \
    extern template class slicer<source, target, MSliceMediumZ, float>;
CORVAN_SLICER_INSTANCES(CORVAN_SLICER_EXTERN)
#undef CORVAN_SLICER_EXTERN
extern template class MStlOperatorGraphSlicerTemplate<MSliceTargetM2DSlice, MSliceSourceStlStandard, MSliceMediumZ, float>;
extern template class MStlOperatorGraphSlicerTemplate<MSliceTargetM2DSlice, MSliceSourceStlStandardTransformed, MSliceMediumZ,
                                                     float>;
