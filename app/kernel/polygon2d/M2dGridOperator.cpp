/*
 * Lays a lattice over the points already in the graph and runs the boolean on region and grid
 * lines together. Build drives it: AddRegion has to come first, because ComputeGridRange sizes the
 * lattice from the graph's points, and AddGridLines then maps lattice positions back with
 * FromGrid. Positions are snapped and stepped in 64 bits.
 */
#include "kernel/polygon2d/M2dGridOperator.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include "common/MInternalUnits.h"

namespace {

int32_t TruncToInt(double v)
{
    // NaN would pass through the clamp, and a value outside the 32-bit range may not be cast: NaN
    // gives 0, 3e9 gives INT32_MAX.
    if (!(v == v))
        return 0;
    return int32_t(std::trunc(std::clamp(v, double(INT32_MIN), double(INT32_MAX))));
}

int64_t FloorMultiple(int64_t v, int64_t step)
{
    // Division truncates towards zero, so a negative v may need one step down: for v = -7, step =
    // 5, q is -1, -5 lies above -7, and the result is -10. step must be positive.
    const int64_t q = v / step;
    return (q * step > v ? q - 1 : q) * step;
}

int64_t CeilMultiple(int64_t v, int64_t step)
{
    const int64_t q = v / step;
    return (q * step < v ? q + 1 : q) * step;
}

int32_t ClampToInt(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

M2dGridOperator::M2dGridOperator()
{
    spacingU = spacingV = int32_t(StdBase::MInternalUnits::Get());
    mergeSplitPieces = false;
    mergeCollinear = false;
}

M2dGridOperator::~M2dGridOperator() = default;

bool M2dGridOperator::Build()
{
    AddRegion();
    if (!AddGridLines())
        return false;
    Run(0, 1);
    RestoreMarkedPairs();
    // The windings left by the run are replaced, so TakeResult finds 0 on each line, marked as
    // known.
    for (LineNode* n = lines.head; n; n = n->next) {
        n->value.winding = 0;
        n->value.state |= M2dGraphLine::WINDING_KNOWN;
    }
    TakeResult();
    return true;
}

void M2dGridOperator::FromGrid(int64_t u, int64_t v, int32_t& x, int32_t& y) const
{
    x = TruncToInt(fromGrid[0][0] * double(u) + fromGrid[0][1] * double(v));
    y = TruncToInt(fromGrid[1][0] * double(u) + fromGrid[1][1] * double(v));
}

void M2dGridOperator::ComputeGridRange()
{
    bool any = false;
    int64_t loU = 0, hiU = 0, loV = 0, hiV = 0;
    for (PointNode* n = points.head; n; n = n->next) {
        const double x = n->value.x, y = n->value.y;
        const int64_t u = TruncToInt(toGrid[0][0] * x + toGrid[0][1] * y);
        const int64_t v = TruncToInt(toGrid[1][0] * x + toGrid[1][1] * y);
        if (!any) {
            loU = hiU = u;
            loV = hiV = v;
            any = true;
        } else {
            loU = std::min(loU, u);
            hiU = std::max(hiU, u);
            loV = std::min(loV, v);
            hiV = std::max(hiV, v);
        }
    }
    // Example: the point (10, 7) has u = 13.5, truncated to 13, and v = 7; a spacing of 10 widens
    // this to u 10 to 20 and v 0 to 10.
    if (spacingU > 0) {
        loU = FloorMultiple(loU, spacingU);
        hiU = CeilMultiple(hiU, spacingU);
    }
    if (spacingV > 0) {
        loV = FloorMultiple(loV, spacingV);
        hiV = CeilMultiple(hiV, spacingV);
    }
    minU = ClampToInt(loU);
    maxU = ClampToInt(hiU);
    minV = ClampToInt(loV);
    maxV = ClampToInt(hiV);
}

bool M2dGridOperator::AddGridLines()
{
    if (spacingU <= 0 || spacingV <= 0 || !points.head)
        return false;
    ComputeGridRange();
    const uint64_t columns = uint64_t(int64_t(maxU) - minU) / uint64_t(spacingU) + 1;
    const uint64_t rows = uint64_t(int64_t(maxV) - minV) / uint64_t(spacingV) + 1;
    // Dividing instead of multiplying keeps the test itself from overflowing; columns is at least
    // 1.
    if (columns > maxLatticePoints || rows > maxLatticePoints / columns)
        return false;

    // The lattice's points enter the sorted point list in its own order, each beside the
    // last, instead of each by a search from the top; the lines then find them in a table.
    struct Entry {
        M2dGraphPoint position;
        uint64_t at;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(columns * rows));
    for (uint64_t c = 0; c < columns; ++c)
        for (uint64_t r = 0; r < rows; ++r) {
            Entry e;
            FromGrid(int64_t(minU) + int64_t(c) * spacingU, int64_t(minV) + int64_t(r) * spacingV, e.position.x,
                     e.position.y);
            e.at = c * rows + r;
            entries.push_back(e);
        }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return CompareGraphPoints(a.position, b.position) < 0; });
    std::vector<M2dGraphPoint*> table(entries.size());
    PointCursor cursor;
    for (const Entry& e : entries)
        table[e.at] = AddPointInOrder(e.position, cursor);
    entries = {};
    const auto lattice = [&](int64_t u, int64_t v) {
        return table[uint64_t((u - minU) / spacingU) * rows + uint64_t((v - minV) / spacingV)];
    };
    for (int64_t u = minU; u <= maxU; u += spacingU) {
        M2dGraphPoint* previous = nullptr;
        for (int64_t v = minV; v <= maxV; v += spacingV) {
            M2dGraphPoint* p = lattice(u, v);
            if (previous && previous != p)
                AddLine(p, previous, true);
            // With spacing 10 this joins lattice point (0, 0) to (10, 10), in region coordinates
            // (0, 0) to (5, 10); the column line beside it goes from (0, 0) to (-5, 10).
            if (!noDiagonals && u < maxU && previous) {
                M2dGraphPoint* q = lattice(u + spacingU, v);
                if (q != previous)
                    AddLine(q, previous, true);
            }
            previous = p;
        }
    }
    for (int64_t v = minV; v <= maxV; v += spacingV) {
        M2dGraphPoint* previous = nullptr;
        for (int64_t u = minU; u <= maxU; u += spacingU) {
            M2dGraphPoint* p = lattice(u, v);
            // Truncation can put neighbours on one position: with spacing 1, lattice points (0, 1)
            // and (1, 1) both get x = 0, and no line is added between them.
            if (previous && previous != p)
                AddLine(p, previous, true);
            previous = p;
        }
    }
    return true;
}
