/*
 * Moves contours by a distance and resolves the overlaps this creates with a planar boolean. The
 * input is filled by SetInputContours or TakeOutputAsInput; Offset then drops contours that would
 * vanish, has the worker move the others one at a time, merges them through the boolean into the
 * output and thins out collinear points. When the originals are still needed, for a band or for
 * open contours, the moved contours are copies in the work list, which runs parallel to the input
 * list. The boolean's own entry points for offset contours and the border clean-up, usable without
 * an offsetter, are here too.
 */
#include "kernel/polygon2d/M2dOffsetter.h"
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <unordered_set>
#include "common/MInternalUnits.h"
#include "kernel/polygon2d/M2dBoolean.h"
#include "kernel/polygon2d/M2dBooleanWithZInfo.h"
#include "kernel/polygon2d/M2dPointGrid.h"

namespace {

// One contour to enter into the graph. The contour is borrowed and is only read.
struct RingInput {
    const MIntBorderContour* contour;
    // Shifted up by two and masked with USER_BITS when stored in a line's flags, so a side of 1
    // sets the bit worth 4 if the mask has it.
    uint8_t sideBits;
    bool reverse;
};

} // namespace

// ---- offset contours into the boolean ----

namespace {

// Enters the rings with one point lookup pass; returns the graph points of every ring.
MScratchVector<M2dGraphPoint*> AddRings(M2dBoolean& b, const std::vector<RingInput>& rings, bool recordRanges)
{
    std::vector<const MIntBorderContour*> contours;
    contours.reserve(rings.size());
    for (const RingInput& r : rings)
        contours.push_back(r.contour);
    MScratchVector<M2dGraphPoint*> resolved = b.ResolveContourPoints(contours);
    auto* z = dynamic_cast<M2dBooleanWithZInfo*>(&b);
    // The resolved points of all rings lie in one array, pointCount entries per ring. Empty rings
    // have no entries there, so they are skipped without moving this offset.
    size_t at = 0;
    for (const RingInput& r : rings) {
        const MIntBorderContour& c = *r.contour;
        if (!c.head || c.pointCount == 0)
            continue;
        M2dGraphPoint* const* ring = &resolved[at];
        const uint32_t n = c.pointCount;
        // An open ring has no segment from its last point back to its first; the loop still visits
        // that last point for the height range.
        const uint32_t edges = c.closed ? n : n - 1;
        const MIntBorderPoint* p = c.head;
        int32_t lowY = p->y, highY = p->y;
        for (uint32_t i = 0; i < n; ++i, p = MIntBorderContour::Next(p)) {
            lowY = std::min(lowY, p->y);
            highY = std::max(highY, p->y);
            if (i >= edges)
                continue;
            M2dGraphPoint* from = ring[i];
            M2dGraphPoint* to = ring[(i + 1) % n];
            // Different contour points can resolve to the same graph point, which would give a
            // line without length.
            if (from == to)
                continue;
            // Reversing swaps the ends only: the line still takes the payload of the contour point
            // its segment starts at, so data stays with its segment.
            M2dGraphLine* l = r.reverse ? b.AddLine(from, to, false) : b.AddLine(to, from, false);
            if (l) {
                l->payload = p->data;
                l->flags = uint8_t((l->flags & ~M2dGraphLine::USER_BITS & ~M2dGraphLine::MARKED) |
                                   ((r.sideBits << 2) & M2dGraphLine::USER_BITS));
            }
        }
        // Each ring point adds its value to its graph point, so a graph point shared by several
        // ring points collects the values of all of them.
        if (z) {
            p = c.head;
            for (uint32_t i = 0; i < n; ++i, p = MIntBorderContour::Next(p))
                z->AppendZ(ring[i], int32_t(reinterpret_cast<intptr_t>(p->data)));
        }
        if (recordRanges)
            b.ranges.push_back({false, lowY, highY});
        at += n;
    }
    return resolved;
}

} // namespace

