#include "support/SupportServices.h"

#include "model/operations/manager/ContractValidators.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/parts/Part.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"

namespace {

bool MeshHasSupport(MStlBase* mesh)
{
    return mesh && SupportAttachment::Get(mesh)->support != nullptr;
}

} // namespace

void InstallSupportServices()
{
    // Which plane trimming the rebuilding runs is chosen once, at start-up.
    GetSupportContext().newTrimmer = CorvanCore::GetPreference<bool>(
        L"Support_Generation_Module", L"m_enable_new_trimmer__internal_version_only", false);
    CorvanCore::PartOperationServices& parts = CorvanCore::GetPartOperationServices();
    parts.hasSupport = MeshHasSupport;
    parts.removeSupport = [](MStlBase* mesh) {
        if (mesh)
            SupportAttachment::Remove(mesh, nullptr);
    };
    parts.flipSupportSurfaces = [](MStlBase* mesh) {
        for (MSupport* s : SupportsOf(mesh))
            s->InvertSupportMeshNormals();
    };
    CorvanCore::GetKindScopeServices().hasSupport = [](CorvanCore::Part* part) {
        return part && MeshHasSupport(part->GetStl());
    };
    // Removal is not recorded for undo yet: the support archive that would hold the
    // supports comes later.
    CorvanCore::GetContractValidatorServices().removeSupportsOfParts = [](const std::vector<CorvanCore::Part*>& list,
                                                                          bool /*recordUndo*/) {
        for (CorvanCore::Part* part : list)
            if (part && part->GetStl())
                SupportAttachment::Remove(part->GetStl(), nullptr);
        return true;
    };
}

void RemoveSupportServices()
{
    CorvanCore::PartOperationServices& parts = CorvanCore::GetPartOperationServices();
    parts.hasSupport = nullptr;
    parts.removeSupport = nullptr;
    parts.flipSupportSurfaces = nullptr;
    CorvanCore::GetKindScopeServices().hasSupport = nullptr;
    CorvanCore::GetContractValidatorServices().removeSupportsOfParts = nullptr;
    ShutdownSupports();
}
