// Snap rounding of a boolean's kept lines onto the integer grid.
//
// Every point of a kept line lies in one pixel, the half-open unit square around the lattice
// point nearest to it ([i - 1/2, i + 1/2) on each axis); those pixels are hot. A kept line
// becomes the chain of the centres of the hot pixels it passes through, in the order it
// passes them. Lines that did not cross before do not cross afterwards (they may come to
// share points or whole stretches), and no point moves further than half a pixel's diagonal,
// so the rounded region is the exact one within one unit. The chains then go through the
// exact boolean once more, which joins what came together and drops what folded flat.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "kernel/polygon2d/M2dBoolean.h"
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
    const i128 l = a.num * b.den, r = b.num * a.den;
    return l < r ? -1 : l > r ? 1 : 0;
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

// A kept line on its integer support line a + s (b - a), from parameter s0 at its start to
// s1 at its end.
struct Support {
    int64_t ax, ay, dx, dy;
    int axis; // the axis of the larger step, on which parameters are measured
    Bound start, end;
    bool rising; // s1 > s0
};

// The parameter of an exact point of the support, measured on its axis.
Bound ParameterOf(const Support& s, const M2dGraphPoint& p, int end)
{
    const bool onX = s.axis == 0;
    const int64_t whole = onX ? p.x : p.y, a = onX ? s.ax : s.ay, step = onX ? s.dx : s.dy;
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
bool AxisBounds(int64_t a, int64_t step, int32_t c, Bound& lower, Bound& upper)
{
    if (step == 0)
        return a == c;
    // a + s step >= c - 1/2 and a + s step < c + 1/2, doubled.
    const i128 low = 2 * (i128(c) - a) - 1, high = 2 * (i128(c) - a) + 1;
    if (step > 0) {
        lower = {low, i128(2) * step, false, -1};
        upper = {high, i128(2) * step, true, -1};
    } else {
        lower = {-high, -i128(2) * step, true, -1};
        upper = {-low, -i128(2) * step, false, -1};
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

} // namespace

bool M2dBoolean::SnapRound()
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
        for (LineNode* n = lines.head; n; n = n->next) {
            const M2dGraphLine& l = n->value;
            const M2dGraphLine& p = l.parent ? *l.parent : l;
            Support s;
            s.ax = p.start->x;
            s.ay = p.start->y;
            s.dx = int64_t(p.end->x) - p.start->x;
            s.dy = int64_t(p.end->y) - p.start->y;
            s.axis = std::abs(s.dx) >= std::abs(s.dy) ? 0 : 1;
            Kept k{chain.size(), 0, l.flags, l.payload, {nullptr, nullptr}};
            if (l.OwnsPayload())
                std::memcpy(k.words, l.payload, sizeof k.words);
            const Pixel from = PixelOf(*l.start), to = PixelOf(*l.end);
            if ((s.dx == 0 && s.dy == 0) || !p.start->IsLattice() || !p.end->IsLattice()) {
                // No integer support to measure on: the line keeps its own two pixels.
                chain.push_back(from);
                chain.push_back(to);
            } else {
                s.start = ParameterOf(s, *l.start, 0);
                s.end = ParameterOf(s, *l.end, 1);
                const M2dGraphPoint& a = *l.start;
                const M2dGraphPoint& b = *l.end;
                const int c = s.axis == 0 ? (a.x != b.x ? (a.x < b.x ? -1 : 1)
                                                        : (uint64_t(a.fx) * b.d < uint64_t(b.fx) * a.d ? -1 : 1))
                                          : (a.y != b.y ? (a.y < b.y ? -1 : 1)
                                                        : (uint64_t(a.fy) * b.d < uint64_t(b.fy) * a.d ? -1 : 1));
                const int64_t step = s.axis == 0 ? s.dx : s.dy;
                s.rising = (c < 0) == (step > 0);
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
        // The pixels enter the emptied graph at once, in point order, rather than each by a
        // search of the sorted list: the same points, and the chains link them as before.
        MScratchVector<M2dGraphPoint> pixels(chain.size());
        for (size_t i = 0; i < chain.size(); ++i) {
            pixels[i].x = chain[i].x;
            pixels[i].y = chain[i].y;
        }
        MScratchVector<M2dGraphPoint*> entered(chain.size());
        AddPendingPoints(pixels.data(), pixels.size(), entered.data(), nullptr);
        M2dGraphPoint* previous = nullptr;
        for (const Kept& k : kept) {
            for (size_t i = 0; i < k.count; ++i) {
                M2dGraphPoint* point = entered[k.first + i];
                if (i > 0)
                    if (M2dGraphLine* line = lines.AddLine(point, previous, false)) {
                        line->flags = uint8_t(k.flags & ~M2dGraphLine::MARKED);
                        line->payload = (k.flags & M2dGraphLine::OWNERSHIP_BITS) == M2dGraphLine::OWNS_PAYLOAD
                                            ? NewOwnedPayload(k.words)
                                            : k.payload;
                    }
                previous = point;
            }
        }
        changed = true;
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
