/*
 * Splits a band off along a surface's border by turning the contours into integer rings,
 * offsetting them and adding each resulting ring to two borders in opposite directions. The given
 * surface keeps the band, and a copy listed after it takes the rest. Heights pass through the
 * offsetter packed in the points' data pointers, then are smoothed on the band's ring and handed
 * on to the copy. The order matters: contours move first, rings are added next, and twins, bounds
 * and near lines follow, so that the closing separation or refill works on finished borders.
 */
#include "tooling/kernel/editing/MtlOffsetCut.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "common/MInternalUnits.h"
#include "kernel/polygon2d/M2dOffsetter.h"
#include "tooling/kernel/calculation/MtlNearLine.h"
#include "tooling/kernel/editing/MtlRangeEditing.h"
#include "tooling/kernel/editing/MtlSurfaceSplitting.h"
#include "tooling/kernel/fill/MtlFillDispatch.h"

namespace {

// The contour as integer points carrying their heights, read forwards or backwards.
void AddInput(MIntBorder& input, const MtlPartingBorderContour& c, bool backwards)
{
    MIntBorderContour* ring = input.AddContour();
    ring->closed = true;
    const MtlPartingBorderPoint* p = c.head;
    // The height itself is stored in the pointer-sized data field, so nothing is allocated or
    // owned; AppendRing casts it back. Coordinates are cut towards zero, not rounded: 12.9 becomes
    // 12 and -12.9 becomes -12.
    for (uint32_t i = 0; p && i < c.pointCount; ++i, p = backwards ? p->previous : p->next)
        ring->AddPoint(reinterpret_cast<void*>(intptr_t(p->data.height)), int32_t(std::trunc(p->x)),
                       int32_t(std::trunc(p->y)));
}

void Offset(M2dOffsetter& offsetter, int32_t d, const MtlOffsetCutParameters& parameters)
{
    offsetter.keepZInfo = true;
    if (!parameters.cornerRounding) {
        offsetter.Offset(d);
        return;
    }
    const double u = StdBase::MInternalUnits::Get();
    // The radius takes the sign of the distance, so the first pass overshoots and the second comes
    // back to d. With d = 500 and radius 200 the passes are 700 and -200; with d = -500 they are
    // -700 and 200. A radius below 1 gives r = 0 and a single pass.
    const int32_t r = parameters.cornerRadius >= 1 ? (d < 0 ? -parameters.cornerRadius : parameters.cornerRadius) : 0;
    offsetter.roundCorners = true;
    offsetter.chordTolerance = std::max<int32_t>(1, int32_t(0.01 * u));
    offsetter.Offset(d + r);
    if (r == 0)
        return;
    // Out by the radius and back: the corners come out round.
    offsetter.TakeOutputAsInput();
    offsetter.chordTolerance = std::max<int32_t>(1, int32_t(0.005 * u));
    offsetter.Offset(-r);
}

// Appends the ring's points (in its order, or backwards) as a new contour of the border, on
// the side fields' points at their places, each with its carried height everywhere.
MtlPartingBorderContour* AppendRing(MtlPartingSurface& surface, const MIntBorderContour& ring, bool backwards)
{
    M2dField& root = surface.field->Root();
    M2dField* lower = root.GetChild(FIELD_KIND_LOWER);
    M2dField* upper = root.GetChild(FIELD_KIND_UPPER);
    MPartingBorderPointElements& elements = root.PartingSurfaces().PointElements();
    MtlPartingBorder& border = surface.Border();
    MtlPartingBorderContour* made = border.AppendNewContour();
    const MIntBorderPoint* p = ring.head;
    for (uint32_t i = 0; p && i < ring.pointCount; ++i) {
        // A missing side field gives NONE for its point index, so the border point then stands on
        // the other side's element alone.
        const uint32_t lp = lower ? lower->FindOrAddPoint(p->x, p->y, 0, 0) : MPartingBorderPointElement::NONE;
        const uint32_t up = upper ? upper->FindOrAddPoint(p->x, p->y, 0, 0) : MPartingBorderPointElement::NONE;
        MtlPartingBorderPoint* q = border.AppendPointAt(elements, lower, lp, upper, up);
        q->x = p->x;
        q->y = p->y;
        const int32_t h = int32_t(reinterpret_cast<intptr_t>(p->data));
        q->data.height = h;
        q->data.lower[0] = q->data.lower[1] = q->data.upper[0] = q->data.upper[1] = h;
        q->data.heightSet = 0;
        p = backwards ? MIntBorderContour::Previous(p) : MIntBorderContour::Next(p);
    }
    return made;
}

void SelectFirstPoint(MtlPartingSurface& s)
{
    s.ResetSelection();
    s.selection.wholeContour = false;
}

void Refill(MtlPartingSurface& s)
{
    FillSurface(s, true);
}

} // namespace

