/*
 * Takes the holes out of the border's contour list and puts them back one at a time, each scanned
 * along a horizontal line at half its height. Crossings sorted by x drive a stack of open
 * contours, whose top at the hole's first crossing becomes its predecessor. Holes already put back
 * take part in later scans.
 */
#include "tooling/kernel/MtlContourNesting.h"
#include <algorithm>
#include <limits>
#include <vector>
#include "tooling/kernel/MtlBorderLinks.h"

namespace {

int CompareIntersectionValue(const MIntersectionValue* data, const SLIST_ELEMENT<MIntersectionValue>* node)
{
    // Never "equal": a tie goes in front of the crossings already there.
    return data->value <= node->value.value ? -1 : 1;
}

} // namespace

void MIntersectionValueList::Restart()
{
    Clear();
    EnableSortedIndex(&CompareIntersectionValue);
}

void NestContours(MtlSinglePartingBorder& border)
{
    std::vector<MtlSingleBorderContour*> holes;
    for (MtlSingleBorderContour* c = border.head; c;) {
        MtlSingleBorderContour* next = c->next;
        if (c->outer) {
            c->placed = 1;
        } else {
            c->placed = 0;
            border.UnlinkContour(c);
            holes.push_back(c);
        }
        c = next;
    }
    // The depth equals the number of marked contours, so one entry per contour is enough.
    std::vector<MtlSingleBorderContour*> stack(border.contourCount + holes.size());
    MIntersectionValueList crossings;
    for (MtlSingleBorderContour* h : holes) {
        border.AppendContour(h);
        for (MtlSingleBorderContour* c = border.head; c; c = c->next)
            c->mark = 0;
        // A hole without points leaves cy at 0 and adds no crossings, so it stays at the end with
        // placed 0.
        double yMin = std::numeric_limits<double>::max(), yMax = -std::numeric_limits<double>::max();
        const MtlSingleBorderPoint* p = h->head;
        for (uint32_t i = 0; i < h->pointCount; ++i, p = MtlSingleBorderContour::Next(p)) {
            yMin = std::min(yMin, p->y);
            yMax = std::max(yMax, p->y);
        }
        const double cy = (yMin + yMax) / 2;
        for (MtlSingleBorderContour* c = border.head; c; c = c->next) {
            const MtlSingleBorderPoint* a = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, a = MtlSingleBorderContour::Next(a)) {
                const MtlSingleBorderPoint* b = MtlSingleBorderContour::Next(a);
                // Half-open test: an end exactly on the line counts as below it, so level edges
                // drop out and the division never meets zero. From (0, 0) to (4, 10) with cy 5 the
                // crossing is at x = 2.
                if ((a->y > cy && cy >= b->y) || (b->y > cy && cy >= a->y))
                    crossings.Insert(a->x + (b->x - a->x) * (cy - a->y) / (b->y - a->y), c);
            }
        }
        size_t d = 0;
        bool first = true;
        for (auto* n = crossings.head; n; n = n->next) {
            MtlSingleBorderContour* c = n->value.contour;
            // Only the hole's first crossing decides: at its later ones the hole itself is
            // open on the stack.
            if (c == h && first) {
                first = false;
                // With an outer contour crossed at 0 and 10 and the hole at 3 and 6, d is 1 here
                // and stack[0] is the outer one.
                if (d > 0) {
                    border.UnlinkContour(h);
                    LinkContourAfter(border, stack[d - 1], h);
                    h->placed = 1;
                }
            }
            if (!c->mark) {
                stack[d++] = c;
                c->mark = 1;
            } else if (d > 0) {
                --d;
                c->mark = 0;
            }
        }
        crossings.Restart();
    }
    for (MtlSingleBorderContour* c = border.head; c; c = c->next)
        c->mark = 1;
}
