#include "kernel/polygon2d/M2dBoolean.h"
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>
#include "kernel/polygon2d/M2dRadixSort.h"


namespace {

using i128 = __int128;

// How many elements ahead the passes over scattered points and lines fetch memory.
constexpr size_t PREFETCH_DISTANCE = 8;

// A point's `visited` byte during a winding pass: the pass's tag in the high six bits,
// below it the bits reached by a walk and lines sorted. Bits under another pass's tag
// count as clear, so a pass need not clear every point first.
constexpr uint8_t POINT_REACHED = 0x01;
constexpr uint8_t POINT_SORTED = 0x02;
constexpr uint8_t POINT_BITS = 0x03;
constexpr uint8_t LAST_PASS_TAG = 0xFC;
using u128 = unsigned __int128;

// ---- candidate pairs: a sweep over x with adaptive y bands ----

struct LineBox {
    int32_t minX, maxX, minY, maxY;
};

// Calls `pair(i, j)` once for every two boxes that overlap (edges included). Boxes are
// entered in order of minX; each waits in the y bands it covers until the sweep passes its
// maxX. The band height follows the boxes' mean height, so a band holds a few boxes where
// the boxes are spread, and a pair sharing several bands is reported in its first one.
template <class Pair>
void SweepBoxPairs(const MScratchVector<LineBox>& boxes, Pair&& pair)
{
    const size_t n = boxes.size();
    if (n < 2)
        return;
    int64_t lowY = INT64_MAX, highY = INT64_MIN;
    int32_t lowX = INT32_MAX;
    double sumH = 0;
    for (const LineBox& b : boxes) {
        lowX = std::min(lowX, b.minX);
        lowY = std::min<int64_t>(lowY, b.minY);
        highY = std::max<int64_t>(highY, b.maxY);
        sumH += double(b.maxY) - double(b.minY);
    }
    const double span = double(highY - lowY) + 1;
    double h = std::max(1.0, sumH / double(n));
    // No more bands than boxes.
    h = std::max(h, span / double(std::max<size_t>(1, n / 2)));
    const int64_t bandHeight = int64_t(h);
    const size_t bandCount = size_t((highY - lowY) / bandHeight) + 1;
    const auto bandOf = [&](int32_t y) { return size_t((int64_t(y) - lowY) / bandHeight); };

    // Each box's first and last band, worked out once; their total sizes the entry array
    // so that it never moves while it grows.
    MScratchVector<std::pair<uint32_t, uint32_t>> bandsOf(n);
    MScratchVector<uint64_t> order(n);
    size_t entryCount = 0;
    for (size_t i = 0; i < n; ++i) {
        // minX as its offset from the least one: the radix passes skip the bits all share.
        order[i] = (uint64_t(int64_t(boxes[i].minX) - lowX) << 32) | uint64_t(i);
        bandsOf[i] = {uint32_t(bandOf(boxes[i].minY)), uint32_t(bandOf(boxes[i].maxY))};
        entryCount += bandsOf[i].second - bandsOf[i].first + 1;
    }
    // The boxes in order of minX, equal ones in index order: the radix passes are stable and
    // the index part of the keys is already ascending, so it needs no passes of its own.
    RadixSortByKey(order, [](uint64_t k) { return k & 0xFFFFFFFF00000000ull; });

    // Each band is a chain of entries in one array; expired entries are unlinked as met.
    // Entries carry a copy of their box, so a band's chain is walked without reaching
    // into the box array.
    struct Entry {
        LineBox box;
        uint32_t index;
        uint32_t next;
        uint32_t firstBand; // the box's lowest band, so a pair's check needs no division
    };
    constexpr uint32_t NIL = UINT32_MAX;
    MScratchVector<uint32_t> bandHead(bandCount, NIL);
    MScratchVector<Entry> entries;
    entries.reserve(entryCount);
    for (size_t k = 0; k < n; ++k) {
        // The boxes are read in x order and the bands' newest entries likewise: fetched
        // a few boxes ahead.
        if (k + 2 * PREFETCH_DISTANCE < n) {
            __builtin_prefetch(&boxes[uint32_t(order[k + 2 * PREFETCH_DISTANCE])]);
            __builtin_prefetch(&bandsOf[uint32_t(order[k + 2 * PREFETCH_DISTANCE])]);
        }
        if (k + PREFETCH_DISTANCE < n) {
            const uint32_t head = bandHead[bandsOf[uint32_t(order[k + PREFETCH_DISTANCE])].first];
            if (head != NIL)
                __builtin_prefetch(&entries[head]);
        }
        const uint32_t i = uint32_t(order[k]);
        const LineBox& a = boxes[i];
        const size_t b0 = bandsOf[i].first, b1 = bandsOf[i].second;
        for (size_t b = b0; b <= b1; ++b) {
            uint32_t* link = &bandHead[b];
            while (*link != NIL) {
                Entry& e = entries[*link];
                const LineBox& c = e.box;
                if (c.maxX < a.minX) {
                    *link = e.next;
                    continue;
                }
                link = &e.next;
                if (c.minY <= a.maxY && a.minY <= c.maxY && std::max(b0, size_t(e.firstBand)) == b)
                    pair(e.index, i);
            }
        }
        for (size_t b = b0; b <= b1; ++b) {
            entries.push_back({a, i, bandHead[b], uint32_t(b0)});
            bandHead[b] = uint32_t(entries.size() - 1);
        }
    }
}

LineBox BoxOf(const M2dGraphLine* l)
{
    return {std::min(l->start->x, l->end->x), std::max(l->start->x, l->end->x), std::min(l->start->y, l->end->y),
            std::max(l->start->y, l->end->y)};
}

// An exact coordinate along a ray: q + r / den with 0 <= r < den.
struct RayCoord {
    int64_t q = 0;
    uint64_t r = 0;
    uint64_t den = 1;
};

int CompareRayCoords(const RayCoord& a, const RayCoord& b)
{
    if (a.q != b.q)
        return a.q < b.q ? -1 : 1;
    const u128 l = u128(a.r) * b.den, r = u128(b.r) * a.den;
    return l < r ? -1 : l > r ? 1 : 0;
}

// base + num / den as a ray coordinate (den != 0).
RayCoord MakeRayCoord(int64_t base, i128 num, i128 den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    i128 q = num / den;
    i128 r = num % den;
    if (r < 0) {
        r += den;
        --q;
    }
    return {int64_t(base + q), uint64_t(r), uint64_t(den)};
}

// Exact coordinate of a point on one axis against a ray position: -1, 0, 1.
int CompareExact(int32_t a, uint32_t fa, uint32_t da, int32_t b, uint32_t fb, uint32_t db)
{
    if (a != b)
        return a < b ? -1 : 1;
    const uint64_t l = uint64_t(fa) * db, r = uint64_t(fb) * da;
    return l < r ? -1 : l > r ? 1 : 0;
}

struct RayCrossing {
    M2dGraphLine* line;
    RayCoord at;
    int64_t k1, k2; // direction key: ascending by k2 / k1, k1 >= 0
    uint32_t arrayPos;
};

} // namespace

// ---- exact segment test ----

