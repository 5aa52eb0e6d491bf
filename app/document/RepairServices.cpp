#include "document/RepairServices.h"

#include "kernel/repair/profile/MStlAnalyser.h"
#include "kernel/repair/fixes/MStlBaseOperatorMarkedTrianglesFixer.h"
#include "model/operations/commands/DocumentOperations.h"
#include "model/operations/parts/PartOperationServices.h"

namespace DocumentRepair {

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

} // namespace DocumentRepair