void M2dBoolean::AddOffsetContour(const MIntBorderContour& contour, uint8_t sideBits, bool reverse, bool recordRange)
{
    AddRings(*this, {{&contour, sideBits, reverse}}, recordRange);
}

// Enters a contour and its offset in opposite directions, so that together they bound the strip
// between them. Closed rings do this by themselves; open ones also need a line at each end.
void M2dBoolean::AddOffsetPair(const MIntBorderContour& c, const MIntBorderContour& w, bool reverse)
{
    const MScratchVector<M2dGraphPoint*> points = AddRings(*this, {{&c, 0, reverse}, {&w, 1, !reverse}}, false);
    if (c.closed || !c.head || !w.head)
        return;
    // The points of c come first in the array and those of w follow, so w starts at index
    // c.pointCount.
    M2dGraphPoint* cFirst = points.front();
    M2dGraphPoint* cLast = points[c.pointCount - 1];
    M2dGraphPoint* wFirst = points[c.pointCount];
    M2dGraphPoint* wLast = points.back();
    // The end lines have no payload and no side bits; in the latter they match the lines of c,
    // while those of w are entered with side 1.
    const auto join = [&](M2dGraphPoint* from, M2dGraphPoint* to) {
        if (M2dGraphLine* l = AddLine(to, from, false)) {
            l->payload = nullptr;
            l->flags &= uint8_t(~M2dGraphLine::USER_BITS);
        }
    };
    // The end lines continue the direction of the rings. Unreversed, the loop is c forwards, cLast
    // to wLast, w backwards, wFirst to cFirst; reversed, each of these steps runs the other way.
    if (reverse) {
        join(cFirst, wFirst);
        join(wLast, cLast);
    } else {
        join(wFirst, cFirst);
        join(cLast, wLast);
    }
}

// Hands all contours to AddRings at once, so that their points are looked up in a single pass.
void M2dBoolean::AddOffsetBorder(const MIntBorder& border, bool reverse, bool recordRanges)
{
    std::vector<RingInput> rings;
    rings.reserve(border.contourCount);
    for (const MIntBorderContour* c = border.head; c; c = c->next)
        rings.push_back({c, 0, reverse});
    AddRings(*this, rings, recordRanges);
}

// ---- the offsetter ----

M2dOffsetter::M2dOffsetter() = default;

M2dOffsetter::~M2dOffsetter()
{
    // The qualified call runs this class's Clear without virtual dispatch. A caller's border set
    // as output is not emptied by it.
    M2dOffsetter::Clear();
}

void M2dOffsetter::Clear()
{
    input.DeleteAllContours();
    work.DeleteAllContours();
    result.DeleteAllContours();
    output = &result;
}

// Does nothing here. OffsetContour calls it when the worker has computed and repaired the offsets
// but has not yet written them to the contour.
void M2dOffsetter::OnContourOffset(MIntBorderContour*) {}

// Makes a deep copy and leaves out empty contours. The border must not be the input list itself,
// because that is emptied first.
void M2dOffsetter::SetInputContours(const MIntBorder& border)
{
    input.DeleteAllContours();
    for (const MIntBorderContour* s = border.head; s; s = s->next) {
        if (!s->head || s->pointCount == 0)
            continue;
        MIntBorderContour* c = input.AddContour();
        const MIntBorderPoint* p = s->head;
        // AddPoint takes only payload and position, so the tag, which marks points for
        // markedPointsOnly, is set separately.
        for (uint32_t i = 0; i < s->pointCount; ++i, p = MIntBorderContour::Next(p))
            c->AddPoint(p->data, p->x, p->y)->tag = p->tag;
        c->closed = s->closed;
        c->outer = s->outer;
        c->group = s->group;
        c->spare = s->spare;
    }
}

