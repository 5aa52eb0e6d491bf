/*
 * Handles a click on a part by finding the triangle under it and taking one of two paths by
 * sub-mode. Mark runs an undoable-style operation on the triangle; BottomPlane grows a marked
 * region around it and passes the triangle's world plane to the registered dialog. Tolerances come
 * from the preferences or the main window's copy, after the dialog has had its chance to store
 * them. A mesh in compact storage takes a shorter path that only shows and hands over the plane.
 * The dialog pointer is shared by the whole program and may be null at each use.
 */
#include "ui/mouse/marking/MarkPlane.h"

#include <memory>
#include <vector>

#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "kernel/geometry/shapes/MMLine.h"
#include "kernel/geometry/VectorMath.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlLeastSquarePlane.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "platform/mfc/CWinApp.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/TrianglePicker.h"

namespace {

constexpr int kPlaneCursor = 192;
constexpr int kBottomPlaneKind = 37;
constexpr int32_t kMarksChanged = 20;
const wchar_t* const kBottomPlane = L"CAD_Operations/Bottom_Plane";

// Not owned: the dialog sets and withdraws it, and each use tests for null.
IBottomPlaneDialog* g_dialog = nullptr;

// The false passed to Transform marks a position; the normal in OnLButtonDown is passed with true,
// as a direction.
MMPoint3d<double> World(const CorvanCore::Part& part, int32_t x, int32_t y, int32_t z)
{
    MMPoint3d<double> out;
    part.GetTransformation().Transform(out, MMPoint3d<double>{double(x), double(y), double(z)}, false);
    return out;
}

MMPoint3d<double> World(const CorvanCore::Part& part, const MStlPoint& p) { return World(part, p.x, p.y, p.z); }

// The plane through three world corners, as a x + b y + c z = d, with the unit normal of
// their order.
void CornersPlane(const MMPoint3d<double> p[3], double plane[4])
{
    // Corner order sets the side the normal points to: (0,0,5), (1,0,5), (0,1,5) give normal
    // (0,0,1) and d = 5, while swapping the last two gives (0,0,-1) and d = -5. Corners on one
    // line leave a zero normal, and then d is 0 too.
    MMPoint3d<double> n = Cross(p[1] - p[0], p[2] - p[0]);
    NormalizeIfNonZero(n);
    plane[0] = n.x;
    plane[1] = n.y;
    plane[2] = n.z;
    plane[3] = DotProduct(n, p[0]);
}

// The clicked triangle's plane in world coordinates.
void TrianglePlane(const CorvanCore::Part& part, const MStlTriangle& t, double plane[4])
{
    const MMPoint3d<double> corners[3] = {World(part, *t.points[0]), World(part, *t.points[1]),
                                          World(part, *t.points[2])};
    CornersPlane(corners, plane);
}

void ClearMarks(const std::vector<CorvanCore::Part*>& parts)
{
    // Marks are held in two places, the mesh's marking and the part's own, and both are cleared so
    // that they do not disagree. A part without a mesh still has its own marking cleared.
    for (CorvanCore::Part* part : parts) {
        if (MStlBase* mesh = part->GetStl()) {
            mesh->GetMarking().UnmarkAll();
            mesh->ClearScratch();
        }
        if (CorvanCore::StlMarking* marking = part->GetMarking())
            marking->UnmarkAll();
    }
}

} // namespace

MMouseMarkPlane::MMouseMarkPlane(CWnd* owner) : MMouseMarkBase(owner, kPlaneCursor) {}

void MMouseMarkPlane::SetBottomPlaneDialog(IBottomPlaneDialog* dialog) { g_dialog = dialog; }

void MMouseMarkPlane::WithdrawBottomPlaneDialog(const IBottomPlaneDialog* dialog)
{
    if (g_dialog == dialog)
        g_dialog = nullptr;
}

IBottomPlaneDialog* MMouseMarkPlane::GetBottomPlaneDialog() { return g_dialog; }

bool ReadBottomPlaneCopy(BottomPlaneParameters& settings)
{
    // The main window is asked on each call, and one that does not implement the host interface,
    // or no main window at all, answers false.
    const auto* host = dynamic_cast<const IBottomPlaneSettingsHost*>(AfxGetMainWnd());
    return host && host->ReadBottomPlane(settings);
}

