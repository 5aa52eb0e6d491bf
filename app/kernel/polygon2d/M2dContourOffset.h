#pragma once
// The per-contour engine of the contour offsetter: every vertex of one integer contour is
// replaced by the points it becomes when every edge moves sideways by a signed distance
// (positive: along the edge's right-hand normal): a miter point, a bevel, an arc, a step
// where the distance changes, or a transition between fixed and moving stretches. Loops
// and overlaps of the result are left to the boolean that follows.
//
// Records come from a block pool and their coordinate arrays from a bump allocator that
// is rewound per contour, so nothing is allocated from the system per vertex.
#include <cstdint>
#include <vector>
#include "kernel/polygon2d/ContourLayer.h"

// A bump allocator of values in 4096-byte pages from the process-wide page list. Pages
// are kept when rewound and given back only by ReleaseMemory.
template <class V>
class MMemorySource : public IReleaseableMemory {
public:
    static constexpr uint32_t valuesPerPage = uint32_t(m3dpages::PAGE_SIZE / sizeof(V));

    MMemorySource() = default;
    MMemorySource(const MMemorySource&) = delete;
    MMemorySource& operator=(const MMemorySource&) = delete;
    ~MMemorySource() { ReleaseMemory(false); }

    // n values (1 <= n < valuesPerPage), uninitialised; null for a request out of range.
    V* Allocate(uint32_t n)
    {
        if (n == 0 || n >= valuesPerPage)
            return nullptr;
        if (!current || n >= uint32_t(end - current)) {
            if (pagesUsed == pagesOwned) {
                pages.reserve(pages.size() + 1);
                pages.push_back(static_cast<V*>(m3dpages::AcquireZeroedPage()));
                ++pagesOwned;
            }
            current = pages[pagesUsed++];
            end = current + valuesPerPage;
        }
        V* out = current;
        current += n;
        return out;
    }
    // The first owned page becomes current again; nothing is given back.
    void Rewind()
    {
        pagesUsed = 0;
        current = end = nullptr;
    }
    void ReleaseMemory(bool = false) override
    {
        if (!pages.empty()) {
            for (size_t i = 0; i + 1 < pages.size(); ++i)
                *reinterpret_cast<void**>(pages[i]) = pages[i + 1];
            *reinterpret_cast<void**>(pages.back()) = nullptr;
            m3dpages::ReleasePages(pages.front());
        }
        pages.clear();
        current = end = nullptr;
        pagesOwned = pagesUsed = 0;
    }

    std::vector<V*> pages;
    V* current = nullptr;
    V* end = nullptr;
    uint32_t pagesOwned = 0;
    uint32_t pagesUsed = 0;
};

// What one vertex becomes.
struct M2dSinglePointOffset {
    // 0 concave miter or step at a concave vertex, 1 straight, fixed or step at a straight
    // vertex, 2 convex within the limit or arc, 3 convex beyond the limit or step at a
    // convex corner, 4 sharp concave corner of three points.
    int8_t state = 0;
    int8_t count = 0; // output points, at most MAX_POINTS
    bool reversed = false;
    uint8_t capacity = 0; // room in x and y
    int32_t* x = nullptr;
    int32_t* y = nullptr;
    int32_t distance = 0;
    void* savedData = nullptr;
    M2dSinglePointOffset* next = nullptr;
    MMemorySource<int32_t>* source = nullptr;

    static constexpr int MAX_POINTS = 127;
};

// The working arrays of one ring reduction.
struct ContourRingScratch {
    std::vector<MIntBorderPoint*> pts;
    std::vector<uint32_t> prev, next, work;
    std::vector<uint8_t> gone;
    bool busy = false;
};

