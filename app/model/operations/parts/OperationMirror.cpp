/*
 * Mirrors the parts of the undo scope in a plane, in place or, for kind 46, as mirrored copies.
 * The plane becomes one matrix, which BuildMirrorTransform assembles and _DoOperation uses in two
 * ways: on the mesh points, once per mesh, and on the placement of the selected instances that
 * show that mesh. Copies are recorded as they are made and grouped at the end. _PreOperation turns
 * away an indicated plane whose normal is zero.
 */
#include "model/operations/parts/OperationMirror.h"

#include <cmath>
#include <optional>
#include <vector>

#include "common/MInternalUnits.h"
#include "common/MUserUnit.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/undo/LogUtilities.h"
#include "model/operations/commands/MarkingOperations.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/PartUtilities.h"
#include "platform/win/Format.h"

using namespace CorvanCore;

namespace {

MMTransformMatrix Translation(double x, double y, double z)
{
    MMTransformMatrix m;
    m.SetTranslation(MMPoint3d<double>(x, y, z));
    return m;
}

MMTransformMatrix Scaling(double x, double y, double z)
{
    MMTransformMatrix m;
    m.SetScale(x, y, z);
    return m;
}

// The mesh turned inside out, then moved by the mirror: together its triangles keep
// facing outwards.
void MirrorMesh(MStlBase* mesh, const MMTransformMatrix& mirror)
{
    mesh->InvertNormals();
    mesh->Transform(mirror);
}

} // namespace

namespace CorvanCore {

MMTransformMatrix BuildMirrorTransform(OperationMirrorParameters& p, int32_t& shift, const wchar_t*& name)
{
    static const wchar_t* const kNames[4] = {L"YZ", L"XZ", L"XY", L"Indicated"};
    MMTransformMatrix b, a, c;
    shift = 0;
    if (p.planeKind >= 0 && p.planeKind <= 2) {
        const int axis = p.planeKind;
        const float positions[3] = {p.positionX, p.positionY, p.positionZ};
        if (p.aroundBoxCenter) {
            shift = BoxCentre(p.selectionBox, axis);
        } else {
            const float units = float(StdBase::MInternalUnits::GetUserUnits()) * positions[axis];
            shift = MUnit::_Round(double(units));
        }
        double t[3] = {0, 0, 0}, s[3] = {1, 1, 1};
        // With shift 100 a coordinate of 30 goes to -70, then 70, then 170, which is 2 x 100 - 30.
        // The other two axes keep translation 0 and scale 1.
        t[axis] = -double(shift);
        s[axis] = -1.0;
        b = Translation(t[0], t[1], t[2]);
        a = Scaling(s[0], s[1], s[2]);
        c = Translation(-t[0], -t[1], -t[2]);
        for (double& v : p.plane.v)
            v = 0.0;
        p.plane.v[axis] = 1.0;
        p.plane.v[3] = -double(shift);
        NormalizePlane(p.plane);
        name = kNames[axis];
    } else {
        const double length =
            std::sqrt(p.plane.v[0] * p.plane.v[0] + p.plane.v[1] * p.plane.v[1] + p.plane.v[2] * p.plane.v[2]);
        const MMPoint3d<double> n(p.plane.v[0], p.plane.v[1], p.plane.v[2]);
        const MMPoint3d<double> z(0.0, 0.0, 1.0);
        // A normal of any length describes the same plane once d is divided alike.
        const double d = length > 0.0 ? p.plane.v[3] / length : 0.0;
        // The normal is turned onto Z so that the flip is a plain change of sign. For the plane
        // (0, 0, 2, -10) length is 2 and d is -5, so the plane is z = 5: a point at z = 8 moves to
        // 3, flips to -3 and returns to 2.
        MMTransformMatrix toZ, fromZ;
        toZ.SetRotationFromTo(n, z, MMPoint3d<double>());
        fromZ.SetRotationFromTo(z, n, MMPoint3d<double>());
        b = toZ;
        b.PreMultiply(Translation(0.0, 0.0, d));
        a = Scaling(1.0, 1.0, -1.0);
        c = Translation(0.0, 0.0, -d);
        c.PreMultiply(fromZ);
        name = kNames[3];
    }
    MMTransformMatrix m = b;
    m.PreMultiply(a);
    m.PreMultiply(c);
    return m;
}

} // namespace CorvanCore

bool OperationMirror::_PreOperation()
{
    const OperationMirrorParameters& p = m_parameters;
    // Axis planes pass without a look at the normal, because BuildMirrorTransform fills theirs in
    // later.
    const bool indicated = !(p.planeKind >= 0 && p.planeKind <= 2);
    return !(indicated && p.plane.v[0] == 0.0 && p.plane.v[1] == 0.0 && p.plane.v[2] == 0.0);
}

