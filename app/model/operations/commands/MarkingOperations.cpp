/*
 * Turns marking clicks and marking commands into changes of triangle marks, contour highlights and
 * triangle visibility. The edge, plane and surface operations read the picked item's state first,
 * and that one reading decides both the logged word and the direction of the change. Kernel tools
 * that work on the mesh's own marks run between SyncMarkingToMesh and SyncMarkingFromMesh, while
 * surface growing and the functors work on a part's StlMarking directly. Functors reach marks
 * through ForEachMarking, part by part, and visibility through ForEachMesh, mesh by mesh, because
 * parts can share a mesh.
 */
#include "model/operations/commands/MarkingOperations.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "common/MUserUnit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlScratchClaim.h"
#include "kernel/mesh/regions/MStlLeastSquarePlane.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/regions/MStlWireframe.h"
#include "kernel/mesh/regions/SurfaceBorderContourTool.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/win/Format.h"

using CorvanCore::Part;

namespace {

constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;
const wchar_t* const PLANE_SELECTION = L"CAD_Operations/Plane_Selection";

// Answers true so that an operation can end with it; call it once the marks are final, since it
// announces the change and redraws.
bool Finish(Part* part)
{
    CorvanCore::PostDocumentNotification(CorvanCore::DocMarkingChanged, part);
    CorvanCore::RedrawAllViews();
    return true;
}

// Takes the state before the change: an item that was marked is about to be unmarked, so true
// gives "Unmark".
const wchar_t* MarkWord(bool unmark)
{
    return unmark ? L"Unmark" : L"Mark";
}

// The nine corner coordinates of the triangle as the log lines print them.
void Corners(const MStlTriangle* t, int32_t out[9])
{
    for (int k = 0; k < 3; ++k) {
        const MStlPoint* p = t->points[k];
        // Corner k fills three slots from 3 * k, so corner 1 lands in out[3] to out[5]; a missing
        // corner logs as zeros.
        out[3 * k] = p ? p->x : 0;
        out[3 * k + 1] = p ? p->y : 0;
        out[3 * k + 2] = p ? p->z : 0;
    }
}

// The registered number of the surface whose list holds the triangle; 0 for the main list.
uint32_t SurfaceNumber(const MStlTriangle* t)
{
    const MStlSurface* s = t->owner ? dynamic_cast<const MStlSurface*>(t->owner->GetItem()) : nullptr;
    return s ? MRegisteredID<MStlSurface>(s).value : 0;
}

bool IsMarkedOnPart(Part* part, const MStlTriangle* t)
{
    // A part without a marking counts as unmarked, which sends the plane operation down its
    // marking branch.
    CorvanCore::StlMarking* marking = part->GetMarking();
    return marking && marking->IsMarked(t);
}

} // namespace

namespace CorvanCore {

void CollectPartsOfUndoSet(std::vector<Part*>& parts, const UndoScope& scope)
{
    // Appends without clearing the list first; scope items of other types are skipped by the
    // failed cast.
    for (IUndoPersist* item : scope)
        if (auto* part = dynamic_cast<Part*>(item))
            parts.push_back(part);
}

} // namespace CorvanCore

bool OperationMarkEdge::_DoOperation()
{
    const OperationMarkEdgeParameters& p = m_parameters;
    if (!p.part || !p.border)
        return false;
    // Read before the flag is flipped, because the log line and both branches below need the old
    // value.
    const bool wasMarked = p.border->IsHighlighted();
    CorvanCore::LogUtilities::LogParameters(hvn::win::FormatW(
        L"%s %s: Points #%u,  part: %s", MarkWord(wasMarked), p.adjacentTriangles ? L"adjacent triangles of edge" : L"edge",
        uint32_t(p.border->GetCount()), p.part->GetName().c_str()));
    if (!p.adjacentTriangles) {
        p.border->SetHighlighted(!wasMarked);
        return Finish(p.part);
    }
    // The part's marks go to the mesh before the tool runs and come back afterwards; without the
    // first step the copy back would not start from the part's current marks. The highlight is
    // flipped before Run because the triangles are to follow its new value.
    Part::SyncMarkingToMesh(p.part);
    p.border->SetHighlighted(!wasMarked);
    SurfaceBorderContourTool tool;
    tool.options = SurfaceBorderContourTool::MarkAdjacentTriangles;
    tool.mesh = p.part->GetStl();
    tool.contour = p.border;
    tool.Run();
    Part::SyncMarkingFromMesh(p.part);
    return Finish(p.part);
}