namespace {

// A cut of the core test below: on the first line (0) or the second (1), at t / d.
struct SegmentCut {
    int which;
    int64_t t, d;
};

// The exact test of two lines given by their integer end points; `shareEnd` tells whether
// they have an end point in common.
int TestSegmentEnds(int64_t p0x, int64_t p0y, int64_t p1x, int64_t p1y, int64_t q0x, int64_t q0y, int64_t q1x,
                    int64_t q1y, bool shareEnd, SegmentCut cuts[2], bool& crossing)
{
    crossing = false;
    const int64_t rx = p1x - p0x, ry = p1y - p0y, sx = q1x - q0x, sy = q1y - q0y;
    const int64_t wx = q0x - p0x, wy = q0y - p0y;
    // Differences below 2^30 keep every product and sum below 2^62: 64-bit arithmetic is
    // exact there, and the lines the boolean tests are that short.
    const uint64_t spread = uint64_t(std::abs(rx)) | uint64_t(std::abs(ry)) | uint64_t(std::abs(sx)) |
                            uint64_t(std::abs(sy)) | uint64_t(std::abs(wx)) | uint64_t(std::abs(wy));
    const auto properCut = [&](auto zero) {
        using Wide = decltype(zero);
        Wide D = Wide(rx) * sy - Wide(ry) * sx;
        if (D == 0)
            return -1;
        if (shareEnd)
            return 0;
        Wide t = Wide(wx) * sy - Wide(wy) * sx;
        Wide u = Wide(wx) * ry - Wide(wy) * rx;
        if (D < 0) {
            D = -D;
            t = -t;
            u = -u;
        }
        if (t < 0 || t > D || u < 0 || u > D)
            return 0;
        cuts[0] = {0, int64_t(t), int64_t(D)};
        cuts[1] = {1, int64_t(u), int64_t(D)};
        crossing = true;
        return 2;
    };
    const bool narrow = spread < (uint64_t(1) << 30);
    const int proper = narrow ? properCut(int64_t(0)) : properCut(i128(0));
    if (proper >= 0)
        return proper;
    if (narrow ? wx * ry - wy * rx != 0 : i128(wx) * ry - i128(wy) * rx != 0)
        return 0;
    // Collinear: every end point strictly inside the other line cuts it.
    int n = 0;
    const auto inside = [&](int which, int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t x, int64_t y) {
        int64_t num, den;
        if (bx != ax) {
            num = x - ax;
            den = bx - ax;
        } else {
            num = y - ay;
            den = by - ay;
        }
        if (den < 0) {
            num = -num;
            den = -den;
        }
        if (num > 0 && num < den && n < 2)
            cuts[n++] = {which, num, den};
    };
    inside(0, p0x, p0y, p1x, p1y, q0x, q0y);
    inside(0, p0x, p0y, p1x, p1y, q1x, q1y);
    inside(1, q0x, q0y, q1x, q1y, p0x, p0y);
    inside(1, q0x, q0y, q1x, q1y, p1x, p1y);
    return n;
}

// The point (x0, y0) + (x1 - x0, y1 - y0) * t / d as an exact graph position.
M2dGraphPoint CutPositionOn(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t t, int64_t d)
{
    const int64_t X = x0 * d + (x1 - x0) * t;
    const int64_t Y = y0 * d + (y1 - y0) * t;
    // Floor division: the fraction stays in [0, d).
    const auto floorDiv = [](int64_t a, int64_t b) {
        int64_t q = a / b;
        if ((a % b != 0) && ((a < 0) != (b < 0)))
            --q;
        return q;
    };
    const int64_t ix = floorDiv(X, d), iy = floorDiv(Y, d);
    M2dGraphPoint p;
    p.x = int32_t(ix);
    p.y = int32_t(iy);
    p.fx = uint32_t(X - ix * d);
    p.fy = uint32_t(Y - iy * d);
    p.d = uint32_t(d);
    return p;
}

} // namespace

int TestGraphSegments(M2dGraphLine* p, M2dGraphLine* q, M2dGraphIntersection cuts[2], bool* crossing)
{
    SegmentCut found[2];
    bool crossed = false;
    const bool shareEnd = p->start == q->start || p->start == q->end || p->end == q->start || p->end == q->end;
    const int n = TestSegmentEnds(p->start->x, p->start->y, p->end->x, p->end->y, q->start->x, q->start->y,
                                  q->end->x, q->end->y, shareEnd, found, crossed);
    for (int c = 0; c < n; ++c)
        cuts[c] = {found[c].which == 0 ? p : q, found[c].t, found[c].d, nullptr, false};
    if (crossing)
        *crossing = crossed;
    return n;
}

// ---- the boolean ----

M2dBoolean::M2dBoolean() : cutLines(this, false) {}

M2dBoolean::~M2dBoolean()
{
    // The cut lines' nodes come from the graph's pool, which the graph returns whole.
    DiscardLines(cutLines);
}

void M2dBoolean::Clear()
{
    m_found.clear();
    m_cutsPerLine.clear();
    m_sweptLines.clear();
    m_cutPositions.clear();
    m_cutPoints.clear();
    ForgetListOrder();
    cutLines.Clear();
    ranges.clear();
    M2dGraph::Clear();
}

void M2dBoolean::OnLineCut(M2dGraphLine*, void*, void*) {}

bool M2dBoolean::ListOrderHolds() const
{
    const bool holds =
        m_listOrder.kept && m_listOrder.edits == lines.edits && m_listOrder.lines.size() == lines.count;
#ifndef NDEBUG
    // Debug builds check the kept order against the list itself.
    if (holds) {
        size_t i = 0;
        for (const LineNode* n = lines.head; n; n = n->next)
            if (m_listOrder.lines[i++] != &n->value)
                std::abort();
    }
#endif
    return holds;
}

namespace {

// AddPendingPoints over any positions that index like an array.
template <class Positions>
void EnterInPointOrder(M2dGraph& graph, const Positions& positions, size_t count, M2dGraphPoint** targets,
                       uint32_t* ids)
{
    // Sorted by a key of the integer parts (x, then y); the fractions decide only between
    // equal keys. The key holds the parts' offsets from their least values, packed without
    // a gap, so the radix passes skip the bits that cannot differ.
    const auto wideKey = [](const M2dGraphPoint& p) {
        return (uint64_t(uint32_t(p.x) ^ 0x80000000u) << 32) | uint64_t(uint32_t(p.y) ^ 0x80000000u);
    };
    MScratchVector<std::pair<uint64_t, uint32_t>> order(count);
    int32_t lowX = INT32_MAX, lowY = INT32_MAX, highY = INT32_MIN;
    bool lattice = true;
    for (size_t i = 0; i < count; ++i) {
        const M2dGraphPoint& p = positions[i];
        order[i] = {wideKey(p), uint32_t(i)};
        lowX = std::min(lowX, p.x);
        lowY = std::min(lowY, p.y);
        highY = std::max(highY, p.y);
        lattice = lattice && p.fx == 0 && p.fy == 0 && p.d == 1;
    }
    unsigned yBits = 0;
    while (yBits < 32 && (uint64_t(int64_t(highY) - lowY) >> yBits) != 0)
        ++yBits;
    const uint64_t xBase = uint32_t(lowX) ^ 0x80000000u, yBase = uint32_t(lowY) ^ 0x80000000u;
    const auto packed = [xBase, yBase, yBits](uint64_t wide) {
        return (((wide >> 32) - xBase) << yBits) | ((wide & 0xFFFFFFFFu) - yBase);
    };
    for (auto& o : order)
        o.first = packed(o.first);
    const auto keyOf = [&](const M2dGraphPoint& p) { return packed(wideKey(p)); };
    // Radix passes over the key. For lattice points equal keys are equal points, so that
    // order is as good as the comparison sort's.
    const auto byKeyThenExact = [&](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return CompareGraphPoints(positions[a.second], positions[b.second]) < 0;
    };
    RadixSortByKey(order, [](const std::pair<uint64_t, uint32_t>& o) { return o.first; });
    if (!lattice) {
        // Within one key the fractions order the points. Which of several positions of
        // one point comes first decides the point's stored fraction, and that is left to
        // the comparison sort: when one point has positions written differently, the
        // comparison sort orders everything as it always did.
        bool differentlyWritten = false;
        for (size_t b = 0; b < count && !differentlyWritten;) {
            size_t e = b + 1;
            while (e < count && order[e].first == order[b].first)
                ++e;
            if (e - b > 1) {
                std::sort(order.begin() + ptrdiff_t(b), order.begin() + ptrdiff_t(e), byKeyThenExact);
                for (size_t k = b + 1; k < e && !differentlyWritten; ++k) {
                    const M2dGraphPoint& x = positions[order[k - 1].second];
                    const M2dGraphPoint& y = positions[order[k].second];
                    differentlyWritten = CompareGraphPoints(x, y) == 0 && (x.fx != y.fx || x.fy != y.fy || x.d != y.d);
                }
            }
            b = e;
        }
        if (differentlyWritten) {
            for (size_t i = 0; i < count; ++i)
                order[i] = {keyOf(positions[i]), uint32_t(i)};
            std::sort(order.begin(), order.end(), byKeyThenExact);
        }
    }
    M2dGraphPoint* last = nullptr;
    const M2dGraphPoint* lastPosition = nullptr;
    M2dGraph::PointCursor cursor;
    for (size_t k = 0; k < count; ++k) {
        // The positions are read in point order, scattered: fetched a few ahead.
        if (k + PREFETCH_DISTANCE < count)
            __builtin_prefetch(&positions[order[k + PREFETCH_DISTANCE].second]);
        const auto& o = order[k];
        const M2dGraphPoint& p = positions[o.second];
        if (!last || CompareGraphPoints(*lastPosition, p) != 0) {
            last = graph.AddPointInOrder(p, cursor);
            lastPosition = &p;
        }
        targets[o.second] = last;
        if (ids)
            ids[o.second] = last->id;
    }
}

} // namespace

void M2dBoolean::AddPendingPoints(const M2dGraphPoint* positions, size_t count, M2dGraphPoint** targets,
                                  uint32_t* ids)
{
    EnterInPointOrder(*this, positions, count, targets, ids);
}

namespace {

M2dGraphPoint Lattice(int32_t x, int32_t y)
{
    M2dGraphPoint p;
    p.x = x;
    p.y = y;
    return p;
}

} // namespace

MScratchVector<M2dGraphPoint*> M2dBoolean::ResolveBorderPoints(const MIntBorder& border, MScratchVector<uint32_t>* ids)
{
    std::vector<const MIntBorderContour*> contours;
    contours.reserve(border.contourCount);
    for (const MIntBorderContour* c = border.head; c; c = c->next)
        contours.push_back(c);
    return ResolveContourPoints(contours, ids);
}

