#include "ui/mouse/marking/MarkPlane.h"

#include <cmath>
#include <memory>
#include <vector>

#include "common/MUserUnit.h"
#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "kernel/geometry/shapes/MMLine.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlLeastSquarePlane.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/core/Notifications.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/TrianglePicker.h"

namespace {

constexpr int kPlaneCursor = 192;
constexpr int kBottomPlaneKind = 37;
constexpr int32_t kMarksChanged = 20;
const wchar_t* const kBottomPlane = L"CAD_Operations/Bottom_Plane";

IBottomPlaneDialog* g_dialog = nullptr;

MMPoint3d<double> World(const CorvanCore::Part& part, const MStlPoint& p)
{
    MMPoint3d<double> out;
    part.GetTransformation().Transform(out, MMPoint3d<double>{double(p.x), double(p.y), double(p.z)}, false);
    return out;
}

// The plane through the clicked triangle's world corners, as a x + b y + c z = d.
void TrianglePlane(const CorvanCore::Part& part, const MStlTriangle& t, double plane[4])
{
    const MMPoint3d<double> p0 = World(part, *t.points[0]), p1 = World(part, *t.points[1]), p2 = World(part, *t.points[2]);
    const double ux = p1.x - p0.x, uy = p1.y - p0.y, uz = p1.z - p0.z;
    const double vx = p2.x - p0.x, vy = p2.y - p0.y, vz = p2.z - p0.z;
    double n[3] = {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length > 0)
        for (double& c : n)
            c /= length;
    plane[0] = n[0];
    plane[1] = n[1];
    plane[2] = n[2];
    plane[3] = n[0] * p0.x + n[1] * p0.y + n[2] * p0.z;
}

void ClearMarks(const std::vector<CorvanCore::Part*>& parts)
{
    for (CorvanCore::Part* part : parts) {
        if (MStlBase* mesh = part->GetStl())
            mesh->GetMarking().UnmarkAll();
        if (CorvanCore::StlMarking* marking = part->GetMarking())
            marking->UnmarkAll();
    }
}

} // namespace

MMouseMarkPlane::MMouseMarkPlane(CWnd* owner) : MMouseMarkBase(owner, kPlaneCursor) {}

void MMouseMarkPlane::SetBottomPlaneDialog(IBottomPlaneDialog* dialog) { g_dialog = dialog; }

void MMouseMarkPlane::ReadBottomPlaneTolerances(float& angle, float& distance)
{
    angle = float(CorvanCore::GetPreference<float>(kBottomPlane, L"angle_deviation", 10.0f) * 0.017453292519943295);
    // The preference answers the value of the current unit.
    const bool inches = MUserUnit::GetInstance().GetUnit() == MUserUnit::UNIT_INCH;
    const float tolerance = CorvanCore::GetPreference<float>(kBottomPlane, L"surface_tolerance", inches ? 0.5f : 10.0f);
    distance = float(UnitValueToFixed(MUserUnit::GetInstance(), double(tolerance)));
}

void MMouseMarkPlane::OnActivate(bool active)
{
    MMouseMarkBase::OnActivate(active);
    if (!active && ResetPicks())
        DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
}

void MMouseMarkPlane::OnLButtonDown(UINT, POINT point)
{
    const int subMode = GetSubMode();
    BottomPlaneRecord record;
    if (subMode == MarkPlaneSubMode::BottomPlane && g_dialog)
        g_dialog->PrepareIndication(record);
    ReadBottomPlaneTolerances(record.angleTolerance, record.distanceTolerance);
    std::vector<CorvanCore::Part*> parts;
    MSPicker* picker = PickerForClick(parts);
    if (!picker)
        return;
    MSPicker::MIntersection* hit = PickQueries::QuerySurface(point.x, point.y, *picker);
    auto* part = hit ? dynamic_cast<CorvanCore::Part*>(hit->item) : nullptr;
    if (!part || !IsPartMarkable(part))
        return;
    MStlTriangle* triangle = nullptr;
    MStlBase* mesh = part->GetStl();
    if (subMode == MarkPlaneSubMode::Mark) {
        if (!mesh || mesh->GetStorageState() != MStlStorageState::Standard) {
            if (!DocumentHooks::GetPartMemoryStates().EnsurePartMemoryState(part, int32_t(MStlStorageState::Standard), true))
                return;
            hit = PickQueries::QuerySurface(point.x, point.y, *picker);
            if (!hit || hit->item != part)
                return;
        }
        triangle = static_cast<MStlTriangle*>(hit->elements[0]);
    } else if (subMode == MarkPlaneSubMode::BottomPlane && mesh && mesh->GetStorageState() == MStlStorageState::Standard) {
        triangle = static_cast<MStlTriangle*>(hit->elements[0]);
    }
    ResetPicks();
    if (!triangle)
        return;
    if (subMode == MarkPlaneSubMode::Mark) {
        MMPoint3d<double> normal;
        part->GetTransformation().Transform(
            normal, MMPoint3d<double>{triangle->normal[0], triangle->normal[1], triangle->normal[2]}, true);
        SetPlane(MMPlane(World(*part, *triangle->points[0]), normal), nullptr);
        auto operation = std::make_unique<OperationMarkPlane>();
        operation->GetParameters() = {part, triangle};
        std::unique_ptr<CorvanCore::IOperation> run = std::move(operation);
        ExecuteOperation(run);
    } else if (subMode == MarkPlaneSubMode::BottomPlane) {
        CorvanCore::UndoableActionScope scope(kBottomPlaneKind);
        CorvanCore::RedrawAllViews();
        ClearMarks(parts);
        // Only the newly grown region stays marked.
        double fitted[4];
        MStlLeastSquarePlane::MarkPlane(triangle, fitted, int32_t(record.distanceTolerance),
                                        std::fabs(std::cos(record.angleTolerance)));
        CorvanCore::Part::SyncMarkingFromMesh(part);
        // The dialog gets the clicked triangle's plane, not the fitted one.
        TrianglePlane(*part, *triangle, record.plane);
        record.part = part;
        if (g_dialog)
            g_dialog->ReceivePlane(record);
        PostCurrentDocumentNotification(kMarksChanged, mesh);
        CorvanCore::RedrawAllViews();
        scope.End(true);
    }
    DocumentHooks::GetCommandHost().RefreshAllViewOverlays();
}