MtlPartingSurface* OffsetCut(MtlPartingSurface& surface, const MtlOffsetCutParameters& parameters, int32_t& code,
                             MtlNearLineTable* nearLine)
{
    const int32_t a = parameters.distance;
    // Zero gives code 8, a negative distance 9, a positive one 0. A surface without a field also
    // returns null below, but with the code still at done, so callers have to test the pointer as
    // well.
    code = a == 0 ? kOffsetCutNoDistance : a < 0 ? kOffsetCutNegativeDistance : kOffsetCutDone;
    if (code != kOffsetCutDone || !surface.field)
        return nullptr;
    surface.MarkContourOrientation();
    // The sides are reset before the border changes, which is why the early return for an empty
    // offset has to fill the surface again.
    for (MtlSinglePartingSurface* side : {surface.lowerSide, surface.upperSide})
        if (side)
            side->Reset();
    MtlPartingBorder& border = surface.Border();
    MtlPartingBorderContour* selected =
        surface.selection.start.point ? surface.selection.start.point->data.contour : border.head;
    // A selection start that does not belong to this surface counts as no selection, and the first
    // contour is taken instead.
    if (parameters.singleContour && (!selected || !SurfaceHasPoint(surface, surface.selection.start.point)))
        selected = border.head;
    M2dOffsetter offsetter;
    int32_t d = a;
    // Offset to the right of the ring as it is read; a hole is read the other way round
    // with the distance negated, which moves it the same way: into the surface.
    bool selectedIsOuter = true;
    if (parameters.singleContour) {
        if (!selected)
            return nullptr;
        selectedIsOuter = selected->GetArea() > 0;
        // Positive area means an outline. A hole is fed in backwards, so its ring reaches the
        // offsetter turning like an outline, and the negated distance makes it grow into the
        // surface.
        if (!selectedIsOuter)
            d = -a;
        AddInput(offsetter.input, *selected, !selectedIsOuter);
    } else {
        for (MtlPartingBorderContour* c = border.head; c; c = c->next)
            AddInput(offsetter.input, *c, false);
    }
    Offset(offsetter, d, parameters);
    const MIntBorder& output = *offsetter.output;
    if (output.contourCount == 0 && parameters.refill) {
        Refill(surface);
        code = kOffsetCutNothingLeft;
        return nullptr;
    }
    MtlPartingSurfaceList& list = surface.field->RootPartingSurfaces();
    MtlPartingSurface* made = list.InsertCopyAfter(&surface);
    if (!made)
        return nullptr;
    // The band takes its width from both edges, or from one when a single contour of exactly two
    // is offset. With width 5000 and distance 1000, that leaves 3000 or 4000. The contour count
    // has to be read here, before the loop below moves contours away. A width of 0 is left alone.
    if (made->width != 0)
        made->width -= parameters.singleContour && border.contourCount == 2 ? a : 2.0 * a;
    surface.width = a;
    if (parameters.singleContour)
        for (MtlPartingBorderContour* c = border.head; c;) {
            // The successor is saved first because appending c to the other border relinks it.
            MtlPartingBorderContour* next = c->next;
            if (c != selected) {
                border.UnlinkContour(c);
                made->Border().AppendContour(c);
                MtlPartingBorderPoint* p = c->head;
                // Moved points still refer to the old border, so each one is pointed at its new
                // owner.
                for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next)
                    p->data.border = &made->Border();
            }
            c = next;
        }
    for (const MIntBorderContour* ring = output.head; ring; ring = ring->next) {
        if (ring->pointCount == 0)
            continue;
        // In the new surface the offset line runs as the selected contour does (an outline
        // round the rest, or a hole in it); in the band it runs the other way.
        const bool ringOuter = ring->GetArea() > 0;
        const bool cutSideOuter = parameters.singleContour ? selectedIsOuter : ringOuter;
        // For a selected outline the ring has positive area, so the band gets it backwards as a
        // hole and the new surface forwards as its outline. For a selected hole the ring is
        // positive too but cutSideOuter is false, so the band gets it forwards as its outline and
        // the new surface backwards as a hole.
        MtlPartingBorderContour* own = AppendRing(surface, *ring, ringOuter == cutSideOuter);
        own->outer = cutSideOuter ? 0 : 1;
        if (own->pointCount > 1) {
            // Smoothing works on the surface's selection, so the whole new ring is selected for
            // the call and the caller's selection put back afterwards.
            const MtlSelectionRange kept = surface.selection;
            surface.selection.start = surface.selection.end = {&surface, own, own->head};
            surface.selection.wholeContour = true;
            SmoothRangeHeights(surface, parameters.smoothing);
            surface.selection = kept;
        }
        MtlPartingBorderContour* theirs = AppendRing(*made, *ring, ringOuter != cutSideOuter);
        theirs->outer = cutSideOuter ? 1 : 0;
        // The smoothed heights reach the new surface's points on the same elements.
        MtlPartingBorderPoint* p = own->head;
        // This has to follow the second AppendRing, which writes the ring's unsmoothed heights.
        for (uint32_t i = 0; i < own->pointCount; ++i, p = p->next)
            SetBorderPointHeight(*p, p->data.height, false, true);
    }
    border.RecomputeTwins();
    made->Border().RecomputeTwins();
    SelectFirstPoint(*made);
    SelectFirstPoint(surface);
    made->ComputeBoundsFromBorder();
    surface.ComputeBoundsFromBorder();
    made->searchDistance = surface.searchDistance;
    made->searchAngle = surface.searchAngle;
    if (nearLine) {
        SetNearLineSearch(*made, made->searchDistance, made->searchAngle, (*nearLine)[made]);
        SetNearLineSearch(surface, surface.searchDistance, surface.searchAngle, (*nearLine)[&surface]);
    }
    // Offsetting all contours can leave several outlines in either surface, so both are separated
    // and the refill choice is passed along. In single mode they are filled directly.
    if (!parameters.singleContour) {
        SeparateOuterContours(*made, parameters.refill, nullptr, nearLine);
        SeparateOuterContours(surface, parameters.refill, nullptr, nearLine);
    } else if (parameters.refill) {
        Refill(surface);
        Refill(*made);
    }
    code = kOffsetCutDone;
    return made;
}