bool OperationMarkPlane::_DoOperation()
{
    const OperationMarkPlaneParameters& p = m_parameters;
    if (!p.part || !p.triangle || !p.part->GetStl())
        return false;
    const float angle =
        float(CorvanCore::GetPreference<float>(PLANE_SELECTION, L"angle_deviation", 10.0f) * DEGREES_TO_RADIANS);
    // The preference answers the value of the current unit; it becomes millimetres, then
    // internal units (halves away from zero), passed on through single precision.
    const bool inches = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
    const float tolerance =
        CorvanCore::GetPreference<float>(PLANE_SELECTION, L"surface_tolerance", inches ? 0.394f : 10.0f);
    const double millimetres = MUserUnit::GetInstance().ConvertFromUIToMm(double(tolerance));
    // With 10 mm this gives 100000 internal units; the inch default of 0.394 is 10.0076 mm and
    // gives 100076. Single precision holds whole numbers exactly up to 16777216, about 1677 mm,
    // and larger distances may land on a neighbouring value.
    const float fixed = float(MUnit::_Round(millimetres * 10000.0));
    const int32_t distance = int32_t(fixed);
    const bool wasMarked = IsMarkedOnPart(p.part, p.triangle);
    int32_t c[9];
    Corners(p.triangle, c);
    CorvanCore::LogUtilities::LogParameters(
        hvn::win::FormatW(L"%s Plane based on triangle: [%d %d %d] [%d %d %d] [%d %d %d], part: %s", MarkWord(wasMarked),
                          c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], p.part->GetName().c_str()));
    Part::SyncMarkingToMesh(p.part);
    // The angle limit is passed as a cosine, about 0.985 for 10 degrees. The absolute value makes
    // an angle beyond 90 degrees act like its supplement, so 170 gives the same limit as 10.
    const float cosine = std::fabs(std::cos(angle));
    if (!wasMarked) {
        double plane[4];
        MStlLeastSquarePlane::MarkPlane(p.triangle, plane, distance, cosine);
    } else {
        MStlLeastSquarePlane::UnmarkPlane(p.triangle, distance, cosine);
    }
    Part::SyncMarkingFromMesh(p.part);
    return Finish(p.part);
}

bool OperationMarkSurface::_DoOperation()
{
    const OperationMarkSurfaceParameters& p = m_parameters;
    MStlBase* mesh = p.part ? p.part->GetStl() : nullptr;
    CorvanCore::StlMarking* marking = p.part ? p.part->GetMarking() : nullptr;
    if (!mesh || !marking || !p.triangle)
        return false;
    float degrees = MStlDataWireFrame::DEFAULT_ANGLE;
    // Only standard storage has its wireframe created and refreshed here. In other states an
    // existing wireframe is just read, and without one the default angle stays.
    if (mesh->GetStorageState() == MStlStorageState::Standard) {
        MStlDataWireFrame& wireframe = mesh->EnsureWireframe();
        wireframe.Refresh();
        degrees = wireframe.GetAngle();
    } else if (const MStlDataWireFrame* wireframe = mesh->GetWireframe()) {
        degrees = wireframe->GetAngle();
    }
    const float angle = float(double(degrees) * DEGREES_TO_RADIANS);
    const bool wasMarked = marking->IsMarked(p.triangle);
    int32_t c[9];
    Corners(p.triangle, c);
    CorvanCore::LogUtilities::LogParameters(hvn::win::FormatW(
        L"%s Surface based on triangle: [%d %d %d] [%d %d %d] [%d %d %d], Triangle # %d, part: %s", MarkWord(wasMarked),
        c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], int32_t(SurfaceNumber(p.triangle)),
        p.part->GetName().c_str()));
    const float cosine = std::cos(angle);
    // The whole-surface option matters only when the picked triangle is already marked; marking
    // always stops at the angle limit, whose cosine both smooth-region calls share.
    if (!wasMarked)
        MarkSmoothRegion(p.triangle, *marking, cosine);
    else if (p.unmarkWholeSurface)
        UnmarkConnected(p.triangle, *marking);
    else
        UnmarkSmoothRegion(p.triangle, *marking, cosine);
    return Finish(p.part);
}

