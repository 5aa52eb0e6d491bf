/*
 * Turns the sides of the lower and upper half-field into the root's numbered parting surfaces, and
 * edits those surfaces by number range. Linking pairs the sides by box overlap, inserts each pair
 * in sorted order, numbers the list, and then derives level, near-line records and grid steps from
 * each linked border. The ranged commands share one filter on the stored number. The near-line
 * table is keyed by surface address, so a record must not outlive its surface.
 */
#include "tooling/kernel/calculation/MtlPlaneLinking.h"
#include <algorithm>
#include <cmath>
#include <optional>
#include "common/MInternalUnits.h"
#include "kernel/mesh/elements/MStlProgress.h"
#include "kernel/field2d/surfaces/MtlPartingSurface.h"
#include "tooling/kernel/calculation/MtlPartingHeights.h"
#include "tooling/kernel/fill/MtlFillDispatch.h"
#include "tooling/kernel/fill/MtlSideLinking.h"
#include "tooling/kernel/fill/MtlWorkSurface.h"

std::vector<MtlSidePairing> PairSingleSurfaces(const MtlSinglePartingSurfaceList* lower,
                                               const MtlSinglePartingSurfaceList* upper)
{
    const size_t nl = lower ? lower->size() : 0, nu = upper ? upper->size() : 0;
    std::vector<MtlSidePairing> out;
    std::vector<bool> upperLinked(nu, false);
    out.reserve(nl + nu);
    // The pairing is greedy in list order, with no look-back. With overlaps 5 and 8 for the first
    // lower side and 3 and 9 for the second, the first takes upper side 1, and the second gets
    // upper side 0 although 9 was the largest overlap.
    for (size_t i = 0; i < nl; ++i) {
        MtlSinglePartingSurface* l = lower->At(i);
        double best = 0;
        size_t found = nu;
        for (size_t j = 0; j < nu; ++j) {
            if (upperLinked[j])
                continue;
            const double m = BoxOverlap(*l, *upper->At(j));
            if (m > best) {
                best = m;
                found = j;
            }
        }
        MtlSidePairing p{l, nullptr};
        if (found < nu) {
            upperLinked[found] = true;
            p.upper = upper->At(found);
        }
        out.push_back(p);
    }
    for (size_t j = 0; j < nu; ++j)
        if (!upperLinked[j])
            out.push_back({nullptr, upper->At(j)});
    return out;
}

// The step grows until 500 squares of its size cover the area. With both unit values 1000 and an
// area of 100,000,000, s starts at 100 and passes 400 (80,000,000, too small) to stop at 500
// (125,000,000), giving steps of 500 and 100.
MtlFreeformGridSteps FreeformGridSteps(double borderArea, int32_t internalUnits, double secondUnits)
{
    // At least 1 here and in the two fractions below, since a zero increment would keep the loop
    // running forever.
    const int64_t u2 = std::max<int64_t>(int64_t(secondUnits), 1);
    const bool fine = int64_t(internalUnits) != u2;
    const int64_t tenth = std::max<int64_t>(u2 / 10, 1), hundredth = std::max<int64_t>(u2 / 100, 1);
    int64_t s = fine ? hundredth : tenth;
    // The product is taken in double because it would overflow 64 bits near the upper limit of s;
    // that limit also ends the loop for huge areas.
    while (double(s) * 500.0 * double(s) < borderArea && s < (int64_t(1) << 31) / 2) {
        if (fine && s < u2 / 10)
            s += hundredth;
        else if (s < u2)
            s += tenth;
        else
            s += u2;
    }
    const int32_t step = int32_t(std::min<int64_t>(s, INT32_MAX));
    return {step, step / 5};
}

namespace {

// Selects by the stored number, not by position, and hands f a reference so that it changes the
// surface in place.
template <class F>
void ForEachSurfaceInRange(M2dField& field, int32_t first, int32_t last, F&& f)
{
    if (first > last)
        return;
    for (MtlPartingSurface& s : field.RootPartingSurfaces().Surfaces())
        if (s.number >= first && s.number <= last)
            f(s);
}

} // namespace

void SetFillTypeForRange(M2dField& field, int32_t first, int32_t last, int32_t fillType)
{
    ForEachSurfaceInRange(field, first, last, [fillType](MtlPartingSurface& s) {
        s.fillType = fillType;
        // An applied type of -1 marks a surface not filled yet and has to stay, because
        // SetAutoFill looks for it to decide what to fill.
        if (s.appliedFillType != -1)
            s.appliedFillType = fillType;
        FillSurface(s, true);
    });
}

