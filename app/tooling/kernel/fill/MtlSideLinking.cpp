#include "tooling/kernel/fill/MtlSideLinking.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include "common/MInternalUnits.h"
#include "tooling/kernel/calculation/MtlPartingHeights.h"

namespace {

MtlSingleBorderPoint* SideMatchIn(MtlSingleBorderContour& c, double x, double y)
{
    MtlSingleBorderPoint* p = c.head;
    for (uint32_t i = 0; i < c.pointCount; ++i, p = MtlSingleBorderContour::Next(p))
        if (p->x == x && p->y == y)
            return p;
    return nullptr;
}

// Both contours restarted at their matching points and compared point by point.
bool SideContoursCoincide(MtlSingleBorderContour& lower, MtlSingleBorderContour& upper)
{
    const MtlSingleBorderPoint* a = lower.head;
    const MtlSingleBorderPoint* b = upper.head;
    double largest = 0;
    for (uint32_t i = 0; i < lower.pointCount; ++i) {
        largest = std::max({largest, std::fabs(a->x - b->x), std::fabs(a->y - b->y)});
        a = MtlSingleBorderContour::Next(a);
        b = MtlSingleBorderContour::Next(b);
    }
    return !(largest > SIDE_CONTOUR_TOLERANCE);
}

void EmptyPartingBorder(MtlPartingBorder& b)
{
    while (b.head)
        b.RemoveContour(b.head);
}

} // namespace

namespace {

// A border point the sides gave no height takes the higher of its upper heights from the
// part around it (the lower of its lower heights when only the lower half was searched: the
// upper pair is then always the lid); where that is only the block's floor or lid, the
// surface's level. Sides not filled yet have no level: such a point stays without a height
// for the plane linking to give it the level of the rest of the line.
void FindMissingHeights(MtlPartingSurface& surface)
{
    const M2dFieldBox* box = surface.field ? surface.field->Root().GetBox() : nullptr;
    MtlHeightSearch search;
    search.lowerField = surface.lowerSide ? surface.lowerSide->GetField() : nullptr;
    search.upperField = surface.upperSide ? surface.upperSide->GetField() : nullptr;
    search.distance = 0.01 * StdBase::MInternalUnits::Get();
    search.steepness = std::fabs(std::sin(0.03490658503988659));
    search.lowest = box ? box->minZ : 0;
    search.highest = box ? box->maxZ : 0;
    const bool levelKnown = std::fabs(surface.plane[3]) < double(INT32_MAX);
    for (MtlPartingBorderContour* c = surface.Border().head; c; c = c->next) {
        MtlPartingBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MtlPartingBorderContour::Next(p)) {
            if (p->data.heightSet)
                continue;
            FindHeights(search, *p);
            int32_t h = search.upperField ? std::max(p->data.upper[0], p->data.upper[1])
                                          : std::min(p->data.lower[0], p->data.lower[1]);
            if (h == search.lowest || h == search.highest)
                h = levelKnown ? FieldHeightToPayload(surface.plane[3], true) : MtlSinglePartingBorderElement::NO_HEIGHT;
            p->data.height = h;
        }
    }
}

} // namespace

bool LinkSurfaceSides(MtlPartingSurface& surface)
{
    MtlSinglePartingSurface* lower = surface.lowerSide;
    MtlSinglePartingSurface* upper = surface.upperSide;
    bool joined = lower || upper;
    if (lower && upper) {
        // The upper contours wait aside; each one a lower contour matches goes back in
        // the lower contours' order, the rest after them.
        std::vector<MtlSingleBorderContour*> waiting;
        while (MtlSingleBorderContour* c = upper->head) {
            upper->UnlinkContour(c);
            waiting.push_back(c);
        }
        joined = waiting.size() == lower->contourCount;
        for (MtlSingleBorderContour* lc = lower->head; lc && joined; lc = lc->next) {
            MtlSingleBorderPoint* at = nullptr;
            MtlSingleBorderPoint* match = nullptr;
            auto partner = waiting.end();
            MtlSingleBorderPoint* p = lc->head;
            for (uint32_t i = 0; i < lc->pointCount && !match; ++i, p = MtlSingleBorderContour::Next(p))
                for (auto w = waiting.begin(); w != waiting.end(); ++w)
                    if (*w && (match = SideMatchIn(**w, p->x, p->y))) {
                        at = p;
                        partner = w;
                        break;
                    }
            if (!match || (*partner)->pointCount != lc->pointCount) {
                joined = false;
                break;
            }
            MtlSingleBorderContour* uc = *partner;
            *partner = nullptr;
            upper->MtlSinglePartingBorder::AppendContour(uc);
            lc->head = at;
            uc->head = match;
            joined = SideContoursCoincide(*lc, *uc);
        }
        for (MtlSingleBorderContour* c : waiting)
            if (c)
                upper->MtlSinglePartingBorder::AppendContour(c);
    }
    surface.joined = joined;
    MtlPartingBorder& border = surface.Border();
    EmptyPartingBorder(border);
    if (joined && surface.field) {
        MPartingBorderPointElements& elements = surface.field->RootPartingSurfaces().PointElements();
        const M2dField* lowerField = lower ? lower->GetField() : nullptr;
        const M2dField* upperField = upper ? upper->GetField() : nullptr;
        MtlSingleBorderContour* lc = lower ? lower->head : nullptr;
        MtlSingleBorderContour* uc = upper ? upper->head : nullptr;
        while (lc || uc) {
            MtlPartingBorderContour* bc = border.AppendNewContour();
            bc->outer = lc ? lc->outer : uc->outer;
            const uint32_t count = uc ? uc->pointCount : lc->pointCount;
            const MtlSingleBorderPoint* lp = lc ? lc->head : nullptr;
            const MtlSingleBorderPoint* up = uc ? uc->head : nullptr;
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t lowerPoint = lp ? lp->data.fieldPoint : MPartingBorderPointElement::NONE;
                const uint32_t upperPoint = up ? up->data.fieldPoint : MPartingBorderPointElement::NONE;
                MtlPartingBorderPoint* q =
                    border.AppendPointAt(elements, lowerField, lowerPoint, upperField, upperPoint);
                if (lp && lp->data.height != MtlSinglePartingBorderElement::NO_HEIGHT) {
                    const int32_t h = lp->data.height;
                    q->data.height = h;
                    q->data.lower[0] = q->data.lower[1] = h;
                    q->data.upper[0] = q->data.upper[1] = h;
                    q->data.heightSet = 1;
                }
                if (lp)
                    lp = MtlSingleBorderContour::Next(lp);
                if (up)
                    up = MtlSingleBorderContour::Next(up);
            }
            lc = lc ? lc->next : nullptr;
            uc = uc ? uc->next : nullptr;
        }
        FindMissingHeights(surface);
    }
    // A joined surface's outline lives in its border now. An unjoined one keeps its sides'
    // contours: each side is flat-filled from them on its own.
    if (joined) {
        if (lower)
            lower->DeleteAllContours();
        if (upper)
            upper->DeleteAllContours();
    }
    return joined;
}
