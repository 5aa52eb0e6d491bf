#include "document/RepairServices.h"

#include "kernel/repair/profile/MStlAnalyser.h"
#include "kernel/repair/fixes/MStlBaseOperatorMarkedTrianglesFixer.h"
#include "model/operations/commands/DocumentOperations.h"
#include "model/operations/parts/PartOperationServices.h"
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/repair/holes/FillHolesByProfile.h"
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"
#include "kernel/modelling/PartSelfClearance.h"
#include "model/operations/commands/OperationShells.h"
#include "model/scene/parts/Part.h"
#include "support/VertexOffset.h"

namespace DocumentRepair {

namespace {

bool FillPickedHole(CorvanCore::Part* part, MStlSurfaceBorderContour* contour, const HoleFillSettings& settings)
{
    MStlBase* mesh = part ? part->GetStl() : nullptr;
    if (!mesh || !contour)
        return false;
    std::unique_ptr<MStlBaseOperatorHolefiller> filler = CreateHoleFiller(settings.fillType);
    if (!filler)
        return false;
    if (settings.fillType == HoleFillSettings::FreeForm)
        static_cast<MGridHoleFiller*>(filler.get())->SetCellSize(settings.gridSize, settings.gridSize);
    filler->SetMesh(mesh);
    filler->AddContour(contour, false);
    filler->SetSurface(FindContourSurface(*contour));
    // A border contour runs with the triangles around the hole; the fillers want it the
    // other way, as the hole-filling step of the repair gives it.
    filler->GetBorder()->ReverseContours();
    const uint32_t before = mesh->CountTriangles();
    return ExecuteHoleFiller(*filler) && mesh->CountTriangles() != before;
}

bool OffsetParts(const OperationOffsetPartParameters& p, const std::vector<CorvanCore::Part*>& parts)
{
    // Only whole parts: a local offset of the marked triangles is not built.
    if (p.local != 0)
        return false;
    const int32_t sign = p.directionOutside == 1 ? 1 : -1;
    const std::array<int32_t, 3> d = p.uniform ? std::array<int32_t, 3>{p.offsetX, p.offsetX, p.offsetX}
                                               : std::array<int32_t, 3>{p.offsetX, p.offsetY, p.offsetZ};
    if (d[0] == 0 && d[1] == 0 && d[2] == 0)
        return false;
    // The distances come from stored or scripted parameters; the lowest one has no negative.
    if (sign < 0 && std::find(d.begin(), d.end(), INT32_MIN) != d.end())
        return false;
    bool changed = false;
    for (CorvanCore::Part* part : parts) {
        MStlBase* mesh = part ? part->GetStl() : nullptr;
        if (!mesh || mesh->CountTriangles() == 0)
            continue;
        VertexOffsetSettings settings;
        settings.mesh = mesh;
        for (int k = 0; k < 3; ++k)
            settings.outer[k] = sign * d[k];
        if (p.createThickness)
            ApplyThickeningInPlace(settings);
        else
            ApplyOffsetInPlace(settings);
        changed = true;
    }
    return changed;
}

} // namespace

void InstallRepairServices(const MStlBaseOperatorFixerProfile* profile)
{
    if (!profile) {
        RemoveRepairServices();
        return;
    }
    CorvanCore::GetPartOperationServices().detectDoubleSurfaces = [profile](MStlBase* mesh) {
        if (!mesh)
            return;
        MStlAnalyser& analyser = GetMeshAnalyser(mesh);
        analyser.profile = profile;
        analyser.InvalidateDoubleSurfaces();
        analyser.GetDoubleSurfacesCount(true);
    };
}

void RemoveRepairServices()
{
    CorvanCore::GetPartOperationServices().detectDoubleSurfaces = nullptr;
}

void InstallMarkedTrianglesFixer(bool install)
{
    if (!install) {
        Operations::SetMarkedTrianglesFixer(nullptr);
        return;
    }
    Operations::SetMarkedTrianglesFixer([](MStlBase& mesh, double angle, double maxEdgeLength) {
        MStlBaseOperatorMarkedTrianglesFixer fixer;
        fixer.SetMesh(&mesh);
        fixer.angle = angle;
        fixer.maxEdgeLength = maxEdgeLength;
        fixer.Fix();
    });
}

void InstallHoleFilling(bool install)
{
    GetOperationShellServices().fillHole = install ? FillPickedHole : nullptr;
}

void InstallPartOffset(bool install)
{
    GetOperationShellServices().offset = install ? OffsetParts : nullptr;
}

void InstallSelfClearance(bool install)
{
    CorvanCore::GetPartOperationServices().markSelfClearance = install ? MarkPartSelfClearance : nullptr;
}

} // namespace DocumentRepair
