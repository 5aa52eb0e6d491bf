/*
 * Finds where a contour's partner border changes, by stepping along the ring of records and
 * comparing the partner border of each with that of the starting record. GetPartnerRun searches
 * forward first, and only when that finds a change does it search backward for the run's start.
 * The forward search needs an iterator whose moved flag is false.
 */
#include "kernel/mesh/features/MStlPartnerRuns.h"

MStlSurfaceBorder* GetPartnerBorder(MStlContourPoint* record)
{
    if (!record->partnerValid)
        record->FindPartner();
    if (record->partner && record->partner->contour)
        return record->partner->contour->GetBorder();
    return nullptr;
}

namespace {
// Rings are walked at most once round; a broken ring ends the walk.
int32_t RingLength(const MStlContourPoint* r)
{
    return r->contour ? r->contour->GetCount() : 1;
}
} // namespace

bool NextPartnerRunEnd(MStlPartnerRunIterator& it)
{
    MStlContourPoint* start = it.record;
    if (!start)
        return false;
    MStlSurfaceBorder* border = GetPartnerBorder(start);
    MStlContourPoint* r = start;
    // The moved flag tells the first look at the start from the return to it. Counting down to
    // zero allows one pass more than the ring has records: with 4 records, the fifth pass sees the
    // start again.
    for (int32_t steps = RingLength(start); steps >= 0; --steps) {
        if (it.moved && r == start)
            break;
        if (GetPartnerBorder(r) != border) {
            it.record = r;
            return true;
        }
        if (!r->next)
            break;
        r = r->next;
        it.moved = true;
    }
    it.record = start;
    return false;
}

bool PreviousPartnerRunStart(MStlPartnerRunIterator& it)
{
    MStlContourPoint* start = it.record;
    if (!start)
        return false;
    MStlSurfaceBorder* border = GetPartnerBorder(start);
    MStlContourPoint* r = start->prev;
    for (int32_t steps = RingLength(start); r && r != start && steps > 0; --steps) {
        if (GetPartnerBorder(r) != border)
            break;
        r = r->prev;
    }
    if (!r)
        r = start;
    const bool early = r != start;
    it.record = r->next ? r->next : r;
    it.moved = false;
    return early;
}

MStlPartnerRun GetPartnerRun(MStlContourPoint* record)
{
    MStlPartnerRun run;
    if (!record)
        return run;
    MStlPartnerRunIterator forward{record, false};
    if (NextPartnerRunEnd(forward)) {
        run.end = forward.record->next ? forward.record->next : forward.record;
        MStlPartnerRunIterator backward{record, false};
        PreviousPartnerRunStart(backward);
        run.start = backward.record;
        run.whole = false;
        return run;
    }
    MStlContourPoint* first = record->contour ? record->contour->GetFirst() : record;
    // With start equal to end, the whole flag is what marks the full contour.
    run.start = run.end = first;
    run.whole = true;
    return run;
}
