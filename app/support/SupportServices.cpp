#include "support/SupportServices.h"

#include "common/files/MFile.h"
#include "model/operations/manager/ContractValidators.h"
#include "model/operations/parts/OperationShadingMode.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/operations/undo/OperationKinds.h"
#include "model/operations/undo/PluginUndoProviders.h"
#include "model/scene/core/IPreferences.h"
#include "model/scene/parts/Part.h"
#include "support/MSupport.h"
#include "support/SupportContext.h"
#include "support/archive/SupportArchive.h"
#include "support/items/ViewParameters.h"
#include "support/items/VolumeSupportBasePlate.h"

namespace {

bool MeshHasSupport(MStlBase* mesh)
{
    return mesh && SupportAttachment::Get(mesh)->support != nullptr;
}

// Steps over one part's record of an undo stream by its length.
bool SkipUndoSupportRecord(MFile& stream)
{
    SupportArchive a(&stream);
    int64_t length = -1;
    if (!a.reading || !a.I64(length) || length < 0 || !a.Fits(uint64_t(length), 1))
        return false;
    return stream.SEEK(stream.TELL() + length, 0);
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
    parts.tidyBasePlates = [](CorvanCore::DataSet* set) { SupportGeneration::UpdateVolumeSupportBasePlates(set); };
    parts.hasBasePlate = [](CorvanCore::DataSet* set) { return SupportGeneration::HasVolumeSupportBasePlate(set); };
    SupportGeneration::SupportUndoHooks& undo = SupportGeneration::GetSupportUndoHooks();
    undo.hasSupport = MeshHasSupport;
    undo.removeSupport = [](MStlBase* mesh) { SupportAttachment::Remove(mesh, nullptr); };
    undo.write = WriteUndoPartSupport;
    undo.read = ReadUndoPartSupport;
    undo.skip = SkipUndoSupportRecord;
    GetShadingModeServices().replaceSupportDisplayFlags = SupportGeneration::ReplaceSupportDisplayFlags;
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
    parts.tidyBasePlates = nullptr;
    parts.hasBasePlate = nullptr;
    SupportGeneration::GetSupportUndoHooks() = SupportGeneration::SupportUndoHooks();
    GetShadingModeServices().replaceSupportDisplayFlags = nullptr;
    CorvanCore::GetKindScopeServices().hasSupport = nullptr;
    CorvanCore::GetContractValidatorServices().removeSupportsOfParts = nullptr;
    ShutdownSupports();
}
