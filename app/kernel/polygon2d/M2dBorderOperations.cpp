#include "kernel/polygon2d/M2dBorderOperations.h"
#include <algorithm>
#include <cstdlib>
#include <vector>
#include <utility>
#include "stdbase/MDataMask.h"
#include "kernel/polygon2d/M2dBoolean.h"
#include "kernel/polygon2d/M2dOffsetter.h"

bool OrientBorderByNesting(MIntBorder& border)
{
    constexpr uint32_t NONE = 0xFFFFFFFFu;
    M2dBoolean boolean;
    // Which contour every line (and every piece of it) comes from.
    MDataMask<M2dGraphLine, uint32_t> source(&boolean.masks, NONE);
    source.SetCopyFlag(true);

    const MScratchVector<M2dGraphPoint*> resolved = boolean.ResolveBorderPoints(border);
    std::vector<uint8_t> clockwise;
    size_t at = 0;
    uint32_t index = 0;
    for (const MIntBorderContour* c = border.head; c; c = c->next, ++index) {
        clockwise.push_back(0);
        if (!c->head || c->pointCount == 0)
            continue;
        // Every contour is taken as a closed ring here, whatever its flag says.
        clockwise.back() = c->GetArea() > 0 ? 1 : 0;
        int32_t lowY = c->head->y, highY = c->head->y;
        const MIntBorderPoint* p = c->head;
        M2dGraphPoint* const* ring = &resolved[at];
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MIntBorderContour::Next(p)) {
            lowY = std::min(lowY, p->y);
            highY = std::max(highY, p->y);
            M2dGraphPoint* a = ring[i];
            M2dGraphPoint* b = ring[(i + 1) % c->pointCount];
            if (a == b)
                continue;
            // Every contour enters clockwise.
            M2dGraphLine* l = clockwise.back() ? boolean.AddLine(b, a, false) : boolean.AddLine(a, b, false);
            if (l)
                source.SetInfo(*l, index);
        }
        at += c->pointCount;
        boolean.ranges.push_back({false, lowY, highY});
    }

    boolean.FindIntersections();
    boolean.MergeOppositeLines(true);
    boolean.ComputeWindings();

    std::vector<double> even(clockwise.size(), 0.0), odd(clockwise.size(), 0.0);
    for (auto* n = boolean.lines.head; n; n = n->next) {
        const M2dGraphLine& l = n->value;
        const uint32_t i = source.GetInfo(l);
        if (i == NONE || i >= clockwise.size())
            continue;
        const double dx = l.end->ExactX() - l.start->ExactX();
        const double dy = l.end->ExactY() - l.start->ExactY();
        ((std::abs(int(l.winding)) % 2 == 0) ? even : odd)[i] += dx * dx + dy * dy;
    }

    index = 0;
    for (MIntBorderContour* c = border.head; c; c = c->next, ++index) {
        const bool outer = odd[index] < even[index];
        if (outer != (clockwise[index] != 0))
            c->Reverse();
        c->outer = outer ? 1 : 0;
    }
    return true;
}

namespace {

constexpr int16_t ANY = M2dBoolean::NO_WINDING;

// Position along a Hilbert curve over a 2^16 grid.
uint64_t HilbertIndex(uint32_t x, uint32_t y)
{
    constexpr uint32_t n = 1u << 16;
    uint64_t d = 0;
    for (uint32_t s = n / 2; s > 0; s /= 2) {
        const uint32_t rx = (x & s) ? 1 : 0, ry = (y & s) ? 1 : 0;
        d += uint64_t(s) * s * ((3 * rx) ^ ry);
        if (ry == 0) {
            if (rx == 1) {
                x = n - 1 - x;
                y = n - 1 - y;
            }
            std::swap(x, y);
        }
    }
    return d;
}

bool HasPoints(const MIntBorder& border)
{
    for (const MIntBorderContour* c = border.head; c; c = c->next)
        if (c->head && c->pointCount > 0)
            return true;
    return false;
}

BorderOperationOptions OptionsOf(const BorderOperationOptions* options)
{
    return options ? *options : BorderOperationOptions{};
}

// The kept lines into out, snap-rounded onto the integer grid (the exact crossings would
// otherwise be cut to their integer parts, which can make edges cross) and cleaned when
// asked. out may be one of the operands: they are all in the graph by now.
void Finish(M2dBoolean& boolean, MIntBorder& out, bool clean)
{
    boolean.SnapRound(true);
    boolean.ExtractBorder(out);
    if (clean)
        RemoveDegenerateContours(out);
}

void Combine(const MIntBorder& a, const MIntBorder& b, bool reverseB, int16_t keep, MIntBorder& out,
             const BorderOperationOptions* options)
{
    const BorderOperationOptions o = OptionsOf(options);
    M2dBoolean boolean;
    boolean.keepTouching = o.keepTouching;
    boolean.AddBorder(false, a, false, true);
    boolean.AddBorder(false, b, reverseB, true);
    boolean.Run(keep, ANY);
    Finish(boolean, out, o.cleanResult);
}

} // namespace

