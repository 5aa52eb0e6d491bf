#include "slicing/operations/MSliceContourUnion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <vector>

#include <omp.h>

#include "kernel/polygon2d/M2dBoolean.h"
#include "kernel/polygon2d/M2dGraphBorderConvert.h"
#include "slicing/operations/M2DSliceOperators.h"

// The union of a layer's closed contours, run only over groups whose boxes overlap: a
// contour that overlaps nothing (a lone beam section, a separate island) is already its own
// union. Nested contours share a group, as a hole lies in its outline's box.
namespace {

// Outlines between union levels as flat point arrays: a level's result goes into the next
// union without becoming slice contours and borders on the way.
struct Outlines {
    struct XY {
        int32_t x, y;
    };
    struct Ring {
        uint32_t begin;
        uint32_t count;
        uint8_t closed;
        uint8_t outer;
    };
    std::vector<XY> points;
    std::vector<Ring> rings;

    void Append(const Outlines& other)
    {
        const uint32_t shift = uint32_t(points.size());
        points.insert(points.end(), other.points.begin(), other.points.end());
        for (Ring r : other.rings) {
            r.begin += shift;
            rings.push_back(r);
        }
    }
};

struct RingBox {
    int32_t minX, maxX, minY, maxY;
};

// The rings' boxes, the y ranges of the rings that have points in ring order (as the
// boolean records them; RingUnion hands it these), and the heights at which the boolean will
// lay its bridges (sorted, each once): those of PickBridgeHeights over these ranges. No
// bridges when fewer than two rings have points.
struct RingLayout {
    std::vector<RingBox> boxes;
    std::vector<M2dBoolean::Range> ranges;
    std::vector<int32_t> bridges;
    bool straightRuns = false; // some ring has three points in a row on one axis line

