#include "support/editing/edit2d/OutlineChecks.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "support/editing/edit2d/Edit2DTools.h"

namespace Edit2D {

namespace {

// One edge of a ring from point k to its successor (the last one closes the ring), with its
// ranges and the ring it belongs to (borders numbered after the outlines).
struct OutlineSweepEdge {
    POINT a, b;
    LONG xmin, xmax, ymin, ymax;
    size_t ring;
};

void AddOutlineRingEdges(const Outline& ring, size_t index, std::vector<OutlineSweepEdge>& edges)
{
    // A ring of fewer than two points has no edge.
    if (ring.size() < 2)
        return;
    for (size_t k = 0; k < ring.size(); ++k) {
        const POINT a = ring[k], b = ring[(k + 1) % ring.size()];
        edges.push_back(OutlineSweepEdge{a, b, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y),
                                  std::max(a.y, b.y), index});
    }
}

// The lowest ring index of any crossing pair the filter accepts; SIZE_MAX when none: the
// ring the test of every pair of rings in order would stop at first. The edges are swept in
// x, and only pairs whose x and y ranges overlap are tested, so the cost grows with the edges
// times the few beside each rather than with their square.
template <class Accept>
size_t LowestCrossingOutline(std::vector<OutlineSweepEdge>& edges, Accept accept)
{
    std::sort(edges.begin(), edges.end(),
              [](const OutlineSweepEdge& l, const OutlineSweepEdge& r) { return l.xmin < r.xmin; });
    // The ranges apart from the rest, so that the scan past each edge reads 16 bytes an edge.
    struct Ranges {
        LONG xmin, xmax, ymin, ymax;
    };
    std::vector<Ranges> ranges(edges.size());
    for (size_t i = 0; i < edges.size(); ++i)
        ranges[i] = Ranges{edges[i].xmin, edges[i].xmax, edges[i].ymin, edges[i].ymax};
    size_t lowest = SIZE_MAX;
    for (size_t i = 0; i < edges.size(); ++i) {
        const Ranges r = ranges[i];
        for (size_t j = i + 1; j < edges.size() && ranges[j].xmin <= r.xmax; ++j) {
            if (ranges[j].ymin > r.ymax || ranges[j].ymax < r.ymin)
                continue;
            const OutlineSweepEdge& e = edges[i];
            const OutlineSweepEdge& f = edges[j];
            if (std::min(e.ring, f.ring) >= lowest || !accept(e, f))
                continue;
            if (SegmentsCross(e.a, e.b, f.a, f.b))
                lowest = std::min(e.ring, f.ring);
        }
    }
    return lowest;
}

OutlineCheck OutlineFailedAt(size_t lowest)
{
    return lowest == SIZE_MAX ? OutlineCheck{} : OutlineCheck{false, int(lowest)};
}

} // namespace

OutlineCheck CheckOutlinesDisjoint(const std::vector<Outline>& outlines)
{
    std::vector<OutlineSweepEdge> edges;
    for (size_t i = 0; i < outlines.size(); ++i)
        AddOutlineRingEdges(outlines[i], i, edges);
    return OutlineFailedAt(LowestCrossingOutline(edges, [](const OutlineSweepEdge&, const OutlineSweepEdge&) { return true; }));
}

OutlineCheck CheckOutlinesInsideBorder(const std::vector<Outline>& outlines, const std::vector<Outline>& borders)
{
    const size_t count = outlines.size();
    std::vector<OutlineSweepEdge> edges;
    for (size_t i = 0; i < count; ++i)
        AddOutlineRingEdges(outlines[i], i, edges);
    for (size_t b = 0; b < borders.size(); ++b)
        AddOutlineRingEdges(borders[b], count + b, edges);
    // Only an outline against a border counts; the outline is the lower index of the two.
    return OutlineFailedAt(LowestCrossingOutline(
        edges, [count](const OutlineSweepEdge& e, const OutlineSweepEdge& f) { return (e.ring < count) != (f.ring < count); }));
}

bool PointInRing(POINT p, const Outline& ring)
{
    bool inside = false;
    const size_t n = ring.size();
    for (size_t k = 0, prev = n - 1; k < n; prev = k++) {
        const int64_t ax = ring[prev].x, ay = ring[prev].y, bx = ring[k].x, by = ring[k].y;
        if ((ay > p.y) == (by > p.y))
            continue;
        // The edge's x at the point's height against the point's, without dividing: both
        // sides times (by - ay), whose sign decides the comparison's direction.
        const __int128 lhs = __int128(p.x - ax) * (by - ay);
        const __int128 rhs = __int128(bx - ax) * (int64_t(p.y) - ay);
        if (by > ay ? lhs < rhs : lhs > rhs)
            inside = !inside;
    }
    return inside;
}

OutlineCheck CheckOutlinesContained(const std::vector<Outline>& outlines, const std::vector<Outline>& borders)
{
    const OutlineCheck clear = CheckOutlinesInsideBorder(outlines, borders);
    if (!clear.passed)
        return clear;
    // A vertex the outline shares with a border lies on it, inside and outside at once: the
    // test takes the first vertex of its own.
    std::set<std::pair<LONG, LONG>> borderPoints;
    for (const Outline& border : borders)
        for (const POINT& p : border)
            borderPoints.emplace(p.x, p.y);
    for (size_t i = 0; i < outlines.size(); ++i) {
        const Outline& outline = outlines[i];
        if (outline.empty())
            continue;
        POINT probe = outline.front();
        for (const POINT& p : outline)
            if (!borderPoints.count({p.x, p.y})) {
                probe = p;
                break;
            }
        bool inside = false;
        for (const Outline& border : borders)
            if (border.size() >= 3 && PointInRing(probe, border))
                inside = !inside;
        if (!inside)
            return OutlineCheck{false, int(i)};
    }
    return OutlineCheck{};
}

} // namespace Edit2D