void UniteBorder(MIntBorder& border, const BorderOperationOptions* options)
{
    M2dBoolean boolean;
    boolean.AddBorder(false, border, false, true);
    boolean.Run(0, ANY);
    Finish(boolean, border, OptionsOf(options).cleanResult);
}

bool ResolvePolylineSelfIntersections(bool keepTouching, bool cleanResult, MIntBorder& border)
{
    if (!HasPoints(border))
        return true;
    const bool clockwise = border.GetArea() >= 0;
    // Each input position's data (the first point there wins), found again by position
    // once the boolean has rebuilt the rings. A sorted array: one allocation, where a hash
    // map's node per point cost a small loop more than its search.
    std::vector<std::pair<uint64_t, void*>> dataAt;
    const auto key = [](int32_t x, int32_t y) { return uint64_t(uint32_t(x)) << 32 | uint32_t(y); };
    size_t inputPoints = 0;
    for (const MIntBorderContour* c = border.head; c; c = c->next)
        inputPoints += c->pointCount;
    dataAt.reserve(inputPoints);
    for (const MIntBorderContour* c = border.head; c; c = c->next) {
        const MIntBorderPoint* p = c->head;
        for (uint32_t i = 0; p && i < c->pointCount; ++i, p = MIntBorderContour::Next(p))
            dataAt.emplace_back(key(p->x, p->y), p->data);
    }
    const auto byKey = [](const std::pair<uint64_t, void*>& a, const std::pair<uint64_t, void*>& b) {
        return a.first < b.first;
    };
    std::stable_sort(dataAt.begin(), dataAt.end(), byKey);
    dataAt.erase(std::unique(dataAt.begin(), dataAt.end(),
                             [](const auto& a, const auto& b) { return a.first == b.first; }),
                 dataAt.end());
    M2dBoolean boolean;
    boolean.keepTouching = keepTouching;
    boolean.AddBorder(false, border, false, true);
    boolean.FindIntersections();
    boolean.MergeOppositeLines(!boolean.ranges.empty());
    boolean.ComputeWindings();
    if (keepTouching)
        boolean.RestoreMarkedPairs();
    boolean.KeepNonZeroBoundary();
    // Pieces of one input line the boolean cut where nothing is left to cross join again.
    boolean.MergeCollinearAtDegreeTwo();
    Finish(boolean, border, cleanResult);
    for (MIntBorderContour* c = border.head; c; c = c->next) {
        MIntBorderPoint* p = c->head;
        for (uint32_t i = 0; p && i < c->pointCount; ++i, p = MIntBorderContour::Next(p)) {
            const std::pair<uint64_t, void*> probe(key(p->x, p->y), nullptr);
            const auto found = std::lower_bound(dataAt.begin(), dataAt.end(), probe, byKey);
            p->data = found == dataAt.end() || found->first != probe.first ? nullptr : found->second;
        }
        // The boolean leaves outer rings clockwise and holes counter-clockwise.
        c->outer = c->GetArea() >= 0 ? 1 : 0;
        if (!clockwise)
            c->Reverse();
    }
    return true;
}

void RegulariseBorder(MIntBorder& border)
{
    M2dBoolean boolean;
    boolean.AddBorder(false, border, false, true);
    boolean.SnapToLattice();
    boolean.ExtractBorder(border);
}

void UniteBorders(const MIntBorder& a, const MIntBorder& b, MIntBorder& out, const BorderOperationOptions* options)
{
    Combine(a, b, false, 0, out, options);
}

void IntersectBorders(const MIntBorder& a, const MIntBorder& b, MIntBorder& out,
                      const BorderOperationOptions* options)
{
    if (!HasPoints(a) || !HasPoints(b)) {
        out.DeleteAllContours();
        return;
    }
    Combine(a, b, false, 1, out, options);
}