void SetHorizontalPlaneForRange(M2dField& field, bool setHeights, int32_t first, int32_t last, double level)
{
    ForEachSurfaceInRange(field, first, last,
                          [setHeights, level](MtlPartingSurface& s) { s.SetHorizontalPlane(level, setHeights); });
}

void SetFreeformParametersForRange(M2dField& field, int32_t gap, int32_t first, int32_t last,
                                   const MtlBubbleParameters& parameters)
{
    ForEachSurfaceInRange(field, first, last, [gap, &parameters](MtlPartingSurface& s) {
        s.bubble = parameters;
        // Set after the copy, so that gap replaces the band extra held by the caller's parameters.
        s.bubble.bandExtra = gap;
        s.SetGap(gap);
    });
}

void SetAutoFill(M2dField& field, bool autoFill)
{
    M2dField& root = field.Root();
    // Stored before the filling below, which respects this flag. Switching it off leaves existing
    // fills as they are.
    root.SetAutoFill(autoFill);
    if (!autoFill)
        return;
    for (MtlPartingSurface& s : root.PartingSurfaces().Surfaces())
        if (s.appliedFillType == -1)
            FillSurface(s, true);
}

namespace {

double SideArea(const MtlPartingSurface& s)
{
    const MtlSinglePartingSurface* side = s.lowerSide ? s.lowerSide : s.upperSide;
    return side ? std::fabs(side->GetArea()) : 0.0;
}

// Whether `listed` goes before `incoming` in the list (a tie puts the incoming one first).
bool ListedFirst(const MtlPartingSurface& listed, const MtlPartingSurface& incoming)
{
    // Compared key by key, larger first: with equal areas, an xMin of 10 goes before one of 5, and
    // yMin matters only if xMin is equal too.
    const double a[5] = {SideArea(listed), listed.xMin, listed.yMin, listed.xMax, listed.yMax};
    const double b[5] = {SideArea(incoming), incoming.xMin, incoming.yMin, incoming.xMax, incoming.yMax};
    for (int k = 0; k < 5; ++k)
        if (a[k] != b[k])
            return a[k] > b[k];
    return false;
}

void EmptySurfaceList(MtlPartingSurfaceList& list)
{
    // The sides belong to the half-fields and outlive the surfaces made of them.
    while (!list.Surfaces().empty()) {
        MtlPartingSurface& s = list.Surfaces().front();
        s.lowerSide = s.upperSide = nullptr;
        list.Remove(&s);
    }
}

void SearchAnew(MtlPartingSurface& s, float distance, float angle, MtlNearLineTable& nearLine)
{
    // Creates an empty record for a surface that has none. The old records are forgotten first
    // because the new search is given the same entry.
    MtlSurfaceNearLine& records = nearLine[&s];
    ForgetNearLine(s, records);
    SetNearLineSearch(s, distance, angle, records);
}

// Keys are compared as addresses and not dereferenced, since their surface may be gone. A record
// left behind could be taken for that of a new surface that happens to get the same address.
void DropStaleRecords(MtlPartingSurfaceList& list, MtlNearLineTable& nearLine)
{
    for (auto it = nearLine.begin(); it != nearLine.end();) {
        const bool listed = std::any_of(list.Surfaces().begin(), list.Surfaces().end(),
                                        [&](const MtlPartingSurface& s) { return &s == it->first; });
        it = listed ? std::next(it) : nearLine.erase(it);
    }
}

// Sides not filled yet have no heights to give the surface its level: the border's
// heights give it instead (the lowest for a lower side alone, else the highest).
void LevelFromBorder(MtlPartingSurface& s)
{
    if (std::fabs(s.plane[3]) < double(INT32_MAX))
        return;
    int32_t low = INT32_MAX, high = INT32_MIN;
    bool missing = false;
    for (const MtlPartingBorderContour* c = s.Border().head; c; c = c->next) {
        const MtlPartingBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MtlPartingBorderContour::Next(p)) {
            if (p->data.height == MtlSinglePartingBorderElement::NO_HEIGHT) {
                missing = true;
                continue; // on the block's floor or lid: it takes the level
            }
            low = std::min(low, p->data.height);
            high = std::max(high, p->data.height);
        }
    }
    const M2dFieldBox* box = s.field ? s.field->Root().GetBox() : nullptr;
    if (low > high) {
        // A line wholly on the block's floor or lid still needs a height it can be drawn
        // and filled at: the face of the block its side lies on.
        if (!missing || !box)
            return;
        low = high = s.upperSide ? box->maxZ : box->minZ;
    }
    const int32_t level = s.upperSide ? high : low;
    // With false, border points that have a height keep it; the loop below fills in only those
    // without one. For heights 120, none and 300 the level is 300 with an upper side, and 120 with
    // a lower side alone.
    s.SetHorizontalPlane(level, false);
    for (MtlPartingBorderContour* c = s.Border().head; c; c = c->next) {
        MtlPartingBorderPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = MtlPartingBorderContour::Next(p))
            if (p->data.height == MtlSinglePartingBorderElement::NO_HEIGHT)
                p->data.height = level;
    }
}

} // namespace

