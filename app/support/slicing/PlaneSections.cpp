// The pieces of a support plane (or gusset) at a height and their vectors in a slice.
#include <algorithm>
#include <cmath>
#include <vector>
#include "slicing/layers/M2DSlice.h"
#include "support/PlaneProfile.h"
#include "support/SupportPlane.h"
#include "support/slicing/SupportSections.h"
#include "support/surface/SupportGusset.h"

int CompareSliceSegments(const MSupportSliceSegment* segment, const SLIST_ELEMENT<MSupportSliceSegment>* node)
{
    return node->value.start > segment->start ? -1 : 1;
}

M2DSliceVectorTypeInfo SupportSectionVectorType()
{
    M2DSliceVectorTypeInfo type;
    type.type = 1;
    type.flags |= M2DSliceVectorTypeInfo::IsSupport;
    return type;
}

namespace {

// Where a span's bottom or top runs from (x1, h1) to (x2, h2): the position at which it
// crosses z strictly between its ends; false when it does not.
bool SectionLineCrossing(float x1, float x2, float h1, float h2, float z, float& at)
{
    if (!((h1 < z && z < h2) || (h2 < z && z < h1)))
        return false;
    at = x1 + (z - h1) / (h2 - h1) * (x2 - x1);
    return true;
}

// Up to two positions on the span where the wall has material at z; false for fewer.
bool SpanSectionEnds(const ProfileSpan& s, float z, float& a, float& b)
{
    float found[2];
    int n = 0;
    if (s.lower1 <= z && z <= s.upper1)
        found[n++] = s.x1;
    if (s.lower2 <= z && z <= s.upper2)
        found[n++] = s.x2;
    float at;
    if (n < 2 && SectionLineCrossing(s.x1, s.x2, s.lower1, s.lower2, z, at))
        found[n++] = at;
    if (n < 2 && SectionLineCrossing(s.x1, s.x2, s.upper1, s.upper2, z, at))
        found[n++] = at;
    if (n < 2)
        return false;
    a = found[0];
    b = found[1];
    return true;
}

} // namespace

namespace {

// Where InsertSorted would put it: a piece starting at or after the last one goes at the
// tail (the usual case, spans come in order along the plane) without the bucket index,
// which is made only for the first piece out of order, from the pieces listed so far.
void InsertSectionPiece(SupportSliceSegments& list, const MSupportSliceSegment& piece)
{
    if (!list.compare && (!list.tail || list.tail->value.start <= piece.start)) {
        list.AddTail(piece);
        return;
    }
    if (!list.compare) {
        std::vector<MSupportSliceSegment> listed;
        listed.reserve(size_t(list.count));
        for (const auto* n = list.head; n; n = n->next)
            listed.push_back(n->value);
        list.Clear();
        list.EnableSortedIndex(&CompareSliceSegments);
        for (const MSupportSliceSegment& s : listed)
            list.InsertSorted(s);
    }
    list.InsertSorted(piece);
}

} // namespace

void SectionSupportPlane(PlaneSectionContext& context)
{
    SupportSliceSegments& list = *context.segments;
    list.Clear();
    const SupportPlane& plane = *context.plane;
    const float z = float(context.z);
    // A gusset's wall leans back along its line as it goes down from its top.
    float shift = 0.0f;
    if (context.slopeCorrection) {
        const auto& gusset = static_cast<const SupportGusset&>(plane);
        shift = (gusset.topHeight - z) / (gusset.tanAngle * plane.length);
        if (!std::isfinite(shift)) {
            list.Clear();
            return;
        }
    }
    for (const ProfileSpan* s : plane.profile.Spans()) {
        float a, b;
        if (!SpanSectionEnds(*s, z, a, b))
            continue;
        a -= shift;
        b -= shift;
        if (b < a)
            std::swap(a, b);
        if (list.tail && list.tail->value.end == a)
            list.tail->value.end = b;
        else
            InsertSectionPiece(list, MSupportSliceSegment{a, b});
    }
    // Sorted by start, pieces that touch end to start make one.
    list.bucketIndex.reset();
    list.compare = nullptr;
    for (auto* n = list.head; n && n->next;) {
        auto* following = n->next;
        if (following->value.start != n->value.end) {
            n = following;
            continue;
        }
        n->value.end = following->value.end;
        n->next = following->next;
        if (list.tail == following)
            list.tail = n;
        if (list.current == following)
            list.current = n;
        --list.count;
        list.DeleteNode(following);
    }
}

void AddSectionVectors(const PlaneSectionContext& context, M2DSlice& slice)
{
    M2DSliceVectorsAccess vectors = slice.EditVectors();
    M2DSliceVectorBlock* block = vectors->AddBlock();
    block->SetVectorType(SupportSectionVectorType());
    const SupportPlane& plane = *context.plane;
    const float z = float(context.z);
    block->reserve(size_t(context.segments->count));
    for (const auto* n = context.segments->head; n; n = n->next) {
        const MSupportSliceSegment& s = n->value;
        block->push_back(M2DSliceVector{SupportTruncate(AngledPlaneX(plane, s.start, z)),
                                        SupportTruncate(AngledPlaneY(plane, s.start, z)),
                                        SupportTruncate(AngledPlaneX(plane, s.end, z)),
                                        SupportTruncate(AngledPlaneY(plane, s.end, z))});
    }
}