bool OperationMarkBase::_DoOperation()
{
    std::vector<Part*> parts;
    CorvanCore::CollectPartsOfUndoSet(parts, m_undoScope);
    // Without a functor nothing changes, yet the operation still counts as successful.
    if (m_parameters.functor)
        m_parameters.functor->Apply(parts);
    return true;
}

// ---- the marking commands' actions ----------------------------------------------------------

namespace {

using TriangleList = std::vector<MStlTriangle*>;

// Visits a shared mesh once for each part that has a marking, which suits changes to marks but
// would flip shared visibility back and forth.
template <class F>
void ForEachMarking(std::vector<Part*>& parts, F&& f)
{
    for (Part* part : parts)
        if (part && part->GetStl() && part->GetMarking())
            f(*part->GetStl(), *part->GetMarking());
}

// Each mesh once, however many parts share it, with every part's marking of it.
template <class F>
void ForEachMesh(std::vector<Part*>& parts, F&& f)
{
    // In the parts' order, each mesh at its first part.
    std::vector<MStlBase*> order;
    // The map gathers the markings and the separate order list fixes the sequence, since iterating
    // an unordered map gives no dependable order.
    std::unordered_map<MStlBase*, std::vector<CorvanCore::StlMarking*>> markings;
    for (Part* part : parts) {
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        if (!mesh)
            continue;
        auto [it, added] = markings.try_emplace(mesh);
        if (added)
            order.push_back(mesh);
        // The mesh is already listed by now, so a part without a marking still has its visibility
        // changed, with no marks to clear for it.
        if (part->GetMarking())
            it->second.push_back(part->GetMarking());
    }
    for (MStlBase* mesh : order)
        f(*mesh, markings[mesh]);
}

void SetTriangleVisible(MStlBase& mesh, MStlTriangle* t, bool visible,
                        const std::vector<CorvanCore::StlMarking*>& markings)
{
    // Leaving early when nothing changes keeps the visibility tracker from reporting a change that
    // did not happen.
    if (t->IsVisible() == visible)
        return;
    if (visible) {
        t->attributes[1] = uint8_t(t->attributes[1] | STL_TRI_VISIBLE);
    } else {
        t->attributes[1] = uint8_t(t->attributes[1] & ~STL_TRI_VISIBLE);
        // Hiding takes the mark from every marking in the list, not just the one that led to the
        // hiding; showing a triangle leaves marks alone.
        for (CorvanCore::StlMarking* marking : markings)
            marking->Unmark(t);
    }
    mesh.GetTracker(TrackVisibility).MarkChanged();
}

void ClearPointFlags(MStlBase& mesh)
{
    for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next())
        p->state = 0;
}

