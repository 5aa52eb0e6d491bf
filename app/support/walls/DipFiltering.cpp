/*
 * Walks each plane chain span by span and looks for stretches of the lower line that begin after a
 * step down or gap and end before a step up or gap. A stretch whose tested length is under the
 * limit gets new lower heights, taken from the spans on either side of it. Spans are changed in
 * place, so later steps of the same walk already see the bridged heights.
 */
#include "support/walls/DipFiltering.h"

#include "support/MSupportSurface.h"
#include "support/SupportPlane.h"
#include "support/profile/PlaneSegments.h"
#include "support/profile/ProfileFinishing.h"

namespace {

// Puts a span coordinate on the running length of the chain: offset 2000, plane length 1000 and x
// = 0.25 give 2250. Lengths can thus be compared across planes.
float Position(const ChainSpanIterator& it, float x)
{
    return it.offset + x * it.plane->length;
}

struct Dip {
    double length = 0.0;
    double tested = 0.0;
};

Dip MeasureDip(const SupportPlane& head, const ChainSpanIterator& start, const ChainSpanIterator& end)
{
    Dip d;
    double sum = 0.0;
    int64_t count = 0;
    ChainSpanIterator it = start, last = start;
    while (it.span && it.span != end.span) {
        sum += (double(it.span->lower1) + it.span->lower2) / 2;
        ++count;
        last = it;
        ChainSpanIterator next;
        Advance(it, next);
        it = next;
    }
    if (count == 0)
        return d;
    // Runs from the start of the first span to the end of the last, so gaps between spans inside
    // the stretch count too.
    d.length = double(Position(last, last.span->x2)) - Position(start, start.span->x1);
    d.tested = d.length;
    const AngledTransformation* t = GetAngledTransformation(head);
    // Only the tested length is scaled, at the plain average of the spans' lower heights; the new
    // heights are still laid out over the real length.
    if (t && t->Active)
        d.tested = d.length * AngledLengthRatio(head, -1, t->Top, sum / double(count));
    return d;
}

void Rebase(const ChainSpanIterator& start, const ProfileSpan* before, const ChainSpanIterator& after, double D)
{
    const ProfileSpan* n = after.span;
    if (!before && !n)
        return;
    const double p0 = Position(start, start.span->x1);
    for (ChainSpanIterator it = start; it.span && it.span != n;) {
        const double d1 = Position(it, it.span->x1) - p0, d2 = Position(it, it.span->x2) - p0;
        // Between two neighbours the line runs straight: from 1000 to 2000 over D = 400, a span
        // from 100 to 200 gets 1250 and 1500. With one neighbour it rises by one unit per unit of
        // distance away from it. D must be above 0, which WalkChain checks.
        if (before && n) {
            it.span->lower1 = float(before->lower2 + (d1 / D) * (n->lower1 - before->lower2));
            it.span->lower2 = float(before->lower2 + (d2 / D) * (n->lower1 - before->lower2));
        } else if (before) {
            it.span->lower1 = float(before->lower2 + d1);
            it.span->lower2 = float(before->lower2 + d2);
        } else {
            it.span->lower1 = float(n->lower1 + (D - d1));
            it.span->lower2 = float(n->lower1 + (D - d2));
        }
        ChainSpanIterator next;
        Advance(it, next);
        it = next;
    }
}

void WalkChain(const SupportPlane& head, ChainSpanIterator cur, double limit)
{
    ChainSpanIterator previous;
    ChainSpanIterator dipStart = cur;
    const ProfileSpan* before = nullptr;
    while (cur.span) {
        ChainSpanIterator n;
        Advance(cur, n);
        // A step up does not reset dipStart. If another step up follows with no step down between,
        // the stretch is measured again from the same start, including spans already bridged.
        if (!previous.span || GapOrStepDownBehind(cur, previous, 0.0f)) {
            dipStart = cur;
            before = previous.span;
        }
        if (!n.span || GapOrStepUpAhead(n, cur, 0.0f)) {
            const Dip d = MeasureDip(head, dipStart, n);
            if (d.tested > 0 && d.tested < limit && d.length > 0)
                Rebase(dipStart, before, n, d.length);
        }
        previous = cur;
        cur = n;
    }
}

} // namespace

void FilterShortDips(MSupportSurface& surface, int32_t limit)
{
    if (limit <= 0)
        return;
    for (const auto& p : surface.planes) {
        uint8_t head = 0;
        // Planes of a type that belongs under another head type are skipped here, since the walk
        // from the head covers whole chains.
        if (ChainHeadType(p->type, head) && head != p->type)
            continue;
        if (p->type >= 22 && p->type <= 26)
            continue;
        ChainSpanIterator it = ChainBegin(*p);
        if (!it.span)
            continue;
        WalkChain(*p, it, double(limit));
    }
}
