// Snap rounding of a boolean's kept lines onto the integer grid.
//
// Every point of a kept line lies in one pixel, the half-open unit square around the lattice
// point nearest to it ([i - 1/2, i + 1/2) on each axis); those pixels are hot. A kept line
// becomes the chain of the centres of the hot pixels it passes through, in the order it
// passes them. Lines that did not cross before do not cross afterwards (they may come to
// share points or whole stretches), and no point moves further than half a pixel's diagonal,
// so the rounded region is the exact one within one unit. The chains then go through the
// exact boolean once more, which joins what came together and drops what folded flat.
// Most often nothing came together: every chain point is then met by two links of one
// chain, one arriving and one leaving, and that pass would find nothing to do.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "kernel/polygon2d/M2dBoolean.h"
#include "kernel/polygon2d/M2dFilteredArithmetic.h"
#include "kernel/polygon2d/M2dPointGrid.h"

namespace {

using i128 = __int128;

// A bound of a parameter interval: num / den (den > 0), open or closed. Bounds of the
// line's own end points are told apart from the pixels' by `end` (0 start, 1 end, -1 a
// pixel bound), so that the two end parameters, whose products could grow too wide, are
// never multiplied with each other.
struct Bound {
    i128 num = 0;
    i128 den = 1;
    bool open = false;
    int end = -1;
};

int Compare(const Bound& a, const Bound& b)
{
    if (a.end >= 0 && b.end >= 0)
        return a.end < b.end ? -1 : a.end > b.end ? 1 : 0;
    return m2dexact::CompareQuotients(a.num, a.den, b.num, b.den);
}

// The larger lower bound (an open one over a closed one of the same value).
void RaiseLower(Bound& lower, const Bound& b)
{
    const int c = Compare(b, lower);
    if (c > 0 || (c == 0 && b.open))
        lower = b;
}

void LowerUpper(Bound& upper, const Bound& b)
{
    const int c = Compare(b, upper);
    if (c < 0 || (c == 0 && b.open))
        upper = b;
}

// The lattice point whose pixel holds the exact point.
int32_t RoundedCoordinate(int32_t whole, uint32_t numerator, uint32_t denominator)
{
    return uint64_t(numerator) * 2 >= denominator && whole < INT32_MAX ? whole + 1 : whole;
}

struct Pixel {
    int32_t x, y;
    bool operator<(const Pixel& o) const { return x != o.x ? x < o.x : y < o.y; }
    bool operator==(const Pixel& o) const = default;
};

Pixel PixelOf(const M2dGraphPoint& p)
{
    return {RoundedCoordinate(p.x, p.fx, p.d), RoundedCoordinate(p.y, p.fy, p.d)};
}

// A kept line on its integer support line a + s d (a a lattice point, d an integer step),
// from parameter s0 at its start to s1 at its end.
struct Support {
    int64_t ax, ay;
    i128 dx, dy;
    int axis; // the axis of the larger step, on which parameters are measured
    Bound start, end;
    bool rising; // s1 > s0
};

// The parameter of an exact point of the support, measured on its axis.
Bound ParameterOf(const Support& s, const M2dGraphPoint& p, int end)
{
    const bool onX = s.axis == 0;
    const int64_t whole = onX ? p.x : p.y, a = onX ? s.ax : s.ay;
    const i128 step = onX ? s.dx : s.dy;
    const uint32_t f = onX ? p.fx : p.fy;
    Bound b;
    b.num = i128(whole - a) * p.d + f;
    b.den = i128(p.d) * step;
    if (b.den < 0) {
        b.num = -b.num;
        b.den = -b.den;
    }
    b.end = end;
    return b;
}

// Where the support runs through [c - 1/2, c + 1/2) on one axis: a lower and an upper
// bound of s, or false when it never does (a support parallel to the axis and off it).
bool AxisBounds(int64_t a, i128 step, int32_t c, Bound& lower, Bound& upper)
{
    if (step == 0)
        return a == c;
    // a + s step >= c - 1/2 and a + s step < c + 1/2, doubled.
    const i128 low = 2 * (i128(c) - a) - 1, high = 2 * (i128(c) - a) + 1;
    if (step > 0) {
        lower = {low, 2 * step, false, -1};
        upper = {high, 2 * step, true, -1};
    } else {
        lower = {-high, -2 * step, true, -1};
        upper = {-low, -2 * step, false, -1};
    }
    return true;
}

// Whether the line passes through the pixel; if so, where it enters it (the lower bound of
// its stretch inside, in rising parameter).
bool Passes(const Support& s, const Pixel& pixel, Bound& entry)
{
    Bound lower = s.rising ? s.start : s.end, upper = s.rising ? s.end : s.start;
    Bound l, u;
    if (!AxisBounds(s.ax, s.dx, pixel.x, l, u))
        return false;
    if (s.dx != 0) {
        RaiseLower(lower, l);
        LowerUpper(upper, u);
    }
    if (!AxisBounds(s.ay, s.dy, pixel.y, l, u))
        return false;
    if (s.dy != 0) {
        RaiseLower(lower, l);
        LowerUpper(upper, u);
    }
    const int c = Compare(lower, upper);
    if (c > 0 || (c == 0 && (lower.open || upper.open)))
        return false;
    entry = lower;
    return true;
}

// The hot pixels' grid cell: about the median line's length, so that a line spans few
// columns, but no more than the hot pixels' mean spacing over their box, so that a cell
// holds few of them where long lines cross densely.
int64_t HotPixelCell(const M2dGraph::LineNode* head, const std::vector<Pixel>& hot)
{
    std::vector<int64_t> spans;
    for (const M2dGraph::LineNode* n = head; n; n = n->next) {
        const M2dGraphLine& l = n->value;
        spans.push_back(std::abs(int64_t(l.end->x) - l.start->x) + std::abs(int64_t(l.end->y) - l.start->y));
    }
    if (spans.empty() || hot.empty())
        return 0;
    std::nth_element(spans.begin(), spans.begin() + ptrdiff_t(spans.size() / 2), spans.end());
    int32_t minX = hot.front().x, maxX = minX, minY = hot.front().y, maxY = minY;
    for (const Pixel& h : hot) {
        minX = std::min(minX, h.x);
        maxX = std::max(maxX, h.x);
        minY = std::min(minY, h.y);
        maxY = std::max(maxY, h.y);
    }
    const double area = (double(maxX) - minX + 1) * (double(maxY) - minY + 1);
    const double spacing = std::sqrt(area / double(hot.size()));
    return std::min(spans[spans.size() / 2], int64_t(spacing));
}

// Whether the snapped chains met nowhere new: every point that kept lines has one
// arriving and one leaving, which lead to two different points. A link cannot pass through
// another chain point (the line it came from would have passed that pixel too, between
// the link's two, by convexity) and links do not cross, so such chains are simple closed
// rings that touch nothing, and the second boolean pass would leave them as they are.
bool ChainsMeetNowhere(const M2dGraph& graph)
{
    for (const M2dGraph::PointNode* n = graph.points.head; n; n = n->next) {
        const M2dGraphPoint& x = n->value;
        if (x.lineCount == 0)
            continue;
        if (x.lineCount != 2)
            return false;
        const M2dGraphLine* a = x.lines[0];
        const M2dGraphLine* b = x.lines[1];
        if ((a->start == &x) == (b->start == &x) || a->Other(&x) == b->Other(&x))
            return false;
    }
    return true;
}

} // namespace

