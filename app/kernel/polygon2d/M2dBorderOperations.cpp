#include "kernel/polygon2d/M2dBorderOperations.h"
#include <cstdlib>
#include "kernel/MDataMask.h"
#include "kernel/polygon2d/M2dBoolean.h"

bool OrientBorderByNesting(MIntBorder& border)
{
    constexpr uint32_t NONE = 0xFFFFFFFFu;
    M2dBoolean boolean;
    // Which contour every line (and every piece of it) comes from.
    MDataMask<M2dGraphLine, uint32_t> source(&boolean.masks, NONE);
    source.SetCopyFlag(true);

    const std::vector<M2dGraphPoint*> resolved = boolean.ResolveBorderPoints(border);
    std::vector<uint8_t> clockwise;
    size_t at = 0;
    uint32_t index = 0;
    for (const MIntBorderContour* c = border.head; c; c = c->next, ++index) {
        clockwise.push_back(0);
        if (!c->head || c->pointCount == 0)
            continue;
        // Every contour is taken as a closed ring here, whatever its flag says.
        double sum = 0;
        const MIntBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MIntBorderContour::Next(p)) {
            const MIntBorderPoint* q = MIntBorderContour::Next(p);
            sum += (double(p->y) + double(q->y)) * (double(q->x) - double(p->x)) / 2;
        }
        clockwise.back() = sum > 0 ? 1 : 0;
        int32_t lowY = c->head->y, highY = c->head->y;
        p = c->head;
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
