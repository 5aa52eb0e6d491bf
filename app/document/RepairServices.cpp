#include "document/RepairServices.h"

#include "kernel/repair/profile/MStlAnalyser.h"
#include "kernel/repair/fixes/MStlBaseOperatorMarkedTrianglesFixer.h"
#include "model/operations/commands/DocumentOperations.h"
#include "model/operations/parts/PartOperationServices.h"
#include <memory>
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/repair/holes/FillHolesByProfile.h"
#include "kernel/repair/holes/MStlBaseOperatorHolefiller.h"
#include "kernel/modelling/PartSelfClearance.h"
#include "model/operations/commands/OperationShells.h"
#include "model/scene/parts/Part.h"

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

void InstallSelfClearance(bool install)
{
    CorvanCore::GetPartOperationServices().markSelfClearance = install ? MarkPartSelfClearance : nullptr;
}

} // namespace DocumentRepair