bool StoreBottomPlaneCopy(const BottomPlaneParameters& settings)
{
    auto* host = dynamic_cast<IBottomPlaneSettingsHost*>(AfxGetMainWnd());
    return host && host->StoreBottomPlane(settings);
}

void MMouseMarkPlane::ReadBottomPlaneTolerances(float& angle, float& distance)
{
    // The preferences are read first and the front end's copy, if there is one, overwrites them.
    // The result of ReadBottomPlaneCopy can be ignored because the settings are filled either way.
    BottomPlaneParameters settings;
    settings.angleDeviation = double(CorvanCore::GetPreference<float>(kBottomPlane, L"angle_deviation", 10.0f));
    // The preference answers the value of the current unit.
    const bool inches = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
    settings.surfaceTolerance = double(CorvanCore::GetPreference<float>(kBottomPlane, L"surface_tolerance", inches ? 0.5f : 10.0f));
    settings.unitName = MUserUnit::GetInstance().GetName();
    ReadBottomPlaneCopy(settings);
    // Degrees become radians here: the default of 10 gives about 0.1745. The distance is turned
    // from the user's unit into internal units, so callers need not know the unit.
    angle = float(settings.angleDeviation * 0.017453292519943295);
    distance = float(UnitValueToFixed(MUserUnit::GetInstance(), settings.surfaceTolerance));
}

void MMouseMarkPlane::OnActivate(bool active)
{
    MMouseMarkBase::OnActivate(active);
    // The indicated plane stays over camera moves and goes when another tool takes over.
    if (!active && IsSuspendedByTool() && GetModeState() != 0) {
        // Clearing the whole state also drops DRAW_PLANE_TRIANGLE, which IndicateCompactPlane
        // sets; the overlay refresh then removes the plane from the screen.
        SetModeState(0);
        DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
    }
}

