/*
 * Cuts, clips and selects a surface's planes. A drawn polygon becomes a contour layer, RecutPlanes
 * turns the planes into separate records, and the records replace the surface's planes only when
 * they differ from them. Clipping uses the same recut, but on a list of records the caller owns.
 * Selection works directly on the flag bits of planes and gussets, and chains are found from the
 * order of the surface's plane list, so that order must be kept when planes are replaced.
 */
#include "support/surface/PlaneEditing.h"

#include <algorithm>
#include <cfloat>
#include "kernel/polygon2d/ContourLayer.h"
#include "kernel/polygon2d/M2dBorderOperations.h"
#include "support/MSupportSurface.h"
#include "support/SupportPlane.h"
#include "support/surface/ContourPlanes.h"
#include "support/surface/PlaneRules.h"
#include "support/surface/RecutPlanes.h"
#include "support/surface/SupportGusset.h"

namespace {

constexpr int kEditTypeOffsetRegion = 3;
constexpr int kEditClearOutline = 2;

// The records say the same planes as the sources: nothing was cut.
bool RecutKeptSamePlanes(const std::vector<SupportPlane*>& sources, const std::vector<std::unique_ptr<SupportPlane>>& pieces)
{
    // Equal counts alone prove nothing: a cut can remove one plane and split another in two, so
    // the records are compared one by one as well.
    if (sources.size() != pieces.size())
        return false;
    for (size_t i = 0; i < sources.size(); ++i) {
        const SupportPlane& a = *sources[i];
        const SupportPlane& b = *pieces[i];
        // The type counts too, because RecutPlanes gives the head type to a chain plane that does
        // not start where the piece before it ends, even if its line is unchanged.
        if (a.startX != b.startX || a.startY != b.startY || a.dirX != b.dirX || a.dirY != b.dirY || a.type != b.type)
            return false;
    }
    return true;
}

void SetPlaneSelection(SupportPlane& plane, bool on)
{
    // The bit operations are done in int, so the result is narrowed back to 16 bits; the other
    // flags keep their values.
    plane.flags = uint16_t(on ? plane.flags | PLANE_SELECTED : plane.flags & ~PLANE_SELECTED);
}

// The segment's supporting line leaves some box corner off the side of the others, and its
// own box overlaps the open box.
bool SegmentMeetsBox(const SupportPlane& p, double x0, double y0, double x1, double y1)
{
    // Expects x0 < x1 and y0 < y1, as the corners are not sorted here. A plane of no length gives
    // side 0 at every corner, so the overlap test alone decides for it.
    const double ax = p.startX, ay = p.startY, bx = ax + p.dirX, by = ay + p.dirY;
    int above = 0, below = 0;
    for (const auto& [cx, cy] : {std::pair{x0, y0}, std::pair{x0, y1}, std::pair{x1, y1}, std::pair{x1, y0}}) {
        const double side = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        above += side > 0;
        below += side < 0;
    }
    // The overlap test below is not enough for slanted segments. With the box (0, 0) to (10, 10)
    // and a segment from (0, 24) to (24, 0) the boxes overlap, yet side is -576, -336, -96 and
    // -336, so below is 4 and the segment is rejected.
    if (above == 4 || below == 4)
        return false;
    return std::max(ax, bx) > x0 && std::min(ax, bx) < x1 && std::max(ay, by) > y0 && std::min(ay, by) < y1;
}

bool ChainPlaneEndsAt(const SupportPlane& p, int32_t x, int32_t y)
{
    // The sums are made in 64 bits so that coordinates near the 32-bit limits cannot wrap round
    // into a false match.
    return int64_t(p.startX) + p.dirX == x && int64_t(p.startY) + p.dirY == y;
}

} // namespace