// One ring by shared corners, a triangle touching the region at one corner included. The
// corners are flagged from the marks before the step, then the marks are set from them.
void StepMarking(std::vector<Part*>& parts, bool expand)
{
    ForEachMarking(parts, [expand](MStlBase& mesh, CorvanCore::StlMarking& marking) {
        // The point state bytes serve as corner flags here, so they are claimed for the whole step
        // and zeroed both before use and at the end.
        MStlScratchClaim claim(&mesh, MStlScratch::PointByte, "marking shrink and expand");
        ClearPointFlags(mesh);
        // Expanding grows from marked visible triangles; shrinking eats from every
        // unmarked one, hidden ones too.
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            const bool marked = marking.IsMarked(t);
            if (expand ? marked && t->IsVisible() : !marked)
                for (MStlPoint* p : t->points)
                    p->state = 1;
        });
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            const bool near = t->points[0]->state || t->points[1]->state || t->points[2]->state;
            // A marked visible triangle flagged its own corners, so expanding never drops it. The
            // Unmark branch therefore takes marks only from hidden triangles.
            if (expand) {
                if (t->IsVisible() && near)
                    marking.Mark(t);
                else
                    marking.Unmark(t);
            } else if (near) {
                marking.Unmark(t);
            }
        });
        ClearPointFlags(mesh);
    });
}

} // namespace

namespace Marking {

void ToggleMarking::Apply(std::vector<Part*>& parts)
{
    ForEachMarking(parts, [](MStlBase& mesh, CorvanCore::StlMarking& marking) {
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            if (!t->IsVisible())
                return;
            if (marking.IsMarked(t))
                marking.Unmark(t);
            else
                marking.Mark(t);
        });
    });
}

void UnmarkAll::Apply(std::vector<Part*>& parts)
{
    ForEachMarking(parts, [](MStlBase&, CorvanCore::StlMarking& marking) { marking.UnmarkAll(); });
}

void HideMarked::Apply(std::vector<Part*>& parts)
{
    ForEachMesh(parts, [](MStlBase& mesh, const std::vector<CorvanCore::StlMarking*>& markings) {
        // Triangles are collected before any is hidden, so the marks are not altered while they
        // are being read. The early return lists a triangle once even when several parts mark it.
        TriangleList marked;
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            for (CorvanCore::StlMarking* marking : markings)
                if (marking->IsMarked(t)) {
                    marked.push_back(t);
                    return;
                }
        });
        for (MStlTriangle* t : marked)
            SetTriangleVisible(mesh, t, false, markings);
    });
}

void ToggleVisibility::Apply(std::vector<Part*>& parts)
{
    ForEachMesh(parts, [](MStlBase& mesh, const std::vector<CorvanCore::StlMarking*>& markings) {
        // Each triangle is flipped once per mesh; with two parts sharing the mesh, a flip per part
        // would restore the starting state.
        mesh.ForEachTriangle([&](MStlTriangle* t) { SetTriangleVisible(mesh, t, !t->IsVisible(), markings); });
    });
}

void MakeAllVisible::Apply(std::vector<Part*>& parts)
{
    ForEachMesh(parts, [](MStlBase& mesh, const std::vector<CorvanCore::StlMarking*>& markings) {
        mesh.ForEachTriangle([&](MStlTriangle* t) { SetTriangleVisible(mesh, t, true, markings); });
    });
}

void ShrinkMarking::Apply(std::vector<Part*>& parts) { StepMarking(parts, false); }
void ExpandMarking::Apply(std::vector<Part*>& parts) { StepMarking(parts, true); }

void ShrinkExpandMarking::Apply(std::vector<Part*>& parts)
{
    // A lone marked triangle among unmarked neighbours is lost in the shrink and leaves the
    // expansion nothing to grow from. On a fully marked mesh no unmarked triangle exists to eat
    // from, so the shrink changes nothing.
    StepMarking(parts, false);
    StepMarking(parts, true);
}

void ExpandShrinkMarking::Apply(std::vector<Part*>& parts)
{
    // An unmarked visible triangle enclosed by marked visible ones is filled by the first step and
    // survives the second if no corner touches an unmarked triangle. Expanding unmarks hidden
    // triangles, so the shrink then also eats visible ones touching them.
    StepMarking(parts, true);
    StepMarking(parts, false);
}

} // namespace Marking