// Removes ring points until none is a candidate: every removal puts its two neighbours
// back on the work list, so the pass is linear however the removals chain. On an open
// contour the two end points are never candidates. `floor` is the point count below which
// nothing more is removed.
template <class Candidate>
void ReduceContourRing(MIntBorderContour& c, uint32_t floor, Candidate&& candidate)
{
    const uint32_t n = c.pointCount;
    if (!c.head || n == 0)
        return;
    // A border of many small contours passes through here once per contour: the arrays of
    // the thread's last pass are reused instead of allocated anew. A candidate that reduces
    // another ring in turn gets arrays of its own.
    thread_local ContourRingScratch shared;
    ContourRingScratch own;
    ContourRingScratch& s = shared.busy ? own : shared;
    s.busy = true;
    struct Release {
        ContourRingScratch& s;
        ~Release()
        {
            // Arrays of a long ring are not held on to between passes.
            if (s.pts.capacity() > (size_t(1) << 16))
                s = ContourRingScratch();
            s.busy = false;
        }
    } release{s};
    std::vector<MIntBorderPoint*>& pts = s.pts;
    std::vector<uint32_t>& prev = s.prev;
    std::vector<uint32_t>& next = s.next;
    std::vector<uint8_t>& gone = s.gone;
    std::vector<uint32_t>& work = s.work;
    pts.resize(n);
    prev.resize(n);
    next.resize(n);
    gone.assign(n, 0);
    work.clear();
    MIntBorderPoint* p = c.head;
    for (uint32_t i = 0; i < n; ++i, p = MIntBorderContour::Next(p)) {
        pts[i] = p;
        prev[i] = i == 0 ? n - 1 : i - 1;
        next[i] = i + 1 == n ? 0 : i + 1;
    }
    const bool closed = c.closed != 0;
    work.reserve(n);
    for (uint32_t i = n; i-- > 0;)
        work.push_back(i);
    uint32_t alive = n;
    while (!work.empty() && alive > floor) {
        const uint32_t i = work.back();
        work.pop_back();
        if (gone[i] || (!closed && (i == 0 || i == n - 1)))
            continue;
        if (!candidate(pts[prev[i]], pts[i], pts[next[i]], alive))
            continue;
        gone[i] = 1;
        --alive;
        next[prev[i]] = next[i];
        prev[next[i]] = prev[i];
        if (next[i] != i) {
            work.push_back(prev[i]);
            work.push_back(next[i]);
        }
    }
    for (uint32_t i = 0; i < n; ++i)
        if (gone[i])
            c.RemovePoint(pts[i]);
}

class M2dContourOffset {
public:
    M2dContourOffset();
    ~M2dContourOffset();
    M2dContourOffset(const M2dContourOffset&) = delete;
    M2dContourOffset& operator=(const M2dContourOffset&) = delete;

    // ratio (at least 1.1) and the convex limit 2 pi - 2 asin(1 / ratio).
    void SetRatio(double miterRatio);

    // Point pre-cleaning: duplicates of their predecessor and, when asked, needles turned
    // toward the offset side go; on an open contour the end points stay.
    void RemoveDegeneratePoints(int32_t distance, bool dropSpikes);
    // Closed contours only: runs of points within the tolerance of a line that keep
    // advancing along it shrink to their last point.
    void SimplifyCollinear(int32_t tolerance);
    void BuildPointRecords();
    void ComputePointOffsets();
    void MarkReversedSegments();
    void RepairConcaveCorners();
    // The records' points replace the contour's points.
    void WriteBack();

    // The output points of one vertex whose neighbours already have their records.
    void ComputePointOffset(MIntBorderPoint* p);
    // The angle at p on its right-hand side, in [0, 2 pi).
    static double VertexAngle(const MIntBorderPoint* prev, const MIntBorderPoint* p, const MIntBorderPoint* next);
    static M2dSinglePointOffset* RecordOf(const MIntBorderPoint* p)
    {
        return static_cast<M2dSinglePointOffset*>(p->data);
    }

    MIntBorderContour* contour = nullptr;
    int32_t distance = 0;
    bool perPointDistance = false;
    M2dSinglePointOffset* records = nullptr;
    double arcLimit;
    double concaveLimit;
    double straightTolerance;
    double ratio = 2.0;
    bool roundCorners = false;
    int32_t chordTolerance = 0;
    int32_t payloadMode = 1;
    bool markedOnly = false;
    MCyclicMemoryPool<M2dSinglePointOffset> recordPool;
    MMemorySource<int32_t> arrays;

private:
    void FreeRecords();
    void SetOutputPoints(M2dSinglePointOffset* r, int k, int32_t px, int32_t py);
    // Keeps the record pool's pages between contours.
    M2dSinglePointOffset* m_anchor = nullptr;
};