bool M2dBoolean::SnapRound(bool boundsRegion)
{
    // What a kept line becomes, with what it carried.
    struct Kept {
        size_t first, count; // its chain in `chain`
        uint8_t flags;
        void* payload;
        void* words[2];
    };
    bool changed = false;
    for (uint32_t pass = 0; pass < maxSnapPasses; ++pass) {
        bool offLattice = false;
        int16_t winding = 0;
        for (LineNode* n = lines.head; n; n = n->next) {
            const M2dGraphLine& l = n->value;
            if (l.IsMarked())
                return changed;
            offLattice = offLattice || !l.start->IsLattice() || !l.end->IsLattice();
            winding = l.winding;
        }
        if (!offLattice)
            return changed;
        std::vector<Pixel> hot;
        for (PointNode* n = points.head; n; n = n->next)
            if (n->value.lineCount > 0)
                hot.push_back(PixelOf(n->value));
        std::sort(hot.begin(), hot.end());
        hot.erase(std::unique(hot.begin(), hot.end()), hot.end());
        M2dPointGrid<uint8_t> grid(HotPixelCell(lines.head, hot));
        for (const Pixel& h : hot)
            grid.Add(h.x, h.y, 0);
        grid.Build();

        std::vector<Pixel> chain;
        std::vector<Kept> kept;
        std::vector<std::pair<Bound, Pixel>> passed;
        // Whether every line went through its pixels on an integer support; only then does
        // the chains' geometry rule out contacts that the point check cannot see.
        bool supported = true;
        for (LineNode* n = lines.head; n; n = n->next) {
            const M2dGraphLine& l = n->value;
            const M2dGraphLine& p = l.parent ? *l.parent : l;
            Support s;
            Kept k{chain.size(), 0, l.flags, l.payload, {nullptr, nullptr}};
            if (l.OwnsPayload())
                std::memcpy(k.words, l.payload, sizeof k.words);
            const Pixel from = PixelOf(*l.start), to = PixelOf(*l.end);
            const M2dGraphPoint& a = *l.start;
            const M2dGraphPoint& b = *l.end;
            // A line that is its own parent may end at a cut (pieces of a long line joined
            // again): it lies on the line from its lattice end through the cut, which with
            // the cut's denominator d has an integer step, the cut at 1/d of it.
            const bool cutEnd = &p == &l && a.IsLattice() != b.IsLattice();
            if (cutEnd) {
                const M2dGraphPoint& lattice = a.IsLattice() ? a : b;
                const M2dGraphPoint& cut = a.IsLattice() ? b : a;
                s.ax = lattice.x;
                s.ay = lattice.y;
                s.dx = (i128(cut.x) - lattice.x) * cut.d + cut.fx;
                s.dy = (i128(cut.y) - lattice.y) * cut.d + cut.fy;
            } else {
                s.ax = p.start->x;
                s.ay = p.start->y;
                s.dx = int64_t(p.end->x) - p.start->x;
                s.dy = int64_t(p.end->y) - p.start->y;
            }
            s.axis = (s.dx < 0 ? -s.dx : s.dx) >= (s.dy < 0 ? -s.dy : s.dy) ? 0 : 1;
            if ((s.dx == 0 && s.dy == 0) || (!cutEnd && (!p.start->IsLattice() || !p.end->IsLattice()))) {
                // No integer support to measure on: the line keeps its own two pixels.
                supported = false;
                chain.push_back(from);
                chain.push_back(to);
            } else {
                if (cutEnd) {
                    const Bound lattice{0, 1, false, -1}, cut{1, i128(a.IsLattice() ? b.d : a.d), false, -1};
                    s.start = a.IsLattice() ? lattice : cut;
                    s.end = a.IsLattice() ? cut : lattice;
                    s.start.end = 0;
                    s.end.end = 1;
                    s.rising = a.IsLattice();
                } else {
                    s.start = ParameterOf(s, *l.start, 0);
                    s.end = ParameterOf(s, *l.end, 1);
                    const int c = s.axis == 0
                                      ? (a.x != b.x ? (a.x < b.x ? -1 : 1)
                                                    : (uint64_t(a.fx) * b.d < uint64_t(b.fx) * a.d ? -1 : 1))
                                      : (a.y != b.y ? (a.y < b.y ? -1 : 1)
                                                    : (uint64_t(a.fy) * b.d < uint64_t(b.fy) * a.d ? -1 : 1));
                    const i128 step = s.axis == 0 ? s.dx : s.dy;
                    s.rising = (c < 0) == (step > 0);
                }
                passed.clear();
                // A pixel the line passes has its centre within a unit of it.
                grid.Near(a.ExactX(), a.ExactY(), b.ExactX(), b.ExactY(), 1.0, [&](const auto& e) {
                    const Pixel h{e.x, e.y};
                    // A line meets a pixel in one stretch: its own end pixels come first and
                    // last whatever their entries, and the chain has them already.
                    if (h == from || h == to)
                        return;
                    Bound entry;
                    if (Passes(s, h, entry))
                        passed.push_back({entry, h});
                });
                std::sort(passed.begin(), passed.end(), [](const auto& u, const auto& v) {
                    const int c = Compare(u.first, v.first);
                    return c != 0 ? c < 0 : (!u.first.open && v.first.open);
                });
                if (!s.rising)
                    std::reverse(passed.begin(), passed.end());
                chain.push_back(from);
                for (const auto& [entry, h] : passed)
                    if (!(h == chain.back()))
                        chain.push_back(h);
                if (!(chain.back() == to))
                    chain.push_back(to);
            }
            k.count = chain.size() - k.first;
            kept.push_back(k);
        }

        // The chains replace the lines: each link a line of its own, so no later merge joins
        // links across a pixel they were bent through.
        const bool touching = keepTouching;
        Clear();
        // The chains' points enter at once in point order, each beside the last one in the
        // sorted list rather than found by a search; the lines then enter their points'
        // arrays point by point.
        std::vector<M2dGraphPoint> positions(chain.size());
        for (size_t i = 0; i < chain.size(); ++i) {
            positions[i].x = chain[i].x;
            positions[i].y = chain[i].y;
        }
        std::vector<M2dGraphPoint*> at(chain.size());
        std::vector<uint32_t> ids(chain.size());
        AddPendingPoints(positions.data(), positions.size(), at.data(), ids.data());
        // Links the next pass would cut into pieces (each within about half a unit of it).
        std::vector<M2dGraphLine*> longLinks;
        AddLinesBatched(2 * chain.size(), [&](MScratchVector<uint64_t>& entries) {
            for (const Kept& k : kept) {
                for (size_t i = k.first + 1; i < k.first + k.count; ++i) {
                    const Pixel &from = chain[i - 1], &to = chain[i];
                    M2dGraphLine* line = lines.AddLine(at[i], at[i - 1], false);
                    if (!line)
                        continue;
                    if (SubdivisionCount(from.x, from.y, to.x, to.y, MAX_LINE_LENGTH) > 1)
                        longLinks.push_back(line);
                    line->flags = uint8_t(k.flags & ~M2dGraphLine::MARKED);
                    line->payload = (k.flags & M2dGraphLine::OWNERSHIP_BITS) == M2dGraphLine::OWNS_PAYLOAD
                                        ? NewOwnedPayload(k.words)
                                        : k.payload;
                    entries.push_back((uint64_t(ids[i - 1]) << 32) | line->id);
                    entries.push_back((uint64_t(ids[i]) << 32) | line->id);
                }
            }
        });
        changed = true;
        if (boundsRegion && supported && SnappedChainsAreFinal(longLinks)) {
            for (LineNode* n = lines.head; n; n = n->next)
                n->value.winding = winding;
            continue;
        }
        // What came together joins, what folded flat cancels, and the region keeps the
        // winding it had on the right of its lines.
        FindIntersections();
        MergeOppositeLines(touching);
        ComputeWindings();
        if (touching)
            RestoreMarkedPairs();
        KeepWinding(0, NO_WINDING);
        if (mergeCollinear)
            MergeCollinearAtDegreeTwo();
        for (LineNode* n = lines.head; n; n = n->next)
            n->value.winding = winding;
    }
    return changed;
}