bool OperationMirror::_DoOperation()
{
    OperationMirrorParameters& p = m_parameters;
    const PartOperationServices& services = GetPartOperationServices();
    // A plane whose normal has no Z part leaves heights as they are, so supports may stay.
    const bool zChange = p.planeKind == 2 || (p.planeKind == 3 && p.plane.v[2] != 0.0);
    const bool copyMode = m_kind == 46;

    std::vector<Part*> selected;
    CollectPartsOfUndoSet(selected, m_undoScope);
    std::vector<Part*> parts;
    if (copyMode)
        CollectDistinctMeshes(parts, selected);
    else
        ResolveSharedMeshes(parts, selected);
    // Mesh points are mirrored once per entry of parts, and a second entry with the same mesh
    // would mirror them back. The full list stays in selected for the placements.
    KeepOnePartPerMesh(parts);

    Application* app = Application::Instance();
    Database* db = app ? app->GetDatabase() : nullptr;
    DataSet* active = db ? db->GetActiveDataSet() : nullptr;

    std::optional<HistoryUtilities::BatchOfScopedEvents> batch(std::in_place, parts, 34);
    batch->SetDescription(p.logText);
    LogUtilities::LogParameters(p.logText);

    int32_t shift = 0;
    const wchar_t* name = L"";
    const MMTransformMatrix mirror = BuildMirrorTransform(p, shift, name);
    LogUtilities::LogParameters(
        hvn::win::FormatW(L"Mirror around %s plane, plane shift along perpendicular axis: %d", name, shift));
    std::vector<Part*> selectedOfActive;
    for (Part* part : DataSetQuery<Part>(active))
        if (part->IsSelected())
            selectedOfActive.push_back(part);
    LogUtilities::LogPartNames(selectedOfActive);

    std::optional<ScopedNotificationSuspend> mute;
    if (db && db->GetNotificationProxy())
        mute.emplace(*db->GetNotificationProxy());

    GroupCopyScope groupCopies;
    for (Part* source : parts) {
        MStlBase* sourceMesh = source->GetStl();
        if (!sourceMesh)
            continue;
        Part* target = source;
        if (copyMode) {
            target = source->CreateCopy();
            if (services.copyColourRecord)
                services.copyColourRecord(target->GetStl(), sourceMesh);
            CopyRevisionIdentity(target->GetStl(), sourceMesh);
            if (db)
                db->MoveItemToDataSet(active, target, true);
            groupCopies.Record(source, target);
        }
        MStlBase* mesh = target->GetStl();
        // Turned upside down, supports would hang in the air. A copy loses its own; the
        // source keeps its supports.
        if (zChange && services.hasSupport && services.hasSupport(mesh) && services.removeSupport)
            services.removeSupport(mesh);
        if (services.renameAfterOperation)
            services.renameAfterOperation(target, 0, std::wstring());

        MirrorMesh(mesh, mirror);
        if (services.hasSupport && services.hasSupport(mesh) && services.flipSupportSurfaces)
            services.flipSupportSurfaces(mesh);
        if (target->HasSubPartData()) {
            ForEachSubPartMesh(target, [&](MStlBase* sub, const MMTransformMatrix&) { MirrorMesh(sub, mirror); });
            mesh->Update(0xFFFF);
        }

        // Each instance of the mesh is placed so that it shows the mirror of where it was:
        // with N = M x T x M x T^-1 the placement becomes M x T x M.
        for (Part* instance : selected) {
            if (instance->GetStl() != sourceMesh)
                continue;
            // Say the mirror is x = 0 and T shifts by 10, so that mesh point 3 was seen at 13. The
            // mirrored mesh holds -3, M x T x M shifts by -10, and the point is now seen at -13.
            const MMTransformMatrix t = instance->GetTransformation();
            MMTransformMatrix inverse = t;
            inverse.Invert();
            MMTransformMatrix n = inverse;
            n.PreMultiply(mirror);
            n.PreMultiply(t);
            n.PreMultiply(mirror);
            if (copyMode) {
                Part* placed = target;
                // The copy of source is target itself; further instances become virtual copies of
                // target, so the mirrored set shares one mesh as the originals did.
                if (instance != source) {
                    placed = target->CreateVirtualCopy();
                    if (db)
                        db->MoveItemToDataSet(active, placed, true);
                    groupCopies.Record(instance, placed);
                }
                // N contains T^-1 and therefore fits only a part placed at T, so the copy first
                // takes the original's placement.
                placed->SetTransformation(t);
                placed->ApplyTransform(n);
                placed->SetSelected(true);
            } else {
                // The measurements are told while the instance still has its old placement.
                if (services.updateMeasurements) {
                    MeasurementUpdateRecord record;
                    record.values[0] = double(shift);
                    record.planeKind = p.planeKind;
                    record.transform = mirror;
                    services.updateMeasurements(43, instance, instance->GetDataSet(), record);
                }
                instance->ApplyTransform(n);
            }
        }
    }
    // Both scopes are optionals so that they can end here, the batch first, before the groups are
    // made and the document is notified, and not at the end of the function.
    batch.reset();
    mute.reset();
    groupCopies.CreateGroups();
    PostDocumentNotification(copyMode ? DocPartsAdded : DocPartsChanged, nullptr);
    return true;
}