void SubtractBorders(const MIntBorder& a, const MIntBorder& b, MIntBorder& out, const BorderOperationOptions* options)
{
    if (!HasPoints(a)) {
        out.DeleteAllContours();
        return;
    }
    Combine(a, b, true, 0, out, options);
}

void ClipPolylines(const MIntBorder& clip, MIntBorder& polylines, bool keepInside)
{
    if (!HasPoints(polylines))
        return;
    if (!HasPoints(clip)) {
        if (keepInside)
            polylines.DeleteAllContours();
        return;
    }
    // Every point carries its contour, so that a piece follows only its own polyline.
    for (MIntBorderContour* c = polylines.head; c; c = c->next) {
        MIntBorderPoint* p = c->head;
        for (uint32_t i = 0; p && i < c->pointCount; ++i, p = MIntBorderContour::Next(p))
            p->data = c;
    }
    M2dBoolean boolean;
    boolean.AddBorder(true, polylines, false, false);
    boolean.AddBorder(false, clip, false, true);
    boolean.Run(ANY, keepInside ? 1 : 0);
    boolean.ExtractPolylines(polylines, true);
    for (MIntBorderContour* c = polylines.head; c; c = c->next) {
        MIntBorderPoint* p = c->head;
        for (uint32_t i = 0; p && i < c->pointCount; ++i, p = MIntBorderContour::Next(p))
            p->data = nullptr;
    }
}

bool PointsInsideBorder(const MIntBorder& border, const std::vector<CONTOUR_POINT>& points, std::vector<bool>& inside)
{
    inside.assign(points.size(), false);
    if (points.empty())
        return true;
    if (!HasPoints(border))
        return false;
    M2dBoolean boolean;
    // A point on the border is known by the border pieces that meet there: they must not
    // be joined again once the chain's lines along the border are gone.
    boolean.mergeSplitPieces = false;
    boolean.mergeCollinear = false;
    boolean.AddBorder(false, border, false, true);
    int32_t minX = INT32_MAX, minY = INT32_MAX;
    for (const MIntBorderContour* c = border.head; c; c = c->next) {
        const MIntBorderPoint* p = c->head;
        for (uint32_t i = 0; p && i < c->pointCount; ++i, p = MIntBorderContour::Next(p)) {
            minX = std::min(minX, p->x);
            minY = std::min(minY, p->y);
        }
    }
    for (const CONTOUR_POINT& p : points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
    }
    // A marked chain from a point surely outside through every point: the pieces inside
    // keep winding 1, and an inside point keeps a line. Which point follows which does not
    // change that, so the chain visits them along a Hilbert curve: its links stay short
    // and cross few lines, where the given order could cross the whole border each time.
    const auto low = [](int32_t v) { return int32_t(std::max<int64_t>(int64_t(v) - 10, INT32_MIN)); };
    int32_t maxX = INT32_MIN, maxY = INT32_MIN;
    for (const CONTOUR_POINT& p : points) {
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    const double span = std::max(1.0, std::max(double(maxX) - minX, double(maxY) - minY));
    std::vector<std::pair<uint64_t, uint32_t>> order(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const uint32_t gx = uint32_t((double(points[i].x) - minX) / span * 65535.0);
        const uint32_t gy = uint32_t((double(points[i].y) - minY) / span * 65535.0);
        order[i] = {HilbertIndex(gx, gy), uint32_t(i)};
    }
    std::sort(order.begin(), order.end());
    M2dGraphPoint* previous = boolean.AddPoint(low(minX), low(minY));
    std::vector<M2dGraphPoint*> at(points.size());
    for (const auto& [key, i] : order) {
        at[i] = boolean.AddPoint(points[i].x, points[i].y);
        boolean.AddLine(at[i], previous, true);
        previous = at[i];
    }
    boolean.Run(0, 1);
    bool all = true;
    for (size_t i = 0; i < points.size(); ++i) {
        inside[i] = at[i]->lineCount > 0;
        all = all && inside[i];
    }
    return all;
}

bool OffsetContourLayer(int32_t distance, const CONTOUR_LAYER* source, CONTOUR_LAYER* target)
{
    if (!source || !target)
        return false;
    M2dOffsetter offsetter;
    ContourLayerToBorder(offsetter.input, source);
    offsetter.Offset(-distance);
    return BorderToContourLayer(offsetter.result, target);
}