bool M2dBoolean::SnappedChainsAreFinal(const std::vector<M2dGraphLine*>& longLinks)
{
    // Every pair test below is a line against all lines: only for a few pieces.
    constexpr size_t MAX_PIECES = 64;
    if (longLinks.size() > MAX_PIECES)
        return false;
    if (longLinks.empty())
        return ChainsMeetNowhere(*this);
    // The long links are cut as the next pass would cut them; the pieces bend off the link
    // by up to half a unit and may meet what the link passed by.
    LineNode* tail = lines.tail;
    SubdivideLongLines(MAX_LINE_LENGTH);
    std::vector<M2dGraphLine*> pieces(longLinks);
    for (LineNode* n = tail ? tail->next : nullptr; n; n = n->next)
        pieces.push_back(&n->value);
    if (pieces.size() > MAX_PIECES || !ChainsMeetNowhere(*this))
        return false;
    struct Box {
        int32_t x0, y0, x1, y1;
    };
    const auto boxOf = [](const M2dGraphLine* l) {
        return Box{std::min(l->start->x, l->end->x), std::min(l->start->y, l->end->y),
                   std::max(l->start->x, l->end->x), std::max(l->start->y, l->end->y)};
    };
    std::vector<Box> boxes;
    for (M2dGraphLine* piece : pieces) {
        SetDirectionBits(piece);
        boxes.push_back(boxOf(piece));
    }
    // One walk over the lines, each against every piece it could meet (the pair test
    // reads the lines' direction bits, which the next pass would have set as well).
    for (LineNode* n = lines.head; n; n = n->next) {
        M2dGraphLine* other = &n->value;
        SetDirectionBits(other);
        const Box o = boxOf(other);
        for (size_t i = 0; i < pieces.size(); ++i) {
            const Box& b = boxes[i];
            if (pieces[i] == other || o.x1 < b.x0 || o.x0 > b.x1 || o.y1 < b.y0 || o.y0 > b.y1)
                continue;
            M2dGraphIntersection cuts[2];
            if (TestGraphSegments(pieces[i], other, cuts) > 0)
                return false;
        }
    }
    // Nothing met: the pieces join again as the next pass would join them, in the order
    // their points' sorted lines give.
    for (PointNode* n = points.head; n; n = n->next) {
        M2dGraphPoint* x = &n->value;
        if (x->lineCount == 2 && x->lines[0]->serial == x->lines[1]->serial)
            SortLinesAt(x);
    }
    if (mergeSplitPieces)
        MergeSplitPieces();
    if (mergeCollinear)
        MergeCollinearAtDegreeTwo();
    return true;
}
