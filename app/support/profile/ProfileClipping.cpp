/*
 * Shapes a wall's profile, a list of spans each bounded by a lower and an upper line over a
 * stretch of the line parameter. InitialSpan resets the list to one span over the full wall, and
 * the passes then apply the plane's segments by kind: floors raise bottoms, ceilings lower tops,
 * obstacles split a span into one below and one above. Before a segment is applied, spans are cut
 * at its ends and where it crosses their lines, so that comparing heights at a span's two ends is
 * enough. Windows and horizontal cuts work on the same list.
 */
#include "support/profile/ProfileClipping.h"

#include <cmath>
#include "common/MInternalUnits.h"
#include "support/MSupport.h"
#include "support/profile/PlaneSegments.h"
#include "support/SupportPlane.h"

namespace {

float Tolerance()
{
    // Computed once, at a tenth of the truncated internal unit; a later change of the unit has no
    // effect here.
    static const float tolerance = float(std::trunc(StdBase::MInternalUnits::Get()) * 0.1);
    return tolerance;
}

float HeightAt(const PlaneSegment& s, float x)
{
    return InterpolateHeight(nullptr, 0, x, s.x1, s.z1, s.x2, s.z2);
}

void SetBit(uint32_t& marks, uint32_t bit, bool on)
{
    marks = on ? (marks | bit) : (marks & ~bit);
}

// Marks 0 bits 0x20 and 0x40 take the segment's kind bits 0x08 and 0x20: what ends the
// span above.
void TakeUpperMarks(ProfileSpan& span, const PlaneSegment& s)
{
    SetBit(span.marks, 0x20, s.kind & 0x08);
    SetBit(span.marks, 0x40, s.kind & 0x20);
}

// The counterpart for the lower line: what the span now stands on.
void TakeLowerMarks(ProfileSpan& span, const PlaneSegment& s)
{
    SetBit(span.marks, 0x10, s.kind & 0x10);
    SetBit(span.marks, 0x80, s.kind & 0x40);
}

// The segment applied to the spans it covers, the spans' order kept.
void ApplyToSpans(const PlaneSegment& segment, PlaneProfile& profile, SupportPlane& plane)
{
    // Cutting at both ends first means a span is either fully covered by the segment or not at
    // all, so no change spills past the segment.
    SplitAt(profile, &plane, segment.x1);
    SplitAt(profile, &plane, segment.x2);
    const float lowest = plane.owner ? float(plane.owner->box.zmin) : 0.0f;
    ProfileSpan* span = FindSpan(profile, segment.x1);
    while (span && span->x1 < segment.x2) {
        if (span->x1 < segment.x1) {
            span = profile.Next(span);
            continue;
        }
        // Must precede the changes below, which compare only the span's ends. The pieces cut off
        // to the right are handled when the walk reaches them.
        AddCrossings(segment, span, profile, plane);
        if (segment.kind & 0x02) {
            // Under PLANE_TRIM_LOWER a floor raises only spans with this Marks1 bit, unless it
            // lies wholly below the owner's box. The result is ignored: a span too thin to raise
            // stays as it was.
            if ((span->Marks1() & 0x01) || !(plane.flags & PLANE_TRIM_LOWER) ||
                (segment.z1 < lowest && segment.z2 < lowest))
                RaiseBottom(*span, segment);
        } else if (segment.kind & 0x04) {
            SplitBySegment(span, segment, profile);
        } else if ((segment.kind & 0x01) && !((span->Marks1() & 0x01) && (segment.source & 0x02))) {
            // A ceiling below the span's lower line leaves the span alone, unless bit 0x80 asks
            // for removal. The walk then goes on from the span RemoveSpan returns, as the current
            // one is gone.
            if (!LowerTop(*span, segment) && (segment.kind & 0x80)) {
                span = RemoveSpan(profile, span, true);
                continue;
            }
        }
        span = profile.Next(span);
    }
}

template <class Select>
void Pass(SupportPlane& plane, Select select)
{
    // The list's front is the vector's back.
    for (size_t i = plane.segments.size(); i-- > 0;) {
        PlaneSegment& s = plane.segments[i];
        if (s.x1 == s.x2 || !select(s))
            continue;
        // Normalises the stored segment itself, whereas ApplySegment works on its own copy.
        NormaliseSegment(s);
        ApplyToSpans(s, plane.profile, plane);
    }
}

// Splits the span at x into two, the right part linked directly behind.
ProfileSpan* SplitSpan(ProfileSpan* span, float x, float t, bool lowerCrosses, float z, PlaneProfile& profile)
{
    ProfileSpan* right = TakeSpan();
    right->marks = span->marks;
    right->x1 = x;
    right->x2 = span->x2;
    right->lower2 = span->lower2;
    right->upper2 = span->upper2;
    // The crossing line gets exactly z, not an interpolated value. CutProfileAtHeight looks at the
    // span again and would otherwise find the same crossing because of rounding.
    if (lowerCrosses) {
        right->lower1 = z;
        right->upper1 = span->upper1 + t * (span->upper2 - span->upper1);
    } else {
        right->upper1 = z;
        right->lower1 = span->lower1 + t * (span->lower2 - span->lower1);
    }
    // The left part is shortened last, since the right part is computed from its old ends.
    span->x2 = x;
    span->lower2 = right->lower1;
    span->upper2 = right->upper1;
    InsertSpanAfter(right, span, profile);
    return right;
}

} // namespace

