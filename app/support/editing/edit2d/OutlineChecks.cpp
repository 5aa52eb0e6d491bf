#include "support/editing/edit2d/OutlineChecks.h"

#include <set>
#include <utility>

#include "support/editing/edit2d/Edit2DTools.h"

namespace Edit2D {

namespace {

// The edge of the ring from point k to its successor (the last one closes the ring).
struct OutlineEdge {
    POINT a, b;
};

OutlineEdge EdgeOf(const Outline& ring, size_t k)
{
    return OutlineEdge{ring[k], ring[(k + 1) % ring.size()]};
}

bool RingsCross(const Outline& first, const Outline& second)
{
    // A ring of fewer than two points has no edge.
    if (first.size() < 2 || second.size() < 2)
        return false;
    for (size_t k = 0; k < first.size(); ++k) {
        const OutlineEdge e = EdgeOf(first, k);
        for (size_t m = 0; m < second.size(); ++m) {
            const OutlineEdge f = EdgeOf(second, m);
            if (SegmentsCross(e.a, e.b, f.a, f.b))
                return true;
        }
    }
    return false;
}

OutlineCheck FailedAt(size_t outline)
{
    return OutlineCheck{false, int(outline)};
}

} // namespace

OutlineCheck CheckOutlinesDisjoint(const std::vector<Outline>& outlines)
{
    for (size_t i = 0; i < outlines.size(); ++i)
        for (size_t j = i; j < outlines.size(); ++j)
            if (RingsCross(outlines[i], outlines[j]))
                return FailedAt(i);
    return OutlineCheck{};
}

OutlineCheck CheckOutlinesInsideBorder(const std::vector<Outline>& outlines, const std::vector<Outline>& borders)
{
    for (size_t i = 0; i < outlines.size(); ++i)
        for (const Outline& border : borders)
            if (RingsCross(outlines[i], border))
                return FailedAt(i);
    return OutlineCheck{};
}

bool PointInRing(POINT p, const Outline& ring)
{
    bool inside = false;
    const size_t n = ring.size();
    for (size_t k = 0, prev = n - 1; k < n; prev = k++) {
        const int64_t ax = ring[prev].x, ay = ring[prev].y, bx = ring[k].x, by = ring[k].y;
        if ((ay > p.y) == (by > p.y))
            continue;
        // The edge's x at the point's height, compared without dividing: (p.x - ax) against
        // (bx - ax)(p.y - ay)/(by - ay), both sides times (by - ay), whose sign is kept.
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
            return FailedAt(i);
    }
    return OutlineCheck{};
}

} // namespace Edit2D
