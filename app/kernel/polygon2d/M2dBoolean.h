#pragma once
// Exact boolean of integer 2D contours on the planar graph: contours enter as directed
// lines, a run cuts every line at its exact crossings, gives each line the winding number
// of the region on its left and keeps the lines of one winding. For every unmarked line
// the region on its right winds one more than the region on its left, so a clockwise
// contour (y up) encloses winding 1. Marked lines do not change windings; their winding
// is that of the region they run through.
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>
#include "kernel/mesh/containers/MScratchMemory.h"
#include "kernel/polygon2d/ContourLayer.h"
#include "kernel/polygon2d/M2dGraph.h"

// A cut found on a line: the point start + (end - start) * t / d, d > 0.
struct M2dGraphIntersection {
    M2dGraphLine* line = nullptr;
    int64_t t = 0;
    int64_t d = 1;
    M2dGraphIntersection* next = nullptr;
    bool released = false;
    // The cut point once it is in the graph.
    M2dGraphPoint* point = nullptr;
};

using MDoubleBorderPoint = M3dBorderPoint<double, void*>;
using MDoubleBorderContour = M3dBorderContour<double, void*, MDoubleBorderPoint>;
using MDoubleBorder = M3dBorder<double, void*, MDoubleBorderContour>;

// The exact test of two lines on their integer parts. Writes up to two cuts (line and
// parameter) and returns how many: a proper or touching crossing gives one cut on each
// line (none when they share an end point); collinear overlapping lines give a cut for
// each end point strictly inside the other line.
// `crossing` (when given) tells a crossing of the two lines (one shared cut point) from
// collinear cuts.
int TestGraphSegments(M2dGraphLine* p, M2dGraphLine* q, M2dGraphIntersection cuts[2], bool* crossing = nullptr);

// Records kept in pages of the shared page list: growing never copies, and the pages of
// one run serve the next instead of fresh memory the system has to fault in.
template <class T>
class M2dPagedRecords {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= 16 && sizeof(T) <= m3dpages::PAGE_SIZE);

public:
    static constexpr size_t PER_PAGE = m3dpages::PAGE_SIZE / sizeof(T);

    M2dPagedRecords() = default;
    M2dPagedRecords(const M2dPagedRecords&) = delete;
    M2dPagedRecords& operator=(const M2dPagedRecords&) = delete;
    ~M2dPagedRecords() { clear(); }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](size_t i) { return static_cast<T*>(m_pages[i / PER_PAGE])[i % PER_PAGE]; }
    const T& operator[](size_t i) const { return static_cast<const T*>(m_pages[i / PER_PAGE])[i % PER_PAGE]; }
    void push_back(const T& t)
    {
        if (m_size == m_pages.size() * PER_PAGE)
            AddPage();
        (*this)[m_size++] = t;
    }
    // n records of unspecified value.
    void resize_uninitialized(size_t n)
    {
        while (m_pages.size() * PER_PAGE < n)
            AddPage();
        m_size = n;
    }
    // f(record) for every record, in order.
    template <class F>
    void for_each(F&& f)
    {
        for (size_t p = 0, left = m_size; left != 0; ++p) {
            T* page = static_cast<T*>(m_pages[p]);
            const size_t n = left < PER_PAGE ? left : PER_PAGE;
            for (size_t k = 0; k < n; ++k)
                f(page[k]);
            left -= n;
        }
    }
    // The pages go back to the shared list in order, so the next run takes them alike.
    void clear()
    {
        for (size_t p = 0; p < m_pages.size(); ++p) {
            void* next = p + 1 < m_pages.size() ? m_pages[p + 1] : nullptr;
            std::memcpy(m_pages[p], &next, sizeof(void*));
        }
        if (!m_pages.empty())
            m3dpages::ReleasePages(m_pages.front());
        m_pages.clear();
        m_size = 0;
    }

private:
    void AddPage()
    {
        // Room first: a page once taken is always held.
        if (m_pages.size() == m_pages.capacity())
            m_pages.reserve(m_pages.empty() ? 16 : 2 * m_pages.size());
        m_pages.push_back(m3dpages::AcquireZeroedPage());
    }

    std::vector<void*> m_pages;
    size_t m_size = 0;
};

class M2dBoolean : public M2dGraph {
public:
    struct Range {
        bool bridged = false;
        int32_t lowY = 0;
        int32_t highY = 0;
    };
    // The heights of the bridges that join contours of these y ranges, in the order they are
    // laid: the middle of each range no earlier bridge crosses, taken in the ranges' order.
    // Marks every range a bridge crosses.
    static std::vector<int32_t> PickBridgeHeights(std::vector<Range>& ranges);
    static constexpr int16_t NO_WINDING = 0x7fff;
    static constexpr int32_t MAX_LINE_LENGTH = 50000;

    M2dBoolean();
    ~M2dBoolean() override;

