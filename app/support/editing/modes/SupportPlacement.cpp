/*
 * Turns the collected picks into supports on one surface of the first selected part. The three
 * finishing methods share a path: check the target, consume the picks, open an undo step, convert
 * scene points to mesh x and y, add the geometry, then rebuild and refresh through
 * FinishSupportEdit. The checks stand ahead of the undo step, so a refused target leaves no step
 * behind. Only AddPointSupport can create a surface; lines and gussets need one that already holds
 * every picked triangle.
 */
#include "support/editing/modes/SupportPlacement.h"

#include <cmath>
#include <unordered_set>

#include "kernel/geometry/MMPoint.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/polygon2d/ContourLayer.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/SupportServices.h"
#include "support/editing/commands/SupportCommands.h"
#include "support/surface/ContourPlanes.h"

namespace SupportGeneration {

namespace {

constexpr int32_t kPointSupportKind = 146;
constexpr int32_t kLineSupportKind = 147;
constexpr int32_t kGussetKind = 120;
// The wall kind of lines laid by hand.
constexpr uint8_t kHandLineKind = 22;

// Supports of surfaces of classes 0 (empty) and 1 (walls) are added by clicking.
bool TakesClickedSupports(const MSupportSurface& surface)
{
    const int32_t kind = surface.GetTypeClass();
    return kind == 0 || kind == 1;
}

// The pick in the part's mesh coordinates, rounded half away from zero.
void MeshPosition(const CorvanCore::Part& part, const SupportPlacement::Pick& pick, int32_t& x, int32_t& y)
{
    MMPoint3d<double> local{pick.point[0], pick.point[1], pick.point[2]};
    // Picks are in scene coordinates and the part may be moved or turned, so they go back through
    // the inverse of its transformation. z is dropped: supports are placed by x and y alone.
    part.GetTransformation().InverseTransform(local, MMPoint3d<double>{pick.point[0], pick.point[1], pick.point[2]},
                                              false);
    x = int32_t(std::lround(local.x));
    y = int32_t(std::lround(local.y));
}

struct PlacementTarget {
    CorvanCore::Part* part = nullptr;
    MSupport* support = nullptr;
    MSupportSurface* surface = nullptr;
};

// The one surface of kind 0 or 1 that holds every picked triangle; none otherwise.
bool CommonSurface(const std::vector<SupportPlacement::Pick>& picks, PlacementTarget& target)
{
    target.part = FirstSelectedPart();
    target.support = GetPartSupport(target.part);
    if (!target.support || picks.empty())
        return false;
    target.surface = target.support->FindSurfaceOfTriangle(picks.front().triangle);
    if (!target.surface || !TakesClickedSupports(*target.surface))
        return false;
    for (const SupportPlacement::Pick& pick : picks)
        if (target.support->FindSurfaceOfTriangle(pick.triangle) != target.surface)
            return false;
    return true;
}

// The picks of a line or a gusset, taken from the placement: at least two, all on one surface
// that takes clicked supports; false (the picks dropped all the same) otherwise.
bool TakeSurfacePicks(std::vector<SupportPlacement::Pick>& from, PlacementTarget& target,
                      std::vector<SupportPlacement::Pick>& taken)
{
    // Must run before the swap, since it reads the picks that the swap moves out. The count is
    // tested last, so a lone pick is used up too.
    const bool common = CommonSurface(from, target);
    taken.swap(from);
    from.clear();
    return common && taken.size() >= 2;
}

void CloseEditEvent(CorvanCore::Part* part)
{
    if (auto event = BeginSupportEditEvent(part))
        event->Close();
}

void FinishSupportEdit(const PlacementTarget& target)
{
    target.surface->Rebuild();
    target.support->boxDirty = true;
    RefreshAfterSupportEdit(target.part->GetStl());
}

} // namespace

bool MeshHolds(MStlBase& mesh, const MStlTriangle* triangle)
{
    bool found = false;
    // Only addresses are compared and the triangle is never read, so a pointer to one already gone
    // may be passed. The walk visits the whole mesh even after a match.
    mesh.ForEachTriangle([&](MStlTriangle* t) { found = found || t == triangle; });
    return found;
}

void SupportPlacement::Add(const double point[3], MStlTriangle* triangle)
{
    if (triangle)
        m_picks.push_back(Pick{{point[0], point[1], point[2]}, triangle});
}

bool SupportPlacement::AddPointSupport()
{
    PlacementTarget target;
    target.part = FirstSelectedPart();
    target.support = GetPartSupport(target.part);
    if (!target.support || m_picks.empty())
        return false;
    const Pick first = m_picks.front();
    Clear();
    MStlBase* mesh = target.part->GetStl();
    target.surface = target.support->FindSurfaceOfTriangle(first.triangle);
    if (target.surface && !TakesClickedSupports(*target.surface))
        return false;
    // Without a surface the triangle comes straight from the pick, so the mesh must be shown to
    // hold it before it is marked.
    if (!target.surface && !MeshHolds(*mesh, first.triangle))
        return false;
    CorvanCore::UndoableActionScope step(kPointSupportKind);
    if (!target.surface) {
        // A surface of the one triangle, made in the same step.
        mesh->UnmarkAllTriangles();
        // InsertSurface builds from the marked triangles, so only this one may be marked; the
        // second clearing keeps the mark from leaking into later work.
        mesh->GetMarking().Mark(first.triangle);
        target.surface = target.support->InsertSurface();
        mesh->UnmarkAllTriangles();
        // No usable surface: an empty one is removed again and the step ends as unchanged, before
        // any point is added.
        if (!target.surface || target.surface->TriangleCount() == 0) {
            if (target.surface)
                target.support->DeleteSurface(target.surface);
            step.EndUnchanged();
            return false;
        }
        target.support->currentSurface = target.surface;
    }
    CloseEditEvent(target.part);
    int32_t x = 0, y = 0;
    MeshPosition(*target.part, first, x, y);
    ::AddPointSupport(*target.surface, target.surface->parameters.point, x, y, nullptr, 0.0f, 0.0, 0.0);
    FinishSupportEdit(target);
    return true;
}

bool SupportPlacement::AddLineSupport()
{
    PlacementTarget target;
    std::vector<Pick> picks;
    if (!TakeSurfacePicks(m_picks, target, picks))
        return false;
    CorvanCore::UndoableActionScope step(kLineSupportKind);
    CloseEditEvent(target.part);
    CONTOUR_LAYER layer;
    InitContourLayer(&layer);
    if (CONTOUR* line = AppendContour(&layer, int32_t(picks.size()), false)) {
        line->outer = 1;
        line->clockwise = 1;
        // An open line: three picks give three points and two stretches, with no stretch from the
        // last back to the first.
        line->closed = 0;
        line->kind = 0;
        for (size_t i = 0; i < picks.size(); ++i)
            MeshPosition(*target.part, picks[i], line->points[i].x, line->points[i].y);
        UpdateContourLayerBounds(&layer);
        AddPlanesAlongContours(&layer, *target.surface, kHandLineKind);
    }
    // Outside the if, so the layer is cleared also when no contour could be appended.
    ClearContourLayer(&layer);
    FinishSupportEdit(target);
    return true;
}

bool SupportPlacement::AddGussetSupport()
{
    PlacementTarget target;
    std::vector<Pick> picks;
    if (!TakeSurfacePicks(m_picks, target, picks))
        return false;
    CorvanCore::UndoableActionScope step(kGussetKind);
    CloseEditEvent(target.part);
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // TakeSurfacePicks has ensured at least two picks, so both indexes are valid. Later picks add
    // nothing, though they too had to lie on the surface.
    MeshPosition(*target.part, picks[0], x0, y0);
    MeshPosition(*target.part, picks[1], x1, y1);
    AddGussetLinePlane(*target.surface, x0, y0, x1, y1, false, false);
    FinishSupportEdit(target);
    return true;
}

} // namespace SupportGeneration