MScratchVector<M2dGraphPoint*> M2dBoolean::ResolveContourPoints(const std::vector<const MIntBorderContour*>& contours,
                                                              MScratchVector<uint32_t>* ids)
{
    size_t total = 0;
    for (const MIntBorderContour* c : contours)
        total += c->head ? c->pointCount : 0;
    MScratchVector<M2dGraphPoint*> resolved(total);
    MScratchVector<M2dGraphPoint> positions;
    positions.reserve(total);
    for (const MIntBorderContour* c : contours) {
        const MIntBorderPoint* p = c->head;
        for (uint32_t i = 0; p && i < c->pointCount; ++i, p = MIntBorderContour::Next(p))
            positions.push_back(Lattice(p->x, p->y));
    }
    if (ids)
        ids->assign(total, 0);
    AddPendingPoints(positions.data(), positions.size(), resolved.data(), ids ? ids->data() : nullptr);
    return resolved;
}

void M2dBoolean::AddBorder(bool marked, const MIntBorder& border, bool reverse, bool recordRange)
{
    MScratchVector<uint32_t> ids;
    const MScratchVector<M2dGraphPoint*> resolved = ResolveBorderPoints(border, &ids);
    const size_t total = resolved.size();
    AddLinesBatched(2 * total, [&](MScratchVector<uint64_t>& entries) {
        AddBorderLines(marked, border, reverse, recordRange, resolved.data(), ids.data(), entries);
    });
}

void M2dBoolean::AddLinesBatched(size_t expected, const std::function<void(MScratchVector<uint64_t>&)>& make)
{
    // The lines enter their points' arrays at the end, point by point, rather than each at
    // two points that lie anywhere in memory; the arrays come out the same.
    MScratchVector<uint64_t> entries;
    entries.reserve(expected);
    const bool registers = lines.registers;
    const auto registerLines = [&]() {
        lines.registers = registers;
        if (registers)
            AddLinesToPoints(entries);
    };
    lines.registers = false;
    try {
        make(entries);
    } catch (...) {
        // The lines made so far stay in their points' arrays.
        registerLines();
        throw;
    }
    registerLines();
}

void M2dBoolean::AddBorderLines(bool marked, const MIntBorder& border, bool reverse, bool recordRange,
                                M2dGraphPoint* const* resolved, const uint32_t* ids, MScratchVector<uint64_t>& entries)
{
    size_t at = 0;
    for (const MIntBorderContour* c = border.head; c; c = c->next) {
        if (c->pointCount == 0 || !c->head)
            continue;
        const MIntBorderPoint* p = c->head;
        int32_t lowY = p->y, highY = p->y;
        const size_t firstAt = at++;
        size_t previousAt = firstAt;
        const MIntBorderPoint* previousSource = p;
        const auto join = [&](size_t a, size_t b, const MIntBorderPoint* aSource) {
            const size_t from = reverse ? b : a, to = reverse ? a : b;
            M2dGraphLine* l = AddLine(resolved[to], resolved[from], marked);
            if (l) {
                l->payload = aSource->data;
                entries.push_back((uint64_t(ids[from]) << 32) | l->id);
                entries.push_back((uint64_t(ids[to]) << 32) | l->id);
            }
        };
        p = MIntBorderContour::Next(p);
        for (uint32_t i = 1; i < c->pointCount; ++i, p = MIntBorderContour::Next(p)) {
            lowY = std::min(lowY, p->y);
            highY = std::max(highY, p->y);
            const size_t currentAt = at++;
            if (resolved[currentAt] != resolved[previousAt])
                join(previousAt, currentAt, previousSource);
            previousAt = currentAt;
            previousSource = p;
        }
        if (c->closed && resolved[previousAt] != resolved[firstAt])
            join(previousAt, firstAt, previousSource);
        if (recordRange)
            ranges.push_back({false, lowY, highY});
    }
}

void M2dBoolean::AddContourLayer(const CONTOUR_LAYER* layer)
{
    if (!layer)
        return;
    size_t total = 0;
    for (const CONTOUR* c = layer->head; c; c = c->next)
        total += (c->count > 0 && c->points) ? size_t(c->count) : 0;
    MScratchVector<M2dGraphPoint*> resolved(total);
    MScratchVector<uint32_t> ids(total);
    {
        MScratchVector<M2dGraphPoint> positions;
        positions.reserve(total);
        for (const CONTOUR* c = layer->head; c; c = c->next)
            if (c->count > 0 && c->points)
                for (int32_t i = 0; i < c->count; ++i)
                    positions.push_back(Lattice(c->points[i].x, c->points[i].y));
        AddPendingPoints(positions.data(), positions.size(), resolved.data(), ids.data());
    }
    AddLinesBatched(2 * total, [&](MScratchVector<uint64_t>& entries) {
        size_t at = 0;
        for (const CONTOUR* c = layer->head; c; c = c->next) {
            if (c->count <= 0 || !c->points)
                continue;
            const bool reverse = (c->outer == 1 && c->clockwise == 0) || (c->outer == 0 && c->clockwise == 1);
            int32_t lowY = c->points[0].y, highY = lowY;
            const size_t firstAt = at++;
            size_t previousAt = firstAt;
            const auto join = [&](size_t a, size_t b) {
                const size_t from = reverse ? b : a, to = reverse ? a : b;
                if (M2dGraphLine* l = AddLine(resolved[to], resolved[from], false)) {
                    entries.push_back((uint64_t(ids[from]) << 32) | l->id);
                    entries.push_back((uint64_t(ids[to]) << 32) | l->id);
                }
            };
            for (int32_t i = 1; i < c->count; ++i) {
                lowY = std::min(lowY, c->points[i].y);
                highY = std::max(highY, c->points[i].y);
                const size_t currentAt = at++;
                if (resolved[currentAt] != resolved[previousAt])
                    join(previousAt, currentAt);
                previousAt = currentAt;
            }
            if (c->closed && resolved[previousAt] != resolved[firstAt])
                join(previousAt, firstAt);
            ranges.push_back({false, lowY, highY});
        }
    });
}

void M2dBoolean::Run(int16_t keepWinding, int16_t keepWindingMarked)
{
    FindIntersections();
    MergeOppositeLines(!ranges.empty());
    ComputeWindings();
    if (keepTouching)
        RestoreMarkedPairs();
    KeepWinding(keepWinding, keepWindingMarked);
    if (mergeCollinear)
        MergeCollinearAtDegreeTwo();
}

void M2dBoolean::SetDirectionBits(M2dGraphLine* line)
{
    M2dGraphLine& l = *line;
    l.state &= uint8_t(~(M2dGraphLine::START_AFTER_END | M2dGraphLine::START_Y_NOT_BELOW | M2dGraphLine::IN_SWEEP));
    if (CompareGraphPoints(*l.start, *l.end) > 0)
        l.state |= M2dGraphLine::START_AFTER_END;
    if (l.start->y >= l.end->y)
        l.state |= M2dGraphLine::START_Y_NOT_BELOW;
}

void M2dBoolean::SetDirectionBits()
{
    for (LineNode* n = lines.head; n; n = n->next)
        SetDirectionBits(&n->value);
}

bool M2dBoolean::FindIntersections()
{
    ForgetListOrder();
    if (ranges.size() > 1)
        AddBridges();
    SubdivideLongLines(MAX_LINE_LENGTH);
    if (!boundsValid)
        ComputeBounds();

    MScratchVector<M2dGraphLine*>& all = m_sweptLines;
    all.clear();
    m_found.clear();
    m_cutPositions.clear();
    MScratchVector<LineBox> boxes;
    // The pair tests read these copies of the lines' end points, in one small array,
    // instead of each line and its two points wherever they lie.
    struct Segment {
        int32_t x0, y0, x1, y1;
        uint32_t start, end; // point ids
        uint32_t marked;
    };
    MScratchVector<Segment> segments;
    all.reserve(lines.count);
    boxes.reserve(lines.count);
    segments.reserve(lines.count);
    // Direction bits and boxes in one pass, the end points fetched a few lines ahead.
    LineNode* ahead = lines.head;
    for (size_t k = 0; ahead && k < PREFETCH_DISTANCE; ++k)
        ahead = ahead->next;
    for (LineNode* n = lines.head; n; n = n->next) {
        if (ahead) {
            __builtin_prefetch(ahead->value.start);
            __builtin_prefetch(ahead->value.end);
            ahead = ahead->next;
        }
        M2dGraphLine* l = &n->value;
        SetDirectionBits(l);
        all.push_back(l);
        boxes.push_back(BoxOf(l));
        segments.push_back({l->start->x, l->start->y, l->end->x, l->end->y, l->start->id, l->end->id,
                            uint32_t(l->IsMarked())});
    }
    m_cutsPerLine.assign(all.size() + 1, 0);
    // Candidate pairs are tested in batches, in the order found, so that the lines and
    // points of the pairs ahead can be fetched while a pair is tested.
    constexpr size_t BATCH = 4096;
    MScratchVector<std::pair<uint32_t, uint32_t>> batch;
    batch.reserve(BATCH);
    const auto testBatch = [&]() {
        constexpr size_t D = PREFETCH_DISTANCE;
        const size_t count = batch.size();
        for (size_t k = 0; k < count; ++k) {
            if (k + D < count) {
                __builtin_prefetch(&segments[batch[k + D].first]);
                __builtin_prefetch(&segments[batch[k + D].second]);
            }
            const uint32_t i = batch[k].first, j = batch[k].second;
            const Segment& p = segments[i];
            const Segment& q = segments[j];
            if (p.marked && q.marked && !keepTouching)
                continue;
            SegmentCut cuts[2];
            bool crossing = false;
            const bool shareEnd = p.start == q.start || p.start == q.end || p.end == q.start || p.end == q.end;
            const int n = TestSegmentEnds(p.x0, p.y0, p.x1, p.y1, q.x0, q.y0, q.x1, q.y1, shareEnd, cuts, crossing);
            for (int c = 0; c < n; ++c) {
                const Segment& on = cuts[c].which == 0 ? p : q;
                // Both lines of a crossing meet at one exact point.
                if (c == 0 || !crossing)
                    m_cutPositions.push_back(CutPositionOn(on.x0, on.y0, on.x1, on.y1, cuts[c].t, cuts[c].d));
                const uint32_t line = cuts[c].which == 0 ? i : j;
                m_found.push_back({line, uint32_t(m_cutPositions.size() - 1), cuts[c].t, cuts[c].d, nullptr});
                ++m_cutsPerLine[line + 1];
            }
        }
        batch.clear();
    };
    SweepBoxPairs(boxes, [&](uint32_t i, uint32_t j) {
        batch.push_back({i, j});
        if (batch.size() == BATCH)
            testBatch();
    });
    testBatch();
    const bool found = !m_found.empty();
    SplitAtIntersections();
    return found;
}