    void Clear() override;
    // Opposite unmarked lines between the same points cancel (or leave one marked line);
    // marked lines alongside an unmarked one go.
    virtual void MergeOppositeLines(bool keepAsMarked);
    // The exact cut point of a record, found or inserted.
    virtual M2dGraphPoint* AddIntersectionPoint(const M2dGraphIntersection& record);
    // The exact position of a record's cut point.
    M2dGraphPoint CutPosition(const M2dGraphIntersection& record) const;
    virtual void OnLineCut(M2dGraphLine* line, void* a, void* b);

    // Each contour's consecutive distinct points joined by lines (payload: the line's
    // start point's data; reversed lines run from the current point to the previous).
    // The graph point of every point of the border's contours, in contour and ring order
    // (contours without a head give none), entered in point order; `ids`, when given,
    // receives each one's point id alike.
    MScratchVector<M2dGraphPoint*> ResolveBorderPoints(const MIntBorder& border, MScratchVector<uint32_t>* ids = nullptr);
    MScratchVector<M2dGraphPoint*> ResolveContourPoints(const std::vector<const MIntBorderContour*>& contours,
                                                     MScratchVector<uint32_t>* ids = nullptr);
    void AddBorder(bool marked, const MIntBorder& border, bool reverse, bool recordRange);
    // Outer contours enter clockwise, holes counter-clockwise; every y range is recorded.
    void AddContourLayer(const CONTOUR_LAYER* layer);
    // Offset contours (M2dOffsetter.cpp): one line per edge between distinct graph points,
    // from the edge's first point to its second (or back when reversing), with the first
    // point's data as payload and `sideBits` in flag bits 2-3. A boolean with Z values
    // also takes every point's data as the value of its graph point.
    void AddOffsetContour(const MIntBorderContour& contour, uint8_t sideBits, bool reverse, bool recordRange);
    // c with side 0 (reversed when `reverse`), w with side 1 (reversed when not); an open
    // c is joined to w by two unsided lines into one loop.
    void AddOffsetPair(const MIntBorderContour& c, const MIntBorderContour& w, bool reverse);
    // Every contour as AddOffsetContour with side 0.
    void AddOffsetBorder(const MIntBorder& border, bool reverse, bool recordRanges);
    void Run(int16_t keepWinding, int16_t keepWindingMarked);

    bool FindIntersections();
    void SplitAtIntersections();
    void AddBridges();
    void ComputeWindings();
    void SortLinesAtPoints();
    void SortLinesAt(M2dGraphPoint* point);
    // Windings of every line crossing a ray through an end point of `line`; that end
    // point is returned through `start`.
    void ClassifyByRay(M2dGraphLine* line, M2dGraphPoint*& start);
    void RestoreMarkedPairs();
    void MergeSplitPieces();
    void MergeCollinearAtDegreeTwo();
    void KeepWinding(int16_t keepWinding, int16_t keepWindingMarked);
    // Keeps the unmarked lines between a region of winding 0 and one of any other
    // winding, each turned (when needed) so that the wound region lies on its right, and
    // gives them winding 0: the boundary of the non-zero region, as KeepWinding(0, ...)
    // leaves that of the positive one. Marked lines go.
    void KeepNonZeroBoundary();
    // The region every line bounds (winding 0 kept), snap-rounded.
    void SnapToLattice();
    // The kept lines (all unmarked, of one winding) snap-rounded onto the integer grid
    // (M2dSnapRound.cpp): each runs through the lattice points of the pixels it passes, so
    // no two lines cross where they did not before and no point moves more than half a
    // unit on either axis; the chains go through the boolean once more and keep the
    // region on their right, with that winding. Nothing happens when every point of a kept
    // line is a lattice point or a kept line is marked; true when the lines changed.
    // `boundsRegion`: the lines are all the graph kept of a winding pass over everything it
    // held (KeepWinding(0, ...) or KeepNonZeroBoundary), so they bound their region on
    // their right alone; chains that then meet nowhere new skip the second pass.
    bool SnapRound(bool boundsRegion = false);
    void DeleteUnsidedLines();
    // Pairs of lines that cross or touch (end points shared by both excepted).
    uint64_t CountCrossings();

    // Conversion of the kept lines (M2dGraphBorderConvert.cpp).
    void ExtractBorder(MIntBorder& border);
    void ExtractPolylines(MIntBorder& border, bool matchPayloads);
    void ExtractDoubleBorder(int16_t winding, MDoubleBorder& border);