    explicit RingLayout(const Outlines& in) : boxes(in.rings.size())
    {
        ranges.reserve(in.rings.size());
        for (size_t k = 0; k < in.rings.size(); ++k) {
            const Outlines::Ring& r = in.rings[k];
            RingBox b{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
            const Outlines::XY* p = in.points.data() + r.begin;
            for (uint32_t i = 0; i < r.count; ++i) {
                b.minX = std::min(b.minX, p[i].x);
                b.maxX = std::max(b.maxX, p[i].x);
                b.minY = std::min(b.minY, p[i].y);
                b.maxY = std::max(b.maxY, p[i].y);
                if (i >= 2 && ((p[i].y == p[i - 1].y && p[i - 1].y == p[i - 2].y) ||
                               (p[i].x == p[i - 1].x && p[i - 1].x == p[i - 2].x)))
                    straightRuns = true;
            }
            boxes[k] = b;
            if (r.count > 0)
                ranges.push_back({false, b.minY, b.maxY});
        }
        if (ranges.size() < 2)
            return;
        std::vector<M2dBoolean::Range> marked = ranges; // PickBridgeHeights marks them
        bridges = M2dBoolean::PickBridgeHeights(marked);
        std::sort(bridges.begin(), bridges.end());
        bridges.erase(std::unique(bridges.begin(), bridges.end()), bridges.end());
    }
};

// Closer than this to another line counts as touching it.
constexpr int64_t kNear = 2;
constexpr uint8_t kDropped = 1;  // inner point of a joined stretch
constexpr uint8_t kSetAside = 2; // point of a ring set aside whole (see FindLoneRings)
// Stretches of one ring looked at for joining: each costs a pass over the ring's lines, so a
// ring of many short stretches (a finely divided staircase) would cost the square of its
// size. The rest keep their points, which leaves the result as it is.
constexpr uint32_t kMaxStretchesPerRing = 64;

// Points the union can do without: inner points of an axis-parallel stretch of a ring
// (same y, x strictly monotone, or the other way round) where no other line can touch the
// stretch. Beam sections carry dozens of such points along each long side. Lines that
// nothing touches are never cut and keep their place in the graph's list, so joining the
// stretch's lines into one changes neither the graph's cuts, windings and chains nor the
// order of its result; the points go back into the result where the joined line runs.
// Nothing may touch a joined line: not another ring (its box), not another line of the same
// ring, not a bridge of the boolean (at the heights RingLayout foresees), and it stays
// short enough not to be subdivided. A ring's first and last points are never dropped.
void FindDroppablePoints(const Outlines& in, const RingLayout& layout, std::vector<uint8_t>& drop)
{
    if (!layout.straightRuns)
        return;
    const std::vector<RingBox>& boxes = layout.boxes;
    const std::vector<int32_t>& bridges = layout.bridges;

    // Closed intervals along the stretch's axis that a joined line must not meet.
    std::vector<std::pair<int64_t, int64_t>> blocked;
    const auto isBlocked = [&](int32_t a, int32_t b) {
        if (a > b)
            std::swap(a, b);
        for (const auto& [lo, hi] : blocked)
            if (lo <= b && a <= hi)
                return true;
        return false;
    };
    for (size_t k = 0; k < in.rings.size(); ++k) {
        const Outlines::Ring& r = in.rings[k];
        // A ring set aside whole keeps all its points.
        if (r.count == 0 || drop[r.begin] == kSetAside)
            continue;
        const Outlines::XY* p = &in.points[r.begin];
        const uint32_t n = r.count;
        uint32_t examined = 0;
        for (int axis = 0; axis < 2 && examined < kMaxStretchesPerRing; ++axis) {
            // axis 0: horizontal stretches (same y, x moves); 1: vertical ones.
            const auto along = [axis](const Outlines::XY& q) { return axis == 0 ? q.x : q.y; };
            const auto across = [axis](const Outlines::XY& q) { return axis == 0 ? q.y : q.x; };
            for (uint32_t i = 0; i + 2 < n;) {
                // The longest stretch from i.
                const int32_t level = across(p[i]);
                uint32_t j = i + 1;
                if (across(p[j]) != level || along(p[j]) == along(p[i])) {
                    ++i;
                    continue;
                }
                const bool up = along(p[j]) > along(p[i]);
                while (j + 1 < n && across(p[j + 1]) == level && (along(p[j + 1]) > along(p[j])) == up &&
                       along(p[j + 1]) != along(p[j]))
                    ++j;
                const uint32_t first = i, last = j;
                i = j;
                if (last - first < 2)
                    continue;
                // The lines just before and after must leave the level, or they could lie
                // along the stretch.
                const bool hasBefore = first > 0 || r.closed;
                const bool hasAfter = last + 1 < n || r.closed;
                const uint32_t before = first > 0 ? first - 1 : n - 1;
                const uint32_t after = last + 1 < n ? last + 1 : 0;
                if ((hasBefore && across(p[before]) == level) || (hasAfter && across(p[after]) == level))
                    continue;
                if (examined++ == kMaxStretchesPerRing)
                    break;
                // Only what meets the stretch's span matters.
                const int32_t spanLo = std::min(along(p[first]), along(p[last]));
                const int32_t spanHi = std::max(along(p[first]), along(p[last]));
                blocked.clear();
                if (axis == 0) {
                    if (std::binary_search(bridges.begin(), bridges.end(), level))
                        continue;
                } else {
                    for (auto m = std::lower_bound(bridges.begin(), bridges.end(), spanLo);
                         m != bridges.end() && *m <= spanHi; ++m)
                        blocked.push_back({*m, *m});
                }
                for (size_t o = 0; o < in.rings.size(); ++o) {
                    if (o == k || in.rings[o].count == 0)
                        continue;
                    const RingBox& b = boxes[o];
                    const int32_t lo = axis == 0 ? b.minY : b.minX, hi = axis == 0 ? b.maxY : b.maxX;
                    const int32_t from = axis == 0 ? b.minX : b.minY, to = axis == 0 ? b.maxX : b.maxY;
                    // A margin: a long line may be cut a unit off itself where it is subdivided.
                    if (lo - kNear <= level && level <= hi + kNear && from - kNear <= spanHi && spanLo <= to + kNear)
                        blocked.push_back({from - kNear, to + kNear});
                }
                // The ring's own lines other than the stretch's and the two beside it.
                const uint32_t lines = r.closed ? n : n - 1;
                for (uint32_t m = 0; m < lines; ++m) {
                    if (m >= first && m < last)
                        continue;
                    if ((hasBefore && m == before) || m == last)
                        continue;
                    const Outlines::XY& a = p[m];
                    const Outlines::XY& b = p[m + 1 < n ? m + 1 : 0];
                    if (std::min(across(a), across(b)) - kNear <= level && level <= std::max(across(a), across(b)) + kNear &&
                        std::min(along(a), along(b)) - kNear <= spanHi && spanLo <= std::max(along(a), along(b)) + kNear)
                        blocked.push_back({std::min(along(a), along(b)) - kNear, std::max(along(a), along(b)) + kNear});
                }
                // Runs of untouched lines joined, none longer than the boolean subdivides.
                uint32_t from = first;
                for (uint32_t m = first; m <= last; ++m) {
                    const bool blockedLine = m < last && isBlocked(along(p[m]), along(p[m + 1]));
                    const bool extend = m < last && !blockedLine &&
                                        std::abs(int64_t(along(p[m + 1])) - along(p[from])) <= M2dBoolean::MAX_LINE_LENGTH;
                    if (extend)
                        continue;
                    for (uint32_t q = from + 1; q < m; ++q)
                        drop[r.begin + q] = kDropped;
                    from = blockedLine ? m + 1 : m;
                }
            }
        }
    }
}

// The exact boolean fed from flat outlines: every ring enters as a border contour would
// (points resolved all at once, one line per pair of distinct consecutive points, closing
// line, y range recorded), so the union and its result are those of the border path. A line
// that stands for several (dropped points between) carries the index of its first point + 1.
class RingUnion : public M2dBoolean {
public:
    void AddRings(const Outlines& in, const RingLayout& layout, const std::vector<uint8_t>& drop)
    {
        // Dropped points stay out of the graph: nothing would meet them there.
        const size_t total = in.points.size();
        std::vector<M2dGraphPoint> positions;
        positions.reserve(total);
        std::vector<uint32_t> slot(total);
        for (size_t i = 0; i < total; ++i) {
            slot[i] = uint32_t(positions.size());
            if (drop[i] != 0)
                continue;
            positions.emplace_back();
            positions.back().x = in.points[i].x;
            positions.back().y = in.points[i].y;
        }
        std::vector<M2dGraphPoint*> kept(positions.size());
        AddPendingPoints(positions.data(), positions.size(), kept.data());
        for (uint32_t ring = 0; ring < in.rings.size(); ++ring) {
            const Outlines::Ring& r = in.rings[ring];
            if (r.count == 0)
                continue;
            const uint32_t* at = &slot[r.begin];
            // A ring set aside has no lines; its y range (in the layout's) still places bridges.
            if (drop[r.begin] == kSetAside)
                continue;
            m_ring = ring;
            M2dGraphPoint* first = kept[at[0]];
            M2dGraphPoint* previous = first;
            uint32_t previousIndex = 0;
            for (uint32_t i = 1; i < r.count; ++i) {
                if (drop[r.begin + i])
                    continue;
                M2dGraphPoint* current = kept[at[i]];
                if (current != previous)
                    Join(previous, current, i > previousIndex + 1 ? r.begin + previousIndex + 1 : 0);
                previous = current;
                previousIndex = i;
            }
            if (r.closed && previous != first)
                Join(previous, first, 0);
        }
        ranges = layout.ranges;
    }

