#pragma once
// Finds the pairs of a triangle's constraints that meet, for the constraint stage: a sweep in
// the point order whose status holds the constraints crossing the sweep line, ordered
// exactly, with the crossing of two neighbours as an event of its own. Only constraints
// that contain a common point are ever paired, so the cost grows with the number of
// constraints and meetings, not with the product of constraints and active ones.
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "kernel/boolean/numbers/HvnRationalMemory.h"
#include "kernel/boolean/arrangement/MrtConstraint.h"
#include "kernel/boolean/arrangement/MrtGraphPlane.h"
#include "kernel/boolean/numbers/MrtRationalStlPoint.h"

// The constraints that leave a point (whose first end it is) and those that enter it, with
// the point's constraint point.
struct MrtPointLinks {
    using List = std::vector<mrt_constraint*, HvnRational::PoolAllocator<mrt_constraint*>>;
    List leaving;
    List entering;
    mrt_constraint_point* cp = nullptr;
    // Scratch of the triangulator: the point's place in the links' order (from 1).
    uint32_t rank = 0;
};
using MrtPointLinksMap =
    std::map<MrtRationalStlPoint*, MrtPointLinks, MrtPointLess,
             HvnRational::PoolAllocator<std::pair<MrtRationalStlPoint* const, MrtPointLinks>>>;

class MrtContactSweep {
public:
    // The crossing point of two properly crossing constraints, stored in the exact mesh.
    using CrossingFunction = std::function<MrtRationalStlPoint*(mrt_constraint&, mrt_constraint&)>;

    MrtContactSweep(const MrtGraphPlane& g, const MrtPointLinksMap& links, size_t constraintCount,
                    CrossingFunction crossing);
    MrtContactSweep(const MrtContactSweep&) = delete;
    MrtContactSweep& operator=(const MrtContactSweep&) = delete;
    ~MrtContactSweep();

    // The constraints along the triangle's edges 0, 1, 2 (null where none): a point whose
    // location is inside an edge lies on that edge's line without an exact test.
    void SetEdges(mrt_constraint* const edges[3])
    {
        for (int i = 0; i < 3; ++i)
            m_edges[i] = edges[i];
    }

    // Constraints are numbered (their `index`) in the order they start: by first point, then
    // by their place in the point's leaving list.
    void Run();

    // Every pair of constraints that contain a common point, except pairs that only share
    // an end with nothing else in common: (later number << 32 | earlier number), sorted and
    // unique, so in the order in which the later one starts.
    const std::vector<uint64_t>& GetPairs() const { return m_pairs; }
    // The constraint of a number.
    mrt_constraint* GetConstraint(uint32_t number) const;
    // Points without constraints of their own (only point constraints) and each constraint
    // passing through one.
    const std::vector<std::pair<MrtRationalStlPoint*, mrt_constraint*>>& GetIsolatedContacts() const
    {
        return m_isolated;
    }
    // The crossing point the sweep made for two constraints (by number), or null.
    MrtRationalStlPoint* FindCrossing(uint32_t n1, uint32_t n2) const;

private:
    struct Segment {
        mrt_constraint* c;
        MrtRationalStlPoint* a; // first end
        MrtRationalStlPoint* b; // second end
        uint32_t number;
        uint32_t stamp = 0;    // the current event's: the segment contains it (starts or passes there)
        uint32_t endStamp = 0; // the current event's: the segment ends there
        // The side of the current event's point, once asked in this event: the searches of
        // one event ask the same segments again, and a point on a segment costs the exact
        // test every time.
        mutable uint32_t sideStamp = 0;
        mutable int side = 0;
    };
    struct Order;
    class Status;

    void Event(MrtRationalStlPoint* p, const MrtPointLinks* links);
    void CheckNeighbours(Segment* below, Segment* above, MrtRationalStlPoint* p);
    void Report(const Segment& a, const Segment& b);

    const MrtGraphPlane& m_g;
    const MrtPointLinksMap& m_links;
    CrossingFunction m_crossing;
    std::vector<Segment> m_segments;
    Status* m_status = nullptr;
    MrtPointSet m_events; // crossing events still ahead
    uint32_t m_stamp = 0;
    MrtRationalStlPoint* m_point = nullptr; // the current event
    int m_pointEdge = 3;                    // the edge it lies inside (3: none known)
    const mrt_constraint* m_edges[3] = {nullptr, nullptr, nullptr};
    std::vector<uint64_t> m_pairs;
    std::vector<std::pair<MrtRationalStlPoint*, mrt_constraint*>> m_isolated;
    std::map<uint64_t, MrtRationalStlPoint*> m_crossings; // by (later << 32 | earlier)
    std::vector<Segment*> m_bundle, m_through, m_starting;
};