bool CutPlanesWithPolygon(MSupportSurface& surface, const std::vector<std::pair<int32_t, int32_t>>& points)
{
    bool changed = false;
    if (points.size() >= 3) {
        MIntBorder border;
        MIntBorderContour* ring = border.AddContour();
        ring->closed = 1;
        for (const auto& [x, y] : points)
            ring->AddPoint(nullptr, x, y);
        // Orientation has to be settled before the conversion: RecutPlanes counts signed windings
        // and takes 0 as outside and 1 as inside.
        OrientBorderByNesting(border);
        CONTOUR_LAYER polygon;
        InitContourLayer(&polygon);
        BorderToContourLayer(border, &polygon);
        std::vector<SupportPlane*> planes;
        CollectPlanes(surface, planes);
        std::vector<std::unique_ptr<SupportPlane>> kept;
        RecutPlanes(polygon, surface, planes, kept, true, false);
        ClearContourLayer(&polygon);
        // Must be compared before the surface's list is cleared, since `planes` only points at
        // planes the surface owns. The records in `kept` are objects of their own and outlive the
        // clearing.
        changed = !RecutKeptSamePlanes(planes, kept);
        if (changed) {
            surface.planes.Clear();
            CommitPlanes(kept, surface);
            surface.Rebuild();
        }
    }
    surface.ReadReinforcementLines();
    return changed;
}

