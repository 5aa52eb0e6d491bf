#include "ui/mainframe/commands/SurfaceColours.h"

#include <vector>

#include "document/CorvanDoc.h"
#include "document/DocumentHooks.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "model/operations/parts/PartOperationServices.h"
#include "model/operations/undo/UndoableAction.h"
#include "model/scene/database/History.h"
#include "model/scene/parts/Part.h"

namespace {

constexpr int32_t kResetColoursKind = 304;
constexpr int32_t kResetColoursEvent = 53;
constexpr int32_t kColoursChanged = 29;

} // namespace

void ResetSurfaceColours()
{
    const std::vector<CorvanCore::Part*> parts = CollectPartsToRepair();
    // Without parts there is nothing to undo: no empty step in the list.
    if (parts.empty())
        return;
    // Compact and parked meshes keep their colours by index, out of the walk's reach: the
    // reset works on standard storage, as the colour operations do.
    if (!DocumentHooks::GetPartMemoryStates().EnsurePartsInMemory(parts, true))
        return;
    CorvanCore::LogUtilities::ScopedLogOperation scope(CorvanCore::LogUtilities::ScopedLogOperation::Execution);
    CorvanCore::RegisterUndoableActionForParts(kResetColoursKind, scope, parts);
    for (CorvanCore::Part* part : parts) {
        MStlBase* mesh = part->GetStl();
        if (!mesh)
            continue;
        auto event = CorvanCore::HistoryUtilities::ScopedOperationEvent::ScopedOperationEventForPart(part, kResetColoursEvent);
        if (ResetTriangleColours(*mesh))
            CorvanCore::MarkMeshRevisionChanged(mesh);
        else
            event.Discard();
        event.Close();
    }
    PostCurrentDocumentNotification(kColoursChanged, nullptr);
    if (CCorvanDoc* document = CCorvanDoc::GetCurrent())
        document->SetModifiedAndRefresh();
    else
        DocumentHooks::GetCommandHost().RedrawAllViews();
    scope.End(true);
}