void M2dOffsetter::TakeOutputAsInput()
{
    input.DeleteAllContours();
    if (output == &input)
        return;
    // Contours are moved rather than copied, which empties the output. Unlinking changes the head,
    // so it is read anew in each round.
    while (MIntBorderContour* c = output->head) {
        output->UnlinkContour(c);
        if (!c->head || c->pointCount == 0) {
            delete c;
            continue;
        }
        // What a copy would not carry.
        c->userValue = 0;
        c->next = c->previous = nullptr;
        input.AppendContour(c);
    }
}

// Runs the whole offset on the current input. The work list must be empty on entry, since
// MergeOffsetContours pairs it with the input by position.
void M2dOffsetter::Offset(int32_t d)
{
    worker.SetRatio(miterRatio);
    worker.roundCorners = roundCorners;
    worker.chordTolerance = chordTolerance;

    distance = d;
    hasOpenContours = false;
    // A band needs the original and the moved contour together, and so does an open contour. One
    // open contour is enough to make the whole input work on copies.
    workOnCopies = band;
    for (const MIntBorderContour* c = input.head; c; c = c->next)
        if (!c->closed)
            hasOpenContours = workOnCopies = true;

    // With distances per point, no single distance can tell whether a contour vanishes.
    if (distance != 0 && !perPointDistance)
        RemoveVanishingContours();
    if (distance != 0 || perPointDistance || workOnCopies) {
        for (MIntBorderContour* c = input.head; c; c = c->next) {
            if (workOnCopies) {
                // The copy is in the list before it is offset and stays there if OffsetContour
                // returns early, so both lists keep the same length and order.
                MIntBorderContour* copy = work.AddContour();
                copy->CopyFrom(*c);
                OffsetContour(copy);
            } else {
                OffsetContour(c);
            }
        }
    }
    // Runs for a zero distance too: the boolean then resolves overlaps in the contours as they
    // are.
    MergeOffsetContours();
    RemoveDegenerateContours(*output);
}

// Deletes closed contours that the offset would shrink to nothing: outer ones for a distance of
// zero or more, holes for a negative one.
void M2dOffsetter::RemoveVanishingContours()
{
    const double d = std::fabs(double(distance));
    for (MIntBorderContour* c = input.head; c;) {
        MIntBorderContour* next = c->next;
        // The remaining contours, which grow, are not tested.
        if (c->closed && c->head && c->pointCount > 0 && (c->outer != 0) == (distance >= 0)) {
            int32_t minX = c->head->x, maxX = minX, minY = c->head->y, maxY = minY;
            bool allMarked = true;
            const MIntBorderPoint* p = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, p = MIntBorderContour::Next(p)) {
                minX = std::min(minX, p->x);
                maxX = std::max(maxX, p->x);
                minY = std::min(minY, p->y);
                maxY = std::max(maxY, p->y);
                allMarked = allMarked && p->tag != 0;
            }
            const double area = std::fabs(c->GetArea());
            const bool keep = markedPointsOnly && !allMarked;
            // A contour shrunk by d leaves something only if a circle of radius d fits inside,
            // which needs more than 2d in each direction and more than the circle's area. For d =
            // 10, a right triangle with legs of 25 passes the first test but goes by the second:
            // 312.5 is below 314.16. With markedPointsOnly, a contour that has an unmarked point
            // is kept, as not all of it moves.
            if (!keep && (double(maxX) - minX <= 2 * d || double(maxY) - minY <= 2 * d ||
                          area <= std::numbers::pi * d * d)) {
                input.UnlinkContour(c);
                delete c;
            }
        }
        c = next;
    }
}