void InitialSpan(SupportPlane& plane)
{
    ReleaseSpans(plane.profile);
    ProfileSpan* s = TakeSpan();
    // A span from the pool keeps the strip marks of its last use; a new wall has none.
    s->marks = 0;
    s->x1 = 0.0f;
    s->x2 = 1.0f;
    s->lower1 = PlaneBottom(plane, 0);
    s->lower2 = PlaneBottom(plane, 1);
    s->upper1 = PlaneTop(plane, 0);
    s->upper2 = PlaneTop(plane, 1);
    const uint8_t t = plane.type;
    // Mark 0x0400 belongs to the top: LowerTop sets or clears it by the segment's source, and
    // CutProfileAtHeight clears it where the cut becomes the top.
    if ((plane.flags & PLANE_TOP_DEFINED) && (t == 7 || t == 8 || t == 12 || t == 16))
        s->marks |= 0x0400;
    InsertSpanAfter(s, nullptr, plane.profile);
}

void ApplySegment(PlaneSegment segment, PlaneProfile& profile, SupportPlane& plane)
{
    if (segment.x1 == segment.x2)
        return;
    NormaliseSegment(segment);
    ApplyToSpans(segment, profile, plane);
}

void ApplyCeilings(SupportPlane& plane)
{
    // Together with ApplyOwnSurfaceCeilings this covers each ceiling once, split by the own-source
    // bit.
    Pass(plane, [](const PlaneSegment& s) { return (s.kind & 0x01) && !(s.source & 0x02); });
}
void ApplyOwnSurfaceCeilings(SupportPlane& plane)
{
    Pass(plane, [](const PlaneSegment& s) { return (s.kind & 0x01) && (s.source & 0x02); });
}
void ApplyObstacles(SupportPlane& plane)
{
    Pass(plane, [](const PlaneSegment& s) { return (s.kind & 0x04) != 0; });
}
void ApplyFloors(SupportPlane& plane)
{
    Pass(plane, [](const PlaneSegment& s) { return (s.kind & 0x02) != 0; });
}