bool CutPlanesWithRectangle(MSupportSurface& surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // The corners run round the perimeter; listing them diagonally would give a ring that crosses
    // itself.
    return CutPlanesWithPolygon(surface, {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
}

void ClipPlanesToRegion(MSupportSurface& surface, std::vector<std::unique_ptr<SupportPlane>>& planes)
{
    surface.GetRegion(kEditTypeOffsetRegion);
    const SupportRegion& region = surface.regions[kEditTypeOffsetRegion];
    if (!region.valid)
        return;
    // Borrowed pointers into `planes`, which must stay alive until the recut is done; the move at
    // the end destroys the old records.
    std::vector<SupportPlane*> sources;
    for (const auto& p : planes)
        sources.push_back(p.get());
    std::vector<std::unique_ptr<SupportPlane>> inside;
    RecutPlanes(region.contours.layer, surface, sources, inside, false, false);
    planes = std::move(inside);
}

void MakeCrossLinePlanes(MSupportSurface& surface)
{
    AddPlanesAlongContours(&surface.crossLines.layer, surface, 6);
    surface.GetRegion(kEditClearOutline);
    const SupportRegion& clear = surface.regions[kEditClearOutline];
    for (const CONTOUR* c = surface.crossLines.layer.head; c; c = c->next)
        AddCrossLines(surface, *c, clear.valid ? &clear.contours.layer : nullptr);
    // Emptied last, because both the line planes and the cross lines are made from this layer.
    surface.crossLines.Clear();
}

void SelectAll(MSupportSurface& surface, bool on)
{
    for (const auto& p : surface.planes)
        SetPlaneSelection(*p, on);
    for (const auto& g : surface.gussets)
        SetPlaneSelection(*g, on);
    // Either of these two items may be absent, hence the null test.
    for (SupportStlItem* item : {surface.meshes.volumeItem.get(), surface.meshes.thicknessItem.get()})
        if (item)
            item->selected = on;
    if (surface.supportType != 16 && surface.supportType != 17)
        for (const auto& item : surface.meshes.items)
            item->selected = on;
}

// Only adds to the selection: whatever lies outside the box keeps its flag, unless a chain reaches
// it.
bool SelectInBox(MSupportSurface& surface, bool chainToo, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    bool any = false;
    for (const auto& g : surface.gussets)
        if (SegmentMeetsBox(*g, x0, y0, x1, y1)) {
            SetPlaneSelection(*g, true);
            any = true;
        }
    for (const auto& p : surface.planes)
        if (SegmentMeetsBox(*p, x0, y0, x1, y1)) {
            SetPlaneSelection(*p, true);
            any = true;
            if (chainToo)
                SelectChain(surface, *p, true);
        }
    return any;
}

float SegmentDistance(float x, float y, const SupportPlane& s, bool& endNearer)
{
    endNearer = false;
    const float ax = float(s.startX), ay = float(s.startY);
    const float dx = float(s.dirX), dy = float(s.dirY);
    const float lengthSquared = dx * dx + dy * dy;
    // Guards the division below. The returned FLT_MAX is not below PickNearest's starting value,
    // which is why such a plane cannot be picked.
    if (lengthSquared == 0.0f)
        return FLT_MAX;
    const float bx = ax + dx, by = ay + dy;
    // The clamp keeps the foot of the perpendicular on the segment. For (0, 0) to (10, 0) and the
    // point (13, 4), t is 1.3 and becomes 1, the foot is (10, 0) and the result is 9 + 16 = 25;
    // toStart is 185 and toEnd 25, so endNearer is true.
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / lengthSquared, 0.0f, 1.0f);
    const float fx = ax + t * dx - x, fy = ay + t * dy - y;
    const float toStart = (x - ax) * (x - ax) + (y - ay) * (y - ay);
    const float toEnd = (x - bx) * (x - bx) + (y - by) * (y - by);
    endNearer = toStart > toEnd;
    return fx * fx + fy * fy;
}

PickedPlane PickNearest(MSupportSurface& surface, int32_t x, int32_t y)
{
    PickedPlane picked;
    float best = FLT_MAX;
    bool endNearer = false;
    for (const auto& g : surface.gussets) {
        const float d = SegmentDistance(float(x), float(y), *g, endNearer);
        if (d < best) {
            best = d;
            picked.gusset = g.get();
        }
    }
    for (const auto& p : surface.planes) {
        const float d = SegmentDistance(float(x), float(y), *p, endNearer);
        // `best` still holds the nearest gusset's distance, so planes compete with it; the gusset
        // is cleared on a win so that at most one pointer is set.
        if (d < best) {
            best = d;
            picked.gusset = nullptr;
            picked.plane = p.get();
        }
    }
    return picked;
}

bool TogglePicked(MSupportSurface& surface, bool chainToo, int32_t x, int32_t y)
{
    const PickedPlane picked = PickNearest(surface, x, y);
    if (picked.gusset) {
        SetPlaneSelection(*picked.gusset, !(picked.gusset->flags & PLANE_SELECTED));
        return true;
    }
    if (!picked.plane)
        return false;
    // Read before the flag changes. The whole chain then takes this one state instead of each
    // plane being inverted, so a partly selected chain ends up uniform.
    const bool on = !(picked.plane->flags & PLANE_SELECTED);
    // Set here as well as in SelectChain, which returns without touching a plane whose type is in
    // no pair.
    SetPlaneSelection(*picked.plane, on);
    if (chainToo)
        SelectChain(surface, *picked.plane, on);
    return true;
}

void SelectChain(MSupportSurface& surface, SupportPlane& plane, bool on)
{
    // Comparing the plane with itself is false exactly when its type belongs to no pair.
    if (!SamePlanePair(plane, plane))
        return;
    const SupportPlaneList& list = surface.planes;
    // Count() stands for "not found"; a plane that is not in the surface's own list is left
    // unchanged.
    size_t at = list.Count();
    for (size_t i = 0; i < list.Count(); ++i)
        if (list.At(i) == &plane)
            at = i;
    if (at == list.Count())
        return;
    SetPlaneSelection(plane, on);
    // Forward while each starts where the one before ends.
    for (size_t i = at + 1; i < list.Count(); ++i) {
        SupportPlane& next = *list.At(i);
        const SupportPlane& previous = *list.At(i - 1);
        // Only list neighbours are compared, so planes that touch but are stored apart are not
        // chained. The pair is tested, not the head type: a 5 starting where a 6 ends carries the
        // chain on.
        if (!SamePlanePair(plane, next) || !ChainPlaneEndsAt(previous, next.startX, next.startY))
            break;
        SetPlaneSelection(next, on);
    }
    // Backward while each ends where the one after starts.
    for (size_t i = at; i-- > 0;) {
        // The loop tests i before lowering it, so from at = 2 it visits 1 and 0 and stops without
        // wrapping the unsigned index.
        SupportPlane& before = *list.At(i);
        const SupportPlane& current = *list.At(i + 1);
        if (!SamePlanePair(plane, before) || !ChainPlaneEndsAt(before, current.startX, current.startY))
            break;
        SetPlaneSelection(before, on);
    }
}
