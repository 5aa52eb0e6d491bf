#include "document/RepairServices.h"

#include "kernel/repair/MStlAnalyser.h"
#include "model/operations/PartOperationServices.h"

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

} // namespace DocumentRepair