void AddCrossings(const PlaneSegment& segment, ProfileSpan* span, PlaneProfile& profile, SupportPlane& plane)
{
    // The span cut at x, the segment taking the place of the lower (or upper) line there.
    const auto cut = [&](float x, bool lower) {
        // A crossing at an end of the span needs no cut, and the negated form also turns away NaN.
        if (!(span->x1 < x && x < span->x2))
            return;
        ProfileSpan* n = TakeSpan();
        n->marks = span->marks;
        n->x1 = x;
        // The crossed line takes the segment's own height so that both pieces meet the segment at
        // x; the other line is interpolated.
        const float on = HeightAt(segment, x);
        if (lower) {
            n->lower1 = on;
            n->upper1 = InterpolateHeight(&plane, -1, x, span->x1, span->upper1, span->x2, span->upper2);
        } else {
            n->upper1 = on;
            n->lower1 = InterpolateHeight(&plane, -1, x, span->x1, span->lower1, span->x2, span->lower2);
        }
        n->x2 = span->x2;
        n->lower2 = span->lower2;
        n->upper2 = span->upper2;
        span->x2 = x;
        span->lower2 = n->lower1;
        span->upper2 = n->upper1;
        InsertSpanOrdered(n, span, profile);
        // Other spans over x are cut as well, so that stacked spans keep common side edges.
        SplitAt(profile, &plane, x);
    };
    cut(LowerCrossing(segment, *span), true);
    // Tested on the span as the first cut left it. An upper crossing further right is found when
    // the right piece is visited.
    cut(UpperCrossing(segment, *span), false);
}

// Returns false only when the segment would leave less than the tolerance at both ends, and the
// span is then unchanged. With the top at 100 and a tolerance of 10, a floor at 95 and 95 is
// refused, one at 95 and 80 is taken. A segment below the bottom changes nothing and returns true.
bool RaiseBottom(ProfileSpan& span, const PlaneSegment& segment)
{
    const float a = HeightAt(segment, span.x1), b = HeightAt(segment, span.x2);
    if (!(a >= span.lower1 && b >= span.lower2))
        return true;
    const float tol = Tolerance();
    if (span.upper1 - tol <= a && span.upper2 - tol <= b)
        return false;
    span.lower1 = a;
    span.lower2 = b;
    SetBit(span.marks, 0x10, segment.kind & 0x10);
    SetBit(span.marks, 0x80, segment.kind & 0x40);
    SetBit(span.marks, 0x0200, segment.source & 0x01);
    SetBit(span.marks, 0x0800, segment.source & 0x04);
    return true;
}

// False means the segment passes below the lower line, leaving no height to keep; the caller
// decides what happens to the span. True also covers a segment above the top, which changes
// nothing.
bool LowerTop(ProfileSpan& span, const PlaneSegment& segment)
{
    const float a = HeightAt(segment, span.x1), b = HeightAt(segment, span.x2);
    if (!(a <= span.upper1 && b <= span.upper2))
        return true;
    if (!(a >= span.lower1 && b >= span.lower2))
        return false;
    span.upper1 = a;
    span.upper2 = b;
    TakeUpperMarks(span, segment);
    span.marks |= 0x0100;
    SetBit(span.marks, 0x0400, segment.source & 0x03);
    return true;
}

// Returns the part above the segment, or null if there is none. For a span 0..100, a segment at 40
// leaves 0..40 and returns a new span 40..100; at 0 or below the span itself comes back; at 100
// the result is null. Above 100 it is null too, but the span still takes the segment's upper
// marks.
ProfileSpan* SplitBySegment(ProfileSpan* span, const PlaneSegment& segment, PlaneProfile& profile)
{
    const float a = HeightAt(segment, span->x1), b = HeightAt(segment, span->x2);
    if (!(a <= span->upper1 && b <= span->upper2)) {
        TakeUpperMarks(*span, segment);
        return nullptr;
    }
    if (a < span->lower1 || b < span->lower2)
        return span;
    if (a == span->upper1 && b == span->upper2)
        return nullptr;
    // Also stops a repeated split: when a walk meets the new upper span, its lower line is this
    // very segment.
    if (a == span->lower1 && b == span->lower2)
        return span;
    ProfileSpan* n = TakeSpan();
    n->marks = span->marks;
    TakeLowerMarks(*n, segment);
    n->x1 = span->x1;
    n->x2 = span->x2;
    n->lower1 = a;
    n->lower2 = b;
    n->upper1 = span->upper1;
    n->upper2 = span->upper2;
    span->upper1 = a;
    span->upper2 = b;
    TakeUpperMarks(*span, segment);
    InsertSpanOrdered(n, span, profile);
    return n;
}