// Takes one contour through the worker. The contour is changed in place, so callers that still
// need the original pass a copy.
void M2dOffsetter::OffsetContour(MIntBorderContour* contour)
{
    if (!contour || !contour->head || contour->pointCount == 0)
        return;
    if (markVertexPoints)
        worker.payloadMode = 0;
    worker.contour = contour;
    worker.distance = distance;
    worker.perPointDistance = perPointDistance;
    worker.markedOnly = markedPointsOnly;
    // Points that carry their own value or distance are not thinned out, because their data would
    // go with them.
    if (!keepZInfo && !perPointDistance) {
        worker.RemoveDegeneratePoints(distance, dropSpikes);
        if (!noSimplify)
            worker.SimplifyCollinear(int32_t(std::trunc(double(distance) * simplifyFactor)));
    }
    // Checked again because the reduction may have removed points. A closed contour needs two
    // points to have a segment, while an open one goes on even with a single point.
    if (!contour->head || contour->pointCount == 0 || (contour->closed && contour->pointCount < 2))
        return;
    worker.BuildPointRecords();
    worker.ComputePointOffsets();
    worker.MarkReversedSegments();
    worker.RepairConcaveCorners();
    OnContourOffset(contour);
    // Without writeBack the moved points stay in the worker, where OnContourOffset can read them.
    if (writeBack)
        worker.WriteBack();
}

// Turns the moved contours into the output in one of three ways: one contour after another if any
// is open, otherwise as a band between originals and offsets, or as the moved contours alone. An
// external boolean is borrowed; an own one is freed on return.
void M2dOffsetter::MergeOffsetContours()
{
    std::unique_ptr<M2dBoolean> own;
    M2dBoolean* b = externalBoolean;
    if (!b) {
        // AddRings stores values per point only in this kind of boolean, and the extraction later
        // writes their means.
        if (keepZInfo)
            own = std::make_unique<M2dBooleanWithZInfo>();
        else
            own = std::make_unique<M2dBoolean>();
        b = own.get();
    }
    constexpr int16_t ANY = M2dBoolean::NO_WINDING;
    if (hasOpenContours) {
        const MIntBorderContour* c = input.head;
        const MIntBorderContour* w = work.head;
        for (; c && w; c = c->next, w = w->next) {
            // Each contour gets an empty graph, so the offsets of different contours are not
            // merged with one another here.
            b->Clear();
            const bool closedAlone = c->closed && !band;
            bool flag;
            if (closedAlone) {
                // A hole enters reversed, so that it does not vanish on its own.
                flag = c->GetArea() < 0;
                b->AddOffsetContour(*w, 0, flag, false);
                b->Run(0, ANY);
            } else {
                // The sign of the distance chooses the direction of the pair, so that the strip
                // winds the same way on whichever side of the original the offset lies.
                flag = distance < 0;
                b->AddOffsetPair(*c, *w, flag);
                // The order matters: windings can be computed only once lines are split where they
                // cross, and KeepWinding selects by those windings.
                b->FindIntersections();
                b->MergeOppositeLines(!b->ranges.empty());
                b->ComputeWindings();
                if (b->keepTouching)
                    b->RestoreMarkedPairs();
                b->KeepWinding(0, ANY);
                if (b->mergeCollinear)
                    b->MergeCollinearAtDegreeTwo();
                if (!band)
                    b->DeleteUnsidedLines();
            }
            MIntBorder pieces;
            // A lone closed offset went through a whole boolean; the pieces of a pair kept
            // only some of their lines.
            if (!keepZInfo)
                b->SnapRound(closedAlone);
            b->ExtractBorder(pieces);
            // A reversed hole turns back into a hole, the pieces of an offset polyline run
            // the polyline's way; band regions stay as extracted (material clockwise).
            if (closedAlone ? flag : (!band && !flag))
                ReverseContours(pieces);
            // The pieces are added to what the output already holds; unlike the path for closed
            // input, this one does not empty it first.
            while (MIntBorderContour* piece = pieces.head) {
                pieces.UnlinkContour(piece);
                output->AppendContour(piece);
            }
        }
        return;
    }
    if (band) {
        const bool flag = distance < 0;
        // Opposite directions make the originals and the offsets the two edges of one region.
        b->AddOffsetBorder(input, flag, false);
        b->AddOffsetBorder(work, !flag, false);
    } else {
        b->AddOffsetBorder(input, false, true);
        // The graph holds the moved contours now: their pages serve the result's contours
        // instead of fresh ones, which is most of the cost of a border of many small ones.
        if (!externalBoolean)
            input.DeleteAllContours();
    }
    b->Run(0, ANY);
    // The result stays in the external boolean's graph, and the output is not written.
    if (externalBoolean)
        return;
    output->DeleteAllContours();
    // The values carried per point do not follow points to the grid.
    if (!keepZInfo)
        b->SnapRound(true);
    b->ExtractBorder(*output);
}