bool LinkPartingPlanes(M2dField& field, MtlNearLineTable& nearLine, const boost::shared_ptr<IProgressDelegate>& progress)
{
    M2dField& root = field.Root();
    MtlPartingSurfaceList& list = root.PartingSurfaces();
    // The records name triangles of the surfaces about to go: forget them while they hold.
    for (MtlPartingSurface& s : list.Surfaces())
        if (auto it = nearLine.find(&s); it != nearLine.end())
            ForgetNearLine(s, it->second);
    nearLine.clear();
    EmptySurfaceList(list);
    MtlPartingBorder& work = list.WorkSurface().Border();
    while (work.head)
        work.RemoveContour(work.head);
    list.pairMode = false;

    M2dField* lowerField = root.GetChild(FIELD_KIND_LOWER);
    M2dField* upperField = root.GetChild(FIELD_KIND_UPPER);
    MtlSinglePartingSurfaceList* lower = lowerField ? &lowerField->SingleSurfaces() : nullptr;
    MtlSinglePartingSurfaceList* upper = upperField ? &upperField->SingleSurfaces() : nullptr;
    bool cancelled = false;
    {
        // Counted in sides: a pair advances by 2 and a lone side by 1, which adds up to this
        // total. The enclosing block also ends this progress step before the next one starts.
        const size_t sides = (lower ? lower->size() : 0) + (upper ? upper->size() : 0);
        std::optional<IncrementalProgress> step;
        if (progress)
            step.emplace(progress, "linking parting planes", sides, true);
        for (const MtlSidePairing& p : PairSingleSurfaces(lower, upper)) {
            if (step) {
                step->AddValue(p.lower && p.upper ? 2 : 1);
                if (step->IsAborted()) {
                    cancelled = true;
                    break;
                }
            }
            // A temporary surface supplies the area and bounds that decide the place; the listed
            // one is then made there and takes over its values. Inserting before the first entry
            // that does not precede it keeps the list sorted.
            MtlPartingSurface incoming(&root);
            incoming.lowerSide = p.lower;
            incoming.upperSide = p.upper;
            incoming.ComputeBoundsFromSides();
            auto at = std::find_if(list.Surfaces().begin(), list.Surfaces().end(),
                                   [&](const MtlPartingSurface& e) { return !ListedFirst(e, incoming); });
            MtlPartingSurface& s = *list.Surfaces().emplace(at, &root);
            s = incoming;
            s.field = &root;
        }
    }
    int32_t n = 0;
    // Numbered even after a cancel, so that the partial list can still be addressed by number.
    for (MtlPartingSurface& s : list.Surfaces())
        s.number = ++n;
    if (!cancelled) {
        const int32_t units = int32_t(StdBase::MInternalUnits::Get());
        const M2dFieldFilters* filters = root.GetFilters();
        std::optional<IncrementalProgress> step;
        if (progress)
            step.emplace(progress, "Searching near parting line triangles", list.size(), true);
        for (MtlPartingSurface& s : list.Surfaces()) {
            if (step) {
                step->IncValue();
                if (step->IsAborted()) {
                    cancelled = true;
                    break;
                }
            }
            // The sides are linked first, because the level comes from the border's heights and
            // the grid steps from its area.
            LinkSurfaceSides(s);
            LevelFromBorder(s);
            s.ResetSelection();
            if (MtlPartingBorderContour* c = s.Border().head) {
                s.selection.owner = &s;
                s.selection.start = s.selection.end = {&s, c, c->head};
                s.selection.wholeContour = true;
            }
            SetNearLineSearch(s, filters ? filters->distance : 0.f, filters ? filters->angle : 0.f, nearLine[&s]);
            // This back pointer marks a side as used; RemoveUnusedSingleSurfaces drops the sides
            // without one.
            for (MtlSinglePartingSurface* side : {s.lowerSide, s.upperSide})
                if (side)
                    side->SetSurface(&s);
            // The same unit value goes in twice, which rules out the fine start: the steps begin
            // at a tenth of it.
            const MtlFreeformGridSteps steps = FreeformGridSteps(s.Border().GetArea(), units, units);
            s.bubble.gridStepX = s.bubble.gridStepY = steps.gridStep;
            s.bubble.bandGridStepX = s.bubble.bandGridStepY = steps.bandGridStep;
            s.width = 0;
            s.SetGap(0);
        }
    }
    CommitWorkBorder(list);
    if (const M2dFieldBox* box = root.GetBox(); box && box->outline.size() > 1) {
        std::vector<std::pair<int32_t, int32_t>> outline;
        for (const M2dOutlinePoint& q : box->outline)
            outline.emplace_back(q.x, q.y);
        BuildWorkBorder(list, outline);
    }
    list.SelectByNumber(1);
    return !cancelled;
}