void MMouseMarkPlane::OnLButtonDown(UINT, POINT point)
{
    const int subMode = GetSubMode();
    BottomPlaneRecord record;
    // Must come before the tolerances are read: the dialog stores its current values into the
    // preferences here, and the read below would otherwise return the previous ones.
    if (subMode == MarkPlaneSubMode::BottomPlane && g_dialog)
        g_dialog->PrepareIndication(record);
    ReadBottomPlaneTolerances(record.angleTolerance, record.distanceTolerance);
    std::vector<CorvanCore::Part*> parts;
    MSPicker* picker = PickerForClick(parts);
    if (!picker)
        return;
    MSPicker::MIntersection* hit = PickQueries::QuerySurface(point.x, point.y, *picker);
    auto* part = hit ? dynamic_cast<CorvanCore::Part*>(hit->item) : nullptr;
    // With a machine in the data set the picker also returns unselected parts, so the hit is
    // checked here.
    if (!part || !IsPartMarkable(part))
        return;
    MStlTriangle* triangle = nullptr;
    const MStlCompactTriangle* compactTriangle = nullptr;
    MStlBase* mesh = part->GetStl();
    // The marking operation needs full triangle objects, so another storage state is converted
    // first. The bottom plane works with Standard and Compact meshes as they are and never
    // converts.
    if (subMode == MarkPlaneSubMode::Mark) {
        if (!mesh || mesh->GetStorageState() != MStlStorageState::Standard) {
            if (!DocumentHooks::GetPartMemoryStates().EnsurePartMemoryState(part, int32_t(MStlStorageState::Standard), true))
                return;
            // The conversion replaces the triangles, so the earlier hit is stale. The click is
            // dropped if the new query lands on another part.
            hit = PickQueries::QuerySurface(point.x, point.y, *picker);
            if (!hit || hit->item != part)
                return;
        }
        triangle = static_cast<MStlTriangle*>(hit->elements[0]);
    } else if (subMode == MarkPlaneSubMode::BottomPlane && mesh) {
        // A Standard mesh reports its triangle in elements[0], a compact one in elements[1]. Other
        // storage states leave both pointers null, and the click then ends after ResetPicks.
        if (mesh->GetStorageState() == MStlStorageState::Standard)
            triangle = static_cast<MStlTriangle*>(hit->elements[0]);
        else if (mesh->GetStorageState() == MStlStorageState::Compact)
            compactTriangle = static_cast<const MStlCompactTriangle*>(hit->elements[1]);
    }
    ResetPicks();
    if (compactTriangle) {
        IndicateCompactPlane(*part, *mesh, *compactTriangle, record, parts);
        DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
        return;
    }
    if (!triangle)
        return;
    if (subMode == MarkPlaneSubMode::Mark) {
        MMPoint3d<double> normal;
        part->GetTransformation().Transform(
            normal, MMPoint3d<double>{triangle->normal[0], triangle->normal[1], triangle->normal[2]}, true);
        // The plane passes through the triangle's first corner with the mesh's stored normal
        // turned into world directions, not one computed from the corners.
        SetPlane(MMPlane(World(*part, *triangle->points[0]), normal), nullptr);
        auto operation = std::make_unique<OperationMarkPlane>();
        operation->GetParameters() = {part, triangle};
        std::unique_ptr<CorvanCore::IOperation> run = std::move(operation);
        ExecuteOperation(run);
    } else if (subMode == MarkPlaneSubMode::BottomPlane) {
        // One scope spans the clearing of the old marks and the growing of the new region, so both
        // belong to the same undo step.
        CorvanCore::UndoableActionScope scope(kBottomPlaneKind);
        CorvanCore::RedrawAllViews();
        ClearMarks(parts);
        // Only the newly grown region stays marked.
        double fitted[4];
        // The angle goes in as a cosine: 10 degrees gives about 0.985, and 60 gives 0.5. The
        // absolute value makes 170 degrees count like 10. The distance loses its fraction in the
        // cast.
        MStlLeastSquarePlane::MarkPlane(triangle, fitted, int32_t(record.distanceTolerance),
                                        std::fabs(std::cos(record.angleTolerance)));
        // MarkPlane is given only a mesh triangle, so the part's own marking, emptied by
        // ClearMarks, has to be brought in line afterwards.
        CorvanCore::Part::SyncMarkingFromMesh(part);
        // The dialog gets the clicked triangle's plane, not the fitted one.
        TrianglePlane(*part, *triangle, record.plane);
        record.part = part;
        // Without a dialog the region is still marked; only the handover is left out.
        if (g_dialog)
            g_dialog->ReceivePlane(record);
        PostCurrentDocumentNotification(kMarksChanged, mesh);
        CorvanCore::RedrawAllViews();
        scope.End(true);
    }
    DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
}

void MMouseMarkPlane::IndicateCompactPlane(CorvanCore::Part& part, MStlBase& mesh, const MStlCompactTriangle& hit,
                                           BottomPlaneRecord& record, const std::vector<CorvanCore::Part*>& parts)
{
    // A compact mesh grows no region: the plane is shown and handed over, nothing is undone.
    const MStlCompact& compact = mesh.GetHybrid().GetCompact();
    MMPoint3d<double> corners[3];
    // Twelve floats: the three world corners in 0 to 8, x, y, z each, then the unit normal in 9 to
    // 11.
    float drawn[12] = {};
    for (int k = 0; k < 3; ++k) {
        const MStlCompactPoint& p = compact.GetPoint(hit.corners[k]);
        corners[k] = World(part, p.x, p.y, p.z);
        drawn[3 * k] = float(corners[k].x);
        drawn[3 * k + 1] = float(corners[k].y);
        drawn[3 * k + 2] = float(corners[k].z);
    }
    CornersPlane(corners, record.plane);
    for (int i = 0; i < 3; ++i)
        drawn[9 + i] = float(record.plane[i]);
    record.part = &part;
    if (g_dialog)
        g_dialog->ReceivePlane(record);
    CorvanCore::RedrawAllViews();
    ClearMarks(parts);
    ResetPicks();
    SetPlane(MMPlane(corners[0], MMPoint3d<double>{record.plane[0], record.plane[1], record.plane[2]}), drawn);
    // The bit is added to the state so that others already set survive; OnActivate later clears
    // them together.
    SetModeState(GetModeState() | DRAW_PLANE_TRIANGLE);
}