M2dGraphPoint M2dBoolean::CutPosition(const M2dGraphIntersection& record) const
{
    const M2dGraphLine* l = record.line;
    return CutPositionOn(l->start->x, l->start->y, l->end->x, l->end->y, record.t, record.d);
}

M2dGraphPoint* M2dBoolean::AddIntersectionPoint(const M2dGraphIntersection& record)
{
    if (record.point)
        return record.point;
    intersectionPoint = CutPosition(record);
    return AddPoint(intersectionPoint);
}

void M2dBoolean::SplitAtIntersections()
{
    const size_t lineCount = m_sweptLines.size();
    if (m_found.empty() || lineCount == 0) {
        m_found.clear();
        // The list as the sweep read it.
        m_listOrder.lines.assign(m_sweptLines.begin(), m_sweptLines.end());
        KeepListOrder();
        return;
    }
    // The cut points first, all in point order.
    m_cutPoints.assign(m_cutPositions.size(), nullptr);
    MScratchVector<uint32_t> cutIds(m_cutPositions.size());
    EnterInPointOrder(*this, m_cutPositions, m_cutPositions.size(), m_cutPoints.data(), cutIds.data());
    m_cutPositions.clear();
    // The cuts grouped by line (counting sort keeps the lines in list order), each line's
    // in order along it with equal ones dropped. Grouped cuts carry their graph point and
    // its id in `point`.
    MScratchVector<uint32_t> first;
    first.swap(m_cutsPerLine);
    if (first.size() != lineCount + 1) {
        first.assign(lineCount + 1, 0);
        m_found.for_each([&](const FoundCut& c) { ++first[c.line + 1]; });
    }
    for (size_t i = 0; i < lineCount; ++i)
        first[i + 1] += first[i];
    M2dPagedRecords<FoundCut> byLine;
    byLine.resize_uninitialized(m_found.size());
    {
        MScratchVector<uint32_t> at(first.begin(), first.end() - 1);
        m_found.for_each([&](const FoundCut& c) {
            FoundCut& g = byLine[at[c.line]++];
            g = c;
            g.at = m_cutPoints[c.point];
            g.point = cutIds[c.point];
        });
    }
    m_found.clear();
    // One line's cuts, sorted along it.
    MScratchVector<FoundCut> lineCuts;

    // The pieces enter their points' arrays after the walk, point by point, in the order
    // the walk made them: the arrays come out as one entry at a time would leave them,
    // without a visit to a scattered cut point per piece. An entry is the point's id
    // (high half) and the piece's id.
    MScratchVector<uint64_t> entries;
    entries.reserve(2 * (byLine.size() + lineCount));
    struct RegisterAgain {
        MLineList& list;
        ~RegisterAgain() { list.registers = true; }
    } registerAgain{lines};
    lines.registers = false;
    // The lines left whole keep their places; the pieces follow in the order they are made.
    MScratchVector<M2dGraphLine*>& order = m_listOrder.lines;
    order.clear();
    const uint64_t editsBefore = lines.edits;
    uint64_t pieces = 0;
    for (size_t i = 0; i < lineCount; ++i)
        if (first[i] == first[i + 1])
            order.push_back(m_sweptLines[i]);
    for (size_t i = 0; i < lineCount; ++i) {
        if (first[i] == first[i + 1])
            continue;
        lineCuts.clear();
        for (uint32_t k = first[i]; k < first[i + 1]; ++k)
            lineCuts.push_back(byLine[k]);
        FoundCut* const begin = lineCuts.data();
        FoundCut* const end = begin + lineCuts.size();
        // Cuts at one parameter are one point, so their order among themselves is no matter.
        const auto along = [](const FoundCut& a, const FoundCut& b) { return i128(a.t) * b.d < i128(b.t) * a.d; };
        if (end - begin <= 16) {
            for (FoundCut* c = begin + 1; c < end; ++c) {
                const FoundCut k = *c;
                FoundCut* j = c;
                for (; j > begin && along(k, j[-1]); --j)
                    *j = j[-1];
                *j = k;
            }
        } else {
            std::sort(begin, end, along);
        }
        M2dGraphLine* whole = m_sweptLines[i];
        if (i + 1 < lineCount) {
            __builtin_prefetch(m_sweptLines[i + 1]);
            __builtin_prefetch(m_sweptLines[i + 1]->start);
            __builtin_prefetch(m_sweptLines[i + 1]->end);
        }
        // Out of the graph's list and its points; the pieces refer to it as their parent.
        RemoveLineFromPoint(whole->start, whole);
        RemoveLineFromPoint(whole->end, whole);
        LineNode* node = NodeOf(whole);
        lines.Remove(node);
        cutLines.LinkTail(node);

        M2dGraphPoint* pieceStart = whole->start;
        uint32_t pieceStartId = pieceStart->id;
        int32_t wholeDx = 0, wholeDy = 0;
        {
            const int64_t dx = int64_t(whole->end->x) - whole->start->x, dy = int64_t(whole->end->y) - whole->start->y;
            if (dx == int32_t(dx) && dy == int32_t(dy)) {
                wholeDx = int32_t(dx);
                wholeDy = int32_t(dy);
            }
        }
        const auto addPiece = [&](M2dGraphPoint* to, uint32_t toId) {
            M2dGraphLine* piece = lines.AddLine(to, pieceStart, false);
            if (!piece)
                return;
            CopyLineAttributes(whole, piece);
            piece->parent = whole;
            piece->parentDx = wholeDx;
            piece->parentDy = wholeDy;
            order.push_back(piece);
            ++pieces;
            entries.push_back((uint64_t(pieceStartId) << 32) | piece->id);
            entries.push_back((uint64_t(toId) << 32) | piece->id);
        };
        const FoundCut* kept = nullptr;
        for (const FoundCut* c = begin; c != end; ++c) {
            if (kept && i128(kept->t) * c->d == i128(c->t) * kept->d)
                continue;
            kept = c;
            const M2dGraphIntersection record{whole, c->t, c->d, nullptr, false, c->at};
            M2dGraphPoint* cut = AddIntersectionPoint(record);
            const uint32_t cutId = cut == c->at ? c->point : cut->id;
            if (cut != pieceStart) {
                addPiece(cut, cutId);
                OnLineSplitAt(cut, pieceStart, whole->end);
                OnLineCut(whole, nullptr, nullptr);
            }
            pieceStart = cut;
            pieceStartId = cutId;
        }
        addPiece(whole->end, whole->end->id);
    }
    lines.registers = true;
    AddLinesToPoints(entries);
    // Held when no line but the pieces was made or released meanwhile.
    if (lines.edits == editsBefore + pieces)
        KeepListOrder();
    else
        ForgetListOrder();
}