// The values are stored if the field has filters, and a later LinkPartingPlanes searches with
// them; the present surfaces are searched anew in either case.
void SetFilters(M2dField& field, float distance, float angle, MtlNearLineTable& nearLine)
{
    M2dField& root = field.Root();
    if (M2dFieldFilters* f = root.GetFilters()) {
        f->distance = distance;
        f->angle = angle;
    }
    MtlPartingSurfaceList& list = root.PartingSurfaces();
    DropStaleRecords(list, nearLine);
    for (MtlPartingSurface& s : list.Surfaces())
        SearchAnew(s, distance, angle, nearLine);
}

// Unlike SetFilters this leaves the field's stored filters alone, so a later LinkPartingPlanes
// returns to those. Here last precedes first in the parameters, and as both are int32_t the
// compiler does not catch a swap.
void SetSearchForRange(M2dField& field, int32_t last, int32_t first, float distance, float angle,
                       MtlNearLineTable& nearLine)
{
    DropStaleRecords(field.RootPartingSurfaces(), nearLine);
    ForEachSurfaceInRange(field, first, last,
                          [&](MtlPartingSurface& s) { SearchAnew(s, distance, angle, nearLine); });
}

MtlHeightRecompute& HeightRecomputeParameters()
{
    // One object for the whole program, so what is written through the reference holds for later
    // calls of RecomputeHeightsForRange.
    static MtlHeightRecompute values;
    return values;
}

void RecomputeHeightsForRange(M2dField& field, int32_t first, int32_t last)
{
    M2dField& root = field.Root();
    const M2dFieldBox box = root.GetBox() ? *root.GetBox() : M2dFieldBox{};
    const MtlHeightRecompute& values = HeightRecomputeParameters();
    MtlHeightSearch search;
    search.lowerField = root.GetChild(FIELD_KIND_LOWER);
    search.upperField = root.GetChild(FIELD_KIND_UPPER);
    search.distance = values.distance;
    // The angle in degrees becomes an absolute sine, so its sign does not matter; the default of
    // 1.0 gives about 0.01745.
    search.steepness = std::fabs(std::sin(values.angle * M_PI / 180.0));
    search.lowest = box.minZ;
    search.highest = box.maxZ;
    ForEachSurfaceInRange(field, first, last, [&](MtlPartingSurface& s) {
        for (MtlPartingBorderContour* c = s.Border().head; c; c = c->next) {
            MtlPartingBorderPoint* p = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, p = MtlPartingBorderContour::Next(p))
                FindHeights(search, *p);
        }
    });
}

void RemoveUnusedSingleSurfaces(M2dField& field)
{
    M2dField& root = field.Root();
    for (M2dField* f : {&root, root.GetChild(FIELD_KIND_LOWER), root.GetChild(FIELD_KIND_UPPER)}) {
        if (!f)
            continue;
        MtlSinglePartingSurfaceList& sides = f->SingleSurfaces();
        // Runs from the end because a removal shifts the sides after it: when side 1 of three
        // goes, the old side 2 was already checked. Testing i before lowering it keeps the
        // unsigned index from wrapping, also for an empty list.
        for (size_t i = sides.size(); i-- > 0;)
            if (!sides.At(i)->GetSurface())
                sides.RemoveSide(sides.At(i));
    }
}