// ---- corner styles ----

void OffsetCornerStyle::ApplyTo(M2dOffsetter& offsetter) const
{
    // Only the values of the chosen style are taken over; with round corners the offsetter keeps
    // its own miterRatio.
    if (roundCorners) {
        offsetter.roundCorners = true;
        offsetter.chordTolerance = chordTolerance;
    } else {
        offsetter.roundCorners = false;
        offsetter.miterRatio = miterRatio;
        offsetter.chordTolerance = 1000;
    }
}

// Offsets a copy of the border, so the input is not changed unless it is also the output. A null
// style leaves the offsetter's defaults. If the input has open contours, the result is added to
// what out already holds. The return value is true even when nothing is left.
bool OffsetBorderWithCornerStyle(const OffsetCornerStyle* style, const MIntBorder& in, MIntBorder& out,
                                 int32_t distance)
{
    M2dOffsetter offsetter;
    offsetter.SetInputContours(in);
    if (style) {
        style->ApplyTo(offsetter);
        offsetter.markVertexPoints = style->markVertexPoints;
    }
    offsetter.output = &out;
    offsetter.externalBoolean = nullptr;
    offsetter.Offset(distance);
    return true;
}

// ---- border clean-up ----

void ReverseContours(MIntBorder& border)
{
    for (MIntBorderContour* c = border.head; c; c = c->next)
        c->Reverse();
}