void M2dBoolean::AddLinesToPoints(MScratchVector<uint64_t>& entries)
{
    if (entries.empty())
        return;
    // Stable counting sort on the point id, then each point's new entries in one go.
    uint32_t maxId = 0;
    for (const uint64_t e : entries)
        maxId = std::max(maxId, uint32_t(e >> 32));
    MScratchVector<uint32_t> start(size_t(maxId) + 2, 0);
    for (const uint64_t e : entries)
        ++start[(e >> 32) + 1];
    for (size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    // The lines are looked up while the entries are read in the order they were made,
    // which is mostly the order of the lines' ids: the id table is read in steps rather
    // than at random, as it would be point by point.
    MScratchVector<M2dGraphLine*> sorted(entries.size());
    {
        MScratchVector<uint32_t> at(start.begin(), start.end() - 1);
        for (const uint64_t e : entries)
            sorted[at[e >> 32]++] = GetLine(uint32_t(e));
    }
    for (uint32_t id = 0; id <= maxId; ++id) {
        const uint32_t b = start[id], e = start[id + 1];
        if (b != e)
            AppendLinesToPoint(GetPoint(id), sorted.data() + b, e - b);
    }
}

std::vector<int32_t> M2dBoolean::PickBridgeHeights(std::vector<Range>& ranges)
{
    // Ranges by lowY under a max tree of highY, so a bridge finds the ranges it stabs
    // without visiting the others.
    MScratchVector<uint32_t> byLow;
    for (uint32_t i = 0; i < ranges.size(); ++i)
        if (!ranges[i].bridged)
            byLow.push_back(i);
    std::sort(byLow.begin(), byLow.end(), [&](uint32_t a, uint32_t b) {
        return ranges[a].lowY != ranges[b].lowY ? ranges[a].lowY < ranges[b].lowY : a < b;
    });
    size_t size = 1;
    while (size < byLow.size())
        size *= 2;
    MScratchVector<int64_t> tree(2 * size, INT64_MIN);
    for (size_t k = 0; k < byLow.size(); ++k)
        tree[size + k] = ranges[byLow[k]].highY;
    for (size_t k = size; k-- > 1;)
        tree[k] = std::max(tree[2 * k], tree[2 * k + 1]);
    const auto clear = [&](size_t k) {
        k += size;
        tree[k] = INT64_MIN;
        for (k /= 2; k >= 1; k /= 2)
            tree[k] = std::max(tree[2 * k], tree[2 * k + 1]);
    };
    // Leftmost leaf below `limit` whose value is >= y; npos when none.
    const auto findFirst = [&](size_t limit, int64_t y) -> size_t {
        if (limit == 0 || tree[1] < y)
            return SIZE_MAX;
        size_t k = 1, lo = 0, width = size;
        while (k < size) {
            width /= 2;
            if (tree[2 * k] >= y) {
                k = 2 * k;
            } else {
                k = 2 * k + 1;
                lo += width;
            }
            if (lo >= limit)
                return SIZE_MAX;
        }
        return lo < limit ? lo : SIZE_MAX;
    };

    std::vector<int32_t> picked;
    for (Range& range : ranges) {
        if (range.bridged)
            continue;
        const int32_t y = int32_t((int64_t(range.lowY) + range.highY) / 2);
        picked.push_back(y);
        range.bridged = true;
        const size_t limit = size_t(std::upper_bound(byLow.begin(), byLow.end(), y,
                                                     [&](int32_t v, uint32_t i) { return v < ranges[i].lowY; }) -
                                    byLow.begin());
        for (size_t k; (k = findFirst(limit, y)) != SIZE_MAX;) {
            ranges[byLow[k]].bridged = true;
            clear(k);
        }
    }
    return picked;
}

void M2dBoolean::AddBridges()
{
    if (!boundsValid)
        ComputeBounds();
    const int64_t left = int64_t(minX) - 10, right = int64_t(maxX) + 10;
    const auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    const int32_t bridgeX = clamp(left);

    std::vector<int32_t> ys = PickBridgeHeights(ranges);
    for (const int32_t y : ys)
        for (int64_t x = left; x < right; x += MAX_LINE_LENGTH) {
            M2dGraphPoint* a = AddPoint(clamp(x), y);
            M2dGraphPoint* b = AddPoint(clamp(std::min(x + MAX_LINE_LENGTH, right)), y);
            if (M2dGraphLine* l = AddLine(b, a, true))
                l->flags |= M2dGraphLine::BRIDGE;
        }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    for (size_t k = 1; k < ys.size(); ++k)
        if (M2dGraphLine* l = AddLine(AddPoint(bridgeX, ys[k]), AddPoint(bridgeX, ys[k - 1]), true))
            l->flags |= M2dGraphLine::BRIDGE;
}

void M2dBoolean::PurgeDetached(bool unlinked)
{
    const size_t count = m_detached.size();
    constexpr size_t D = PREFETCH_DISTANCE;
    // When many lines go, every point is filtered once in list order instead of once per
    // flagged line touching it; the arrays come out the same either way.
    const bool byPoints = count >= size_t(points.count) / 2;
    if (byPoints) {
        // A point's array is fetched D points ahead of the lines in it, which are fetched
        // D points ahead of their turn.
        PointNode* ahead = points.head;
        for (size_t k = 0; ahead && k < D; ++k)
            ahead = ahead->next;
        PointNode* further = ahead;
        for (size_t k = 0; further && k < D; ++k) {
            __builtin_prefetch(further->value.lines);
            further = further->next;
        }
        for (PointNode* n = points.head; n; n = n->next) {
            if (further) {
                __builtin_prefetch(further->value.lines);
                further = further->next;
            }
            if (ahead) {
                const M2dGraphPoint& q = ahead->value;
                for (uint32_t k = 0; k < q.lineCount; ++k)
                    __builtin_prefetch(q.lines[k]);
                ahead = ahead->next;
            }
            DropDetachedLines(&n->value);
        }
    }
    for (size_t i = 0; i < count && !byPoints; ++i) {
        // The end points, their arrays and the lines in them, fetched a few lines ahead.
        if (i + 3 * D < count)
            __builtin_prefetch(m_detached[i + 3 * D]);
        if (i + 2 * D < count) {
            __builtin_prefetch(m_detached[i + 2 * D]->start);
            __builtin_prefetch(m_detached[i + 2 * D]->end);
        }
        if (i + D < count) {
            __builtin_prefetch(m_detached[i + D]->start->lines);
            __builtin_prefetch(m_detached[i + D]->end->lines);
        }
        if (i + D / 2 < count)
            for (const M2dGraphPoint* p : {m_detached[i + D / 2]->start, m_detached[i + D / 2]->end})
                for (uint32_t k = 0; k < p->lineCount; ++k)
                    __builtin_prefetch(p->lines[k]);
        M2dGraphLine* l = m_detached[i];
        DropDetachedLines(l->start);
        DropDetachedLines(l->end);
    }
    // Each line's node fetched a few lines ahead: the lines go in the order they were flagged.
    for (size_t i = 0; i < count; ++i) {
        if (i + D < count)
            __builtin_prefetch(M2dGraph::NodeOf(m_detached[i + D]));
        if (unlinked)
            lines.ReleaseUnlinked(m_detached[i]);
        else
            lines.DeleteLine(m_detached[i]);
    }
    m_detached.clear();
}

void M2dBoolean::MergeOppositeLines(bool keepAsMarked)
{
    // Only lines between the same two points act on each other. Such groups are found by
    // a hash of their unordered end-point pair, without visiting the points: the hashes
    // are marked in buckets, and only the lines of the rare bucket that holds more than one
    // are sorted (by hash, then list order); each group then follows the rule in list order.
    struct Key {
        uint64_t hash;
        uint32_t index;
        M2dGraphLine* line;
    };
    MScratchVector<uint64_t> hashes;
    MScratchVector<M2dGraphLine*> all;
    const bool ordered = ListOrderHolds();
    if (ordered) {
        all.swap(m_listOrder.lines);
    } else {
        all.reserve(lines.count);
        for (LineNode* n = lines.head; n; n = n->next)
            all.push_back(&n->value);
    }
    ForgetListOrder();
    hashes.reserve(all.size());
    constexpr size_t D = PREFETCH_DISTANCE;
    for (size_t i = 0; i < all.size(); ++i) {
        if (i + D < all.size())
            __builtin_prefetch(all[i + D]);
        const M2dGraphLine* l = all[i];
        const uint64_t a = uint64_t(uintptr_t(l->start)), b = uint64_t(uintptr_t(l->end));
        const uint64_t lo = std::min(a, b), hi = std::max(a, b);
        uint64_t h = (lo ^ (hi * 0x9E3779B97F4A7C15ull)) * 0xD6E8FEB86659FD93ull;
        h ^= h >> 32;
        hashes.push_back(h);
    }
    // Sixteen buckets per line, two bits each (seen, seen again): few lines share one.
    unsigned bits = 6;
    while (bits < 34 && (size_t(1) << bits) < 16 * hashes.size())
        ++bits;
    MScratchVector<uint64_t> seen(((size_t(1) << bits) + 63) / 64, 0), again(seen.size(), 0);
    for (const uint64_t h : hashes) {
        const uint64_t b = h >> (64 - bits), bit = uint64_t(1) << (b & 63);
        again[b >> 6] |= seen[b >> 6] & bit;
        seen[b >> 6] |= bit;
    }
    MScratchVector<Key> keys;
    for (size_t i = 0; i < hashes.size(); ++i) {
        const uint64_t b = hashes[i] >> (64 - bits);
        if (again[b >> 6] & (uint64_t(1) << (b & 63)))
            keys.push_back({hashes[i], uint32_t(i), all[i]});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& x, const Key& y) {
        return x.hash != y.hash ? x.hash < y.hash : x.index < y.index;
    });

    MScratchVector<std::pair<uint32_t, M2dGraphLine*>> detached;
    MScratchVector<M2dGraphLine*> joining;
    for (size_t g = 0; g < keys.size();) {
        size_t e = g + 1;
        while (e < keys.size() && keys[e].hash == keys[g].hash)
            ++e;
        for (size_t k = g; e - g > 1 && k < e; ++k) {
            M2dGraphLine* l = keys[k].line;
            if (l->IsMarked() || (l->state & M2dGraphLine::DETACHED))
                continue;
            M2dGraphPoint* a = l->start;
            M2dGraphPoint* b = l->end;
            joining.clear();
            for (uint32_t i = 0; i < a->lineCount; ++i) {
                M2dGraphLine* m = a->lines[i];
                if (m != l && m->Other(a) == b && !(m->state & M2dGraphLine::DETACHED))
                    joining.push_back(m);
            }
            // List positions of the group's lines, for deleting in list order.
            const auto detach = [&](M2dGraphLine* m) {
                m->state |= M2dGraphLine::DETACHED;
                for (size_t j = g; j < e; ++j)
                    if (keys[j].line == m) {
                        detached.push_back({keys[j].index, m});
                        return;
                    }
            };
            M2dGraphLine* opposite = nullptr;
            for (M2dGraphLine* m : joining) {
                if (m->IsMarked())
                    detach(m);
                else if (!opposite && m->start == b)
                    opposite = m;
            }
            if (opposite) {
                detach(opposite);
                if (keepAsMarked)
                    l->flags |= M2dGraphLine::MARKED;
                else
                    detach(l);
            }
        }
        g = e;
    }
    std::sort(detached.begin(), detached.end());
    for (const auto& d : detached)
        m_detached.push_back(d.second);
    if (ordered) {
        // The lines that stay, in their order: all but those at the detached positions.
        size_t kept = 0, next = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            bool goes = false;
            for (; next < detached.size() && detached[next].first == i; ++next)
                goes = true;
            if (!goes)
                all[kept++] = all[i];
        }
        all.resize(kept);
        m_listOrder.lines.swap(all);
    }
    const uint64_t editsBefore = lines.edits;
    if (!detached.empty())
        PurgeDetached();
    // Held when the purge released just the detached lines.
    if (ordered && lines.edits == editsBefore + detached.size())
        KeepListOrder();
    else
        ForgetListOrder();
}