    MLineList cutLines;
    std::vector<Range> ranges;
    bool mergeSplitPieces = true;
    bool keepTouching = false;
    bool mergeCollinear = true;
    M2dGraphPoint intersectionPoint;
    // Passes of SnapRound before it gives up on a graph that keeps changing.
    uint32_t maxSnapPasses = 64;

protected:
    // Whether snapped chains (their links as `longLinks` lists those the next pass would
    // cut) meet nowhere new, so that the next pass would leave them as they are; then the
    // long links are also cut and joined again as it would.
    bool SnappedChainsAreFinal(const std::vector<M2dGraphLine*>& longLinks);
    void SetDirectionBits();
    void SetDirectionBits(M2dGraphLine* line);
    // Flags a line for PurgeDetached, which takes the flagged lines out of their points'
    // arrays and then deletes them, in the order they were flagged (callers flag in list
    // order, so ids are given back as a walk of the list would).
    void DetachLine(M2dGraphLine* line)
    {
        if (!(line->state & M2dGraphLine::DETACHED)) {
            line->state |= M2dGraphLine::DETACHED;
            m_detached.push_back(line);
        }
    }
    // Takes the flagged lines out of their points, then deletes them; `unlinked` when they
    // have left the line list already.
    void PurgeDetached(bool unlinked = false);
    // Sorts a point's lines unless this winding pass has sorted them already.
    void SortLinesOnce(M2dGraphPoint* point);
    // A point's winding-pass bits (see ComputeWindings) under the current pass's tag.
    bool PointHas(const M2dGraphPoint* p, uint8_t bit) const
    {
        return uint8_t(p->visited ^ m_passTag) < 4 && (p->visited & bit) != 0;
    }
    void PointSet(M2dGraphPoint* p, uint8_t bit) const
    {
        p->visited = uint8_t((uint8_t(p->visited ^ m_passTag) < 4 ? p->visited : m_passTag) | bit);
    }
    uint8_t m_passTag = 0;
    size_t m_reachedPoints = 0;
    // Walks windings breadth-first from a point with a line of known winding.
    void WalkWindings(M2dGraphPoint* start);
    // Enters the points at `count` positions in point order, so that each insertion lands
    // beside the last one in the sorted list instead of at a random place; targets[i]
    // receives the point of positions[i] (and ids[i], when given, its id).
    void AddPendingPoints(const M2dGraphPoint* positions, size_t count, M2dGraphPoint** targets,
                          uint32_t* ids = nullptr);
    // Entries (point id << 32 | line id) entered in their points' arrays, each point's in
    // the order given, as AddLineToPoint one at a time would.
    void AddLinesToPoints(MScratchVector<uint64_t>& entries);
    // Lines made by `make` (which appends each line's two entries, as AddLinesToPoints takes
    // them, to the vector it is given) enter their points' arrays once all are made.
    void AddLinesBatched(size_t expected, const std::function<void(MScratchVector<uint64_t>&)>& make);
    // AddBorder's lines between the points resolved for the border's points (with their
    // ids), each line's two entries (as AddLinesToPoints takes them) appended to `entries`.
    void AddBorderLines(bool marked, const MIntBorder& border, bool reverse, bool recordRange,
                        M2dGraphPoint* const* resolved, const uint32_t* ids, MScratchVector<uint64_t>& entries);

    // Cuts found by the last sweep, flat: the line (an index into m_sweptLines), the cut
    // point (an index into m_cutPoints, one for both lines of a crossing) and the
    // parameter t / d along the line. Flat arrays grouped by line afterwards keep the
    // split pass in cache where per-line chains of records would not.
    struct FoundCut {
        uint32_t line;
        uint32_t point;
        int64_t t;
        int64_t d;
        M2dGraphPoint* at; // the cut point once the points are made
    };
    M2dPagedRecords<FoundCut> m_found;
    // Cuts per swept line, counted as they are found: entry i + 1 for line i.
    MScratchVector<uint32_t> m_cutsPerLine;
    MScratchVector<M2dGraphLine*> m_sweptLines;
    M2dPagedRecords<M2dGraphPoint> m_cutPositions;
    MScratchVector<M2dGraphPoint*> m_cutPoints;
    MScratchVector<M2dGraphLine*> m_detached;
    MScratchVector<M2dGraphPoint*> m_walkQueue;
    // The line list in its order, kept by the passes of a run that make or thin it, so that
    // the next pass reads the lines from an array (fetched ahead) instead of following the
    // list's nodes one by one. Holds while the list has the edits count and length it had
    // when the order was kept.
    struct ListOrder {
        MScratchVector<M2dGraphLine*> lines;
        uint64_t edits = 0;
        bool kept = false;
    } m_listOrder;
    void KeepListOrder()
    {
        m_listOrder.edits = lines.edits;
        m_listOrder.kept = true;
    }
    bool ListOrderHolds() const;
    void ForgetListOrder()
    {
        m_listOrder.kept = false;
        m_listOrder.lines.clear();
    }
    // Lines ascending by the low end of their integer extent on one axis, under a tree of
    // the highest high end per subtree: the lines spanning a value without a visit to all.
    struct ExtentIndex {
        MScratchVector<M2dGraphLine*> lines;
        MScratchVector<int32_t> low;
        MScratchVector<int32_t> highTree;
        size_t leaves = 0;
        bool built = false;
    };
    void BuildExtentIndex(ExtentIndex& index, bool onY);
    void StabExtentIndex(const ExtentIndex& index, int32_t v, MScratchVector<M2dGraphLine*>& out) const;
    // Set while ComputeWindings walks (the lines do not change): rays use m_extent (x, y).
    bool m_extentIndexActive = false;
    ExtentIndex m_extent[2];
    MScratchVector<M2dGraphLine*> m_rayCandidates;
};