namespace {

using BorderPointGrid = M2dPointGrid<const MIntBorderPoint*>;

// Tells on which side of the line from a to b the point lies: 1 for left with y up, -1 for right,
// 0 for on it. Differences of 32-bit coordinates need 33 bits, so their products can exceed 64.
// For a = (0, 0), b = (10, 0) and the point (5, 3), the value is 30 and the result 1.
int Orientation(const MIntBorderPoint* a, const MIntBorderPoint* b, int32_t x, int32_t y)
{
    const __int128 v = __int128(int64_t(b->x) - a->x) * (int64_t(y) - a->y) -
                       __int128(int64_t(b->y) - a->y) * (int64_t(x) - a->x);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// (x, y) in the closed triangle a, q, b.
bool InTriangle(const MIntBorderPoint* a, const MIntBorderPoint* q, const MIntBorderPoint* b, int32_t x, int32_t y)
{
    // Inside, the point is on the same side of all three edges, and 0 means on an edge's line.
    // Both signs are accepted because the triangle may turn either way.
    const int o1 = Orientation(a, q, x, y), o2 = Orientation(q, b, x, y), o3 = Orientation(b, a, x, y);
    if (Orientation(a, q, b->x, b->y) != 0)
        return (o1 >= 0 && o2 >= 0 && o3 >= 0) || (o1 <= 0 && o2 <= 0 && o3 <= 0);
    // A flat triangle: the segment its three points span.
    return o1 == 0 && o3 == 0 && std::min({a->x, q->x, b->x}) <= x && x <= std::max({a->x, q->x, b->x}) &&
           std::min({a->y, q->y, b->y}) <= y && y <= std::max({a->y, q->y, b->y});
}

// RemoveCollinearContourPoints; with a grid of the border's points, a point goes only when
// no other point of the border (gone ones aside) lies in the triangle it spans with its
// neighbours: the new edge then crosses, meets or folds onto no edge of the border, as the
// two it replaces did not.
bool ReduceCollinearPoints(MIntBorderContour& contour, const BorderPointGrid* grid,
                           std::unordered_set<const MIntBorderPoint*>* gone)
{
    // gone may be null only when grid is null too.
    if (!contour.head || contour.pointCount < 3)
        return true;
    const double tolerance = 0.0005 * StdBase::MInternalUnits::Get();
    ReduceContourRing(contour, 1,
                      [&](const MIntBorderPoint* a, const MIntBorderPoint* q, const MIntBorderPoint* b, uint32_t alive) {
                          // A repeat of the preceding point goes regardless of how many points are
                          // left.
                          if (q->x == a->x && q->y == a->y) {
                              if (gone)
                                  gone->insert(q);
                              return true;
                          }
                          if (alive < 3)
                              return false;
                          const double abx = double(b->x) - a->x, aby = double(b->y) - a->y;
                          const double aqx = double(q->x) - a->x, aqy = double(q->y) - a->y;
                          const double l2 = abx * abx + aby * aby;
                          // The neighbours coincide, so q is the tip of a spike and there is no
                          // line to measure it against.
                          if (l2 == 0)
                              return false;
                          const double t = (aqx * abx + aqy * aby) / l2;
                          // t is the position of q along the edge from a to b. Outside 0 to 1 the
                          // contour folds back at q, and removing it would shorten the shape. For
                          // a = (0, 0), b = (100, 0), q = (50, 1), t is 0.5 and the distance off
                          // below is 1.
                          if (!(t > 0 && t < 1))
                              return false;
                          const double off = std::fabs(abx * aqy - aby * aqx) / std::sqrt(l2);
                          if (off > tolerance)
                              return false;
                          // A point on the straight line between its neighbours goes: the edge
                          // covers what the two did.
                          if (!grid)
                              return true;
                          if (Orientation(a, b, q->x, q->y) == 0) {
                              gone->insert(q);
                              return true;
                          }
                          bool blocked = false;
                          // The triangle reaches no further than off from the new edge, so the
                          // search needs only that margin, plus one for rounding.
                          grid->Near(a->x, a->y, b->x, b->y, off + 1, [&](const BorderPointGrid::Entry& e) {
                              // Points are compared by address, so another point at the position
                              // of q still blocks. The grid is not rebuilt, hence the look into
                              // gone.
                              if (blocked || e.value == a || e.value == q || e.value == b || gone->count(e.value))
                                  return;
                              blocked = InTriangle(a, q, b, e.x, e.y);
                          });
                          if (!blocked)
                              gone->insert(q);
                          return !blocked;
                      });
    return true;
}

} // namespace

bool RemoveCollinearContourPoints(MIntBorderContour& contour)
{
    return ReduceCollinearPoints(contour, nullptr, nullptr);
}

// Thins out collinear points in all contours and then deletes closed ones with fewer than three
// points, which enclose no area. The grid has to hold the points of the whole border before the
// first removal, since a point of one contour can block a removal in another.
bool RemoveDegenerateContours(MIntBorder& border)
{
    BorderPointGrid grid;
    for (const MIntBorderContour* c = border.head; c; c = c->next) {
        const MIntBorderPoint* p = c->head;
        for (uint32_t i = 0; p && i < c->pointCount; ++i, p = MIntBorderContour::Next(p))
            grid.Add(p->x, p->y, p);
    }
    grid.Build();
    std::unordered_set<const MIntBorderPoint*> gone;
    bool ok = true;
    for (MIntBorderContour* c = border.head; c;) {
        MIntBorderContour* next = c->next;
        // The call stands before ok, so that a failure does not keep later contours from being
        // reduced.
        ok = ReduceCollinearPoints(*c, &grid, &gone) && ok;
        if (c->closed && c->pointCount < 3) {
            border.UnlinkContour(c);
            delete c;
        }
        c = next;
    }
    return ok;
}