void M2dBoolean::SortLinesAt(M2dGraphPoint* point)
{
    const uint32_t n = point->lineCount;
    if (n < 2)
        return;
    struct Key {
        M2dGraphLine* line;
        int64_t dx, dy;
        int half;
        bool leaving;
    };
    Key local[16];
    MScratchVector<Key> heap;
    Key* keys = local;
    if (n > 16) {
        heap.resize(n);
        keys = heap.data();
    }
    for (uint32_t i = 0; i < n; ++i) {
        M2dGraphLine* l = point->lines[i];
        int64_t dx = l->parentDx, dy = l->parentDy;
        if ((dx | dy) == 0) {
            const M2dGraphLine* p = l->parent ? l->parent : l;
            dx = int64_t(p->end->x) - p->start->x;
            dy = int64_t(p->end->y) - p->start->y;
        }
        const bool leaving = l->start == point;
        if (!leaving) {
            dx = -dx;
            dy = -dy;
        }
        keys[i] = {l, dx, dy, (dx > 0 || (dx == 0 && dy < 0)) ? 0 : 1, leaving};
    }
    const auto before = [](const Key& a, const Key& b) {
        if (a.half != b.half)
            return a.half < b.half;
        const i128 c = i128(a.dx) * b.dy - i128(a.dy) * b.dx;
        if (c != 0)
            return c > 0;
        if (a.leaving != b.leaving)
            return a.leaving;
        if (a.line->serial != b.line->serial)
            return a.half == 0 ? a.line->serial > b.line->serial : a.line->serial < b.line->serial;
        return a.line->id < b.line->id;
    };
    // The order is total (ids differ), so any sort gives it; most points hold two or four
    // lines, where inserting beats the general sort.
    if (n <= 16) {
        for (uint32_t i = 1; i < n; ++i) {
            const Key k = keys[i];
            uint32_t j = i;
            for (; j > 0 && before(k, keys[j - 1]); --j)
                keys[j] = keys[j - 1];
            keys[j] = k;
        }
    } else {
        std::sort(keys, keys + n, before);
    }
    for (uint32_t i = 0; i < n; ++i)
        point->lines[i] = keys[i].line;
}

void M2dBoolean::SortLinesOnce(M2dGraphPoint* point)
{
    if (!PointHas(point, POINT_SORTED)) {
        SortLinesAt(point);
        PointSet(point, POINT_SORTED);
    }
}

void M2dBoolean::SortLinesAtPoints()
{
    // The lines at a point and their parents lie anywhere in memory: each point's memory
    // is fetched in steps while the points before it are sorted.
    MScratchVector<M2dGraphPoint*> busy;
    for (PointNode* n = points.head; n; n = n->next)
        if (n->value.lineCount > 1)
            busy.push_back(&n->value);
    const size_t count = busy.size();
    constexpr size_t D = PREFETCH_DISTANCE;
    for (size_t i = 0; i < count; ++i) {
        if (i + 3 * D < count)
            __builtin_prefetch(busy[i + 3 * D]->lines);
        if (i + 2 * D < count) {
            const M2dGraphPoint* p = busy[i + 2 * D];
            for (uint32_t k = 0; k < p->lineCount; ++k)
                __builtin_prefetch(p->lines[k]);
        }
        if (i + D < count) {
            const M2dGraphPoint* p = busy[i + D];
            for (uint32_t k = 0; k < p->lineCount; ++k) {
                const M2dGraphLine* l = p->lines[k];
                if ((l->parentDx | l->parentDy) == 0)
                    __builtin_prefetch(l->parent);
                __builtin_prefetch(l->start == p ? l->end : l->start);
            }
        }
        if (i + D / 2 < count) {
            const M2dGraphPoint* p = busy[i + D / 2];
            for (uint32_t k = 0; k < p->lineCount; ++k) {
                const M2dGraphLine* l = p->lines[k];
                if ((l->parentDx | l->parentDy) == 0) {
                    __builtin_prefetch(l->parent->start);
                    __builtin_prefetch(l->parent->end);
                }
            }
        }
        SortLinesAt(busy[i]);
    }
}

void M2dBoolean::BuildExtentIndex(ExtentIndex& index, bool onY)
{
    struct Extent {
        int32_t low, high;
        M2dGraphLine* line;
    };
    MScratchVector<Extent> extents;
    extents.reserve(lines.count);
    for (LineNode* n = lines.head; n; n = n->next) {
        M2dGraphLine* l = &n->value;
        const int32_t a = onY ? l->start->y : l->start->x, b = onY ? l->end->y : l->end->x;
        extents.push_back({std::min(a, b), std::max(a, b), l});
    }
    std::sort(extents.begin(), extents.end(), [](const Extent& x, const Extent& y) { return x.low < y.low; });
    size_t leaves = 1;
    while (leaves < extents.size())
        leaves *= 2;
    index.leaves = leaves;
    index.lines.resize(extents.size());
    index.low.resize(extents.size());
    index.highTree.assign(2 * leaves, INT32_MIN);
    for (size_t k = 0; k < extents.size(); ++k) {
        index.lines[k] = extents[k].line;
        index.low[k] = extents[k].low;
        index.highTree[leaves + k] = extents[k].high;
    }
    for (size_t k = leaves; k-- > 1;)
        index.highTree[k] = std::max(index.highTree[2 * k], index.highTree[2 * k + 1]);
    index.built = true;
}

void M2dBoolean::StabExtentIndex(const ExtentIndex& index, int32_t v, MScratchVector<M2dGraphLine*>& out) const
{
    // Lines with low <= v form a prefix; in it, the subtrees whose highest end reaches v.
    const size_t limit = size_t(std::upper_bound(index.low.begin(), index.low.end(), v) - index.low.begin());
    if (limit == 0)
        return;
    struct Span {
        size_t node, begin, width;
    };
    MScratchVector<Span> stack{{1, 0, index.leaves}};
    while (!stack.empty()) {
        const Span s = stack.back();
        stack.pop_back();
        if (s.begin >= limit || index.highTree[s.node] < v)
            continue;
        if (s.width == 1) {
            out.push_back(index.lines[s.begin]);
            continue;
        }
        const size_t half = s.width / 2;
        stack.push_back({2 * s.node + 1, s.begin + half, half});
        stack.push_back({2 * s.node, s.begin, half});
    }
}

