#pragma once
// Finishing a support plane's profile after the part's segments have shaped it, by the
// plane's type and properties: free wall ends ramped or held level, gussets slanted and
// notched, contact ranges ended in ramps, sunken planes lowered, the profile offset into
// the part, collinear neighbours merged, and spans parked while later steps work on the
// rest. A plane of no length is left as it is: its ramps and notches would divide by it.
//
// Ramps, gussets and contact ends shape the profile through single synthetic segments
// that the caller applies with its profile clipper (kind 9 lowers the top and marks the
// span, kind 2 raises the bottom; both source bits clear).
#include <cstdint>
#include <functional>
#include "support/SupportPlane.h"

using SegmentApplier = std::function<void(const PlaneSegment&)>;

void EndTreatment(SupportPlane& plane, const SegmentApplier& apply);
void ContactEnds(SupportPlane& plane, const SegmentApplier& apply);
void ShapeGusset(SupportPlane& plane, const SegmentApplier& apply);
void MarkBottomSpans(SupportPlane& plane);
void FitAngledZoneToTop(SupportPlane& plane);
void MergeSpans(SupportPlane& plane, float tolerance);
void OffsetIntoPart(SupportPlane& plane, int32_t lowerOffset, int32_t upperOffset);
void Sink(SupportPlane& plane);

// Spans marked as teeth or cut-outs (marks 0 or the third mark byte, bits 0x01 and 0x02),
// resp. windows (marks 0 bits 0x40 and 0x80, which lose bit 0x08), move to the end of the
// plane's parked list; restoring appends them all to the profile again.
void ParkMarkedSpans(SupportPlane& plane);
void ParkWindowSpans(SupportPlane& plane);
void RestoreParkedSpans(SupportPlane& plane);

struct ProfileHeights {
    bool found = false;
    float lowest = 3.4028235e38f, highest = -3.4028235e38f;
};
ProfileHeights ProfileHeightRange(const SupportPlane& plane);

// A walk over the spans of a chain of planes (this plane up to `ChainLast`) as one
// sequence; `offset` sums the lengths of the planes passed.
struct ChainSpanIterator {
    const SupportPlane* plane = nullptr;
    const SupportPlane* lastPlane = nullptr;
    ProfileSpan* span = nullptr;
    float offset = 0.0f;
    bool contiguous = false;
    bool enteredPlane = false;
};
ChainSpanIterator ChainBegin(const SupportPlane& plane);
// `to` becomes the span after `from`'s, contiguous when it starts where `from` ends (on
// the same plane, or at 0 on the next plane after `from` ended at 1).
void Advance(const ChainSpanIterator& from, ChainSpanIterator& to);
// Along the lower lines: the iterator's span begins after a gap or a step up of more than
// h beyond `other`'s span, resp. after a gap or a step down of more than h.
bool GapOrStepUpAhead(const ChainSpanIterator& it, const ChainSpanIterator& other, float h);
bool GapOrStepDownBehind(const ChainSpanIterator& it, const ChainSpanIterator& other, float h);