    // The ring an input line came from; none for bridges and pieces of cut lines, which
    // follow every uncut input line in the graph's list.
    uint32_t RingOf(const M2dGraphLine* l) const
    {
        if (l->parent != l || (l->flags & M2dGraphLine::BRIDGE) || l->serial >= m_ringOfSerial.size())
            return UINT32_MAX;
        return m_ringOfSerial[l->serial];
    }

private:
    void Join(M2dGraphPoint* from, M2dGraphPoint* to, size_t tag)
    {
        if (M2dGraphLine* l = AddLine(to, from, false)) {
            l->payload = reinterpret_cast<void*>(tag);
            if (m_ringOfSerial.size() <= l->serial)
                m_ringOfSerial.resize(size_t(l->serial) + 1, UINT32_MAX);
            m_ringOfSerial[l->serial] = m_ring;
        }
    }

    uint32_t m_ring = 0;
    std::vector<uint32_t> m_ringOfSerial;
};


// The kept chains of the graph as rings, integer parts of their points.
struct OutlinesTarget {
    Outlines& out;
    const Outlines& in;
    const std::vector<uint8_t>& drop;
    void Clear()
    {
        out.points.clear();
        out.rings.clear();
    }
    void BeginContour(bool isClosed, size_t count)
    {
        out.rings.push_back({uint32_t(out.points.size()), 0, uint8_t(isClosed ? 1 : 0), 1});
        out.points.reserve(out.points.size() + count);
    }
    void AddPoint(const M2dGraphPoint& p, void* tag)
    {
        out.points.push_back({p.x, p.y});
        ++out.rings.back().count;
        // The points a joined line stands for, in its direction.
        for (size_t k = reinterpret_cast<size_t>(tag); k != 0 && k < drop.size() && drop[k] == kDropped; ++k) {
            out.points.push_back(in.points[k]);
            ++out.rings.back().count;
        }
    }
    void EndContour(bool outer) { out.rings.back().outer = outer ? 1 : 0; }
};

// The extraction, noting the ring of each chain's first line.
class ChainsByRing : public M2dGraphBorderConvert<M2dGraphBorderExtractSource2dGraph, OutlinesTarget> {
public:
    ChainsByRing(RingUnion& boolean, OutlinesTarget target) : M2dGraphBorderConvert({boolean}, target), m_boolean(boolean)
    {
    }
    void OnChain() override { firstRings.push_back(m_boolean.RingOf(chain.front())); }
    std::vector<uint32_t> firstRings;

private:
    RingUnion& m_boolean;
};

// SimplifyContour on a ring: the same walk over a circular list of indices (the same
// removals, the same new first point), then the ring rewritten from its first point.
void SimplifyRing(Outlines::XY* points, uint32_t& count, std::vector<uint32_t>& links)
{
    const uint32_t n = count;
    links.resize(2 * size_t(n));
    struct Ring {
        const Outlines::XY* points;
        uint32_t* previous;
        uint32_t* next;
        uint32_t head, left;
        uint32_t Count() const { return left; }
        uint32_t First() const { return head; }
        uint32_t Previous(uint32_t k) const { return previous[k]; }
        uint32_t Next(uint32_t k) const { return next[k]; }
        int32_t X(uint32_t k) const { return points[k].x; }
        int32_t Y(uint32_t k) const { return points[k].y; }
        void Remove(uint32_t k)
        {
            next[previous[k]] = next[k];
            previous[next[k]] = previous[k];
            if (k == head)
                head = next[k];
            --left;
        }
    } ring{points, links.data(), links.data() + n, 0, n};
    for (uint32_t i = 0; i < n; ++i) {
        ring.previous[i] = i == 0 ? n - 1 : i - 1;
        ring.next[i] = i + 1 == n ? 0 : i + 1;
    }
    SimplifyClosedRing(ring);
    const uint32_t left = ring.left, head = ring.head;
    const uint32_t* next = ring.next;
    if (left == n)
        return;
    std::vector<Outlines::XY> kept(left);
    for (uint32_t i = 0, k = head; i < left; ++i, k = next[k])
        kept[i] = points[k];
    std::copy(kept.begin(), kept.end(), points);
    count = left;
}

// Whether b lies on the segment from a to c, strictly between them (exact).
bool StrictlyBetween(const Outlines::XY& a, const Outlines::XY& b, const Outlines::XY& c)
{
    const int64_t ux = int64_t(b.x) - a.x, uy = int64_t(b.y) - a.y;
    const int64_t vx = int64_t(c.x) - b.x, vy = int64_t(c.y) - b.y;
    return ux * vy == uy * vx && ux * vx + uy * vy > 0;
}

// Repeated points of a closed ring, and points strictly between their neighbours on one
// line, go: the ring keeps its shape exactly.
void DropStraightPoints(Outlines::XY* points, uint32_t& count)
{
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const Outlines::XY q = points[i];
        if (n > 0 && points[n - 1].x == q.x && points[n - 1].y == q.y)
            continue;
        while (n >= 2 && StrictlyBetween(points[n - 2], points[n - 1], q))
            --n;
        points[n++] = q;
    }
    // Around the ring's start: the last points before the first, the first after the last.
    uint32_t first = 0;
    for (bool changed = true; changed && n - first >= 3;) {
        changed = false;
        if (points[n - 1].x == points[first].x && points[n - 1].y == points[first].y) {
            --n;
            changed = true;
        } else if (StrictlyBetween(points[n - 2], points[n - 1], points[first])) {
            --n;
            changed = true;
        } else if (StrictlyBetween(points[n - 1], points[first], points[first + 1])) {
            ++first;
            changed = true;
        }
    }
    if (first > 0)
        std::copy(points + first, points + n, points);
    count = n - first;
}

// CleanContourLayer on flat outlines: closed rings simplified, those under 3 points dropped.
// Between union levels (`exact`) only points that leave the shape as it is go.
void CleanOutlines(Outlines& o, bool exact)
{
    std::vector<uint32_t> links;
    size_t write = 0, ringsKept = 0;
    for (Outlines::Ring r : o.rings) {
        if (r.closed && exact)
            DropStraightPoints(&o.points[r.begin], r.count);
        else if (r.closed)
            SimplifyRing(&o.points[r.begin], r.count, links);
        if (r.closed && r.count < 3)
            continue;
        std::copy(o.points.begin() + r.begin, o.points.begin() + r.begin + r.count, o.points.begin() + write);
        r.begin = uint32_t(write);
        write += r.count;
        o.rings[ringsKept++] = r;
    }
    o.points.resize(write);
    o.rings.resize(ringsKept);
}

// Rings the union can set aside whole: a ring that no other line comes near (its box meets
// no other ring's line box) and that does not touch itself takes no part in the boolean
// but for the bridges through it, which cut its crossed lines (pieces go to the end of the
// graph's list and join again afterwards). Without its lines, no other line changes its
// cuts, winding or place in the list, so the union of the others is the same; the ring
// itself comes out whole or not at all (by the winding of the others around it), starting
// at its first line that no bridge crosses, and placed by that line among the others'
// chains. Rings whose points lie at a bridge's y, or that no bridge leaves uncut, stay in.
struct LoneRing {
    uint32_t ring;
    bool kept;
    Outlines::Ring out; // its points from `points`
};

__int128 Cross(const Outlines::XY& a, const Outlines::XY& b, const Outlines::XY& c)
{
    return __int128(int64_t(b.x) - a.x) * (int64_t(c.y) - a.y) - __int128(int64_t(b.y) - a.y) * (int64_t(c.x) - a.x);
}

bool SegmentsMeet(const Outlines::XY& a, const Outlines::XY& b, const Outlines::XY& c, const Outlines::XY& d)
{
    const __int128 d1 = Cross(a, b, c), d2 = Cross(a, b, d), d3 = Cross(c, d, a), d4 = Cross(c, d, b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    const auto on = [](const Outlines::XY& p, const Outlines::XY& q, const Outlines::XY& r) {
        return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
               r.y <= std::max(p.y, q.y);
    };
    return (d1 == 0 && on(a, b, c)) || (d2 == 0 && on(a, b, d)) || (d3 == 0 && on(c, d, a)) ||
           (d4 == 0 && on(c, d, b));
}

std::vector<LoneRing> FindLoneRings(const Outlines& in, const RingLayout& layout, std::vector<uint8_t>& drop,
                                    Outlines& store)
{
    std::vector<LoneRing> lone;
    const size_t ringCount = in.rings.size();
    if (ringCount < 2)
        return lone;
    using Box = RingBox;
    const std::vector<Box>& boxes = layout.boxes;
    bool small = false;
    for (const Outlines::Ring& r : in.rings)
        small = small || (r.closed && r.count >= 3 && r.count <= 64);
    if (!small)
        return lone;
    // A quick first cut: a small closed ring whose box meets no other ring's box but those
    // that hold it strictly inside (only those can come near it or wind around it). Boxes
    // are found through a grid sized to the small rings; rings spanning many cells are
    // asked every time.
    int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
    int64_t smallSpan = 0, smallCount = 0;
    for (size_t k = 0; k < ringCount; ++k) {
        if (in.rings[k].count == 0)
            continue;
        minX = std::min(minX, boxes[k].minX);
        maxX = std::max(maxX, boxes[k].maxX);
        minY = std::min(minY, boxes[k].minY);
        maxY = std::max(maxY, boxes[k].maxY);
        if (in.rings[k].count <= 64) {
            smallSpan += std::max(int64_t(boxes[k].maxX) - boxes[k].minX, int64_t(boxes[k].maxY) - boxes[k].minY);
            ++smallCount;
        }
    }
    if (smallCount == 0)
        return lone;
    const int64_t cell = std::max<int64_t>(
        {1, 2 * smallSpan / smallCount, (int64_t(maxX) - minX) / 1024 + 1, (int64_t(maxY) - minY) / 1024 + 1,
         // No more cells than about four per ring: clearing and summing them is per union.
         int64_t(std::sqrt(double(int64_t(maxX) - minX + 1) * double(int64_t(maxY) - minY + 1) /
                           double(4 * ringCount + 16)))});
    const int64_t columns = (int64_t(maxX) - minX) / cell + 1, rows = (int64_t(maxY) - minY) / cell + 1;
    const auto cellsOf = [&](const Box& b, auto&& visit) {
        for (int64_t y = (int64_t(b.minY) - minY) / cell; y <= (int64_t(b.maxY) - minY) / cell; ++y)
            for (int64_t x = (int64_t(b.minX) - minX) / cell; x <= (int64_t(b.maxX) - minX) / cell; ++x)
                visit(size_t(y * columns + x));
    };
    const auto cellCount = [&](const Box& b) {
        return ((int64_t(b.maxY) - minY) / cell - (int64_t(b.minY) - minY) / cell + 1) *
               ((int64_t(b.maxX) - minX) / cell - (int64_t(b.minX) - minX) / cell + 1);
    };
    std::vector<uint32_t> cellStart(size_t(columns * rows) + 1, 0), wide;
    for (uint32_t k = 0; k < ringCount; ++k) {
        if (in.rings[k].count == 0)
            continue;
        if (cellCount(boxes[k]) > 16)
            wide.push_back(k);
        else
            cellsOf(boxes[k], [&](size_t c) { ++cellStart[c + 1]; });
    }
    for (size_t c = 1; c < cellStart.size(); ++c)
        cellStart[c] += cellStart[c - 1];
    std::vector<uint32_t> cellRings(cellStart.back());
    {
        std::vector<uint32_t> fill(cellStart.begin(), cellStart.end() - 1);
        for (uint32_t k = 0; k < ringCount; ++k)
            if (in.rings[k].count != 0 && cellCount(boxes[k]) <= 16)
                cellsOf(boxes[k], [&](size_t c) { cellRings[fill[c]++] = k; });
    }
    std::vector<uint32_t> seenRing(ringCount, UINT32_MAX);
    std::vector<uint32_t> candidates, holderStart{0}, holders;
    for (uint32_t k = 0; k < ringCount; ++k) {
        const Outlines::Ring& r = in.rings[k];
        if (!r.closed || r.count < 3 || r.count > 64)
            continue;
        const Box& b = boxes[k];
        const size_t mark = holders.size();
        bool ok = true;
        const auto check = [&](uint32_t o) {
            if (!ok || o == k || seenRing[o] == k)
                return;
            seenRing[o] = k;
            const Box& c = boxes[o];
            const bool meets = c.minX - kNear <= b.maxX && b.minX <= c.maxX + kNear && c.minY - kNear <= b.maxY &&
                               b.minY <= c.maxY + kNear;
            const bool holds = c.minX < b.minX && b.maxX < c.maxX && c.minY < b.minY && b.maxY < c.maxY;
            ok = !meets || holds;
            if (meets && holds)
                holders.push_back(o);
        };
        for (uint32_t o : wide)
            check(o);
        cellsOf(b, [&](size_t c) {
            for (uint32_t e = cellStart[c]; e < cellStart[c + 1]; ++e)
                check(cellRings[e]);
        });
        if (!ok) {
            holders.resize(mark);
            continue;
        }
        candidates.push_back(k);
        holderStart.push_back(uint32_t(holders.size()));
    }
    if (candidates.empty())
        return lone;
    // Without two rings with points there are no bridges, and nothing to hold a ring.
    const std::vector<int32_t>& bridges = layout.bridges;
    if (bridges.empty())
        return lone;

    // A holding ring's lines in bands of y, made when first asked.
    struct Segment {
        Outlines::XY a, b;
    };
    struct Bands {
        int32_t low = 0;
        int shift = 0;
        std::vector<uint32_t> start;
        std::vector<Segment> segments;
        bool made = false;
    };
    std::vector<Bands> bands(ringCount);
    const auto bandsOf = [&](uint32_t o) -> const Bands& {
        Bands& z = bands[o];
        if (z.made)
            return z;
        z.made = true;
        const Outlines::Ring& r = in.rings[o];
        std::vector<Segment> all;
        for (uint32_t i = 0; i < r.count; ++i) {
            if (i + 1 == r.count && !r.closed)
                break;
            const Outlines::XY& a = in.points[r.begin + i];
            const Outlines::XY& b = in.points[r.begin + (i + 1 < r.count ? i + 1 : 0)];
            if (a.x != b.x || a.y != b.y)
                all.push_back({a, b});
        }
        // About two lines per band; a band is a power of two high, found by a shift.
        const int64_t target = std::max<int64_t>(1, (int64_t(boxes[o].maxY) - boxes[o].minY) /
                                                        int64_t(std::max<size_t>(1, all.size() / 2)) + 1);
        z.low = boxes[o].minY;
        z.shift = 0;
        while ((int64_t(1) << z.shift) < target)
            ++z.shift;
        const size_t count = size_t((int64_t(boxes[o].maxY) - z.low) >> z.shift) + 1;
        const auto band = [&](int32_t y) { return size_t((int64_t(y) - z.low) >> z.shift); };
        z.start.assign(count + 2, 0);
        for (const Segment& g : all)
            for (size_t k = band(std::min(g.a.y, g.b.y)); k <= band(std::max(g.a.y, g.b.y)); ++k)
                ++z.start[k + 1];
        for (size_t k = 1; k < z.start.size(); ++k)
            z.start[k] += z.start[k - 1];
        z.segments.resize(z.start.back());
        std::vector<uint32_t> fill(z.start.begin(), z.start.end() - 1);
        for (const Segment& g : all)
            for (size_t k = band(std::min(g.a.y, g.b.y)); k <= band(std::max(g.a.y, g.b.y)); ++k)
                z.segments[fill[k]++] = g;
        return z;
    };
    const auto crossed = [&](int32_t y0, int32_t y1) {
        auto b = std::upper_bound(bridges.begin(), bridges.end(), std::min(y0, y1));
        return b != bridges.end() && *b < std::max(y0, y1);
    };
    std::vector<Outlines::XY> ringPoints;
    for (const uint32_t& k : candidates) {
        const Outlines::Ring& r = in.rings[k];
        // The ring's lines as the boolean makes them: between distinct consecutive points.
        ringPoints.clear();
        const Outlines::XY* p = &in.points[r.begin];
        for (uint32_t i = 0; i < r.count; ++i)
            if (ringPoints.empty() || ringPoints.back().x != p[i].x || ringPoints.back().y != p[i].y)
                ringPoints.push_back(p[i]);
        if (ringPoints.size() > 1 && ringPoints.back().x == ringPoints.front().x &&
            ringPoints.back().y == ringPoints.front().y)
            continue;
        const size_t n = ringPoints.size();
        if (n < 3)
            continue;
        const int32_t bx0 = boxes[k].minX, bx1 = boxes[k].maxX, by0 = boxes[k].minY, by1 = boxes[k].maxY;
        bool ok = true;
        for (const Outlines::XY& q : ringPoints)
            ok = ok && !std::binary_search(bridges.begin(), bridges.end(), q.y);
        if (!ok || bx0 <= minX || bx1 >= maxX || by0 <= minY || by1 >= maxY)
            continue;
        // Short lines (none subdivided), one at least that no bridge crosses.
        size_t firstUncut = n;
        for (size_t i = 0; i < n && ok; ++i) {
            const Outlines::XY& a = ringPoints[i];
            const Outlines::XY& b = ringPoints[(i + 1) % n];
            const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
            ok = __int128(dx) * dx + __int128(dy) * dy <= int64_t(M2dBoolean::MAX_LINE_LENGTH) * M2dBoolean::MAX_LINE_LENGTH;
            if (firstUncut == n && !crossed(a.y, b.y))
                firstUncut = i;
        }
        if (!ok || firstUncut == n)
            continue;
        // Its lines meet one another only where neighbours join, and not along each other.
        for (size_t i = 0; i < n && ok; ++i)
            for (size_t j = i + 1; j < n && ok; ++j) {
                const Outlines::XY &a = ringPoints[i], &b = ringPoints[(i + 1) % n];
                const Outlines::XY &c = ringPoints[j], &d = ringPoints[(j + 1) % n];
                if (j == i + 1 || (i == 0 && j == n - 1)) {
                    // Neighbours: not folded back onto each other.
                    const Outlines::XY& shared = j == i + 1 ? b : a;
                    const Outlines::XY& u = j == i + 1 ? a : b;
                    const Outlines::XY& v = j == i + 1 ? d : c;
                    const __int128 dot = __int128(int64_t(u.x) - shared.x) * (int64_t(v.x) - shared.x) +
                                         __int128(int64_t(u.y) - shared.y) * (int64_t(v.y) - shared.y);
                    ok = !(Cross(shared, u, v) == 0 && dot > 0);
                } else {
                    ok = !SegmentsMeet(a, b, c, d);
                }
            }
        if (!ok)
            continue;
        // No other ring's line box meets the ring's box; the winding of the others at its
        // first point, from a ray towards +x.
        const Outlines::XY v = ringPoints[0];
        int winding = 0;
        for (uint32_t h = holderStart[&k - candidates.data()]; h < holderStart[&k - candidates.data() + 1] && ok; ++h) {
            const Bands& z = bandsOf(holders[h]);
            const auto band = [&](int64_t y) { return size_t((y - z.low) >> z.shift); };
            for (size_t q = band(std::max<int64_t>(by0 - kNear, z.low)); q <= band(by1 + kNear) && ok; ++q)
                for (uint32_t e = z.start[q]; e < z.start[q + 1]; ++e) {
                    const Segment& g = z.segments[e];
                    if (std::min(g.a.x, g.b.x) - kNear <= bx1 && bx0 <= std::max(g.a.x, g.b.x) + kNear &&
                        std::min(g.a.y, g.b.y) - kNear <= by1 && by0 <= std::max(g.a.y, g.b.y) + kNear) {
                        ok = false;
                        break;
                    }
                }
            const size_t q = band(v.y);
            for (uint32_t e = z.start[q]; e < z.start[q + 1] && ok; ++e) {
                const Segment& g = z.segments[e];
                // Counter-clockwise crossings count +1 here; clockwise rings enclose +1 in
                // the boolean, so the sign turns below.
                if (g.a.y <= v.y) {
                    if (g.b.y > v.y && Cross(g.a, g.b, v) > 0)
                        ++winding;
                } else if (g.b.y <= v.y && Cross(g.a, g.b, v) < 0) {
                    --winding;
                }
            }
        }
        if (!ok)
            continue;
        winding = -winding;
        // The ring's own side: a clockwise ring (y up) leaves its outside on the left of its
        // lines, a counter-clockwise one its inside, which it winds -1.
        __int128 area = 0;
        for (size_t i = 0; i < n; ++i) {
            const Outlines::XY& a = ringPoints[i];
            const Outlines::XY& b = ringPoints[(i + 1) % n];
            area += __int128(int64_t(a.y) + b.y) * (int64_t(b.x) - a.x);
        }
        if (area == 0)
            continue;
        const bool clockwise = area > 0;
        LoneRing lr{k, winding + (clockwise ? 0 : -1) == 0, {}};
        if (lr.kept) {
            // As the chain writes it: from the first uncut line on, with its orientation
            // summed the same way.
            lr.out = {uint32_t(store.points.size()), uint32_t(n), 1, 0};
            double sum = 0;
            for (size_t i = 0; i < n; ++i) {
                const Outlines::XY& a = ringPoints[(firstUncut + i) % n];
                const Outlines::XY& b = ringPoints[(firstUncut + i + 1) % n];
                store.points.push_back(a);
                sum += (double(a.y) + double(b.y)) * (double(b.x) - double(a.x)) / 2;
            }
            lr.out.outer = sum > 0 ? 1 : 0;
        }
        for (uint32_t i = 0; i < r.count; ++i)
            drop[r.begin + i] = kSetAside;
        lone.push_back(lr);
    }
    return lone;
}

// One union of the rings into `out`, cleaned when it is a final result; otherwise only the
// points that leave its shape as it is go.
void UniteRings(const Outlines& in, Outlines& out, bool clean)
{
    const RingLayout layout(in);
    // Rings set aside whole first: the joins are looked for only in the rings that stay.
    std::vector<uint8_t> drop(in.points.size(), 0);
    Outlines aside;
    const std::vector<LoneRing> lone = FindLoneRings(in, layout, drop, aside);
    FindDroppablePoints(in, layout, drop);
    RingUnion boolean;
    boolean.AddRings(in, layout, drop);
    boolean.Run(0, M2dBoolean::NO_WINDING);
    Outlines chains;
    ChainsByRing convert(boolean, {lone.empty() ? out : chains, in, drop});
    convert.Convert(M2dBoolean::NO_WINDING, true, false, true);
    if (!lone.empty()) {
        // The rings set aside go where their first line stood among the chains' first lines.
        out.points.clear();
        out.rings.clear();
        size_t next = 0;
        const auto put = [&](const Outlines& from, const Outlines::Ring& r) {
            Outlines::Ring moved = r;
            moved.begin = uint32_t(out.points.size());
            out.points.insert(out.points.end(), from.points.begin() + r.begin, from.points.begin() + r.begin + r.count);
            out.rings.push_back(moved);
        };
        for (size_t c = 0; c < chains.rings.size(); ++c) {
            for (; next < lone.size() && lone[next].ring < convert.firstRings[c]; ++next)
                if (lone[next].kept)
                    put(aside, lone[next].out);
            put(chains, chains.rings[c]);
        }
        for (; next < lone.size(); ++next)
            if (lone[next].kept)
                put(aside, lone[next].out);
    }
    CleanOutlines(out, !clean);
}

// Groups of more rings than this are split in two.
constexpr size_t kLeafRings = 64;

// Large groups are united half by half (split at the median box centre along the longer
// side), then the two results together: the halves' outlines are much smaller than their
// inputs, and the boolean grows faster than its input. The group holds rings of `all`.
// Only the group's final outlines are simplified: simplifying every level's result again
// would let the removals add up level by level and shrink the outlines.
void UniteGroup(std::vector<uint32_t>& group, const Outlines& all, Outlines& out, bool clean = true)
{
    Outlines in;
    if (group.size() <= kLeafRings) {
        size_t total = 0;
        for (uint32_t k : group)
            total += all.rings[k].count;
        in.points.reserve(total);
        for (uint32_t k : group) {
            Outlines::Ring r = all.rings[k];
            const auto from = all.points.begin() + r.begin;
            r.begin = uint32_t(in.points.size());
            in.points.insert(in.points.end(), from, from + r.count);
            in.rings.push_back(r);
        }
    } else {
        // A ring's first point stands for its centre.
        auto centre = [&](uint32_t k, bool x) {
            const Outlines::XY& p = all.points[all.rings[k].begin];
            return x ? int64_t(p.x) : int64_t(p.y);
        };
        int64_t lo[2] = {INT64_MAX, INT64_MAX}, hi[2] = {INT64_MIN, INT64_MIN};
        for (uint32_t k : group)
            for (int a = 0; a < 2; ++a) {
                lo[a] = std::min(lo[a], centre(k, a == 0));
                hi[a] = std::max(hi[a], centre(k, a == 0));
            }
        const bool alongX = hi[0] - lo[0] >= hi[1] - lo[1];
        const size_t half = group.size() / 2;
        std::nth_element(group.begin(), group.begin() + half, group.end(),
                         [&](uint32_t a, uint32_t b) { return centre(a, alongX) < centre(b, alongX); });
        std::vector<uint32_t> first(group.begin(), group.begin() + half), second(group.begin() + half, group.end());
        Outlines a, b;
        // The halves are independent: one goes to another thread when the caller runs a
        // team (see UniteOverlappingContours). The result is the same either way.
        // Both halves finish before anything leaves: the task uses this frame.
        std::exception_ptr failed[2];
#pragma omp task default(none) shared(first, all, a, failed)
        try {
            UniteGroup(first, all, a, false);
        } catch (...) {
            failed[0] = std::current_exception();
        }
        try {
            UniteGroup(second, all, b, false);
        } catch (...) {
            failed[1] = std::current_exception();
        }
#pragma omp taskwait
        for (const std::exception_ptr& e : failed)
            if (e)
                std::rethrow_exception(e);
        in = std::move(a);
        in.Append(b);
    }
    UniteRings(in, out, clean);
}

} // namespace

void UniteOverlappingContours(M2DSliceContourLayer& layer)
{
    struct Box {
        uint32_t ring;
        int32_t minX, maxX, minY, maxY;
    };
    // Every contour read once, into flat rings (ring k is contours[k]).
    std::vector<M2DSliceContour*> contours;
    Outlines all;
    std::vector<Box> boxes;
    contours.reserve(layer.GetCount());
    all.rings.reserve(layer.GetCount());
    boxes.reserve(layer.GetCount());
    for (M2DSliceContour* c = layer.head; c; c = c->next) {
        if (!c->closed) {
            UniteContours(layer);
            return;
        }
        const uint32_t ring = uint32_t(contours.size());
        contours.push_back(c);
        const size_t at = all.points.size();
        all.rings.push_back({uint32_t(at), c->pointCount, c->closed, c->outer});
        all.points.resize(at + c->pointCount);
        Outlines::XY* to = all.points.data() + at;
        Box b{ring, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
        const M2DSliceContourPoint* p = c->head;
        for (uint32_t k = 0; k < c->pointCount; ++k, p = M2DSliceContour::Next(p)) {
            to[k] = {p->x, p->y};
            b.minX = std::min(b.minX, p->x);
            b.maxX = std::max(b.maxX, p->x);
            b.minY = std::min(b.minY, p->y);
            b.maxY = std::max(b.maxY, p->y);
        }
        boxes.push_back(b);
    }
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.minX < b.minX; });
    std::vector<uint32_t> parent(boxes.size());
    for (uint32_t i = 0; i < parent.size(); ++i)
        parent[i] = i;
    auto root = [&](uint32_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    std::vector<uint32_t> active;
    for (uint32_t i = 0; i < boxes.size(); ++i) {
        size_t kept = 0;
        for (uint32_t j : active)
            if (boxes[j].maxX >= boxes[i].minX)
                active[kept++] = j;
        active.resize(kept);
        for (uint32_t j : active)
            if (boxes[j].minY <= boxes[i].maxY && boxes[i].minY <= boxes[j].maxY)
                parent[root(i)] = root(j);
        active.push_back(i);
    }
    // Members by group (in box order), groups in the order of their root: a counting sort,
    // no list per box.
    std::vector<uint32_t> start(boxes.size() + 1, 0);
    for (uint32_t i = 0; i < boxes.size(); ++i)
        ++start[root(i) + 1];
    for (size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<uint32_t> members(boxes.size());
    {
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (uint32_t i = 0; i < boxes.size(); ++i)
            members[fill[root(i)]++] = boxes[i].ring;
    }
    // Groups of two rings or more, by root; each is united apart from the others.
    std::vector<uint32_t> roots;
    size_t grouped = 0;
    for (uint32_t g = 0; g < boxes.size(); ++g)
        if (start[g + 1] - start[g] >= 2) {
            roots.push_back(g);
            grouped += start[g + 1] - start[g];
        }
    std::vector<Outlines> united(roots.size());
    std::vector<std::exception_ptr> failed(roots.size());
    // Groups and the halves of large groups run as tasks of one team, unless the caller
    // already runs one (layers sliced in parallel) or there is too little to share.
    // Every result lands in its own place and goes into the layer in group order below, so
    // the layer comes out as from one thread.
    const bool team = grouped > 2 * kLeafRings && !omp_in_parallel() && omp_get_max_threads() > 1;
#pragma omp parallel if (team) default(none) shared(roots, start, members, all, united, failed)
#pragma omp single
    for (size_t i = 0; i < roots.size(); ++i) {
#pragma omp task default(none) firstprivate(i) shared(roots, start, members, all, united, failed)
        try {
            const uint32_t g = roots[i];
            std::vector<uint32_t> group(members.begin() + start[g], members.begin() + start[g + 1]);
            UniteGroup(group, all, united[i]);
        } catch (...) {
            failed[i] = std::current_exception();
        }
    }
    for (const std::exception_ptr& e : failed)
        if (e)
            std::rethrow_exception(e);
    for (size_t i = 0; i < roots.size(); ++i) {
        const uint32_t g = roots[i];
        for (uint32_t m = start[g]; m < start[g + 1]; ++m) {
            layer.UnlinkContour(contours[members[m]]);
            delete contours[members[m]];
        }
        for (const Outlines::Ring& r : united[i].rings) {
            M2DSliceContour* c = layer.AddContour();
            for (uint32_t k = 0; k < r.count; ++k)
                c->AddPoint(united[i].points[r.begin + k].x, united[i].points[r.begin + k].y);
            c->closed = r.closed;
            c->outer = r.outer;
        }
    }
}