void M2dBoolean::ClassifyByRay(M2dGraphLine* line, M2dGraphPoint*& start)
{
    const M2dGraphLine* pl = line->parent ? line->parent : line;
    const bool vertical = pl->start->x == pl->end->x;
    M2dGraphPoint* a = line->start;
    M2dGraphPoint* b = line->end;
    if (!vertical) {
        // The ray x = X through the end with the smaller exact x.
        if (CompareExact(b->x, b->fx, b->d, a->x, a->fx, a->d) < 0)
            std::swap(a, b);
    } else {
        // The ray y = Y through the end with the larger exact y.
        if (CompareExact(b->y, b->fy, b->d, a->y, a->fy, a->d) > 0)
            std::swap(a, b);
    }
    start = a;
    const M2dGraphPoint ray = *a;
    const auto sideOf = [&](const M2dGraphPoint& p) {
        return vertical ? uint8_t(CompareExact(p.y, p.fy, p.d, ray.y, ray.fy, ray.d) < 0)
                        : uint8_t(CompareExact(p.x, p.fx, p.d, ray.x, ray.fx, ray.d) > 0);
    };
    // A line crossing the ray has integer parts on both sides of the ray's (or on it), so
    // during a winding pass the extent index gives every candidate; otherwise all lines
    // and points are visited.
    MScratchVector<M2dGraphLine*>& candidates = m_rayCandidates;
    candidates.clear();
    if (m_extentIndexActive) {
        ExtentIndex& index = m_extent[vertical ? 1 : 0];
        if (!index.built)
            BuildExtentIndex(index, vertical);
        StabExtentIndex(index, vertical ? ray.y : ray.x, candidates);
        for (M2dGraphLine* l : candidates) {
            l->start->side = sideOf(*l->start);
            l->end->side = sideOf(*l->end);
        }
    } else {
        for (PointNode* n = points.head; n; n = n->next)
            n->value.side = sideOf(n->value);
        for (LineNode* n = lines.head; n; n = n->next)
            candidates.push_back(&n->value);
    }
    MScratchVector<RayCrossing> crossings;
    for (M2dGraphLine* l : candidates) {
        if (l->start->side == l->end->side)
            continue;
        // Computed on the parent's integer line, on which every piece lies exactly.
        const M2dGraphLine* p = l->parent ? l->parent : l;
        const int64_t x0 = p->start->x, y0 = p->start->y;
        const int64_t dx = int64_t(p->end->x) - x0, dy = int64_t(p->end->y) - y0;
        RayCrossing c{l, {}, 0, 0, 0};
        if (!vertical) {
            // y at X = ray.x + fx/d: y0 + ((X - x0) d) dy / (d dx)
            const i128 num = (i128(int64_t(ray.x) - x0) * ray.d + ray.fx) * dy;
            c.at = MakeRayCoord(y0, num, i128(ray.d) * dx);
            c.k1 = dx;
            c.k2 = dy;
        } else {
            const i128 num = (i128(int64_t(ray.y) - y0) * ray.d + ray.fy) * dx;
            c.at = MakeRayCoord(x0, num, i128(ray.d) * dy);
            c.k1 = -dy;
            c.k2 = dx;
        }
        if (c.k1 < 0) {
            c.k1 = -c.k1;
            c.k2 = -c.k2;
        }
        M2dGraphPoint* s = l->start;
        if (m_extentIndexActive)
            SortLinesOnce(s);
        for (uint32_t i = 0; i < s->lineCount; ++i)
            if (s->lines[i] == l)
                c.arrayPos = i;
        crossings.push_back(c);
    }
    std::sort(crossings.begin(), crossings.end(), [](const RayCrossing& x, const RayCrossing& y) {
        if (int r = CompareRayCoords(x.at, y.at))
            return r < 0;
        const i128 c = i128(x.k2) * y.k1 - i128(y.k2) * x.k1;
        if (c != 0)
            return c < 0;
        const uint8_t sx = x.line->start->side, sy = y.line->start->side;
        if (sx != sy)
            return sx < sy;
        if (x.line->start == y.line->start && x.line->end == y.line->end && x.arrayPos != y.arrayPos)
            return sx ? x.arrayPos > y.arrayPos : x.arrayPos < y.arrayPos;
        return x.line->id < y.line->id;
    });
    int32_t sum = 0;
    for (const RayCrossing& c : crossings) {
        M2dGraphLine* l = c.line;
        const int32_t step = l->IsMarked() ? 0 : 1;
        if (l->start->side) {
            l->winding = int16_t(sum);
            sum += step;
        } else {
            sum -= step;
            l->winding = int16_t(sum);
        }
        l->state |= M2dGraphLine::WINDING_KNOWN;
    }
}

void M2dBoolean::WalkWindings(M2dGraphPoint* start)
{
    // A first-in first-out array rather than a chunk queue: the points waiting in it are
    // fetched in steps before their turn. Every far end of every line goes in, and a point
    // is taken up at its first entry only: the points are taken in the order a queue of
    // first sightings gives, but whether a far end was taken already is read when its
    // entry comes up, long after it was fetched, not while the walk waits on it.
    MScratchVector<M2dGraphPoint*>& queue = m_walkQueue;
    queue.clear();
    queue.push_back(start);
    size_t reached = 0;
    // A step of the walk is short (most entries are of points taken already) and its
    // points lie anywhere: fetched far ahead of their turn. Entries of points already taken
    // are not followed.
    constexpr size_t D = 2 * PREFETCH_DISTANCE;
    for (size_t taken = 0; taken < queue.size(); ++taken) {
        // The point first, so that reading its array's address later does not wait.
        if (taken + 6 * D < queue.size())
            __builtin_prefetch(queue[taken + 6 * D]);
        if (taken + 2 * D < queue.size() && !PointHas(queue[taken + 2 * D], POINT_REACHED))
            __builtin_prefetch(queue[taken + 2 * D]->lines);
        if (taken + D < queue.size()) {
            const M2dGraphPoint* q = queue[taken + D];
            if (!PointHas(q, POINT_REACHED))
                for (uint32_t i = 0; i < q->lineCount; ++i)
                    __builtin_prefetch(q->lines[i]);
        }
        if (taken + D / 2 < queue.size()) {
            const M2dGraphPoint* q = queue[taken + D / 2];
            if (!PointHas(q, POINT_REACHED))
                for (uint32_t i = 0; i < q->lineCount; ++i) {
                    const M2dGraphLine* l = q->lines[i];
                    __builtin_prefetch(l->Other(q));
                    if ((l->parentDx | l->parentDy) == 0)
                        __builtin_prefetch(l->parent);
                }
        }
        M2dGraphPoint* p = queue[taken];
        // The start is walked from even when an earlier walk reached it.
        if (taken > 0 && PointHas(p, POINT_REACHED))
            continue;
        PointSet(p, POINT_REACHED);
        ++reached;
        // Sorted here rather than in a pass of their own: the walk touches these lines anyway.
        SortLinesOnce(p);
        const uint32_t n = p->lineCount;
        uint32_t k = 0;
        while (k < n && !(p->lines[k]->state & M2dGraphLine::WINDING_KNOWN))
            ++k;
        if (k == n)
            continue;
        const M2dGraphLine* known = p->lines[k];
        int32_t a = known->winding;
        if (known->start != p && !known->IsMarked())
            a += 1;
        for (uint32_t i = 0; i < n; ++i) {
            // k + i < 2n: a subtraction wraps it, no division needed.
            M2dGraphLine* m = p->lines[k + i < n ? k + i : k + i - n];
            if (i > 0) {
                const int32_t step = m->IsMarked() ? 0 : 1;
                if (m->start == p) {
                    a -= step;
                    m->winding = int16_t(a);
                } else {
                    m->winding = int16_t(a);
                    a += step;
                }
                m->state |= M2dGraphLine::WINDING_KNOWN;
            }
            queue.push_back(m->Other(p));
        }
    }
    m_reachedPoints += reached;
}