void CutWindows(const std::vector<ProfileWindow>& windows, PlaneProfile& profile, SupportPlane& plane)
{
    for (const ProfileWindow& w : windows) {
        if (w.x1 == w.x2 || !w.lower || !w.upper)
            continue;
        SplitAt(profile, &plane, w.x1);
        SplitAt(profile, &plane, w.x2);
        ProfileSpan* span = FindSpan(profile, w.x1);
        while (span && span->x1 < w.x2) {
            if (span->x1 >= w.x1) {
                AddCrossings(*w.lower, span, profile, plane);
                AddCrossings(*w.upper, span, profile, plane);
                // The part above the window's lower line has its bottom raised to the window's
                // upper line: a window 30..60 in a span 0..100 leaves 0..30 and 60..100. If the
                // window reaches the top, that part is flattened to zero height and stays in the
                // list.
                ProfileSpan* n = SplitBySegment(span, *w.lower, profile);
                if (n && !RaiseBottom(*n, *w.upper)) {
                    n->lower1 = n->upper1;
                    n->lower2 = n->upper2;
                }
            }
            span = profile.Next(span);
        }
    }
    // Runs over the whole profile, even where no window cut anything.
    for (ProfileSpan* s : profile.Spans())
        if (s->marks & 0x08)
            s->marks = (s->marks & ~0x08u) | 0x04u;
}

// Separates the profile at z: parts below stay in place, parts above move to the end of the list.
// Returns whether a span was divided; moving whole spans does not count.
bool CutProfileAtHeight(PlaneProfile& profile, float z)
{
    if (profile.Empty())
        return false;
    bool split = false;
    ProfileSpan* end = profile.Last();
    std::vector<ProfileSpan*> tail;
    ProfileSpan* span = profile.First();
    while (span) {
        const bool isEnd = span == end;
        // A line crossing z inside the span: split there and look at the span again.
        const bool lowerCrosses = (span->lower2 - z) * (span->lower1 - z) < 0.0f;
        if (lowerCrosses || (span->upper2 - z) * (span->upper1 - z) < 0.0f) {
            const float a = lowerCrosses ? span->lower1 : span->upper1;
            const float b = lowerCrosses ? span->lower2 : span->upper2;
            // An upper line rising from 20 to 60 meets z = 40 at t = 0.5, so the span is cut at
            // its middle.
            const float t = (z - a) / (b - a);
            ProfileSpan* right = SplitSpan(span, span->x1 + t * (span->x2 - span->x1), t, lowerCrosses, z, profile);
            // The new right part is now the last span to visit; without this the walk would stop
            // before it.
            if (isEnd)
                end = right;
            split = true;
            continue;
        }
        // Taken before the span may be unlinked below.
        ProfileSpan* next = isEnd ? nullptr : profile.Next(span);
        if (z <= span->lower1 && z <= span->lower2) {
            RemoveSpan(profile, span, false);
            tail.push_back(span);
        } else if (!(z >= span->upper1 && z >= span->upper2)) {
            ProfileSpan* n = TakeSpan();
            // Each half loses the mark tied to the side that is now the cut: 0x0200, which
            // RaiseBottom sets for the bottom, goes from the upper half, and 0x0400, for the top,
            // from the lower half.
            n->marks = span->marks & ~0x0200u;
            n->x1 = span->x1;
            n->x2 = span->x2;
            n->lower1 = n->lower2 = z;
            n->upper1 = span->upper1;
            n->upper2 = span->upper2;
            span->upper1 = span->upper2 = z;
            span->marks &= ~0x0400u;
            tail.push_back(n);
            split = true;
        }
        span = next;
    }
    // What goes above z follows the rest in the order the walk met it.
    for (ProfileSpan* s : tail)
        InsertSpanAfter(s, profile.Last(), profile);
    profile.CheckOrder();
    return split;
}