namespace {

// At every point with exactly two lines of one serial (and, when asked, one parent), one
// arriving and one leaving, the first line takes over the far end of the second, which
// goes; the point keeps no line. The far end's array entry changes in place: the joined
// line sorts there exactly as the piece it replaces.
template <class Graph>
void MergeAtDegreeTwo(Graph& g, bool sameParent, MScratchVector<M2dGraphLine*>* deletedBridges = nullptr)
{
    // The points come in list order, their arrays and lines scattered: a point's array is
    // fetched 2 D points ahead of its turn, the two lines of a point of degree two D points
    // ahead, and the far end of its second line D / 2 points ahead.
    constexpr size_t D = PREFETCH_DISTANCE;
    auto* further = g.points.head;
    auto* ahead = further;
    auto* near = further;
    for (size_t k = 0; further && k < 2 * D; ++k, further = further->next)
        __builtin_prefetch(further->value.lines);
    for (size_t k = 0; ahead && k < D; ++k)
        ahead = ahead->next;
    for (size_t k = 0; near && k < D / 2; ++k)
        near = near->next;
    for (auto* n = g.points.head; n; n = n->next) {
        if (further) {
            __builtin_prefetch(further->value.lines);
            further = further->next;
        }
        if (ahead) {
            if (ahead->value.lineCount == 2) {
                __builtin_prefetch(ahead->value.lines[0]);
                __builtin_prefetch(ahead->value.lines[1]);
            }
            ahead = ahead->next;
        }
        if (near) {
            if (near->value.lineCount == 2)
                __builtin_prefetch(near->value.lines[1]->Other(&near->value));
            near = near->next;
        }
        M2dGraphPoint* x = &n->value;
        if (x->lineCount != 2)
            continue;
        M2dGraphLine* first = x->lines[0];
        M2dGraphLine* second = x->lines[1];
        if (first->serial != second->serial || (sameParent && first->parent != second->parent))
            continue;
        const bool firstLeaves = first->start == x;
        if (firstLeaves == (second->start == x))
            continue;
        M2dGraphPoint* far = second->Other(x);
        if (far == first->Other(x))
            continue;
        M2dGraph::ReplaceLineOfPoint(far, second, first);
        if (firstLeaves)
            first->start = far;
        else
            first->end = far;
        g.FreePointLines(x);
        if (deletedBridges && (second->flags & M2dGraphLine::BRIDGE))
            deletedBridges->push_back(second);
        second->state |= M2dGraphLine::DETACHED;
        g.lines.DeleteLine(second);
    }
}

} // namespace

void M2dBoolean::ComputeWindings()
{
    // Each point's lines are sorted the first time the pass needs them (SortLinesOnce):
    // every point with lines is reached by a walk, so all are sorted at the end.
    // A fresh tag stands for clearing every point's bits; only when the tags run out are
    // the points cleared.
    if (m_passTag == LAST_PASS_TAG) {
        for (PointNode* n = points.head; n; n = n->next)
            n->value.visited = 0;
        m_passTag = 0;
    }
    m_passTag = uint8_t(m_passTag + POINT_BITS + 1);
    m_reachedPoints = 0;
    // The bridges, in list order, for removal after the walk.
    MScratchVector<M2dGraphLine*> bridges;
    const auto reset = [&](M2dGraphLine& l) {
        l.state &= uint8_t(~(M2dGraphLine::PASS_BITS | M2dGraphLine::WINDING_KNOWN));
        if (l.flags & M2dGraphLine::BRIDGE)
            bridges.push_back(&l);
    };
    if (ListOrderHolds()) {
        const MScratchVector<M2dGraphLine*>& order = m_listOrder.lines;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i + PREFETCH_DISTANCE < order.size())
                __builtin_prefetch(order[i + PREFETCH_DISTANCE]);
            reset(*order[i]);
        }
    } else {
        for (LineNode* n = lines.head; n; n = n->next)
            reset(n->value);
    }
    // The merges below change the list.
    ForgetListOrder();
    // Every point with lines is reached by some walk: once all are, the rest of the
    // point list holds nothing to start from.
    const size_t withLines = PointsWithLines();
    // The graph keeps its lines through the walk: rays may use an index of line extents.
    m_extentIndexActive = true;
    m_extent[0].built = m_extent[1].built = false;
    bool first = true;
    for (PointNode* n = points.head; n && m_reachedPoints < withLines; n = n->next) {
        M2dGraphPoint* p = &n->value;
        if (p->lineCount == 0)
            continue;
        const bool isFirst = first;
        first = false;
        if (PointHas(p, POINT_REACHED))
            continue;
        SortLinesOnce(p);
        bool known = false;
        for (uint32_t i = 0; i < p->lineCount && !known; ++i)
            known = (p->lines[i]->state & M2dGraphLine::WINDING_KNOWN) != 0;
        M2dGraphPoint* start = p;
        if (!known) {
            M2dGraphLine* l = p->lines[0];
            // Nothing lies left of or straight below the lowest lattice point.
            if (isFirst && p->IsLattice()) {
                l->winding = int16_t((l->start == p && !l->IsMarked()) ? -1 : 0);
                l->state |= M2dGraphLine::WINDING_KNOWN;
            } else {
                ClassifyByRay(l, start);
            }
        }
        WalkWindings(start);
        if (start != p && !PointHas(p, POINT_REACHED))
            WalkWindings(p);
    }
    m_extentIndexActive = false;
    for (ExtentIndex& index : m_extent)
        index = ExtentIndex();
    // Bridge pieces the merge joins are gone; the others keep their list order.
    MScratchVector<M2dGraphLine*> mergedBridges;
    if (mergeSplitPieces)
        MergeAtDegreeTwo(*this, true, &mergedBridges);
    if (!keepTouching && !bridges.empty()) {
        std::sort(mergedBridges.begin(), mergedBridges.end());
        for (M2dGraphLine* l : bridges)
            if (!std::binary_search(mergedBridges.begin(), mergedBridges.end(), l))
                DetachLine(l);
        if (!m_detached.empty())
            PurgeDetached();
    }
}

void M2dBoolean::RestoreMarkedPairs()
{
    LineNode* last = lines.tail;
    for (LineNode* n = lines.head; n;) {
        LineNode* next = n == last ? nullptr : n->next;
        M2dGraphLine* l = &n->value;
        if (l->IsMarked()) {
            if (l->flags & M2dGraphLine::BRIDGE) {
                // Bridges only joined the contours for the winding walk.
                lines.DeleteLine(l);
            } else {
                l->flags &= uint8_t(~M2dGraphLine::MARKED);
                l->winding = int16_t(l->winding - 1);
                M2dGraphLine* back = lines.AddLine(l->start, l->end, false);
                back->flags = l->flags;
                back->payload = l->OwnsPayload() ? NewOwnedPayload(l->payload) : l->payload;
                back->winding = l->winding;
                back->state = l->state;
                if (l->parent != l) {
                    M2dGraphLine* reversed = cutLines.AddLine(l->parent->start, l->parent->end, false);
                    reversed->serial = back->serial;
                    back->parent = reversed;
                }
            }
        }
        n = next;
    }
    SortLinesAtPoints();
}

void M2dBoolean::MergeSplitPieces()
{
    MergeAtDegreeTwo(*this, true);
}

void M2dBoolean::MergeCollinearAtDegreeTwo()
{
    MergeAtDegreeTwo(*this, false);
}

void M2dBoolean::KeepWinding(int16_t keepWinding, int16_t keepWindingMarked)
{
    // The lines that go leave the list while it is walked, where their neighbours are at
    // hand, in the order deleting them one by one would unlink them; they are released
    // after leaving their points.
    const bool pending = !m_detached.empty();
    bool any = false;
    for (LineNode* n = lines.head; n;) {
        LineNode* next = n->next;
        M2dGraphLine& l = n->value;
        if (l.winding != (l.IsMarked() ? keepWindingMarked : keepWinding)) {
            DetachLine(&l);
            if (!pending)
                lines.Remove(n);
            any = true;
        }
        n = next;
    }
    if (any)
        PurgeDetached(!pending);
}

void M2dBoolean::KeepNonZeroBoundary()
{
    const bool pending = !m_detached.empty();
    bool any = false;
    for (LineNode* n = lines.head; n;) {
        LineNode* next = n->next;
        M2dGraphLine& l = n->value;
        // The right side of an unmarked line winds one more than its left.
        if (!l.IsMarked() && l.winding == -1) {
            std::swap(l.start, l.end);
            l.winding = 0;
            SetDirectionBits(&l);
        } else if (l.IsMarked() || l.winding != 0) {
            DetachLine(&l);
            if (!pending)
                lines.Remove(n);
            any = true;
        }
        n = next;
    }
    if (any)
        PurgeDetached(!pending);
}

void M2dBoolean::DeleteUnsidedLines()
{
    for (LineNode* n = lines.head; n;) {
        LineNode* next = n->next;
        if ((n->value.flags & M2dGraphLine::USER_BITS) == 0)
            lines.DeleteLine(&n->value);
        n = next;
    }
}

void M2dBoolean::SnapToLattice()
{
    FindIntersections();
    MergeOppositeLines(!ranges.empty());
    ComputeWindings();
    KeepWinding(0, NO_WINDING);
    SnapRound(true);
}

uint64_t M2dBoolean::CountCrossings()
{
    SetDirectionBits();
    MScratchVector<M2dGraphLine*> all;
    MScratchVector<LineBox> boxes;
    for (LineNode* n = lines.head; n; n = n->next) {
        all.push_back(&n->value);
        boxes.push_back(BoxOf(&n->value));
    }
    uint64_t count = 0;
    SweepBoxPairs(boxes, [&](uint32_t i, uint32_t j) {
        M2dGraphIntersection cuts[2];
        if (TestGraphSegments(all[i], all[j], cuts) > 0)
            ++count;
    });
    return count;
}
